/*
 * Adapts the sequencer's view interface to the main window: messages, gauge, port label, key text,
 * refreshes and unit reads go to the window, live blocks to its fan-out, and the outgoing live
 * request gets the pick-up and test-flag bytes. StepSoon lets other threads ask for a sequencer
 * step, and the atomic flag keeps at most one step queued until StepTaken clears it.
 */
#include "shell/MainSequencerView.h"

#include <QLabel>

#include "monitor/widget/GroupBoxPlayer.h"
#include "monitor/widget/TFormMon.h"
#include "shell/MainForm.h"
#include "shell/MainMenus.h"
#include "shell/MainPageHost.h"
#include "text/MessageBox.h"

namespace ravset::shell {

void MainSequencerView::ShowMessage(int line, std::string_view langText, int32_t durationTmr,
                                    uint32_t textColour, uint32_t backColour, int priority) {
  w_.ShowMessage(line, langText, durationTmr, textColour, backColour, priority);
}

void MainSequencerView::SetGauge(int percent, uint32_t colour) {
  w_.SetGauge(percent, colour);
}

void MainSequencerView::SetPortLabel(std::string_view text) {
  // The text need not be null-terminated, so its length is passed explicitly.
  w_.Menus().PortLabel()->setText(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MainSequencerView::SetKeyText(std::string_view text, bool equal) {
  w_.SetKeyText(text, equal);
}

void MainSequencerView::RefreshTitleAndStatus() {
  w_.RefreshTitle();
  w_.RefreshStatus();
}

void MainSequencerView::RefreshComparison() {
  w_.History().Compare();
}

void MainSequencerView::SettingsReadFromUnit() {
  w_.UnitSettingsRead();
}

void MainSequencerView::ClearFileName() {
  w_.ClearFileName();
}

void MainSequencerView::MessageBox(std::string_view text) {
  text::ShowMessageBox(text, "RAVSET2", text::MsgButtons::Ok, text::MsgIcon::Warning);
}

void MainSequencerView::InfoBlockRead(const uint8_t* info150) {
  w_.InfoBlockRead(info150);
}

bool MainSequencerView::PlayingBack() const {
  return w_.Player().PlaybackMode();
}

void MainSequencerView::LiveBlockTaken(const uint8_t* live151) {
  w_.FanOut().Live(live151);
}

void MainSequencerView::BuildLiveRequest(uint8_t* request150) {
  // The base fills the request first; the bytes set below overwrite its values.
  link::SequencerView::BuildLiveRequest(request150);
  // Byte 23 asks the unit for the pick-up stream.
  request150[23] = w_.Pickup().WantsStream() ? 1 : 0;
  // The Test page's test flags go out once.
  w_.PageHostPart().TakeTestFlags(request150);
}

void MainSequencerView::StepSoon() {
  // exchange returns the old flag, so a call made while a step is already queued merges into that
  // step.
  if (stepQueued_.exchange(true)) return;
  // Queued to the window's thread; the window stops the link before it goes.
  QMetaObject::invokeMethod(
      &w_, [w = &w_] { w->StepBetweenTicks(); }, Qt::QueuedConnection);
}

}  // namespace ravset::shell
