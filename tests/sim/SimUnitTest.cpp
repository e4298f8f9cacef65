// The simulated unit answering the PC's requests, in both frame families.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SimTestUtil.h"
#include "settings/Layout.h"
#include "sim/SimUnit.h"

namespace ravset::sim {
namespace {

using namespace ravset::sim::testing;

struct BlockCase {
  const char* protocol;
  int size;
};
// Each block protocol paired with the data size of its frames.
const BlockCase kBlockCases[] = {{"ign50", 50}, {"ign100", 100}, {"ign150", 150}, {"ign300", 300}};

// Identification is the 0x30 request, answered with code 0xB0. Size 300 carries 105 high byte
// first in bytes 2 and 3. The other sizes carry 105 in the last data byte, with 0 just before it.
TEST(SimUnitBlock, IdentificationNamesTypeAndSubVersion) {
  for (const auto& c : kBlockCases) {
    SCOPED_TRACE(c.protocol);
    SimUnit unit(Config(c.protocol));
    uint64_t t = 1000;
    const uint16_t key = c.size == 300 ? 0 : 105;
    const auto a = Ask(unit, Block(c.size, 0x30, {}, key), &t).bytes;
    ASSERT_EQ(a.size(), static_cast<size_t>(c.size) + 2);
    EXPECT_EQ(a[0], 0xB0);
    // BlockCheckOk wants the XOR of every frame byte, check included, to be 0xFF, and fails on an
    // empty answer.
    EXPECT_TRUE(BlockCheckOk(a));
    if (c.size == 300) {
      EXPECT_EQ(a[2] << 8 | a[3], 105);
    } else {
      EXPECT_EQ(a[c.size], 105);
      EXPECT_EQ(a[c.size - 1], 0);
    }
  }
}

TEST(SimUnitBlock, ReadsTheWholeImageBlockByBlock) {
  for (const auto& c : kBlockCases) {
    SCOPED_TRACE(c.protocol);
    const SimConfig cfg = Config(c.protocol);
    SimUnit unit(cfg);
    uint64_t t = 0;
    // Number of blocks covering 1050 bytes, ceil(1050/size): 21, 11, 7 and 4 for sizes 50, 100,
    // 150 and 300.
    const int blocks = (1050 + c.size - 1) / c.size;
    for (int n = 0; n < blocks; ++n) {
      const auto a = Ask(unit, Block(c.size, static_cast<uint8_t>(0x41 + n)), &t).bytes;
      ASSERT_EQ(a.size(), static_cast<size_t>(c.size) + 2) << "block " << n;
      EXPECT_EQ(a[0], 0xC1 + n);
      EXPECT_TRUE(BlockCheckOk(a));
      for (int i = 0; i < c.size; ++i) {
        const int addr = n * c.size + i;
        // Addresses past the image read as zero; with size 300 the last block covers 900 to 1199,
        // so 150 bytes are zero.
        const uint8_t want = addr < 1050 ? (*cfg.settings)[static_cast<size_t>(addr)] : 0;
        ASSERT_EQ(a[static_cast<size_t>(i) + 1], want) << "address " << addr;
      }
    }
  }
}

TEST(SimUnitBlock, WriteStoresAndAnswersItsCopy) {
  // The 100-byte family's last block reaches past the image: those bytes are
  // not kept but come back as sent.
  SimUnit unit(Config("ign100"));
  std::vector<uint8_t> data(100);
  for (int i = 0; i < 100; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
  uint64_t t = 0;
  // Command 0x01+10 writes block 10 of 100 bytes, addresses 1000 to 1099, and is answered with
  // 0x81+10 carrying the same data.
  const auto req = Block(100, 0x01 + 10, data);
  const auto a = Ask(unit, req, &t).bytes;
  ASSERT_EQ(a.size(), 102u);
  EXPECT_EQ(a[0], 0x81 + 10);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), a.begin() + 1));
  const auto s = unit.Settings();
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(s[1000 + static_cast<size_t>(i)], data[static_cast<size_t>(i)]);
  // Read back: the part past 1050 reads zero.
  const auto r = Ask(unit, Block(100, 0x41 + 10), &t).bytes;
  ASSERT_EQ(r.size(), 102u);
  // r[1] is address 1000 (0xA0), r[50] is address 1049 (0xA0+49), and r[51] is address 1050, past
  // the image.
  EXPECT_EQ(r[1], 0xA0);
  EXPECT_EQ(r[50], 0xA0 + 49);
  EXPECT_EQ(r[51], 0);
}

