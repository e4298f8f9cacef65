/*
 * Keeps the state of the numbered message lines (text, colours, priority, visibility and expiry
 * tick) and pushes each change to the view. A line takes messages only after Bind; Show enforces
 * priority, Expire hides lines whose tick has passed, and Retranslate redraws the visible ones.
 * Text is stored unresolved and goes through ResolveLangText at each display, so a language change
 * needs only Retranslate.
 */
#include "shell/MessageLines.h"

#include "link/TickDriver.h"
#include "text/LangText.h"

namespace ravset::shell {

namespace {
// Returned for out-of-range line numbers so Line never indexes outside the array.
const MessageLine kNoLine{};
}  // namespace

void MessageLines::Bind(int line) {
  if (!Valid(line)) return;
  MessageLine& l = At(line);
  l.bound = true;
  // -1 marks a line with no expiry; Expire acts only on positive ticks.
  l.expiry = -1;
  Hide(line);
}

void MessageLines::Hide(int line) {
  At(line).visible = false;
  if (view_) view_->HideLine(line);
}

bool MessageLines::Show(int line, std::string_view langText, int32_t durationTmr,
                        uint32_t textColour, uint32_t backColour, int priority, int32_t tick) {
  if (!Valid(line)) return false;
  MessageLine& l = At(line);
  if (!l.bound) return false;
  // A free or hidden line no longer defends its old priority.
  if (!l.hasText || !l.visible) l.priority = -1;
  // A negative priority always passes; otherwise a lower one is refused: with 5 held, 3 is
  // rejected and 5 replaces it.
  if (priority >= 0 && priority < l.priority) return false;
  // Empty text clears and hides the line and frees its priority.
  if (langText.empty()) {
    l.hasText = false;
    l.text.clear();
    l.priority = -1;
    Hide(line);
    return true;
  }
  l.priority = priority;
  l.text.assign(langText);
  l.hasText = true;
  if (textColour != kKeepColour) l.textColour = textColour;
  if (backColour != kKeepColour) l.backColour = backColour;
  l.visible = true;
  if (view_) view_->ShowLine(line, text::ResolveLangText(l.text), textColour, backColour);
  // The duration is converted from timer units to ticks and added to now; zero keeps the previous
  // expiry and a negative one makes the line stay.
  if (durationTmr > 0)
    l.expiry = durationTmr / link::kTmrPerTick + tick;
  else if (durationTmr < 0)
    l.expiry = -1;
  return true;
}

void MessageLines::Expire(int32_t tick) {
  for (int line = 1; line <= kMessageLines; ++line) {
    MessageLine& l = At(line);
    if (l.expiry > 0 && l.expiry < tick) {
      // Zeroing the expiry stops the line from being hidden again on every later tick.
      l.expiry = 0;
      Hide(line);
    }
  }
}

void MessageLines::Retranslate() {
  for (int line = 1; line <= kMessageLines; ++line) {
    const MessageLine& l = At(line);
    if (l.visible && l.hasText && view_)
      view_->ShowLine(line, text::ResolveLangText(l.text), kKeepColour, kKeepColour);
  }
}

// Only the text is dropped; visibility and colours stay, so Shown then returns empty for every
// line.
void MessageLines::Clear() {
  for (auto& l : lines_) {
    l.text.clear();
    l.text.shrink_to_fit();
    l.hasText = false;
  }
}

const MessageLine& MessageLines::Line(int line) const {
  return Valid(line) ? lines_[static_cast<std::size_t>(line - 1)] : kNoLine;
}

std::string MessageLines::Shown(int line) const {
  const MessageLine& l = Line(line);
  if (!l.visible || !l.hasText) return {};
  return std::string(text::ResolveLangText(l.text));
}

}  // namespace ravset::shell
