// What the port search and the sequencer see of the main window.
#pragma once

#include <atomic>

#include "link/CCOMIOSYS.h"
#include "link/SequencerView.h"

namespace ravset::shell {

class TMainForm;

class MainSequencerView : public link::SequencerView, public link::StepSink {
 public:
  explicit MainSequencerView(TMainForm& window) : w_(window) {}

  void ShowMessage(int line, std::string_view langText, int32_t durationTmr, uint32_t textColour,
                   uint32_t backColour, int priority) override;
  void SetGauge(int percent, uint32_t colour) override;
  void SetPortLabel(std::string_view text) override;
  void SetKeyText(std::string_view text, bool equal) override;
  void RefreshTitleAndStatus() override;
  void RefreshComparison() override;
  void SettingsReadFromUnit() override;
  void ClearFileName() override;
  void MessageBox(std::string_view text) override;
  void InfoBlockRead(const uint8_t* info150) override;
  // Live blocks go to the window's fan-out: pages, monitors, the recorder.
  void LiveBlockTaken(const uint8_t* live151) override;
  bool PlayingBack() const override;
  // The request of the next poll: the pick-up stream wish and the Test page's test flags.
  void BuildLiveRequest(uint8_t* request150) override;
  // Worker or engine thread: the link has news; the window takes a sequencer step on its own
  // thread. Several pieces of news before that step make one step.
  void StepSoon() override;
  void StepTaken() { stepQueued_.store(false); }

 private:
  TMainForm& w_;
  std::atomic<bool> stepQueued_{false};
};

}  // namespace ravset::shell
