// The four message lines of the main window: each shows one three-language
// message at a time, with a priority and an expiry counted in ticks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/Colours.h"

namespace ravset::shell {

using settings::kKeepColour;
using settings::kNormalColour;

inline constexpr int kMessageLines = 4;
// The line whose label carries the progress gauge.
inline constexpr int kGaugeLine = 2;

// What the lines do to the window; the Qt labels implement it.
class MessageLinesView {
 public:
  virtual ~MessageLinesView() = default;
  // Shows the label of a line with a text already resolved for the language;
  // a colour of kKeepColour is left as it is.
  virtual void ShowLine(int line, std::string_view text, uint32_t textColour,
                        uint32_t backColour) = 0;
  // Hides the label (line 2 also hides the gauge).
  virtual void HideLine(int line) = 0;
};

struct MessageLine {
  bool bound = false;    // the line has a label
  bool hasText = false;  // false: the line is free
  std::string text;      // the line's own copy of the three-language text
  int priority = -1;
  int32_t expiry = -1;  // -1 never, 0 expired, otherwise the tick it goes at
  bool visible = false;
  uint32_t textColour = kKeepColour;
  uint32_t backColour = kKeepColour;
};

class MessageLines {
 public:
  explicit MessageLines(MessageLinesView* view = nullptr) : view_(view) {}

  // Binds a label to a line (1..4): expiry -1, label hidden.
  void Bind(int line);
  // Shows a message at the given tick counter. Returns whether it was taken.
  // Lines outside 1..4 and lines without a label are ignored. An empty text
  // hides the label and frees the line.
  bool Show(int line, std::string_view langText, int32_t durationTmr, uint32_t textColour,
            uint32_t backColour, int priority, int32_t tick);
  // Hides every line whose time is up; the text stays until replaced.
  void Expire(int32_t tick);
  // Shows the visible lines again in the current language.
  void Retranslate();
  // Frees every text (window closing).
  void Clear();

  const MessageLine& Line(int line) const;
  // The text a visible line shows in the current language, empty when hidden.
  std::string Shown(int line) const;

 private:
  bool Valid(int line) const { return line >= 1 && line <= kMessageLines; }
  MessageLine& At(int line) { return lines_[static_cast<std::size_t>(line - 1)]; }
  void Hide(int line);

  MessageLinesView* view_;
  std::array<MessageLine, kMessageLines> lines_{};
};

}  // namespace ravset::shell