// The 150-byte information block is read as block 0 with 0x40 (answer 0xC0) and further blocks
// with 0x70+n (answer 0xF0+n): 3 blocks for size 50, 2 for 100, 1 for 150 and 300. Bytes past 150
// come back zero, and bytes 10 and 11 hold 105 low byte first.
TEST(SimUnitBlock, InformationBlockOverEveryBlockSize) {
  for (const auto& c : kBlockCases) {
    SCOPED_TRACE(c.protocol);
    SimUnit unit(Config(c.protocol));
    uint64_t t = 0;
    std::vector<uint8_t> info;
    const int blocks = (150 + c.size - 1) / c.size;
    for (int n = 0; n < blocks; ++n) {
      const uint8_t cmd = n == 0 ? 0x40 : static_cast<uint8_t>(0x70 + n);
      const auto a = Ask(unit, Block(c.size, cmd), &t).bytes;
      ASSERT_EQ(a.size(), static_cast<size_t>(c.size) + 2);
      EXPECT_EQ(a[0], n == 0 ? 0xC0 : 0xF0 + n);
      EXPECT_TRUE(BlockCheckOk(a));
      info.insert(info.end(), a.begin() + 1, a.end() - 1);
    }
    ASSERT_GE(info.size(), 150u);
    EXPECT_TRUE(std::equal(unit.InfoBlock().begin(), unit.InfoBlock().end(), info.begin()));
    for (size_t i = 150; i < info.size(); ++i) EXPECT_EQ(info[i], 0) << i;
    EXPECT_EQ(info[10], 105);
    EXPECT_EQ(info[11], 0);
  }
}

TEST(SimUnitBlock, UnknownCommandsAndResetWithoutKeyGetNoAnswer) {
  SimUnit unit(Config("ign150"));
  uint64_t t = 0;
  // None of these codes is answered; 0x00 is the reset, which needs the key bytes used in the
  // reset test.
  for (uint8_t cmd : {uint8_t{0x08}, uint8_t{0x31}, uint8_t{0x48}, uint8_t{0x71}, uint8_t{0x00}}) {
    EXPECT_TRUE(Ask(unit, Block(150, cmd), &t).bytes.empty()) << int(cmd);
  }
  // Another block size on the line is not a request of this unit either.
  EXPECT_TRUE(Ask(unit, Block(50, 0x30, {}, 105), &t).bytes.empty());
  EXPECT_TRUE(Ask(unit, Addressed(false, 0xFEEE, 0), &t).bytes.empty());
  // A proper identification after the ignored frames is still answered, so none of them left the
  // unit stuck.
  EXPECT_EQ(Ask(unit, Block(150, 0x30, {}, 105), &t).bytes.size(), 152u);
}

struct AddressedCase {
  const char* protocol;
  bool sum;
};
const AddressedCase kAddressedCases[] = {{"wcom", false}, {"wcoms", true}};

// The type is 0xBC with the CRC check and 0xFC with the word sum, matching ParseAddressed. The
// data is a zero-ended name followed by three words, low byte first: the first is 528 (14 + 512 +
// 2, the largest frame), and the third is 105.
TEST(SimUnitAddressed, IdentificationCarriesNameLargestFrameHardwareAndType) {
  for (const auto& c : kAddressedCases) {
    SCOPED_TRACE(c.protocol);
    SimUnit unit(Config(c.protocol));
    uint64_t t = 0;
    const auto a = ParseAddressed(Ask(unit, Addressed(c.sum, 0xFEEE, 0), &t).bytes);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.type, c.sum ? 0xFC : 0xBC);
    EXPECT_EQ(a.command, 0xFEEE);
    EXPECT_EQ(a.address, 0);
    const auto zero = std::find(a.data.begin(), a.data.end(), 0);
    ASSERT_NE(zero, a.data.end());
    const size_t v = static_cast<size_t>(zero - a.data.begin()) + 1;
    ASSERT_EQ(a.data.size(), v + 6);
    EXPECT_EQ(std::string(a.data.begin(), zero), "Velmotra IGN");
    EXPECT_EQ(a.data[v] | a.data[v + 1] << 8, 528);
    EXPECT_EQ(a.data[v + 4] | a.data[v + 5] << 8, 105);
  }
}

