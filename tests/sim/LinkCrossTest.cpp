// Both ends of the line built separately must agree: the link's frame
// builders against the unit's, and the link's receiver taking the unit's
// answers (including the short reset acknowledgement).
#include <gtest/gtest.h>

#include <vector>

#include "SimTestUtil.h"
#include "link/Frames.h"
#include "sim/SimUnit.h"

namespace ravset::sim {
namespace {

using namespace ravset::sim::testing;

// The link takes the checksum choice as the FRAME_WORDSUM bit in the command, and the test's
// Addressed takes it as a bool; both must give the same length and bytes for lengths 0 to 512, odd
// ones included, and the block builders must match for every size and key.
TEST(SimLinkCross, BuildersAgreeByteForByte) {
  std::vector<uint8_t> data(600);
  // i*13+1, cut to a byte, varies from byte to byte, so a byte shifted by one place shows up as a
  // difference.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 1);
  for (bool sum : {false, true}) {
    for (int len : {0, 1, 2, 3, 150, 511, 512}) {
      // 1040 bytes holds the largest addressed frame: 14 header bytes, 512 data bytes and 2 check
      // bytes, 528 in all.
      uint8_t theirs[1040] = {};
      const uint32_t cmd = 0x7020u | (sum ? link::FRAME_WORDSUM : 0u);
      const int n = link::BuildAddressed(theirs, cmd, 0x0123, len, data.data());
      const auto ours = Addressed(sum, 0x7020, 0x0123,
                                  std::span<const uint8_t>(data.data(), static_cast<size_t>(len)));
      ASSERT_EQ(static_cast<size_t>(n), ours.size()) << len;
      EXPECT_TRUE(std::equal(ours.begin(), ours.end(), theirs)) << "sum=" << sum << " len=" << len;
    }
  }
  for (int size : {50, 100, 150, 300}) {
    for (int key : {0, 105, 0x0169}) {
      // 302 bytes is the largest block frame: 300 data bytes plus the command and check bytes.
      uint8_t theirs[302] = {};
      const int n = link::BuildBlock(theirs, size, 0x30, 0, data.data(), key);
      const auto ours =
          Block(size, 0x30, std::span<const uint8_t>(data.data(), static_cast<size_t>(size)),
                static_cast<uint16_t>(key));
      ASSERT_EQ(static_cast<size_t>(n), ours.size());
      EXPECT_TRUE(std::equal(ours.begin(), ours.end(), theirs)) << size << " key " << key;
    }
  }
}

// Hands bytes to the link's receiver through a port ring, a few at a time.
struct LinkEar {
  link::FrameChannel ch;
  link::CCOM port;
  int frames = 0;
  explicit LinkEar(int32_t protocol) { link::ResetChannel(ch, protocol, 175); }
  // Pushes at most 100 bytes into the port ring, wrapping the write index at kPortBufferSize, then
  // drains the ring through ReceiveBytes before the next chunk. A frame therefore arrives over
  // several receive calls, and at most 100 unread bytes sit in the ring at once.
  void Hear(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      for (int k = 0; k < 100 && i < bytes.size(); ++k, ++i) {
        const uint32_t w = port.RxWrite.load();
        port.RxRing[w] = bytes[i];
        port.RxWrite.store((w + 1) % link::kPortBufferSize);
      }
      while (!port.RingEmpty())
        if (link::ReceiveBytes(ch, port, 10)) ++frames;
    }
  }
};

// The link's receiver must accept what the simulated unit sends for read, write and reset in both
// addressed protocols, and the unit's answer codes in every block size.
TEST(SimLinkCross, LinkReceiverTakesTheUnitsAnswers) {
  struct Case {
    const char* protocol;
    int32_t link_protocol;
  };
  for (const Case& c : {Case{"wcom", link::PROT_WCOM}, Case{"wcoms", link::PROT_WCOMS}}) {
    SCOPED_TRACE(c.protocol);
    const bool sum = c.link_protocol == link::PROT_WCOMS;
    SimUnit unit(Config(c.protocol));
    uint64_t t = 0;
    const uint32_t opt = sum ? link::FRAME_WORDSUM : 0u;
    uint8_t req[1040];

    // Read of 512 bytes at 512.
    const uint8_t two[2] = {0x00, 0x02};
    // A read carries its length as two data bytes, low byte first: {0x00, 0x02} is 512, as
    // LengthData builds it.
    int n = link::BuildAddressed(req, link::CMD_READ | opt, 512, 2, two);
    LinkEar ear(c.link_protocol);
    ear.Hear(Ask(unit, std::vector<uint8_t>(req, req + n), &t).bytes);
    ASSERT_EQ(ear.frames, 1);
    EXPECT_EQ(link::FrameCommand(ear.ch), link::CMD_READ);
    EXPECT_EQ(link::FrameAddress(ear.ch), 512);
    ASSERT_EQ(link::FrameDataLength(ear.ch), 512);
    // Config fills byte i with (i*7+3)%256, so address 512 holds 3587%256 = 3.
    EXPECT_EQ(link::FrameData(ear.ch)[0], Config(c.protocol).settings->at(512));

    // Write of an odd length: answer without data at the same address.
    const uint8_t three[3] = {1, 2, 3};
    // The three bytes land at 77, 78 and 79, so address 79 holds the last one, 3.
    n = link::BuildAddressed(req, link::CMD_WRITE | opt, 77, 3, three);
    LinkEar ear_w(c.link_protocol);
    ear_w.Hear(Ask(unit, std::vector<uint8_t>(req, req + n), &t).bytes);
    ASSERT_EQ(ear_w.frames, 1);
    EXPECT_EQ(link::FrameCommand(ear_w.ch), link::CMD_WRITE);
    EXPECT_EQ(link::FrameAddress(ear_w.ch), 77);
    EXPECT_EQ(unit.Settings()[79], 3);

    // Reset: the short acknowledgement comes out as command 0xF000 at address 0.
    n = link::BuildAddressed(req, 0xF000u | opt, 1600, 0, nullptr);
    LinkEar ear_r(c.link_protocol);
    ear_r.Hear(Ask(unit, std::vector<uint8_t>(req, req + n), &t).bytes);
    ASSERT_EQ(ear_r.frames, 1);
    EXPECT_EQ(link::FrameCommand(ear_r.ch), 0xF000);
    EXPECT_EQ(link::FrameAddress(ear_r.ch), 0);
    EXPECT_EQ(link::FrameType(ear_r.ch) & 0x0F, 0x0C);
  }

  for (int32_t p : {link::PROT_IGN50, link::PROT_IGN100, link::PROT_IGN150, link::PROT_IGN300}) {
    const int size = link::BlockSize(p);
    SCOPED_TRACE(size);
    const char* names[] = {"ign50", "ign100", "ign150", "ign300"};
    // Maps the block size back to its protocol name: 50, 100, 150 and 300 give ign50, ign100,
    // ign150 and ign300.
    const char* name = names[size == 50 ? 0 : size == 100 ? 1 : size == 150 ? 2 : 3];
    SimUnit unit(Config(name));
    uint64_t t = 0;
    uint8_t req[302];
    // Last settings block, every information block, the live block 0.
    const int last = (1050 + size - 1) / size - 1;
    struct Ask1 {
      int base, block, answer;
    };
    // Each answer code is the request code plus 0x80: a settings read 0x41+n comes back as 0xC1+n,
    // information block 0 (0x40) as 0xC0, and the live block (0x30) as 0xB0.
    std::vector<Ask1> asks = {{0x41, last, 0xC1 + last}, {0x40, 0, 0xC0}, {0x30, 0, 0xB0}};
    // Further information blocks 0x70+b are asked while b*size < 150: blocks 1 and 2 for size 50,
    // block 1 for size 100, none for 150 and 300.
    for (int b = 1; b * size < 150; ++b) asks.push_back({0x70, b, 0xF0 + b});
    for (const Ask1& a : asks) {
      // The block number is passed as its own argument; the key is 105 except for size 300, which
      // takes 0, as in the identification test.
      const int n = link::BuildBlock(req, size, a.base, a.block, nullptr, size == 300 ? 0 : 105);
      LinkEar ear(p);
      ear.Hear(Ask(unit, std::vector<uint8_t>(req, req + n), &t).bytes);
      ASSERT_EQ(ear.frames, 1) << std::hex << a.base + a.block;
      // The first received byte is the answer code.
      EXPECT_EQ(ear.ch.RxFrame[0], a.answer);
    }
  }
}

}  // namespace
}  // namespace ravset::sim
