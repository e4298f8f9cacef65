/*
 * Drives LiveMonitor by hand: Poll pre-fills a request with a marker byte and lets PollLive
 * overwrite it, and hand-built blocks go in through ShowLive. The request tests check which bytes
 * each click or calibration sets and on how many polls; the monitor tests check what a block, or
 * its absence, leaves behind. The SelftestRun fixture steps the self-test through its states by
 * alternating ShowLive and Tick, against a fixed clock so the report's first line is known.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "LiveFixture.h"
#include "monitor/model/LiveMonitor.h"
#include "monitor/model/MonitorListener.h"
#include "settings/Colours.h"
#include "settings/Layout.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {

namespace st = ravset::settings;
using testing::Block;
using testing::Text;

using Request = std::array<uint8_t, st::kLiveRequestLen>;

Request Poll(LiveMonitor& m) {
  Request r;
  r.fill(0xEE);  // everything the request does not set must come out 0
  m.PollLive(r.data());
  return r;
}

class FixedClock final : public WallClock {
 public:
  // Day, month, year, hour, minute and second, which the report prints as 07.03.2026-09:05:41.
  WallTime Now() const override { return {7, 3, 2026, 9, 5, 41}; }
};

// With no button pressed only the key byte is set, and the 0xEE fill exposes any byte left
// unwritten.
TEST(Request, CarriesTheKeyAndNothingElseWhenNoButtonWasPressed) {
  LiveMonitor m;
  const Request r = Poll(m);
  for (int i = 0; i < st::kLiveRequestLen; ++i)
    EXPECT_EQ(r[static_cast<size_t>(i)], i == st::ReqKey ? 0x69 : 0) << i;
}

// Each test button has its own bit in flags A, B or C. The bit goes out on the next poll only and
// that poll clears it.
TEST(Request, EachClickSendsItsBitOnce) {
  struct Case {
    TestButton button;
    int offset;
    int bit;
  };
  const Case cases[] = {
      {TestButton::Ign1, st::ReqTestFlagsA, 0},       {TestButton::Ign4, st::ReqTestFlagsA, 3},
      {TestButton::Out1, st::ReqTestFlagsB, 0},       {TestButton::Out2, st::ReqTestFlagsB, 1},
      {TestButton::Rpm, st::ReqTestFlagsB, 2},        {TestButton::Out3, st::ReqTestFlagsB, 3},
      {TestButton::Out4, st::ReqTestFlagsB, 4},       {TestButton::ServoPlus, st::ReqTestFlagsC, 0},
      {TestButton::ServoMinus, st::ReqTestFlagsC, 1},
  };
  for (const Case& c : cases) {
    LiveMonitor m;
    m.PressTest(c.button);
    m.PressTest(c.button);  // a second click before the poll is the same request
    const Request first = Poll(m);
    EXPECT_EQ(first[static_cast<size_t>(c.offset)], 1 << c.bit) << c.offset << "/" << c.bit;
    EXPECT_EQ(Poll(m)[static_cast<size_t>(c.offset)], 0);
  }
}

// A calibration click sets the counter, 2 for dwell and 22 for SPA. Each poll sends the pair for
// the current count and counts down by one, so the two pairs go out on two polls and the third
// poll sends zeros.
TEST(Request, CalibrationsSendTwoPairsOnTwoPollsWithTheFlagOnTheFirst) {
  struct Case {
    void (LiveMonitor::*click)();
    int flag;
    st::SpecialCode first, second;
    int counter1, counter2;
  };
  const Case cases[] = {
      {&LiveMonitor::CalibrateDwell, 1 << st::TfaCalibDwell, st::kDwellCalibration1,
       st::kDwellCalibration2, 2, 1},
      {&LiveMonitor::CalibrateSpa, 1 << st::TfaCalibSpa, st::kSpaCalibration1, st::kSpaCalibration2,
       22, 21},
  };
  for (const Case& c : cases) {
    LiveMonitor m;
    (m.*c.click)();
    EXPECT_EQ(m.CalibrationCounter(), c.counter1);
    const Request r1 = Poll(m);
    EXPECT_EQ(m.CalibrationCounter(), c.counter2);
    const Request r2 = Poll(m);
    EXPECT_EQ(m.CalibrationCounter(), 0);
    const Request r3 = Poll(m);
    EXPECT_EQ(r1[st::ReqTestFlagsA], c.flag);
    EXPECT_EQ(r1[st::ReqSpecialCode], c.first.first);
    EXPECT_EQ(r1[st::ReqSpecialCode + 1], c.first.second);
    EXPECT_EQ(r2[st::ReqTestFlagsA], 0);
    EXPECT_EQ(r2[st::ReqSpecialCode], c.second.first);
    EXPECT_EQ(r2[st::ReqSpecialCode + 1], c.second.second);
    EXPECT_EQ(r3[st::ReqSpecialCode], 0);
    EXPECT_EQ(r3[st::ReqSpecialCode + 1], 0);
  }
  // The four pairs differ, so the unit can tell every step apart.
  const st::SpecialCode all[] = {st::kDwellCalibration1, st::kDwellCalibration2,
                                 st::kSpaCalibration1, st::kSpaCalibration2};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      EXPECT_FALSE(all[i].first == all[j].first && all[i].second == all[j].second);
}

// OrTestFlags takes index 0, 1 or 2 for flags A, B or C and drops any other index. A counter of 22
// set directly yields the same SPA pairs as CalibrateSpa.
TEST(Request, PageWithItsOwnButtonTableSetsFlagsAndCounterDirectly) {
  LiveMonitor m;
  m.OrTestFlags(1, 0x04);
  m.OrTestFlags(2, 0x02);
  m.OrTestFlags(3, 0xFF);  // no such flags byte
  m.OrTestFlags(0, 0x20);
  m.SetSpecialCodeCounter(22);
  const Request r1 = Poll(m);
  EXPECT_EQ(r1[st::ReqTestFlagsA], 0x20);
  EXPECT_EQ(r1[st::ReqTestFlagsB], 0x04);
  EXPECT_EQ(r1[st::ReqTestFlagsC], 0x02);
  EXPECT_EQ(r1[st::ReqSpecialCode], st::kSpaCalibration1.first);
  const Request r2 = Poll(m);
  EXPECT_EQ(r2[st::ReqTestFlagsB], 0);
  EXPECT_EQ(r2[st::ReqSpecialCode + 1], st::kSpaCalibration2.second);
}

// Unlike the click bits, the pickup-stream byte stays set on every poll until the wish is
// withdrawn.
TEST(Request, AsksForThePickupStreamWhileWanted) {
  LiveMonitor m;
  m.SetPickupStreamWanted(true);
  EXPECT_EQ(Poll(m)[st::ReqPickupStream], 1);
  EXPECT_EQ(Poll(m)[st::ReqPickupStream], 1);
  m.SetPickupStreamWanted(false);
  EXPECT_EQ(Poll(m)[st::ReqPickupStream], 0);
}

// A null block clears the kept bytes and the values drawn from them, so the labels return to their
// dash forms.
TEST(Monitor, NoDataClearsTheKeptBlock) {
  LiveMonitor m;
  st::SettingsImage image;
  m.ShowLive(Block().W(st::MonwRpm, 4000).W(st::MonwSaveCountdown, 900).data(), image);
  EXPECT_TRUE(m.HaveData());
  EXPECT_EQ(m.SaveCountdown(), 900);
  m.ShowLive(nullptr, image);
  EXPECT_FALSE(m.HaveData());
  for (uint8_t byte : m.Block()) EXPECT_EQ(byte, 0);
  EXPECT_EQ(m.SaveCountdown(), 0);
  EXPECT_EQ(Text(m.Display(), LblRpm), "RPM = ---");
}

// A stream count alone does not arm the capture; the stream mode byte must be non-zero as well.
TEST(Monitor, AnnouncedStreamArmsTheCapture) {
  LiveMonitor m;
  st::SettingsImage image;
  link::CaptureBox capture;
  m.ShowLive(Block().W(st::MonwPickupStreamCount, 8).data(), image, &capture);
  EXPECT_FALSE(capture.Armed());  // mode 0: nothing follows
  m.ShowLive(Block().B(st::MonbStreamMode, 1).W(st::MonwPickupStreamCount, 8).data(), image,
             &capture);
  EXPECT_TRUE(capture.Armed());
}

// The listener hands each live block and tick to the monitor and calls changed once for each, so
// two blocks and one tick make three calls.
TEST(Monitor, OnTheFanOutDecodesBlocksAndCountsTheTicks) {
  LiveMonitor m;
  st::SettingsImage image;
  MonitorListener listener(m, image);
  int changes = 0;
  listener.changed = [&] { ++changes; };
  link::LiveFanOut fanOut;
  fanOut.Add(&listener);
  fanOut.Live(Block().W(st::MonwRpm, 2500).data());
  EXPECT_EQ(Text(m.Display(), LblRpm), "RPM = 2500");
  m.BeginSelftest(SelftestStarting, 20);
  fanOut.Tick(1);
  EXPECT_EQ(m.SelfTest().Countdown(), 19);
  fanOut.Live(nullptr);
  EXPECT_EQ(Text(m.Display(), LblRpm), "RPM = ---");
  EXPECT_EQ(changes, 3);
  fanOut.Remove(&listener);
}

// ---- self-test on hand-written blocks ----

class SelftestRun : public ::testing::Test {
 public:
  // Expected tacho speed; with 30 stored here, the report compares the engine speed against 3000.
  SelftestRun() : m(clock) {
    image.setB(st::AdrbTestRpm, 30);
    m.SetUnitStatus("Velmotra VDI-12   240614B+");
  }
  // A unit at rest: output 1 holds the line near 5 V, inputs open.
  static Block Rest() {
    return Block().W(st::MonwSensorVoltage, 4985).B(st::MonbErrors, 0x10).B(st::MonbChannels, 2);
  }
  // The unit running its tests, as the real one answers them.
  static Block Testing() {
    return Rest()
        .W(st::MonwRpm, 3000)
        .W(st::MonwSensorVoltage, 2500)
        .B(st::MonbInputStates, 0x03)
        .B(st::MonbPickupStatus, 0x03)
        .W(st::MonwAdvanceMax1, 188)
        .W(st::MonwAdvanceMax2, 188);
  }

 protected:
  // Start at rest, run the test window on `during`, evaluate; returns the request flags B.
  int Run(const Block& during) {
    // With no live data yet the engine is not known to turn, so no restart is asked for and the
    // label shows the start countdown of 20.
    EXPECT_FALSE(m.StartSelftest());
    EXPECT_EQ(Text(m.Display(), LblSelftest), "Running test (20)...");
    // The first block at rest moves the test from starting to testing. The outputs are later
    // judged against the rest voltage and the open inputs it holds.
    m.ShowLive(Rest().data(), image);
    EXPECT_EQ(m.SelfTest().State(), SelftestTesting);
    // The poll made while testing carries the output bits in flags B; the passing run expects
    // 0x0F.
    const int flags = Poll(m)[st::ReqTestFlagsB];
    // One block per tick. After kSelftestTestTicks the monitor evaluates, and the next block gives
    // the result.
    for (int t = 0; t < kSelftestTestTicks; ++t) {
      m.ShowLive(during.data(), image);
      m.Tick();
    }
    EXPECT_EQ(m.SelfTest().State(), SelftestEvaluating);
    m.ShowLive(during.data(), image);
    EXPECT_EQ(m.SelfTest().State(), SelftestResult);
    return flags;
  }
  FixedClock clock;
  LiveMonitor m;
  st::SettingsImage image;
};

// Every line passes here: tacho 3000 against the expected 3000, output 1 falling from 4.985 V at
// rest to 2.500 V, and both inputs closed.
TEST_F(SelftestRun, AllReactionsSeenGiveResultOkAndTheFullReport) {
  EXPECT_EQ(Run(Testing()), 0x0F);
  EXPECT_TRUE(m.SelfTest().Passed());
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Result OK...");
  EXPECT_EQ(m.Display().labels[LblSelftest].back, settings::kGreen);
  EXPECT_EQ(m.Report(),
            "Selftest: 07.03.2026-09:05:41\n"
            "Velmotra VDI-12   240614B+\n"
            "1) servo: OK\n"
            "2) tacho: OK (3000=3000)      PickUp1: OK    PickUp2: OK\n"
            "3) Powerout1: OK (4.985->2.500)\n"
            "4) Powerout2 - In0: OK        In1: OK");
  // The result stays for its countdown, then the label empties.
  for (int t = 0; t < kSelftestResultTicks - 1; ++t) m.Tick();
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Result OK...");
  m.Tick();
  EXPECT_EQ(m.SelfTest().State(), SelftestIdle);
  EXPECT_EQ(Text(m.Display(), LblSelftest), "");
}

// One failing reaction: the block seen during the test and the report line it must produce.
struct MissingCase {
  const char* name;
  Block during;
  const char* line;
};

class SelftestMissing : public SelftestRun, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(SelftestMissing, NamesItsLine) {
  const MissingCase& c = GetParam();
  Run(c.during);
  EXPECT_FALSE(m.SelfTest().Passed());
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Result ERROR...");
  EXPECT_EQ(m.Display().labels[LblSelftest].back, settings::kRed);
  EXPECT_NE(m.Report().find(c.line), std::string::npos) << m.Report();
}

// Each case changes one field of the passing block: speed 3100 against 3000, the pickup 2 bit
// cleared, the voltage 4.990 above the 4.985 at rest, input 1 left open, or advance 36 against
// 188.
INSTANTIATE_TEST_SUITE_P(
    Reactions, SelftestMissing,
    ::testing::Values(MissingCase{"servo", SelftestRun::Testing().B(st::MonbErrors, 0),
                                  "1) servo: ERROR"},
                      MissingCase{"tacho", SelftestRun::Testing().W(st::MonwRpm, 3100),
                                  "2) tacho: ERROR (3100<>3000)      PickUp1: OK    PickUp2: OK"},
                      MissingCase{"pickup2", SelftestRun::Testing().B(st::MonbPickupStatus, 0x01),
                                  "2) tacho: ERROR (3000=3000)      PickUp1: OK    PickUp2: ERROR"},
                      MissingCase{"output1", SelftestRun::Testing().W(st::MonwSensorVoltage, 4990),
                                  "3) Powerout1: ERROR (4.985->4.990)"},
                      MissingCase{"input1", SelftestRun::Testing().B(st::MonbInputStates, 0x01),
                                  "4) Powerout2 - In0: OK        In1: ERROR2"},
                      MissingCase{"advance", SelftestRun::Testing().W(st::MonwAdvanceMax2, 36),
                                  "5) advance: ERROR (188/36)"}),
    [](const ::testing::TestParamInfo<MissingCase>& p) { return std::string(p.param.name); });

// An input that is already closed at rest cannot show the test's reaction, so it is reported as
// ERROR1 at once rather than waited for.
TEST_F(SelftestRun, InputAlreadyClosedAtTheStartNeverWaits) {
  EXPECT_FALSE(m.StartSelftest());
  m.ShowLive(Rest().B(st::MonbInputStates, 0x01).data(), image);  // input 0 grounded already
  for (int t = 0; t < kSelftestTestTicks; ++t) {
    m.ShowLive(Testing().data(), image);
    m.Tick();
  }
  m.ShowLive(Testing().data(), image);
  EXPECT_NE(m.Report().find("4) Powerout2 - In0: ERROR1   In1: OK"), std::string::npos)
      << m.Report();
}

TEST_F(SelftestRun, PageChosenStartRunsTheSameWay) {
  m.BeginSelftest(SelftestEvaluating, 5);  // not a start state: ignored
  EXPECT_EQ(m.SelfTest().State(), SelftestIdle);
  // A page-chosen restart shows the given 60. Two rest blocks then take it through starting to
  // testing, as after StartSelftest.
  m.BeginSelftest(SelftestRestarting, 60);
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Restarting unit (60)...");
  m.ShowLive(Rest().data(), image);
  m.ShowLive(Rest().data(), image);
  EXPECT_EQ(m.SelfTest().State(), SelftestTesting);
}

TEST_F(SelftestRun, TurningEngineAsksForARestartFirst) {
  m.ShowLive(Testing().data(), image);
  // 3000 rpm in the last block means the engine turns, so StartSelftest returns true and the
  // caller has to restart the unit.
  EXPECT_TRUE(m.StartSelftest());
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Restarting unit (60)...");
  // Each tick counts the restart down while the engine keeps turning, so 60 becomes 59.
  m.Tick();
  m.ShowLive(Testing().data(), image);  // still turning
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Restarting unit (59)...");
  // Once the speed reads zero, one block moves the test to starting and the next to testing.
  m.ShowLive(Rest().data(), image);
  EXPECT_EQ(m.SelfTest().State(), SelftestStarting);
  m.ShowLive(Rest().data(), image);
  EXPECT_EQ(m.SelfTest().State(), SelftestTesting);
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Testing (50)...");
}

// A self-test never waits for ever: it ends in an error the user can read.
TEST_F(SelftestRun, EngineThatKeepsTurningEndsTheRestartWithAnError) {
  m.ShowLive(Testing().data(), image);
  ASSERT_TRUE(m.StartSelftest());
  // Every block within the restart countdown still turns, so the state stays restarting until the
  // countdown runs out.
  for (int t = 0; t < kSelftestRestartTicks; ++t) {
    m.ShowLive(Testing().data(), image);
    ASSERT_EQ(m.SelfTest().State(), SelftestRestarting) << t;
    m.Tick();
  }
  m.ShowLive(Testing().data(), image);  // countdown over, still turning
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Result ERROR...");
  EXPECT_EQ(m.Report(),
            "Selftest: 07.03.2026-09:05:41\n"
            "0) restart: ERROR (the engine still turns)");
}

TEST_F(SelftestRun, NoLiveBlocksEndTheTestWithAnError) {
  ASSERT_FALSE(m.StartSelftest());
  // Without blocks the test waits kSelftestQuietTicks in starting; the last of them ends it with
  // the no-answer line.
  for (int t = 0; t < kSelftestQuietTicks - 1; ++t) m.Tick();
  EXPECT_EQ(m.SelfTest().State(), SelftestStarting);
  m.Tick();
  EXPECT_EQ(Text(m.Display(), LblSelftest), "Result ERROR...");
  EXPECT_FALSE(m.SelfTest().Passed());
  EXPECT_NE(m.Report().find("0) live data: ERROR (no answer from the unit)"), std::string::npos);
}

}  // namespace
}  // namespace ravset::monitor
