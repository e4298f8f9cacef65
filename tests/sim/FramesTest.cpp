// Frame checks and the unit's request receiver.
#include <gtest/gtest.h>

#include <vector>

#include "SimTestUtil.h"
#include "sim/SimFrames.h"

namespace ravset::sim {
namespace {

using testing::Addressed;
using testing::Block;

std::vector<uint8_t> Hex(std::initializer_list<int> v) {
  return {v.begin(), v.end()};
}

TEST(SimFrames, IdentificationRequestsMatchTheKnownBytes) {
  EXPECT_EQ(Addressed(false, 0xFEEE, 0), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xBB, 0xEE,
                                              0xFE, 0, 0, 0, 0, 0xD8, 0x69}));
  EXPECT_EQ(Addressed(true, 0xFEEE, 0), Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xFB, 0xEE,
                                             0xFE, 0, 0, 0, 0, 0xB3, 0xAA}));
  const auto ign = Block(150, 0x30, {}, 105);
  ASSERT_EQ(ign.size(), 152u);
  EXPECT_EQ(ign[0], 0x30);
  for (int i = 1; i < 150; ++i) EXPECT_EQ(ign[i], 0) << i;
  EXPECT_EQ(ign[150], 0x69);
  EXPECT_EQ(ign[151], 0xA6);
}

TEST(SimFrames, AddressedFrameLayoutAndOddLengthWordSum) {
  const std::vector<uint8_t> data = {1, 2, 3};
  for (bool sum : {false, true}) {
    const auto f = Addressed(sum, 0x1234, 0x0010, data);
    ASSERT_EQ(f.size(), 19u);
    EXPECT_EQ(f[7], sum ? 0xFB : 0xBB);
    EXPECT_EQ(f[8], 0x34);
    EXPECT_EQ(f[9], 0x12);
    EXPECT_EQ(f[10], 0x10);
    EXPECT_EQ(f[12], 3);
    EXPECT_EQ(f[13], 0);
    EXPECT_TRUE(testing::ParseAddressed(f).ok) << "sum=" << sum;
  }
  // A data length over 512 is cut to 512.
  std::vector<uint8_t> big(600, 0x55);
  EXPECT_EQ(Addressed(false, 0x7020, 0, big).size(), 528u);
}

struct FeedResult {
  int frames = 0;
  Request last;
};

FeedResult FeedAll(RequestReceiver& rx, const std::vector<uint8_t>& bytes, uint64_t t0 = 0,
                   uint64_t step = 100'000) {
  FeedResult r;
  uint64_t t = t0;
  for (uint8_t b : bytes) {
    if (rx.Feed(b, t, &r.last)) ++r.frames;
    t += step;
  }
  return r;
}

TEST(SimFrames, ReceiverTakesBothCheckKindsAndRejectsOneFlippedBit) {
  const std::vector<uint8_t> data = {1, 2, 3};
  for (Protocol p : {Protocol::Wcom, Protocol::Wcoms}) {
    const bool sum = p == Protocol::Wcoms;
    const auto f = Addressed(sum, 0x1234, 0x0010, data);
    RequestReceiver rx(p, 20'000'000);
    const auto r = FeedAll(rx, f);
    ASSERT_EQ(r.frames, 1);
    EXPECT_EQ(r.last.command, 0x1234);
    EXPECT_EQ(r.last.address, 0x0010);
    ASSERT_EQ(r.last.length, 3u);
    EXPECT_EQ(r.last.data[2], 3);
    for (size_t byte : {size_t{8}, size_t{14}, size_t{16}, size_t{18}}) {
      auto bad = f;
      bad[byte] ^= 0x04;
      RequestReceiver rx2(p, 20'000'000);
      EXPECT_EQ(FeedAll(rx2, bad).frames, 0) << "byte " << byte << " sum=" << sum;
    }
  }
}

TEST(SimFrames, ReceiverSkipsGarbageAndIgnoresTheOtherKindAndAnswers) {
  const auto req = Addressed(false, 0xFEEE, 0);
  std::vector<uint8_t> line = {0x00, 0xFF, 0xFF, 0xA5, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0x12};
  line.insert(line.end(), req.begin(), req.end());
  RequestReceiver rx(Protocol::Wcom, 20'000'000);
  EXPECT_EQ(FeedAll(rx, line).frames, 1);

  // A unit that checks with the CRC does not take word-sum frames, and no
  // unit takes answers for requests.
  RequestReceiver crc_only(Protocol::Wcom, 20'000'000);
  EXPECT_EQ(FeedAll(crc_only, Addressed(true, 0xFEEE, 0)).frames, 0);
  RequestReceiver rx3(Protocol::Wcom, 20'000'000);
  EXPECT_EQ(FeedAll(rx3, Addressed(false, 0xFEEE, 0, {}, kTypeAnswer)).frames, 0);
}

TEST(SimFrames, BlockReceiverNeedsACleanStartAndNoLongPause) {
  const auto req = Block(50, 0x41);
  // Answer bytes (bit 7 set) never start a request; a frame resumes after them.
  std::vector<uint8_t> line = {0xC1, 0x80};
  line.insert(line.end(), req.begin(), req.end());
  RequestReceiver rx(Protocol::Ign50, 20'000'000);
  EXPECT_EQ(FeedAll(rx, line).frames, 1);

  // A pause longer than the gap limit drops the first half: the remainder and
  // a fresh frame do not line up to a valid one, the fresh frame alone does.
  RequestReceiver rx2(Protocol::Ign50, 20'000'000);
  Request out;
  uint64_t t = 0;
  for (size_t i = 0; i < 20; ++i) rx2.Feed(req[i], t += 100'000, &out);
  t += 50'000'000;
  int frames = 0;
  for (uint8_t b : req) frames += rx2.Feed(b, t += 100'000, &out) ? 1 : 0;
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(out.block_command, 0x41);

  auto bad = req;
  bad[10] ^= 0x01;
  RequestReceiver rx3(Protocol::Ign50, 20'000'000);
  EXPECT_EQ(FeedAll(rx3, bad).frames, 0);
}

}  // namespace
}  // namespace ravset::sim
