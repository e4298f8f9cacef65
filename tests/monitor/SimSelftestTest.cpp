// The monitor behind the real link and sequencer, against the simulated unit on the virtual
// clock: the self-test passing and failing, the calibrations and the test buttons.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/VirtualBench.h"
#include "monitor/model/LiveMonitor.h"
#include "settings/Colours.h"

namespace ravset::monitor {
namespace {

using link::testing::VirtualBench;

constexpr const char* kUnitPath = "/dev/ttyUSB0";

// The start and end voltages of the report's output-1 line with the given verdict.
bool Powerout1(const std::string& report, const char* verdict, double* from, double* to) {
  // The leading newline, the "3) " number and the verdict are all part of the match, so asking for
  // "ERROR" finds nothing in a report whose output-1 line says OK.
  const std::string head = std::string("\n3) Powerout1: ") + verdict + " (";
  const size_t at = report.find(head);
  // Succeeds only when the line exists and both voltages parse; for "\n3) Powerout1: OK
  // (4.98->2.50)" it yields 4.98 and 2.50.
  return at != std::string::npos &&
         std::sscanf(report.c_str() + at + head.size(), "%lf->%lf)", from, to) == 2;
}

class FixedClock final : public WallClock {
 public:
  // A fixed wall time makes the report's header line exact, so it can be compared whole.
  WallTime Now() const override { return {12, 12, 2026, 23, 59, 1}; }
};

class SimMonitor : public ::testing::Test {
 protected:
  // The fixed seed makes each run of the simulated unit repeat, and `fault` picks the self-test
  // step the unit gets wrong.
  void Connect(sim::SelftestFault fault = sim::SelftestFault::None) {
    sim::SimConfig config;
    config.seed = 3;
    config.selftest_fault = fault;
    line = bench.AddUnit(kUnitPath, config);
    // Each poll the link sends is built by the monitor, and each live block it receives is shown
    // through the monitor against the bench image and the link's capture.
    bench.view.build_request = [this](uint8_t* r) { mon.PollLive(r); };
    bench.view.live_taken = [this](const uint8_t* b) {
      mon.ShowLive(b, bench.image, &bench.link().Capture);
    };
    mon.SetUnitStatus("Velmotra VDI-12");
    ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); }));
    // Once the check passes, the unit's own settings are copied into the bench image that ShowLive
    // decodes against.
    bench.image.bytes() = line->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
    // Each test begins with the engine turning: waits up to 100 bench steps for a nonzero rpm.
    ASSERT_TRUE(bench.TickUntil([&] { return mon.Display().values.rpm > 0; }, 100));
  }
  // One bench step is two ticks of the window's timer.
  void Step() {
    bench.Tick();
    mon.Tick();
    mon.Tick();
  }
  template <typename F>
  bool StepUntil(F done, int limit) {
    // `done` is checked before each step, so nothing runs when it already holds; the final check
    // returns false when the limit runs out.
    for (int i = 0; i < limit && !done(); ++i) Step();
    return done();
  }
  std::string Label(int id) const { return mon.Display().labels[static_cast<size_t>(id)].text; }
  // Presses the start button as the window does: a turning engine restarts the unit first.
  void RunSelftest() {
    if (mon.StartSelftest()) bench.seq().RequestReset();
    // Waits up to 400 steps for the result state, and prints the state it stopped in on failure.
    ASSERT_TRUE(StepUntil([&] { return mon.SelfTest().State() == SelftestResult; }, 400))
        << "state " << mon.SelfTest().State();
  }

  FixedClock clock;
  LiveMonitor mon{clock};
  VirtualBench bench;
  std::shared_ptr<link::testing::SimLine> line;
};

TEST_F(SimMonitor, SelftestOfARunningUnitRestartsItAndEndsOk) {
  Connect();
  ASSERT_GT(mon.Display().values.rpm, 0u);
  RunSelftest();
  EXPECT_EQ(Label(LblSelftest), "Result OK...");
  EXPECT_EQ(mon.Display().labels[LblSelftest].back, settings::kGreen);
  const std::string& r = mon.Report();
  // rfind at position 0 matches only when the report starts with the header, unit name and servo
  // line.
  EXPECT_EQ(r.rfind("Selftest: 12.12.2026-23:59:01\nVelmotra VDI-12\n1) servo: OK\n", 0), 0u) << r;
  EXPECT_NE(r.find("2) tacho: OK (5000=5000)      PickUp1: OK    PickUp2: OK"), std::string::npos)
      << r;
  // Output 1 pulls the line from near 5 V to half of it.
  double from = 0, to = 0;
  ASSERT_TRUE(Powerout1(r, "OK", &from, &to)) << r;
  // Both voltages are checked with tolerances, since they come from the simulated unit's readings.
  EXPECT_NEAR(from, 4.985, 0.016);
  EXPECT_NEAR(to, 2.5, 0.036);
  EXPECT_NE(r.find("4) Powerout2 - In0: OK        In1: OK"), std::string::npos) << r;
  EXPECT_EQ(r.find("ERROR"), std::string::npos) << r;
}

