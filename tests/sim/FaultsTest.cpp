// Faults the unit makes on command.
#include <gtest/gtest.h>

#include "SimTestUtil.h"
#include "sim/SimUnit.h"

namespace ravset::sim {
namespace {

using namespace ravset::sim::testing;

// The 150-byte block request with command 0x41 that most cases send; a full answer to it is 152
// bytes.
const std::vector<uint8_t> kRead = Block(150, 0x41);

// Uses one block unit and one addressed unit at rate 1.0, so every one of the 20 answers is hit.
TEST(SimFaults, DropAndCorruptSpoilTheCheckOfEveryAnswer) {
  for (FaultKind kind : {FaultKind::Drop, FaultKind::Corrupt}) {
    SCOPED_TRACE(FaultKindName(kind));
    SimUnit block(Config("ign150"));
    SimUnit addressed(Config("wcoms"));
    block.SetFault(kind, 1.0);
    addressed.SetFault(kind, 1.0);
    uint64_t t = 0, t2 = 0;
    for (int i = 0; i < 20; ++i) {
      const auto a = Ask(block, kRead, &t).bytes;
      // A drop loses exactly one byte (151 of 152), while corruption keeps the length.
      ASSERT_EQ(a.size(), kind == FaultKind::Drop ? 151u : 152u);
      // No spoiled answer may pass as a good read, which needs the check, the full length and the
      // expected first byte.
      EXPECT_FALSE(BlockCheckOk(a) && a.size() == 152u && a[0] == 0xC1) << i;
      const auto b = Ask(addressed, Addressed(true, 0x7010, 0, LengthData(33)), &t2).bytes;
      EXPECT_FALSE(ParseAddressed(b).ok) << i;
    }
  }
}

TEST(SimFaults, DelayedAnswerComesAfterTheTimeOut) {
  SimUnit unit(Config("ign150"));
  unit.SetFault(FaultKind::Delay, 1.0);
  uint64_t t = 0;
  // A delayed answer is whole and its check still passes; only its timing differs.
  const Heard h = Ask(unit, kRead, &t);
  ASSERT_EQ(h.bytes.size(), 152u);
  EXPECT_TRUE(BlockCheckOk(h.bytes));
  EXPECT_GT(h.first_us, 440'000u);  // 400 link ticks of 1.1 ms
}

TEST(SimFaults, SilentEchoAndOtherTypeStates) {
  SimUnit silent(Config("ign150"));
  silent.SetFault(FaultKind::Silent, 1.0);
  uint64_t t = 0;
  EXPECT_TRUE(Ask(silent, kRead, &t).bytes.empty());
  // A silent unit still counts the request it ignored, and rate 0 makes it answer again.
  EXPECT_EQ(silent.RequestsSeen(), 1u);
  silent.SetFault(FaultKind::Silent, 0.0);
  EXPECT_EQ(Ask(silent, kRead, &t).bytes.size(), 152u);

  // Loop-back: the exact bytes come back, garbage included, nothing else.
  SimUnit echo(Config("wcom"));
  echo.SetFault(FaultKind::Echo, 1.0);
  std::vector<uint8_t> line = {0x12, 0x34};
  const auto req = Addressed(false, 0xFEEE, 0);
  line.insert(line.end(), req.begin(), req.end());
  t = 0;
  // The echo returns the two leading garbage bytes too, so the answer equals the whole line sent.
  EXPECT_EQ(Ask(echo, line, &t).bytes, line);

  SimUnit other(Config("ign150"));
  other.SetFault(FaultKind::OtherType, 1.0);
  t = 0;
  // The other unit's code shows at byte 150 of the identification answer, at byte 11 of the info
  // answer and at the second-to-last data byte of an addressed answer.
  const auto id = Ask(other, Block(150, 0x30, {}, 105), &t).bytes;
  ASSERT_EQ(id.size(), 152u);
  EXPECT_EQ(id[150], kOtherUnitCode);
  const auto info = Ask(other, Block(150, 0x40), &t).bytes;
  ASSERT_EQ(info.size(), 152u);
  EXPECT_EQ(info[1 + 10], kOtherUnitCode);
  SimUnit other_addr(Config("wcom"));
  other_addr.SetFault(FaultKind::OtherType, 1.0);
  const auto a = ParseAddressed(Ask(other_addr, Addressed(false, 0xFEEE, 0), &t).bytes);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.data[a.data.size() - 2], kOtherUnitCode);
}

TEST(SimFaults, UnplugVanishesInTheMiddleOfAnAnswer) {
  SimUnit unit(Config("ign150"));
  uint64_t t = 0;
  ASSERT_EQ(Ask(unit, kRead, &t).bytes.size(), 152u);
  unit.SetFault(FaultKind::Unplug, 0.999);  // a rate below 1 acts per answer
  const auto a = Ask(unit, Block(150, 0x42), &t).bytes;
  // The cut answer is 76 bytes, half of the full 152, and the unit stays unplugged, so the next
  // request gets nothing.
  EXPECT_EQ(a.size(), 76u);
  EXPECT_TRUE(unit.Unplugged());
  EXPECT_TRUE(Ask(unit, kRead, &t).bytes.empty());
  // Plugged in again the per-answer rate still holds; switched off it is gone.
  unit.PlugIn();
  EXPECT_FALSE(unit.Unplugged());
  // PlugIn only restores the link; the 0.999 rate cuts the very next answer again.
  EXPECT_EQ(Ask(unit, kRead, &t).bytes.size(), 76u);
  EXPECT_TRUE(unit.Unplugged());
  // Setting the rate to 0 clears the unplugged state as well.
  unit.SetFault(FaultKind::Unplug, 0.0);
  EXPECT_FALSE(unit.Unplugged());
  EXPECT_EQ(Ask(unit, kRead, &t).bytes.size(), 152u);

  SimUnit gone(Config("ign150"));
  gone.SetFault(FaultKind::Unplug, 1.0);
  // At rate 1.0 the unit is unplugged at once, before any request.
  EXPECT_TRUE(gone.Unplugged());
  t = 0;
  EXPECT_TRUE(Ask(gone, kRead, &t).bytes.empty());
}

// Outcome of one answer under a partial fault rate.
std::vector<int> Outcomes(uint32_t seed, FaultKind kind, double rate, int n) {
  // Counts an answer as 1 only when it is 152 bytes with a good check; the same seed must give the
  // same sequence.
  SimUnit unit(Config("ign150", seed));
  unit.SetFault(kind, rate);
  std::vector<int> out;
  uint64_t t = 0;
  for (int i = 0; i < n; ++i) {
    const auto a = Ask(unit, kRead, &t, 5'000).bytes;
    out.push_back(a.size() == 152 && BlockCheckOk(a) ? 1 : 0);
  }
  return out;
}

TEST(SimFaults, PartialRatesHitAboutThatShareAndRepeatForOneSeed) {
  // Silence at 0.3 over 200 answers leaves about 140 good ones, and 110 to 170 is accepted; seed 8
  // must give a different sequence.
  const auto a = Outcomes(7, FaultKind::Silent, 0.3, 200);
  EXPECT_EQ(a, Outcomes(7, FaultKind::Silent, 0.3, 200));
  EXPECT_NE(a, Outcomes(8, FaultKind::Silent, 0.3, 200));
  const int good = static_cast<int>(std::count(a.begin(), a.end(), 1));
  EXPECT_GT(good, 110);
  EXPECT_LT(good, 170);
  // Corruption at 0.5 leaves about 100 clean answers, and 70 to 130 is accepted.
  const auto c = Outcomes(7, FaultKind::Corrupt, 0.5, 200);
  const int clean = static_cast<int>(std::count(c.begin(), c.end(), 1));
  EXPECT_GT(clean, 70);
  EXPECT_LT(clean, 130);
  // ClearFaults puts everything back.
  SimUnit unit(Config("ign150"));
  unit.SetFault(FaultKind::Silent, 1.0);
  unit.SetFault(FaultKind::Echo, 1.0);
  unit.ClearFaults();
  uint64_t t = 0;
  EXPECT_EQ(Ask(unit, kRead, &t).bytes.size(), 152u);
}

}  // namespace
}  // namespace ravset::sim
