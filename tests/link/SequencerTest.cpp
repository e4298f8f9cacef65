// The sequencer against the simulated unit on the virtual clock: the check, read, verify,
// program, saving, reset, lost units and the hand-over.

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "VirtualBench.h"
#include "link/Sequencer.h"

namespace ravset::link {
namespace {

using testing::VirtualBench;

// /dev/ttyUSB0 is the unit's port, numbered 33 by the search.
constexpr const char* kUnitPath = "/dev/ttyUSB0";  // COM33

// Seed 5 keeps the simulated unit the same from run to run. The default protocol is IGN150.
sim::SimConfig Unit(const char* protocol = "ign150") {
  sim::SimConfig c;
  c.protocol = protocol;
  c.seed = 5;
  return c;
}

// Reads and writes the unit's settings through WithUnit instead of over the line.
std::array<uint8_t, 1050> UnitSettings(testing::SimLine& line) {
  return line.WithUnit([](sim::SimUnit& u) { return u.Settings(); });
}

void SetUnitSettings(testing::SimLine& line, const std::array<uint8_t, 1050>& s) {
  line.WithUnit([&](sim::SimUnit& u) {
    u.SetSettings(s);
    return 0;
  });
}

void Fault(testing::SimLine& line, sim::FaultKind kind, double rate) {
  line.WithUnit([&](sim::SimUnit& u) {
    u.SetFault(kind, rate);
    return 0;
  });
}

// A bench with a connected, checked unit.
class SeqTest : public ::testing::Test {
 protected:
  // Waits for the connection check to pass and the link to go idle. It then copies the unit's
  // settings into the image so that each test starts with the two equal, and clears the view so
  // only the test's own messages are checked.
  void SetUp() override {
    line = bench.AddUnit(kUnitPath, Unit());
    ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); }));
    ASSERT_TRUE(bench.TickUntil([&] { return Idle(); }, 20));
    bench.image.bytes() = UnitSettings(*line);
    bench.view.Clear();
  }
  // Idle means both that the sequencer is in SEQ_IDLE and that the link has no job pending.
  bool Idle() { return bench.seq().SeqState == SEQ_IDLE && bench.link().Job.load() == 0; }
  bool RunUntilMessage(const std::string& text, int limit = 200) {
    return bench.TickUntil([&] { return bench.view.Saw(text); }, limit);
  }

  VirtualBench bench;
  std::shared_ptr<testing::SimLine> line;
};

// Gauge values set during a step, by the state the step started in.
struct GaugeLog {
  // Gauge values by the state the sequencer was in before the tick that set them. seen marks how
  // far into the view's gauge vector the values have been taken, so each value is noted once.
  std::map<int32_t, std::vector<int>> by_state;
  size_t seen = 0;
  void Note(int32_t state, const std::vector<int>& gauge) {
    for (; seen < gauge.size(); ++seen) by_state[state].push_back(gauge[seen]);
  }
  // Every value noted in a read state of the check lies in its band (the last read ends at 100);
  // returns how many did.
  int CheckBands() const {
    int inside = 0;
    for (const auto& [state, values] : by_state) {
      const GaugeBand band = CheckBand(state);
      if (band.High == 0) continue;
      for (int g : values) {
        if (g == 100 && (state == 31 || state == 59)) continue;
        if (g == 12 && state == 31) continue;  // the quick check failed
        EXPECT_GE(g, band.Low / 24) << state;
        EXPECT_LE(g, (band.High + 23) / 24) << state;
        ++inside;
      }
    }
    return inside;
  }
};