TEST_F(SimMonitor, UnitThatLeavesOutputOneAloneEndsWithError) {
  Connect(sim::SelftestFault::Powerout1);
  RunSelftest();
  EXPECT_EQ(Label(LblSelftest), "Result ERROR...");
  EXPECT_EQ(mon.Display().labels[LblSelftest].back, settings::kRed);
  const std::string& r = mon.Report();
  EXPECT_NE(r.find("1) servo: OK"), std::string::npos) << r;
  EXPECT_NE(r.find("2) tacho: OK"), std::string::npos) << r;
  double from = 0, to = 0;
  ASSERT_TRUE(Powerout1(r, "ERROR", &from, &to)) << r;
  EXPECT_NEAR(from, 4.985, 0.016);
  EXPECT_NEAR(to, 4.985, 0.016);  // the line never moved
  EXPECT_NE(r.find("4) Powerout2 - In0: OK        In1: OK"), std::string::npos) << r;
}

TEST_F(SimMonitor, CalibrationsReachTheUnitAsTwoPairs) {
  Connect();
  mon.CalibrateDwell();
  // The Test4 label reads 11 after the dwell calibration and 12 after the spa one; waiting for
  // each before the next keeps the two pairs from mixing, and the unit must count one of each.
  ASSERT_TRUE(StepUntil([&] { return Label(LblTest1 + 3) == "Test4 = 11 "; }, 40));
  mon.CalibrateSpa();
  ASSERT_TRUE(StepUntil([&] { return Label(LblTest1 + 3) == "Test4 = 12 "; }, 40));
  EXPECT_EQ(line->WithUnit([](sim::SimUnit& u) { return u.DwellCalibrations(); }), 1u);
  EXPECT_EQ(line->WithUnit([](sim::SimUnit& u) { return u.SpaCalibrations(); }), 1u);
}

TEST_F(SimMonitor, UnitTakesOnlyTheWholeSequenceAsACalibration) {
  Connect();
  namespace st = settings;
  // Polls that each carry one hand-made code pair, then plain polls.
  struct Poll {
    st::SpecialCode code;
    int flags;
  };
  std::vector<Poll> polls;
  // Replaces the hook from Connect: each poll is still built by the monitor, then its code bytes
  // and test flags are overwritten by the front entry, which is used up, one entry per poll.
  bench.view.build_request = [&](uint8_t* r) {
    mon.PollLive(r);
    if (polls.empty()) return;
    r[st::ReqSpecialCode] = polls.front().code.first;
    r[st::ReqSpecialCode + 1] = polls.front().code.second;
    r[st::ReqTestFlagsA] = static_cast<uint8_t>(polls.front().flags);
    polls.erase(polls.begin());
  };
  auto count = [&] {
    return line->WithUnit(
        [](sim::SimUnit& u) { return u.DwellCalibrations() + u.SpaCalibrations(); });
  };
  // The flag the first dwell code must carry to start a calibration.
  const int dwell = 1 << st::TfaCalibDwell;
  const std::vector<std::vector<Poll>> wrong = {
      {{st::kDwellCalibration2, 0}},                               // the second alone
      {{st::kDwellCalibration1, 0}, {st::kDwellCalibration2, 0}},  // the first without its flag
      {{st::kDwellCalibration1, dwell}, {{0, 0}, 0}, {st::kDwellCalibration2, 0}},  // not next
      {{st::kDwellCalibration1, dwell}, {st::kSpaCalibration2, 0}},  // the other's second
  };
  for (const auto& sequence : wrong) {
    polls = sequence;
    // Sends every poll of the sequence, then steps ten more times, so a calibration the unit took
    // late would still be counted.
    ASSERT_TRUE(StepUntil([&] { return polls.empty(); }, 40));
    for (int i = 0; i < 10; ++i) Step();
    // The count is not reset between sequences, so any sequence the unit took would fail every
    // later check.
    EXPECT_EQ(count(), 0u);
  }
  // Only the first dwell code with its flag, followed straight by the second, counts as a
  // calibration.
  polls = {{st::kDwellCalibration1, dwell}, {st::kDwellCalibration2, 0}};
  ASSERT_TRUE(StepUntil([&] { return count() == 1u; }, 40));
}

TEST_F(SimMonitor, TestButtonsShowInTheLiveValues) {
  Connect();
  mon.PressTest(TestButton::Out3);
  EXPECT_TRUE(StepUntil([&] { return Label(LblPowerOut1 + 2) == "POUT3(Power jet) = YES"; }, 40));
  mon.PressTest(TestButton::Ign2);
  EXPECT_TRUE(StepUntil([&] { return Label(LblTest1 + 3) == "Test4 = 2 "; }, 40));
  mon.PressTest(TestButton::ServoMinus);
  // Only the label's start is compared.
  EXPECT_TRUE(StepUntil([&] { return Label(LblServo).rfind("Servo = 0/0 [%]", 0) == 0; }, 40))
      << Label(LblServo);
}

}  // namespace
}  // namespace ravset::monitor
