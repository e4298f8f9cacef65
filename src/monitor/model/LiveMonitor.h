// The live monitor: builds the request block of each live poll from the test buttons, the
// calibration clicks and the pick-up stream wish; decodes each live block for display; runs
// the self-test. The window, the command-line tool and the tests all drive this one object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/Frames.h"
#include "monitor/model/LiveDecoder.h"
#include "monitor/model/Selftest.h"

namespace ravset::monitor {

enum class TestButton : int {
  Ign1,  // ButtonTestIgn1..4
  Ign2,
  Ign3,
  Ign4,
  Out1,  // ButtonTest01
  Out2,  // ButtonTest02
  Rpm,   // ButtonTestRpm
  Out3,  // ButtonTest03
  Out4,  // ButtonTest04
  ServoPlus,
  ServoMinus,
};

// Counter values of the calibration code: each value sends one pair and moves on.
inline constexpr int kDwellCalibrationStart = 2;
inline constexpr int kSpaCalibrationStart = 22;

class LiveMonitor {
 public:
  explicit LiveMonitor(const WallClock& clock = SystemClock()) : clock_(clock) {}

  // A click ORs its bit into the flags of the next poll.
  void PressTest(TestButton button);
  void CalibrateDwell();  // ButtonCalibDwell
  void CalibrateSpa();    // ButtonCalibSPA
  // The same for a page that keeps its own table of buttons: flags 0 A, 1 B, 2 C; the counter
  // of the calibration code (2 dwell, 22 SPA).
  void OrTestFlags(int which, uint8_t bits);
  void SetSpecialCodeCounter(int value) { special_ = value; }
  // The pick-up monitor is shown and not paused.
  void SetPickupStreamWanted(bool wanted) { streamWanted_ = wanted; }

  // PollLive: the request block of the next poll into `request150` (150 bytes, all others 0);
  // the flags go out once, the calibration code moves one step.
  void PollLive(uint8_t* request150);

  // ShowLive: decodes a block (null: no live data; the kept block is cleared to zeros), steps
  // the self-test, and arms `capture` when the block announces a pick-up stream.
  const LiveDisplay& ShowLive(const uint8_t* live151, const settings::SettingsImage& image,
                              link::CaptureBox* capture = nullptr);

  // ButtonSelftest: true when the engine turns and the unit must be reset first.
  bool StartSelftest();
  // The same for a page that chose state and countdown itself (1 and 60, or 2 and 20).
  void BeginSelftest(int state, int countdown);
  // The 55 ms tick: the self-test countdown and its label.
  void Tick();
  // The unit status text of the status bar, for the self-test report.
  void SetUnitStatus(std::string_view text) { unitStatus_.assign(text); }

  DecodeOptions& Options() { return options_; }
  const LiveDisplay& Display() const { return display_; }
  const LiveBlock& Block() const { return block_; }
  bool HaveData() const { return haveData_; }
  // The unit's remaining saving time from the last block (0 without data).
  uint16_t SaveCountdown() const { return LiveWord(block_.data(), settings::MonwSaveCountdown); }
  const Selftest& SelfTest() const { return selftest_; }
  // MemoSelftest.
  const std::string& Report() const { return selftest_.Report(); }
  int CalibrationCounter() const { return special_; }

 private:
  const WallClock& clock_;
  uint8_t flags_[3] = {};  // test flags A, B, C
  int special_ = 0;
  bool streamWanted_ = false;
  LiveBlock block_{};
  bool haveData_ = false;
  DecodeOptions options_;
  LiveDisplay display_;
  Selftest selftest_;
  std::string unitStatus_;
};

}  // namespace ravset::monitor
