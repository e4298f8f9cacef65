/*
 * Tests for the frame layer: BuildAddressed and BuildBlock byte layouts and checks, ReceiveBytes
 * reading a port's receive ring through a FrameChannel set up by ResetChannel, PumpSend splitting
 * a frame over the port's send buffer, and the pickup CaptureBox. Feed plays the port worker by
 * writing into RxRing and moving RxWrite. Receive feeds a stream in 300-byte slices and collects
 * each frame the receiver completes after each slice. A frame therefore often spans two feeds, and
 * the channel must keep its partial state between calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link/Frames.h"

namespace ravset::link {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds into a buffer of the largest frame size, then trims to the length BuildAddressed returns.
Bytes Addressed(uint32_t command, int address, const Bytes& data) {
  Bytes f(kFrameBufferSize);
  f.resize(static_cast<size_t>(
      BuildAddressed(f.data(), command, address, static_cast<int32_t>(data.size()), data.data())));
  return f;
}

// Puts bytes into the slot's ring as the port worker would.
void Feed(CCOM& port, const Bytes& bytes) {
  // Only the write index moves; the read index is left for ReceiveBytes to advance.
  uint32_t w = port.RxWrite.load();
  for (uint8_t b : bytes) {
    port.RxRing[w] = b;
    w = (w + 1) % kPortBufferSize;
  }
  port.RxWrite.store(w);
}

// Feeds the bytes and collects every frame the receiver completes.
std::vector<Bytes> Receive(FrameChannel& ch, CCOM& port, const Bytes& bytes, int32_t now = 0) {
  std::vector<Bytes> frames;
  for (size_t at = 0; at < bytes.size(); at += 300) {
    Feed(port, Bytes(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 300)));
    // ReceiveBytes returns true once per completed frame, leaving its FrameLength bytes in
    // RxFrame.
    while (ReceiveBytes(ch, port, now)) {
      frames.emplace_back(ch.RxFrame, ch.RxFrame + ch.FrameLength);
    }
  }
  return frames;
}

TEST(AddressedFrame, NineteenByteFrameInBothCheckKinds) {
  for (uint32_t kind : {0u, FRAME_WORDSUM}) {
    SCOPED_TRACE(kind);
    const Bytes f = Addressed(0x1234 | kind, 0x0010, {1, 2, 3});
    // 16 bytes of header and check plus 3 data bytes.
    ASSERT_EQ(f.size(), 19u);
    const Bytes head = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, kind ? uint8_t(0xFB) : uint8_t(0xBB), 0x34, 0x12,
        0x10, 0x00, 0x03, 0x00, 1,    2,    3};
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 17), head);

    FrameChannel ch;
    // The last argument, 75, is the gap limit tried at its edge in
    // PauseLongerThanGapLimitDropsTheFrame.
    ResetChannel(ch, kind ? PROT_WCOMS : PROT_WCOM, 75);
    CCOM port;
    auto frames = Receive(ch, port, f);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], f);

    // Any single flipped bit spoils the frame.
    for (size_t bit = 0; bit < f.size() * 8; ++bit) {
      Bytes bad = f;
      bad[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
      FrameChannel c2;
      ResetChannel(c2, kind ? PROT_WCOMS : PROT_WCOM, 75);
      CCOM p2;
      auto got = Receive(c2, p2, bad);
      for (const Bytes& g : got) EXPECT_NE(g, bad) << "bit " << bit;
      // Only a frame that still checks may come out, and that cannot be this one.
      EXPECT_TRUE(got.empty()) << "bit " << bit;
    }
  }
}

TEST(AddressedFrame, IdentificationRequestsAreByteExact) {
  EXPECT_EQ(Addressed(CMD_IDENTIFY, 0, {}), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xBB,
                                                   0xEE, 0xFE, 0, 0, 0, 0, 0xD8, 0x69}));
  EXPECT_EQ(
      Addressed(CMD_IDENTIFY | FRAME_WORDSUM, 0, {}),
      (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xFB, 0xEE, 0xFE, 0, 0, 0, 0, 0xB3, 0xAA}));
}

TEST(AddressedFrame, EveryLengthRoundTripsInBothKindsAndTypes) {
  struct Case {
    uint32_t options;
    uint8_t type;
  };
  // The type byte after 0xBB follows the options: 0xBB plain, 0xBC answer, 0xBD marked, 0xFB word
  // sum, 0xFC word-sum answer.
  const Case cases[] = {{0, 0xBB},
                        {FRAME_ANSWER, 0xBC},
                        {FRAME_MARKED, 0xBD},
                        {FRAME_WORDSUM, 0xFB},
                        {FRAME_WORDSUM | FRAME_ANSWER, 0xFC}};
  for (const Case& c : cases) {
    for (int len : {0, 1, 2, 3, 150, 511, 512}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.type << std::dec << " len " << len);
      Bytes data(static_cast<size_t>(len));
      for (int i = 0; i < len; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 31 + 7);
      const Bytes f = Addressed(0x7010 | c.options, 0x0123, data);
      ASSERT_EQ(f.size(), static_cast<size_t>(16 + len));
      EXPECT_EQ(f[7], c.type);
      if (c.options & FRAME_WORDSUM) {
        // Summed by FrameWordSum over the whole frame, a word-sum frame comes to 0xFFFF.
        EXPECT_EQ(FrameWordSum(f.data(), 16 + len), 0xFFFF);
      }
      FrameChannel ch;
      ResetChannel(ch, (c.options & FRAME_WORDSUM) ? PROT_WCOMS : PROT_WCOM, 75);
      CCOM port;
      auto frames = Receive(ch, port, f);
      ASSERT_EQ(frames.size(), 1u);
      EXPECT_EQ(frames[0], f);
    }
  }
}

TEST(AddressedFrame, LengthIsCutTo512) {
  Bytes data(600, 0x11);
  Bytes f(kFrameBufferSize);
  // 600 data bytes are cut to 512, giving 16 + 512 = 528 bytes.
  EXPECT_EQ(BuildAddressed(f.data(), 0x7020, 0, 600, data.data()), 528);
  // The length field reads 0x0200 little-endian, i.e. 512.
  EXPECT_EQ(f[12], 0x00);
  EXPECT_EQ(f[13], 0x02);
}

TEST(AddressedFrame, ShortAnswersAreNormalised) {
  struct Case {
    uint16_t command;
    Bytes data;
    uint16_t want_address;
    uint8_t want_type;
  };
  // Built with command 0xFFFF or 0xFFFE as answers, the frame's address field 0x7020 becomes the
  // command. Its zero to two data bytes are read little-endian as the address, so {0x34, 0x12}
  // gives 0x1234.
  const Case cases[] = {
      {0xFFFF, {0x05}, 5, 0xBC},
      {0xFFFF, {0x34, 0x12}, 0x1234, 0xBC},
      {0xFFFF, {}, 0, 0xBC},
      {0xFFFE, {0x05}, 5, 0xBD},
  };
  for (const Case& c : cases) {
    FrameChannel ch;
    ResetChannel(ch, PROT_WCOM, 75);
    CCOM port;
    auto frames = Receive(ch, port, Addressed(c.command | FRAME_ANSWER, 0x7020, c.data));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(FrameCommand(ch), 0x7020);
    EXPECT_EQ(FrameAddress(ch), c.want_address);
    EXPECT_EQ(FrameDataLength(ch), 0);
    EXPECT_EQ(FrameType(ch), c.want_type);
    // The frame comes out as a 16-byte frame with no data.
    EXPECT_EQ(ch.FrameLength, 16);
  }
}

TEST(AddressedFrame, GarbageAndPartialPreamblesAreSkipped) {
  const Bytes f = Addressed(0x7010 | FRAME_ANSWER, 3, {9, 8, 7});
  // Opening runs of 0xFF that break off, plus a preamble followed by an odd type byte, must all be
  // skipped without losing the real frame behind them.
  Bytes line = {0x00, 0xFF, 0xFF, 0xA5, 0x13, 0xFF, 0xFF, 0xFF, 0xA5,
                0x5A, 0xBB, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A};
  line.insert(line.end(), f.begin(), f.end());
  line.insert(line.end(), {0xFF, 0xFF});  // the start of something that never completes
  // Here the two stray 0xFF run straight into the frame's own four, six in a row, and the receiver
  // must still find the frame's start.
  line.insert(line.end(), f.begin(), f.end());
  FrameChannel ch;
  ResetChannel(ch, PROT_WCOM, 75);
  CCOM port;
  auto frames = Receive(ch, port, line);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], f);
  EXPECT_EQ(frames[1], f);
}

TEST(AddressedFrame, PauseLongerThanGapLimitDropsTheFrame) {
  const Bytes f = Addressed(0x7010 | FRAME_ANSWER, 3, {9, 8, 7});
  const Bytes head(f.begin(), f.begin() + 10), tail(f.begin() + 10, f.end());
  // With a limit of 75, a pause of exactly 75 keeps the frame and 76 drops it: tails at 1075 and
  // 1076.
  for (int pause : {75, 76}) {
    FrameChannel ch;
    ResetChannel(ch, PROT_WCOM, 75);
    CCOM port;
    EXPECT_TRUE(Receive(ch, port, head, 1000).empty());
    EXPECT_EQ(Receive(ch, port, tail, 1000 + pause).size(), pause <= 75 ? 1u : 0u) << pause;
  }
}

TEST(AddressedFrame, LengthFieldBeyondTheBufferIsNotAFrame) {
  // A length field of 0xFFFF cannot fit the frame buffer, so this head is dropped. The 2000 zero
  // bytes after it and then the real frame must still be read.
  Bytes bogus = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xBC, 0x10, 0x70, 0, 0, 0xFF, 0xFF};
  bogus.resize(bogus.size() + 2000, 0x00);
  const Bytes f = Addressed(0x7010 | FRAME_ANSWER, 3, {1});
  bogus.insert(bogus.end(), f.begin(), f.end());
  FrameChannel ch;
  ResetChannel(ch, PROT_WCOM, 75);
  CCOM port;
  auto frames = Receive(ch, port, bogus);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], f);
}

TEST(BlockFrame, KeyAndCheck) {
  Bytes f(302);
  // Block frames are their size plus two: the command byte first and one check byte last.
  ASSERT_EQ(BuildBlock(f.data(), 150, 0x30, 0, nullptr, 105), 152);
  EXPECT_EQ(f[0], 0x30);
  // The key 105 takes the last data byte, f[150], and the byte before it stays 0.
  EXPECT_EQ(f[150], 105);
  EXPECT_EQ(f[149], 0);
  EXPECT_EQ(f[151], 0xA6);
  uint8_t x = 0;
  for (int i = 0; i < 152; ++i) x ^= f[static_cast<size_t>(i)];
  // The check byte is chosen so the XOR of all 152 bytes is 0xFF.
  EXPECT_EQ(x, 0xFF);

  // A key of 256 or more puts its high byte before the low one; 300-byte frames carry none.
  ASSERT_EQ(BuildBlock(f.data(), 50, 0x30, 2, nullptr, 0x0169), 52);
  // The third argument is added to the command byte: 0x30 + 2 = 0x32.
  EXPECT_EQ(f[0], 0x32);
  EXPECT_EQ(f[49], 0x01);
  EXPECT_EQ(f[50], 0x69);
  Bytes data(300, 0xEE);
  ASSERT_EQ(BuildBlock(f.data(), 300, 0x41, 0, data.data(), 105), 302);
  EXPECT_EQ(f[300], 0xEE);
  // A size of 64 is refused with a length of 0.
  EXPECT_EQ(BuildBlock(f.data(), 64, 0x41, 0, nullptr, 0), 0);
}

TEST(BlockFrame, ReceiverNeedsBit7AndAGoodCheck) {
  for (int32_t protocol : {PROT_IGN50, PROT_IGN100, PROT_IGN150, PROT_IGN300}) {
    // Each block family is tried at its own block size.
    const int size = BlockSize(protocol);
    Bytes data(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) data[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    Bytes good(static_cast<size_t>(size + 2));
    BuildBlock(good.data(), size, 0xC1, 0, data.data(), 0);
    Bytes bad = good;
    // Flipping bit 0x40 of byte 10 keeps the frame's shape but spoils its check.
    bad[10] ^= 0x40;
    Bytes line = {0x01, 0x7F, 0x00};  // no frame starts without bit 7
    line.insert(line.end(), bad.begin(), bad.end());
    line.insert(line.end(), good.begin(), good.end());
    FrameChannel ch;
    // A gap limit of 175 for block families.
    ResetChannel(ch, protocol, 175);
    CCOM port;
    auto frames = Receive(ch, port, line);
    ASSERT_EQ(frames.size(), 1u) << protocol;
    EXPECT_EQ(frames[0], good);
  }
}

TEST(Receiver, ProtocolNoneDiscardsTheRing) {
  FrameChannel ch;
  // Protocol 1234 is unknown, and the channel falls back to PROT_NONE.
  ResetChannel(ch, 1234, 75);
  EXPECT_EQ(ch.Protocol, PROT_NONE);
  CCOM port;
  Feed(port, Addressed(0x7010, 0, {1}));
  EXPECT_FALSE(ReceiveBytes(ch, port, 0));
  // With no protocol the receiver still drains the ring, so bytes do not pile up.
  EXPECT_TRUE(port.RingEmpty());
}

TEST(PumpSend, FrameLongerThanTheSendBufferGoesInTwoWrites) {
  FrameChannel ch;
  ResetChannel(ch, PROT_WCOM, 75);
  Bytes data(512);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  ch.TxLength = BuildAddressed(ch.TxFrame, CMD_WRITE, 0, 512, data.data());
  ASSERT_EQ(ch.TxLength, 528);
  CCOM port;
  PumpSend(ch, port);
  // The send buffer takes 330 bytes at a time, so a 528-byte frame needs a second write for the
  // other 198.
  ASSERT_EQ(port.TxCount.load(), 330u);
  EXPECT_EQ(std::memcmp(port.TxBuffer, ch.TxFrame, 330), 0);
  PumpSend(ch, port);  // the buffer is still taken
  EXPECT_EQ(ch.TxLeft, 198);
  // Clearing TxCount plays the port worker having sent the buffer.
  port.TxCount.store(0);
  PumpSend(ch, port);
  ASSERT_EQ(port.TxCount.load(), 198u);
  EXPECT_EQ(std::memcmp(port.TxBuffer, ch.TxFrame + 330, 198), 0);
  EXPECT_EQ(ch.TxLeft, 0);
  // Unsetting TxNext sends the whole frame again.
  port.TxCount.store(0);
  ch.TxNext = -1;
  PumpSend(ch, port);
  EXPECT_EQ(port.TxCount.load(), 330u);
  EXPECT_EQ(ch.TxLeft, 198);
}

TEST(PickupCapture, CompletesOnGoodChecksAndWidensTheDividerOnBadOnes) {
  auto box = std::make_unique<CaptureBox>();
  Bytes stream = {10, 20, 30, 40};
  // x is the XOR of the four stream bytes, and s = 100 is their sum; the span code 7 comes back in
  // the record.
  const uint8_t x = 10 ^ 20 ^ 30 ^ 40, s = 100;
  ASSERT_TRUE(box->Arm(1, 4, x, s, 7));
  EXPECT_FALSE(box->Arm(1, 4, x, s, 7));  // one at a time

  // The stream's bytes go to the capture; the frame after it still reaches the receiver.
  const Bytes f = Addressed(0x7050 | FRAME_ANSWER, 0, {1, 2});
  Bytes line = stream;
  line.insert(line.end(), f.begin(), f.end());
  FrameChannel ch;
  ResetChannel(ch, PROT_WCOM, 75);
  CCOM port;
  Feed(port, line);
  // The ring holds the stream and then a frame: the first call only feeds the four stream bytes to
  // the capture.
  EXPECT_FALSE(ReceiveBytes(ch, port, 0, box.get()));  // stops at the capture's last byte
  EXPECT_FALSE(box->Armed());
  EXPECT_TRUE(ReceiveBytes(ch, port, 0, box.get()));
  auto record = std::make_unique<PickupRecord>();
  ASSERT_TRUE(box->Take(*record));
  EXPECT_EQ(record->Count, 4);
  EXPECT_EQ(record->SpanCode, 7);
  EXPECT_EQ(Bytes(record->Data, record->Data + 4), stream);
  EXPECT_FALSE(box->Take(*record));
  // The divider stays 1 after a capture whose checks held.
  EXPECT_EQ(box->Divider.load(), 1);

  // With the sum off by one, each capture fails its check and widens the divider: 1 to 3 to 7,
  // then it stays at 7.
  for (int want : {3, 7, 7}) {
    ASSERT_TRUE(box->Arm(2, 4, x, static_cast<uint8_t>(s + 1), 0));
    for (uint8_t b : stream) box->Feed(b);
    EXPECT_FALSE(box->Armed());
    EXPECT_EQ(box->Divider.load(), want);
    EXPECT_FALSE(box->Take(*record));
  }
  // A count of kCaptureSize or of zero is refused.
  EXPECT_FALSE(box->Arm(1, kCaptureSize, 0, 0, 0));
  EXPECT_FALSE(box->Arm(1, 0, 0, 0, 0));
}

}  // namespace
}  // namespace ravset::link
