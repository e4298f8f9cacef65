// The self-test: the unit runs its output and speed tests on request, the monitor watches the
// live blocks for the expected reactions and writes a report. Driven by the decoded blocks
// and by the 55 ms tick (its countdown); the wall clock is passed in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "monitor/model/LiveDecoder.h"

namespace ravset::monitor {

struct WallTime {
  int day = 1, month = 1, year = 2000, hour = 0, minute = 0, second = 0;
};
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual WallTime Now() const = 0;
};
// The machine's local time.
const WallClock& SystemClock();

enum SelftestState : int {
  SelftestIdle = 0,
  SelftestRestarting = 1,
  SelftestStarting = 2,
  SelftestTesting = 3,
  SelftestEvaluating = 4,
  SelftestResult = 5,
};

inline constexpr int kSelftestRestartTicks = 60;
inline constexpr int kSelftestStartTicks = 20;
inline constexpr int kSelftestTestTicks = 50;
inline constexpr int kSelftestResultTicks = 200;
// A running self-test without a live block for this long (10 s) ends as an error.
inline constexpr int kSelftestQuietTicks = 182;

class Selftest {
 public:
  // The start button; `live151` is the last block (zeros without data). True when the engine
  // turns and the unit must be restarted first (the caller asks the sequencer for a reset).
  bool Start(const uint8_t* live151);
  // Starts in a state chosen by the caller (restarting or starting) with its countdown.
  void Begin(int state, int countdown);
  // The tick's countdown: at 0 the test window ends (3 -> 4) and the result goes (5 -> 0).
  // A test that gets no live block to go on with ends as an error rather than waiting for
  // ever, as does a restart whose countdown ran out with the engine still turning.
  void Tick(const WallClock& clock);
  // One decoded block. ORs into *testFlagsB what the unit must run with the next poll. The
  // clock is read only for the report's stamp, not with every block.
  void Step(const uint8_t* live151, const LiveDisplay& shown, const settings::SettingsImage& image,
            const WallClock& clock, std::string_view unitStatus, uint8_t* testFlagsB);
  // The result label: its text and colour in the current state.
  void Label(LiveLabel* label, int language) const;

  int State() const { return state_; }
  int Countdown() const { return countdown_; }
  bool Passed() const { return passed_; }
  // The report lines, separated by "\n"; empty until the first evaluation.
  const std::string& Report() const { return report_; }
  // Counts the evaluations, so a view redraws the report only when it changed.
  unsigned ReportRevision() const { return revision_; }

 private:
  void Fail(const WallClock& clock, const char* why);
  void Evaluate(const uint8_t* live151, const LiveDisplay& shown,
                const settings::SettingsImage& image, const WallTime& now,
                std::string_view unitStatus);

  int state_ = SelftestIdle;
  int countdown_ = 0;
  int quietTicks_ = 0;
  unsigned maxRpm_ = 0;
  // Per input: 0 never waiting, 1 waiting, 2 passed.
  int input_[2] = {};
  bool out1Waiting_ = false;
  bool out1Passed_ = false;
  unsigned out1StartMv_ = 0;
  unsigned out1EndMv_ = 0;
  bool passed_ = false;
  std::string report_;
  unsigned revision_ = 0;
};

}  // namespace ravset::monitor