// Reads the whole image in chunks of 512, 512 and 26, plus an odd read at 7. Then it writes five
// bytes at 500, answered with no data, reads them back, and reads the information block with
// 0x701F.
TEST(SimUnitAddressed, ReadsWritesAndReadsBack) {
  for (const auto& c : kAddressedCases) {
    SCOPED_TRACE(c.protocol);
    const SimConfig cfg = Config(c.protocol);
    SimUnit unit(cfg);
    uint64_t t = 0;
    // Whole image in the largest chunks, odd lengths included.
    for (const auto& [addr, len] :
         std::vector<std::pair<int, int>>{{0, 512}, {512, 512}, {1024, 26}, {7, 3}}) {
      const auto a = ParseAddressed(Ask(unit,
                                        Addressed(c.sum, 0x7010, static_cast<uint16_t>(addr),
                                                  LengthData(static_cast<uint16_t>(len))),
                                        &t)
                                        .bytes);
      ASSERT_TRUE(a.ok) << addr;
      EXPECT_EQ(a.command, 0x7010);
      EXPECT_EQ(a.address, addr);
      ASSERT_EQ(a.length, len);
      EXPECT_TRUE(std::equal(a.data.begin(), a.data.end(), cfg.settings->begin() + addr));
    }
    const std::vector<uint8_t> data = {9, 8, 7, 6, 5};
    const auto w = ParseAddressed(Ask(unit, Addressed(c.sum, 0x7020, 500, data), &t).bytes);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.command, 0x7020);
    EXPECT_EQ(w.address, 500);
    EXPECT_EQ(w.length, 0);
    const auto r =
        ParseAddressed(Ask(unit, Addressed(c.sum, 0x7010, 500, LengthData(5)), &t).bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(unit.Settings()[504], 5);

    const auto i =
        ParseAddressed(Ask(unit, Addressed(c.sum, 0x701F, 0, LengthData(150)), &t).bytes);
    ASSERT_TRUE(i.ok);
    EXPECT_EQ(i.command, 0x701F);
    EXPECT_TRUE(std::equal(i.data.begin(), i.data.end(), unit.InfoBlock().begin()));
  }
}

// Each request crosses a limit and must get no answer: 1040+11 = 1051 passes 1050, length 0,
// 100+51 = 151 passes the 150-byte information block, a write of 2 at 1049 passes 1050, a live
// request of 2 at 149 passes 150, and 0x1234 is unknown. The refused write must not store
// anything, so byte 1049 keeps its value.
TEST(SimUnitAddressed, RequestsOutsideTheMemoryGetNoAnswer) {
  SimUnit unit(Config("wcom"));
  uint64_t t = 0;
  const std::vector<uint8_t> two = {1, 2};
  for (const auto& req :
       {Addressed(false, 0x7010, 1040, LengthData(11)), Addressed(false, 0x7010, 0, LengthData(0)),
        Addressed(false, 0x701F, 100, LengthData(51)), Addressed(false, 0x7020, 1049, two),
        Addressed(false, 0x7050, 149, two), Addressed(false, 0x1234, 0)}) {
    EXPECT_TRUE(Ask(unit, req, &t).bytes.empty());
  }
  EXPECT_EQ(unit.Settings()[1049], Config("wcom").settings->at(1049));
}

// A 150-byte live request: byte 21 takes the test flags, byte 23 the pick-up request, and the last
// byte is 0x69.
std::vector<uint8_t> RequestBlock(uint8_t test_b = 0, uint8_t pickup = 0) {
  std::vector<uint8_t> r(150, 0);
  r[21] = test_b;
  r[23] = pickup;
  r[149] = 0x69;
  return r;
}