TEST(SequencerCheck, ConnectionRunsTheWholeCheckThenPolls) {
  VirtualBench bench;
  auto line = bench.AddUnit(kUnitPath, Unit());
  std::vector<int32_t> states;
  GaugeLog gauge;
  int32_t state_before = 0;
  // Each tick notes the new gauge values under the previous state and appends the current state
  // when it changes.
  ASSERT_TRUE(bench.TickUntil([&] {
    gauge.Note(state_before, bench.view.gauge);
    const int32_t s = bench.seq().SeqState;
    state_before = s;
    if (states.empty() || states.back() != s) states.push_back(s);
    return bench.view.Saw("Checking: OK");
  }));
  EXPECT_GT(gauge.CheckBands(), 1) << "the whole reads move the gauge through their bands";
  // Idle goes on to the first live poll in the same step.
  EXPECT_EQ(states, (std::vector<int32_t>{0, 32, 33, 29, 30, 31, 2}));
  EXPECT_TRUE(bench.seq().UnitCopyValid());
  EXPECT_EQ(bench.seq().UnitCopy().bytes(), UnitSettings(*line));
  // Byte 10 of the information block holds the unit's version, 105.
  EXPECT_EQ(bench.seq().InfoBlock[10], 105);
  EXPECT_EQ(bench.view.info_blocks, 1);
  EXPECT_EQ(bench.view.gauge.back(), 100);
  EXPECT_EQ(bench.view.labels.front(), "COM=(auto 33)");
  EXPECT_EQ(bench.seq().PortLabel, std::string("COM=33"));
  // The first tick shows the missing connection; line 1 then names the unit.
  ASSERT_FALSE(bench.view.messages.empty());
  // The first tick, before any connection, shows a red line-1 message at priority -5.
  EXPECT_EQ(bench.view.messages.front().text, "No connection with PC...");
  EXPECT_EQ(bench.view.messages.front().priority, -5);
  EXPECT_EQ(bench.view.messages.front().back, kRed);
  // Live polls every 7 ticks (the sequencer runs every second tick).
  const int before = bench.view.live_blocks;
  for (int i = 0; i < 14; ++i) bench.Tick();
  EXPECT_GE(bench.view.live_blocks - before, 3);
  EXPECT_LE(bench.view.live_blocks - before, 5);
  // The live block's byte 150 carries the key version 105. With a subversion of 0, KeyText reports
  // it as "RSKEY=105.00" and as equal.
  EXPECT_EQ(bench.view.key_text, "RSKEY=105.00");
  EXPECT_TRUE(bench.view.key_equal);
  EXPECT_EQ(bench.seq().LiveBlock[150], 105);
}

TEST(SequencerCheck, DifferingWholeReadsFallBackToTheQuarters) {
  VirtualBench bench;
  auto line = bench.AddUnit(kUnitPath, Unit());
  bool changed = false;
  GaugeLog gauge;
  std::vector<int32_t> states;
  int32_t state_before = 0;
  ASSERT_TRUE(bench.TickUntil([&] {
    gauge.Note(state_before, bench.view.gauge);
    const int32_t s = bench.seq().SeqState;
    state_before = s;
    if (states.empty() || states.back() != s) states.push_back(s);
    // The unit's settings change once, between the two whole reads.
    if (s == SEQ_CHECK_WHOLE2 && !changed) {
      auto settings = UnitSettings(*line);
      settings[700] ^= 0x5A;
      SetUnitSettings(*line, settings);
      changed = true;
    }
    return bench.view.Saw("Checking: OK");
  }));
  // The quarter states in the order they must appear, starting from state 31.
  const std::vector<int32_t> quarters = {31, 52, 48, 53, 49, 54, 50, 55, 51,
                                         60, 56, 61, 57, 62, 58, 63, 59};
  EXPECT_NE(std::search(states.begin(), states.end(), quarters.begin(), quarters.end()),
            states.end())
      << "quarter check in order";
  ASSERT_FALSE(gauge.by_state[31].empty());
  // The failed quick check leaves the gauge at 12 in state 31.
  EXPECT_EQ(gauge.by_state[31].back(), 12) << "the quick check failed";
  EXPECT_GT(gauge.CheckBands(), 2) << "the gauge rose through the bands";
  EXPECT_EQ(bench.view.gauge.back(), 100);
  EXPECT_EQ(bench.seq().UnitCopy().bytes(), UnitSettings(*line));
  EXPECT_TRUE(bench.seq().UnitCopyValid());
}

// The first three quarters are 300 bytes each, and the last runs from 900 to the end at 1050.
// State 2 is not a check state, so its band is empty.
TEST(SequencerCheck, QuarterBoundsAndBands) {
  EXPECT_EQ(QuarterStart(0), 0);
  EXPECT_EQ(QuarterStart(1), 300);
  EXPECT_EQ(QuarterStart(2), 600);
  EXPECT_EQ(QuarterStart(3), 900);
  EXPECT_EQ(QuarterStart(4), 1050);
  EXPECT_EQ(CheckBand(30).Low, 300);
  EXPECT_EQ(CheckBand(59).High, 2400);
  EXPECT_EQ(CheckBand(2).High, 0);
}

