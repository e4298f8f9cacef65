// Frame receiver under random bytes and random pauses: no crash, no access out of bounds, and
// never a frame reported valid whose check does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "link/Frames.h"

using namespace ravset::link;

namespace {

constexpr int32_t kProtocols[] = {PROT_WCOM,   PROT_WCOMS,  PROT_IGN50,
                                  PROT_IGN100, PROT_IGN150, PROT_IGN300};

// The raw frame that ended at `end` in what was fed, checked as the sender built it.
bool RawFrameChecks(const std::vector<uint8_t>& fed, size_t end, int32_t protocol,
                    int32_t block_length) {
  if (IsBlockProtocol(protocol)) {
    if (end < static_cast<size_t>(block_length)) return false;
    const uint8_t* f = fed.data() + end - block_length;
    uint8_t x = 0;
    for (int32_t i = 0; i < block_length; ++i) x ^= f[i];
    return (f[0] & 0x80) && x == 0xFF;
  }
  static const uint8_t pre[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB};
  for (size_t n = 16; n <= static_cast<size_t>(kFrameBufferSize) && n <= end; ++n) {
    const uint8_t* f = fed.data() + end - n;
    if (std::memcmp(f, pre, 7) != 0) continue;
    const size_t length = f[12] | f[13] << 8;
    if (length + 16 != n) continue;
    const int32_t body = static_cast<int32_t>(n - 2);
    if ((f[7] & 0xF0) == 0xB0) {
      const uint16_t crc = FrameCrc(f, body);
      if ((f[body] | f[body + 1] << 8) == crc) return true;
    } else if ((f[7] & 0xF0) == 0xF0) {
      if (FrameWordSum(f, static_cast<int32_t>(n)) == 0xFFFF) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int32_t protocol = kProtocols[data[0] % 6];
  auto ch = std::make_unique<FrameChannel>();
  auto port = std::make_unique<CCOM>();
  ResetChannel(*ch, protocol, 20 + data[0] / 6);
  const int32_t block_length = ch->FrameLength;
  std::vector<uint8_t> fed;
  size_t consumed = 0;
  int32_t now = 0;
  size_t at = 1;
  // Chunks: a pause, a count, then that many bytes for the line.
  while (at + 2 <= size) {
    now += data[at];
    size_t count = data[at + 1];
    at += 2;
    if (count > size - at) count = size - at;
    if (count > kPortBufferSize - 1) count = kPortBufferSize - 1;
    uint32_t w = port->RxWrite.load();
    for (size_t i = 0; i < count; ++i) {
      port->RxRing[w] = data[at + i];
      w = (w + 1) % kPortBufferSize;
      fed.push_back(data[at + i]);
    }
    port->RxWrite.store(w);
    at += count;
    while (true) {
      const uint32_t before = port->RxRead.load();
      const bool frame = ReceiveBytes(*ch, *port, now);
      consumed += (port->RxRead.load() + kPortBufferSize - before) % kPortBufferSize;
      if (frame) {
        if (ch->FrameLength < 16 || ch->FrameLength > kFrameBufferSize) std::abort();
        if (!RawFrameChecks(fed, consumed, protocol, block_length)) std::abort();
        continue;
      }
      if (port->RingEmpty()) break;
    }
  }
  return 0;
}