TEST(SimUnitLive, ExchangeAnswersTheLiveBlockWithTypeAndSubVersion) {
  SimUnit block_unit(Config("ign150"));
  SimUnit addressed_unit(Config("wcom"));
  // Both units are queried at time 0 before the requests at 5 s.
  block_unit.LiveBlockAt(0);
  addressed_unit.LiveBlockAt(0);
  uint64_t t1 = 5'000'000, t2 = 5'000'000;
  const auto b = Ask(block_unit, Block(150, 0x30, RequestBlock(), 105), &t1).bytes;
  ASSERT_EQ(b.size(), 152u);
  EXPECT_EQ(b[0], 0xB0);
  // Answer byte i is live-block byte i, so 105 sits at live byte 150 with 0 at 149. The addressed
  // answer carries the same bytes one index lower.
  EXPECT_EQ(b[150], 105);
  EXPECT_EQ(b[149], 0);
  const auto a =
      ParseAddressed(Ask(addressed_unit, Addressed(false, 0x7050, 0, RequestBlock()), &t2).bytes);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.command, 0x7050);
  ASSERT_EQ(a.length, 150);
  EXPECT_EQ(a.data[149], 105);
  EXPECT_EQ(a.data[148], 0);
  // The running engine: speed, supply, sensor and outputs in their ranges.
  const int rpm = b[2] | b[3] << 8;
  EXPECT_GT(rpm, 500);
  EXPECT_LE(rpm, 9500);
  const int supply = b[8] | b[9] << 8;
  EXPECT_GT(supply, 13000);
  EXPECT_LT(supply, 15000);
  EXPECT_EQ(b[140] & 0x03, 0x03);  // both pick-ups see a signal
  EXPECT_EQ(b[109] & 0x01, 0x01);  // fuel pump on
}

// The same seed gives identical live blocks at every second. Another seed differs at least once.
// Over 26 s the speed takes more than ten values, rising above 8000 and falling below 1500.
TEST(SimUnitLive, EngineChangesOverTimeAndWithTheSeed) {
  SimUnit unit(Config("ign150", 1));
  SimUnit same(Config("ign150", 1));
  SimUnit other(Config("ign150", 2));
  unit.LiveBlockAt(0);
  same.LiveBlockAt(0);
  other.LiveBlockAt(0);
  std::set<int> speeds;
  bool any_seed_difference = false;
  for (uint64_t s = 1; s <= 26; ++s) {
    const uint64_t t = s * 1'000'000;
    const auto a = unit.LiveBlockAt(t);
    EXPECT_EQ(a, same.LiveBlockAt(t));
    any_seed_difference |= a != other.LiveBlockAt(t);
    speeds.insert(LiveWordAt(a, LiveRpm));
  }
  EXPECT_TRUE(any_seed_difference);
  EXPECT_GT(speeds.size(), 10u);
  EXPECT_GT(*speeds.rbegin(), 8000);
  EXPECT_LT(*speeds.begin(), 1500);
}

// With 50-byte blocks the live exchange spans commands 0x30, 0x31 and 0x32. Each carries its
// 50-byte slice of the request and is answered with 0xB0+n. The joined data is live bytes 1 to
// 150, so live[k] is live byte k+1.
TEST(SimUnitLive, SmallerBlocksCarryTheTypeInBlockZeroAndTheRestOfTheLiveBlock) {
  SimUnit unit(Config("ign50"));
  uint64_t t = 3'000'000;
  const auto req = RequestBlock();
  std::vector<uint8_t> live;
  for (int n = 0; n < 3; ++n) {
    const auto a =
        Ask(unit,
            Block(50, static_cast<uint8_t>(0x30 + n),
                  std::span<const uint8_t>(req).subspan(static_cast<size_t>(50 * n), 50), 105),
            &t)
            .bytes;
    ASSERT_EQ(a.size(), 52u);
    EXPECT_EQ(a[0], 0xB0 + n);
    live.insert(live.end(), a.begin() + 1, a.end() - 1);
  }
  EXPECT_EQ(live[49], 105);   // end of block 0, as the identification needs
  EXPECT_EQ(live[149], 105);  // live block byte 150
  EXPECT_EQ(live[148], 0);
  EXPECT_GT(live[1] | live[2] << 8, 0);  // speed
}