TEST(SequencerCheck, InformationBlockOfAnotherVersionStopsWithAMessageBox) {
  VirtualBench bench;
  auto line = bench.AddUnit(kUnitPath, Unit());
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() != 0; }));
  // The fault is set after the connection, so the check's information block reports another
  // version (IGN-3.00 against PC-105.00). The check then stops in a message box.
  Fault(*line, sim::FaultKind::OtherType, 1.0);
  ASSERT_TRUE(bench.TickUntil([&] { return !bench.view.boxes.empty(); }));
  EXPECT_EQ(bench.view.boxes[0],
            "Unmatched version of PC and Ignition programs!  PC-105.00, IGN-3.00");
  for (int i = 0; i < 10; ++i) {
    bench.Tick();
    EXPECT_TRUE(bench.seq().SeqState == SEQ_IDLE || bench.seq().SeqState == SEQ_POLL);
  }
  EXPECT_FALSE(bench.view.Saw("Checking: OK"));
  EXPECT_FALSE(bench.seq().UnitCopyValid()) << "the check did not go on";
  // Program is refused the same way: nothing is written.
  const auto before = UnitSettings(*line);
  bench.image.bytes() = before;
  bench.image.bytes()[10] ^= 1;
  bench.seq().RequestProgram(true);
  ASSERT_TRUE(bench.TickUntil([&] { return bench.view.boxes.size() >= 2; }));
  for (int i = 0; i < 10; ++i) bench.Tick();
  EXPECT_EQ(UnitSettings(*line), before);
  EXPECT_FALSE(bench.view.Saw("Program device:"));
  EXPECT_FALSE(bench.view.key_equal);
}

// KeyText returns true only when the version matches 105 and the subversion is 0. Otherwise it
// builds a mismatch text, naming the subversion when only that differs and the version when the
// versions differ.
TEST(SequencerKeyText, ThreeCases) {
  char text[200];
  EXPECT_TRUE(KeyText(text, sizeof text, 105, 0));
  EXPECT_STREQ(text, "RSKEY=105.00");
  EXPECT_FALSE(KeyText(text, sizeof text, 105, 2));
  EXPECT_STREQ(text, "Unmatched subversion of PC and Ignition programs!  PC-105.00, IGN-105.02");
  EXPECT_FALSE(KeyText(text, sizeof text, 76, 1));
  EXPECT_STREQ(text, "Unmatched version of PC and Ignition programs!  PC-105.00, IGN-76.01");
}

TEST_F(SeqTest, ReadTakesTheUnitsSettings) {
  auto settings = UnitSettings(*line);
  settings[300] ^= 0x11;
  settings[1049] ^= 0x22;
  SetUnitSettings(*line, settings);
  // Marking byte 5 before the read checks that a read clears the changed flags.
  bench.seq().MarkChanged(5);
  bench.seq().RequestRead();
  ASSERT_TRUE(RunUntilMessage("Verify: OK"));
  EXPECT_TRUE(bench.view.Saw("Read:"));
  EXPECT_TRUE(bench.view.Saw("Verify:"));
  EXPECT_EQ(bench.image.bytes(), settings);
  EXPECT_EQ(bench.seq().UnitCopy().bytes(), settings);
  EXPECT_TRUE(bench.seq().UnitCopyValid());
  EXPECT_EQ(bench.seq().ChangedFlags()[5], 0);
  // A successful read reports one read from the unit and clears the file name once.
  EXPECT_EQ(bench.view.reads_from_unit, 1);
  EXPECT_EQ(bench.view.file_name_clears, 1);
  EXPECT_EQ(bench.view.gauge.back(), 100);
  // Every line-2 message of a successful read is in the normal colour.
  for (const auto& m : bench.view.messages) {
    if (m.line != 2) continue;
    EXPECT_EQ(m.back, kNormalColour) << "progress in the normal colours: " << m.text;
  }
}