// A write starts the saving countdown, sampled every 100 ms. The first sample must be above 1900,
// none above 2100, and each must fall below the one before, so last starts at 2101. By 2.5 s the
// countdown is 0 and the programming count has grown by one.
TEST(SimUnitLive, SavingCountdownAfterAWriteRunsDownToZero) {
  SimUnit unit(Config("ign150"));
  uint64_t t = 1'000'000;
  const auto before = unit.LiveBlockAt(t);
  EXPECT_EQ(LiveWordAt(before, LiveSaveCountdown), 0);
  std::vector<uint8_t> data(150, 0x11);
  ASSERT_EQ(Ask(unit, Block(150, 0x01, data), &t).bytes.size(), 152u);
  const uint64_t written = t;
  int last = 2101, first = -1;
  for (uint64_t ms = 0; ms <= 2200; ms += 100) {
    const int c = LiveWordAt(unit.LiveBlockAt(written + ms * 1000), LiveSaveCountdown);
    EXPECT_LE(c, 2100);
    EXPECT_LT(c, last) << ms;
    if (first < 0) first = c;
    if (c == 0) break;
    last = c;
  }
  const auto after = unit.LiveBlockAt(written + 2'500'000);
  EXPECT_EQ(LiveWordAt(after, LiveSaveCountdown), 0);
  EXPECT_EQ(LiveWordAt(after, LiveProgrammings), LiveWordAt(before, LiveProgrammings) + 1);
  EXPECT_GT(first, 1900);  // high right after the write
}

// Reset is block command 0x00 with key bytes at 12 and 13 (answered 0x80), or addressed 0xF000
// (answered with the short acknowledgement). A 1 ms quiet time keeps t just after the answer. The
// unit then ignores an identification at once, answers one 400 ms later with the engine stopped,
// and runs again 25 s on.
TEST(SimUnitLive, ResetAnswersThenRestartsWithTheEngineStopped) {
  struct Case {
    const char* protocol;
    std::vector<uint8_t> request;
    std::vector<uint8_t> identify;
  };
  std::vector<uint8_t> key(150, 0);
  key[12] = 0xA5;
  key[13] = 0x10;
  const std::vector<Case> cases = {
      {"ign150", Block(150, 0x00, key), Block(150, 0x30, RequestBlock(), 105)},
      {"wcom", Addressed(false, 0xF000, 1600), Addressed(false, 0x7050, 0, RequestBlock())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    SimUnit unit(Config(c.protocol));
    uint64_t t = 4'000'000;
    EXPECT_GT(LiveWordAt(unit.LiveBlockAt(t), LiveRpm), 0);
    const auto a = Ask(unit, c.request, &t, 1000).bytes;
    if (std::string(c.protocol) == "wcom") {
      // Short acknowledgement: command 0xFFFF naming the reset command.
      const auto p = ParseAddressed(a);
      ASSERT_TRUE(p.ok);
      EXPECT_EQ(p.type, 0xBC);
      EXPECT_EQ(p.command, 0xFFFF);
      EXPECT_EQ(p.address, 0xF000);
      EXPECT_EQ(p.length, 0);
    } else {
      ASSERT_EQ(a.size(), 152u);
      EXPECT_EQ(a[0], 0x80);
    }
    // Restarting: the line is not listened to.
    EXPECT_TRUE(Ask(unit, c.identify, &t).bytes.empty());
    t += 400'000;
    const auto live = Ask(unit, c.identify, &t).bytes;
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(LiveWordAt(unit.LiveBlockAt(t), LiveRpm), 0);
    EXPECT_GT(LiveWordAt(unit.LiveBlockAt(t + 25'000'000), LiveRpm), 0);
  }
}

// Test flags 0x0F start the output and speed tests, and AdrbTestRpm 42 gives a test speed of 4200.
// One second in, both channels show advance 188, both inputs set, the sensor near 2500 and error
// bit 0x10. At six seconds the advance is 36 and the inputs are clear.
TEST(SimUnitLive, SelfTestRequestRunsTheOutputAndSpeedTests) {
  SimConfig cfg = Config("ign150");
  (*cfg.settings)[settings::AdrbTestRpm] = 42;
  SimUnit unit(cfg);
  uint64_t t = 1'000'000;
  ASSERT_FALSE(Ask(unit, Block(150, 0x30, RequestBlock(0x0F), 105), &t).bytes.empty());
  const auto lb = unit.LiveBlockAt(t + 1'000'000);
  EXPECT_EQ(LiveWordAt(lb, LiveRpm), 4200);
  EXPECT_EQ(LiveWordAt(lb, LiveMaxAdvance1), 188);
  EXPECT_EQ(LiveWordAt(lb, LiveMaxAdvance2), 188);
  EXPECT_EQ(lb[LiveInputLevels] & 0x03, 0x03);
  EXPECT_NEAR(LiveWordAt(lb, LiveSensorMv), 2500, 35);
  EXPECT_EQ(lb[LiveErrors] & 0x10, 0x10);
  const auto done = unit.LiveBlockAt(t + 6'000'000);
  EXPECT_EQ(LiveWordAt(done, LiveMaxAdvance1), 36);
  EXPECT_EQ(done[LiveInputLevels] & 0x03, 0);
}

// Pick-up request 1 makes the unit send a stream of 4-byte words right after the live answer: a
// 152-byte block frame, or 166 addressed bytes (14 + 150 + 2). The stream length must equal the
// announced count, and its XOR and byte sum must match the announced values. The low two bits of
// each word's top byte must change at least four times.
TEST(SimUnitLive, PickupStreamFollowsTheLiveBlockThatAnnouncesIt) {
  struct Case {
    const char* protocol;
    std::vector<uint8_t> request;
  };
  const std::vector<Case> cases = {
      {"ign150", Block(150, 0x30, RequestBlock(0, 1), 105)},
      {"wcoms", Addressed(true, 0x7050, 0, RequestBlock(0, 1))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    SimUnit unit(Config(c.protocol));
    uint64_t t = 6'000'000;
    const Heard h = Ask(unit, c.request, &t, 400'000);
    const size_t frame = std::string(c.protocol) == "ign150" ? 152 : 166;
    ASSERT_GT(h.bytes.size(), frame);
    LiveBytes lb{};
    if (frame == 152) {
      // The answer data starts at live byte 1, so it is copied from lb index 1 to keep indexes
      // matching the live-block positions.
      std::copy(h.bytes.begin() + 1, h.bytes.begin() + 151, lb.begin() + 1);
    } else {
      std::copy(h.bytes.begin() + 14, h.bytes.begin() + 164, lb.begin() + 1);
    }
    EXPECT_EQ(lb[LivePickupMode], 2);  // the engine started with the first request: no synchro yet
    const size_t count = LiveWordAt(lb, LivePickupCount);
    ASSERT_EQ(h.bytes.size(), frame + count);
    ASSERT_EQ(count % 4, 0u);
    uint8_t x = 0, sum = 0;
    std::set<int> steps;
    int changes = 0, prev = -1;
    for (size_t i = frame; i < h.bytes.size(); ++i) {
      x ^= h.bytes[i];
      sum = static_cast<uint8_t>(sum + h.bytes[i]);
      if ((i - frame) % 4 == 3) {
        const int step = h.bytes[i] & 0x03;
        if (prev >= 0 && step != prev) ++changes;
        prev = step;
      }
    }
    EXPECT_EQ(x, lb[LivePickupXor]);
    EXPECT_EQ(sum, lb[LivePickupSum]);
    EXPECT_GE(changes, 4);  // enough revolutions for the monitor
  }
  // Without the request no stream is announced or sent.
  SimUnit quiet(Config("ign150"));
  uint64_t t = 6'000'000;
  const auto a = Ask(quiet, Block(150, 0x30, RequestBlock(), 105), &t, 400'000).bytes;
  ASSERT_EQ(a.size(), 152u);
  // Answer byte i is live byte i, so the frame itself can be indexed by LivePickupMode.
  EXPECT_EQ(a[LivePickupMode], 0);
}

// Baud 0 takes the unit's default, read back through Baud(). A byte takes 10 bit times, so a
// 152-byte request at 115200 lasts 152*10e6/115200 ≈ 13194 µs. Transmit is polled every 10 µs, and
// no byte may come before the request and all earlier answer bytes could have crossed the line.
TEST(SimUnitLine, PacesRequestsAndAnswersAtTheBaudRate) {
  struct Case {
    const char* protocol;
    uint32_t baud;
  };
  for (const auto& c :
       {Case{"ign150", 0}, Case{"ign150", 115200}, Case{"ign300", 0}, Case{"wcom", 19200}}) {
    SimConfig cfg = Config(c.protocol);
    cfg.baud = c.baud;
    SimUnit unit(cfg);
    const uint32_t baud = unit.Baud();
    SCOPED_TRACE(std::string(c.protocol) + " " + std::to_string(baud));
    const bool block = IsBlockFamily(unit.protocol());
    const int size = BlockSize(unit.protocol());
    const auto req = block ? Block(size, 0x41) : Addressed(false, 0x7010, 0, LengthData(512));
    // The addressed answer to a 512-byte read is 16 + 512 = 528 bytes.
    const size_t answer_len = block ? static_cast<size_t>(size) + 2 : 528;
    // Byte times in microseconds, exact.
    auto wire_us = [&](size_t n) { return static_cast<double>(n) * 10.0 * 1e6 / baud; };
    const uint64_t t0 = 10'000;
    unit.Receive(req, t0);
    std::vector<uint8_t> got;
    uint8_t buf[1024];
    double first = -1, last = -1;
    for (uint64_t t = t0; t < t0 + 2'000'000 && got.size() < answer_len; t += 10) {
      const size_t n = unit.Transmit(buf, t);
      if (n == 0) continue;
      if (got.empty()) first = static_cast<double>(t - t0);
      got.insert(got.end(), buf, buf + n);
      // Never ahead of the line: k bytes need k byte times after the request.
      ASSERT_GE(static_cast<double>(t - t0), wire_us(req.size()) + wire_us(got.size()));
      last = static_cast<double>(t - t0);
    }
    ASSERT_EQ(got.size(), answer_len);
    EXPECT_GE(first, wire_us(req.size()) + wire_us(1));
    // Prompt: the answer starts within a few milliseconds of the request.
    EXPECT_LT(first, wire_us(req.size()) + wire_us(1) + 5'000);
    EXPECT_LT(last, wire_us(req.size()) + wire_us(answer_len) + 5'000);
  }
}

// Two requests arrive in one Receive call; the answers come in order, the second at byte 152.
TEST(SimUnitLine, RequestsSentBackToBackAreAnsweredInTurn) {
  SimUnit unit(Config("ign150"));
  auto both = Block(150, 0x41);
  const auto second = Block(150, 0x42);
  both.insert(both.end(), second.begin(), second.end());
  uint64_t t = 0;
  const auto a = Ask(unit, both, &t).bytes;
  ASSERT_EQ(a.size(), 304u);
  EXPECT_EQ(a[0], 0xC1);
  EXPECT_EQ(a[152], 0xC2);
}

// With the capture fault at 1.0 the stream keeps its announced length, but its XOR or byte sum no
// longer matches the announcement.
TEST(SimUnitLive, ACaptureFaultDamagesTheStreamAgainstItsAnnouncement) {
  SimUnit unit(Config("ign150"));
  unit.SetFault(FaultKind::Capture, 1.0);
  uint64_t t = 6'000'000;
  const Heard h = Ask(unit, Block(150, 0x30, RequestBlock(0, 1), 105), &t, 400'000);
  ASSERT_GT(h.bytes.size(), 152u);
  LiveBytes lb{};
  std::copy(h.bytes.begin() + 1, h.bytes.begin() + 151, lb.begin() + 1);
  uint8_t x = 0, sum = 0;
  for (size_t i = 152; i < h.bytes.size(); ++i) {
    x ^= h.bytes[i];
    sum = static_cast<uint8_t>(sum + h.bytes[i]);
  }
  EXPECT_EQ(h.bytes.size(), 152u + LiveWordAt(lb, LivePickupCount));  // only the content changed
  EXPECT_TRUE(x != lb[LivePickupXor] || sum != lb[LivePickupSum]);
}

// What the stream shows of the rotor and the coils the settings describe.
TEST(SimPickupStream, FollowsTheRotorAndCoilSettings) {
  struct Case {
    int method, lobes, ignitions_per_rev, outputs;
    int rises1_per_rev, rises2_in_two_revs;
    uint32_t channels;  // ignition bits seen
  } cases[] = {
      {0, 1, 1, 1, 1, 2, 0x1},    // one lobe, one coil, pick-up 2 half a turn on
      {3, 11, 0, 2, 11, 1, 0x3},  // 12-1 rotor with a camshaft pick-up, two coils
      {8, 46, 2, 2, 46, 2, 0x3},  // 48-2 rotor, wasted spark on two coils
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lobes);
    SettingsBytes s = DefaultUnitSettings();
    s[settings::AdrbSyncMethod] = static_cast<uint8_t>(c.method);
    s[settings::AdrbLobeCount] = static_cast<uint8_t>(c.lobes);
    s[settings::AdrbIgnitionsPerRev] = static_cast<uint8_t>(c.ignitions_per_rev);
    s[settings::AdrbOutputs] = static_cast<uint8_t>(c.outputs);
    LiveInputs in;
    in.now_ns = 41'943'000'000ull;  // timestamps wrap within the stream
    in.running = true;
    in.run_ns = 9'000'000'000ull;
    in.settings = &s;
    LiveBytes lb{};
    BuildLiveBlock(in, &lb);
    std::vector<uint8_t> out(kPickupStreamMax);
    out.resize(BuildPickupStream(in, lb, out));
    ASSERT_GT(out.size(), 0u);
    int rises1 = 0, rises2 = 0, changes = 0;
    uint32_t prev = 0, channels = 0;
    for (size_t i = 0; i < out.size(); i += 4) {
      const uint32_t w = out[i] | out[i + 1] << 8 | out[i + 2] << 16 | uint32_t{out[i + 3]} << 24;
      if (i > 0) {
        const uint32_t dt = ((w & 0xFFFFFF) - (prev & 0xFFFFFF)) & 0xFFFFFF;
        EXPECT_LT(dt, 0x100000u) << "timestamps run forward";
        changes += ((w ^ prev) >> 24 & 3) != 0;
        rises1 += (w >> 26 & 1) > (prev >> 26 & 1);
        rises2 += (w >> 27 & 1) > (prev >> 27 & 1);
      }
      channels |= w >> 28;
      prev = w;
    }
    // Five revolutions give five step changes. Pick-up 2's rises are given per two turns and
    // halved, so the one-lobe case expects 5 and the camshaft case 2.5, each within ±1.
    EXPECT_EQ(changes, 5);  // five revolutions
    EXPECT_NEAR(rises1, 5 * c.rises1_per_rev, 1);
    EXPECT_NEAR(rises2, 5 * c.rises2_in_two_revs / 2.0, 1);
    EXPECT_EQ(channels, c.channels);
  }
}

// The stream mode is 2 until the engine has run kUnsynchronizedNs, and 1 from that moment on.
TEST(SimPickupStream, UnsynchronizedJustAfterTheStart) {
  LiveInputs in;
  in.running = true;
  in.run_ns = kUnsynchronizedNs - 1;
  EXPECT_EQ(PickupStreamMode(in), 2);
  in.run_ns = kUnsynchronizedNs;
  EXPECT_EQ(PickupStreamMode(in), 1);
}

}  // namespace
}  // namespace ravset::sim