TEST_F(SeqTest, ReadOfAChangingUnitEndsInVerifyErrorAndKeepsTheImage) {
  const auto image_before = bench.image.bytes();
  bench.seq().RequestRead();
  int second_reads = 0;
  int32_t last = 0;
  // A different byte is altered at the start of each second read, so each round's two reads
  // disagree. After two rounds the read gives up with "Verify error !", leaving the image
  // untouched.
  ASSERT_TRUE(bench.TickUntil([&] {
    const int32_t s = bench.seq().SeqState;
    if (s == SEQ_READ2 && last != SEQ_READ2) {
      ++second_reads;
      auto settings = UnitSettings(*line);
      settings[100 + second_reads] ^= 0xFF;
      SetUnitSettings(*line, settings);
    }
    last = s;
    return bench.view.Saw("Verify error !");
  }));
  EXPECT_EQ(second_reads, 2) << "two rounds";
  EXPECT_EQ(bench.image.bytes(), image_before);
  EXPECT_EQ(bench.view.reads_from_unit, 0);
  EXPECT_EQ(bench.view.gauge.back(), 100);
  // The gauge still ends at 100 but turns red, while the line-2 text keeps the normal colour.
  EXPECT_EQ(bench.view.gauge_colour, kRed);
  EXPECT_EQ(bench.view.Last(2)->back, kNormalColour)
      << "a failed comparison uses the progress colours";
}

TEST_F(SeqTest, VerifyAgreesOrFailsAfterTwoReads) {
  bench.seq().RequestVerify();
  ASSERT_TRUE(RunUntilMessage("Verify: OK"));
  bench.view.Clear();
  ASSERT_TRUE(bench.TickUntil([&] { return Idle(); }));
  // Flipping one image byte makes the unit differ from the image. Verify reads twice and fails, so
  // "Verify:" is shown twice.
  bench.image.bytes()[512] ^= 0x01;
  bench.seq().RequestVerify();
  ASSERT_TRUE(RunUntilMessage("Verify error !"));
  EXPECT_EQ(bench.view.Count("Verify:"), 2u);
  EXPECT_EQ(bench.view.gauge_colour, kRed);
}

TEST_F(SeqTest, ProgramAllWritesEverythingThenFollowsTheSaving) {
  for (int a = 200; a < 260; ++a) bench.image.bytes()[a] ^= 0x0F;
  bench.image.bytes()[1000] ^= 0x80;
  bench.seq().RequestProgram(true);
  std::vector<int32_t> states;
  ASSERT_TRUE(bench.TickUntil([&] {
    const int32_t s = bench.seq().SeqState;
    if (states.empty() || states.back() != s) states.push_back(s);
    return bench.view.Saw("Program device: OK");
  }));
  // Programming everything runs through states 96 to 99 in order.
  const std::vector<int32_t> program = {96, 97, 98, 99};
  EXPECT_NE(std::search(states.begin(), states.end(), program.begin(), program.end()),
            states.end());
  EXPECT_EQ(UnitSettings(*line), bench.image.bytes());
  EXPECT_TRUE(bench.view.Saw("Verify: OK"));
  EXPECT_TRUE(bench.view.Saw("Saving:"));
  // "Program device: OK" comes last, after the saving.
  for (size_t i = 0; i < bench.view.messages.size(); ++i) {
    if (bench.view.messages[i].text == "Program device: OK") {
      EXPECT_EQ(i, bench.view.messages.size() - 1);
    }
  }
  EXPECT_EQ(bench.view.gauge.back(), 100);
  EXPECT_TRUE(bench.seq().UnitCopyValid());
  EXPECT_EQ(bench.seq().SaveCountdown, 0);
  EXPECT_FALSE(bench.seq().ProgramPending);
  // Bytes 14 and 15 of the live block, little-endian, hold a programming count that must have
  // moved above zero.
  const uint16_t programmings = bench.seq().LiveBlock[14] | bench.seq().LiveBlock[15] << 8;
  EXPECT_GT(programmings, 0);
}

TEST_F(SeqTest, SavingGaugeRisesWithTheCountdown) {
  bench.image.bytes()[20] ^= 0x01;
  bench.seq().RequestProgram(true);
  std::vector<int> gauges;
  ASSERT_TRUE(bench.TickUntil([&] {
    if (bench.seq().SaveCountdown > 1) {
      gauges.push_back(bench.view.gauge.back());
      // While saving, the gauge is (2100 - SaveCountdown)*100/2100 with integer division. For
      // example, a countdown of 1050 shows 50. The check stops at a countdown of 1.
      EXPECT_EQ(bench.view.gauge.back(), (2100 - bench.seq().SaveCountdown) * 100 / 2100);
    }
    return bench.view.Saw("Program device: OK");
  }));
  ASSERT_GE(gauges.size(), 3u);
  EXPECT_TRUE(std::is_sorted(gauges.begin(), gauges.end()));
  EXPECT_LT(gauges.front(), 50);
}

TEST_F(SeqTest, ProgramChangedWritesOnlyTheMarkedBytes) {
  auto& image = bench.image.bytes();
  image[17] ^= 0x33;
  image[820] ^= 0x44;
  // Byte 400 differs from the unit but is not marked, so the changed-only program must leave it as
  // it was.
  image[400] ^= 0x55;  // changed but not marked: must not be written
  bench.seq().MarkChanged(17);
  bench.seq().MarkChanged(820);
  const auto unit_before = UnitSettings(*line);
  bench.seq().RequestProgram(false);
  ASSERT_TRUE(RunUntilMessage("Program device: OK"));
  const auto unit_after = UnitSettings(*line);
  EXPECT_EQ(unit_after[17], image[17]);
  EXPECT_EQ(unit_after[820], image[820]);
  EXPECT_EQ(unit_after[400], unit_before[400]);
  EXPECT_EQ(bench.seq().ChangedFlags()[17], 0);
  EXPECT_EQ(bench.seq().ChangedFlags()[820], 0);
}

// With no marked bytes, programming still ends in "Verify: OK" and the unit is unchanged.
TEST_F(SeqTest, ProgramWithNothingChangedEndsOk) {
  const auto unit_before = UnitSettings(*line);
  bench.seq().RequestProgram(false);
  ASSERT_TRUE(RunUntilMessage("Program device: OK"));
  EXPECT_TRUE(bench.view.Saw("Verify: OK"));
  EXPECT_FALSE(bench.view.Saw("Verify error !"));
  EXPECT_EQ(UnitSettings(*line), unit_before);
}

// A silent unit fails three polls, which drops the connection to SEQ_NO_UNIT and clears the unit
// copy. The search then probes port 33 again, shown by the label prefix "COM=(auto 33". Once the
// fault is cleared, the search reconnects.
TEST_F(SeqTest, ThreeFailedPollsDropTheConnectionAndTheSearchResumes) {
  Fault(*line, sim::FaultKind::Silent, 1.0);
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() == 0; }, 100));
  EXPECT_EQ(bench.seq().SeqState, SEQ_NO_UNIT);
  EXPECT_EQ(bench.view.Last(1)->text, "No connection with PC...");
  EXPECT_FALSE(bench.seq().UnitCopyValid());
  ASSERT_TRUE(bench.TickUntil(
      [&] { return std::string(bench.seq().PortLabel).rfind("COM=(auto 33", 0) == 0; }, 50))
      << bench.seq().PortLabel;
  line->WithUnit([](sim::SimUnit& u) {
    u.ClearFaults();
    return 0;
  });
  bench.view.Clear();
  ASSERT_TRUE(RunUntilMessage("Checking: OK"));
  EXPECT_EQ(bench.link().Connected.load(), 33);
}

// A job that fails during a read ends in that command's red error message and leaves the read
// states. The next failed poll then drops the unit.
TEST_F(SeqTest, FailedJobsOfACommandEndInItsErrorMessage) {
  Fault(*line, sim::FaultKind::Silent, 1.0);
  bench.seq().RequestRead();
  ASSERT_TRUE(RunUntilMessage("Read error !"));
  EXPECT_EQ(bench.view.Last(2)->back, kRed);
  EXPECT_EQ(bench.view.gauge_colour, kRed);
  EXPECT_NE(bench.seq().SeqState, SEQ_READ1);
  EXPECT_NE(bench.seq().SeqState, SEQ_READ2);
  // The next failed poll finds the unit gone.
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() == 0; }, 30));
}

TEST_F(SeqTest, ResetRestartsTheUnit) {
  // Bytes 2 and 3 of the live block, little-endian, must first show a non-zero value. After the
  // reset they read 0 while the unit stays connected.
  ASSERT_TRUE(bench.TickUntil(
      [&] { return (bench.seq().LiveBlock[2] | bench.seq().LiveBlock[3] << 8) > 0; }));
  bench.seq().RequestReset();
  ASSERT_TRUE(bench.TickUntil([&] { return bench.seq().SeqState == SEQ_RESET; }, 10));
  ASSERT_TRUE(bench.TickUntil([&] { return Idle(); }, 20));
  const int polls = bench.view.live_blocks;
  ASSERT_TRUE(bench.TickUntil([&] { return bench.view.live_blocks > polls + 1; }, 40));
  EXPECT_EQ(bench.seq().LiveBlock[2] | bench.seq().LiveBlock[3] << 8, 0) << "engine stands";
  EXPECT_EQ(bench.link().Connected.load(), 33);
}

// HandOver acts only on the connected port (33) and on a known request code. Releasing disables
// the link and stops the search, and the label shows the released port. Retaking needs the same
// port again, and it reruns the check.
TEST_F(SeqTest, HandOverReleasesAndRetakesThePort) {
  EXPECT_FALSE(bench.seq().HandOver(5, HANDOVER_RELEASE)) << "not our port";
  EXPECT_FALSE(bench.seq().HandOver(33, 0x1234));
  EXPECT_TRUE(bench.seq().HandOver(33, HANDOVER_RELEASE));
  EXPECT_FALSE(bench.seq().LinkEnabled());
  EXPECT_EQ(bench.link().Connected.load(), 0);
  EXPECT_EQ(bench.seq().ReleasedPort(), 33);
  const int opens = line->Opens();
  for (int i = 0; i < 20; ++i) bench.Tick();
  EXPECT_EQ(line->Opens(), opens) << "no search while released";
  EXPECT_EQ(bench.seq().PortLabel, std::string("COM=33 (DISCONECTED)"));
  EXPECT_FALSE(bench.seq().HandOver(34, HANDOVER_RETAKE));
  EXPECT_TRUE(bench.seq().HandOver(33, HANDOVER_RETAKE));
  EXPECT_TRUE(bench.seq().LinkEnabled());
  bench.view.Clear();
  ASSERT_TRUE(RunUntilMessage("Checking: OK"));

  // Restart request: reset, then release.
  EXPECT_TRUE(bench.seq().HandOver(33, HANDOVER_RESTART));
  std::vector<int32_t> states;
  ASSERT_TRUE(bench.TickUntil([&] {
    const int32_t s = bench.seq().SeqState;
    if (states.empty() || states.back() != s) states.push_back(s);
    return !bench.seq().LinkEnabled();
  }));
  EXPECT_NE(std::find(states.begin(), states.end(), SEQ_RESET_RELEASE), states.end());
  EXPECT_EQ(bench.seq().ReleasedPort(), 33);
}

// A click passes the row index and the caption, and the caption's port number sets PortChoice.
// Choosing the connected port keeps the connection; another port drops it. The offline row sets
// -1, and choosing auto re-enables a disabled link.
TEST_F(SeqTest, PortMenuClicks) {
  bench.seq().MenuCom1Click(3, "COM&33 (/dev/ttyUSB0)");
  EXPECT_EQ(bench.link().PortChoice, 33);
  EXPECT_EQ(bench.link().Connected.load(), 33) << "the chosen port stays connected";
  bench.seq().MenuCom1Click(4, "COM&7 (/dev/ttyS6)");
  EXPECT_EQ(bench.link().PortChoice, 7);
  EXPECT_EQ(bench.link().Connected.load(), 0) << "another port: the connection is dropped";
  bench.Tick();
  EXPECT_EQ(bench.seq().PortLabel, std::string("COM=7"));
  bench.seq().MenuCom1Click(0, "COM &offline");
  EXPECT_EQ(bench.link().PortChoice, -1);
  bench.Tick();
  EXPECT_EQ(bench.seq().PortLabel, std::string("COM=OFF"));
  bench.seq().DisableLink();
  bench.seq().MenuCom1Click(1, "COM &auto");
  EXPECT_EQ(bench.link().PortChoice, 0);
  EXPECT_TRUE(bench.seq().LinkEnabled()) << "a choice enables the link";
  ASSERT_TRUE(RunUntilMessage("Checking: OK"));
}

// In service mode a read request cuts off a running verify. The read starts without a "Verify: OK"
// from the verify, and its own verify later passes.
TEST_F(SeqTest, ServiceModeStartsAReadAtOnce) {
  bench.seq().ServiceMode = true;
  bench.seq().RequestVerify();
  bench.Tick();
  ASSERT_EQ(bench.seq().SeqState, SEQ_VERIFY);
  bench.seq().RequestRead();
  ASSERT_TRUE(bench.TickUntil([&] { return bench.seq().SeqState == SEQ_READ1; }, 20));
  EXPECT_FALSE(bench.view.Saw("Verify: OK")) << "the verify result was discarded";
  ASSERT_TRUE(RunUntilMessage("Verify: OK"));
  EXPECT_EQ(bench.view.reads_from_unit, 1);
}

}  // namespace
}  // namespace ravset::link
