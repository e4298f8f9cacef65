// Drives a SimUnit the way a serial line would: bytes in at a moment, answer
// bytes collected as the unit puts them on the line.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/SimUnit.h"

namespace ravset::sim::testing {

struct Heard {
  std::vector<uint8_t> bytes;
  uint64_t first_us = 0;  // moment the first byte was taken off the line
  uint64_t last_us = 0;   // moment the last byte was taken off the line
};

// Sends req at *now_us, then listens in 50 us steps until the unit is quiet
// for quiet_us after its last byte (or until limit_us has passed). *now_us
// ends at the last moment listened.
inline Heard Ask(SimUnit& unit, std::span<const uint8_t> req, uint64_t* now_us,
                 uint64_t quiet_us = 30'000, uint64_t limit_us = 3'000'000) {
  Heard h;
  unit.Receive(req, *now_us);
  const uint64_t start = *now_us;
  uint64_t last_activity = start;
  uint8_t buf[4096];
  for (uint64_t t = start; t - start <= limit_us; t += 50) {
    *now_us = t;
    const size_t n = unit.Transmit(buf, t);
    if (n > 0) {
      if (h.bytes.empty()) h.first_us = t;
      h.bytes.insert(h.bytes.end(), buf, buf + n);
      h.last_us = t;
      last_activity = t;
    }
    if (unit.Idle() && t - last_activity >= quiet_us) break;
  }
  return h;
}

inline std::vector<uint8_t> Block(int size, uint8_t command, std::span<const uint8_t> data = {},
                                  uint16_t key = 0) {
  std::vector<uint8_t> f(static_cast<size_t>(size) + 2);
  f.resize(BuildBlockFrame(f, size, command, data, key));
  return f;
}

inline std::vector<uint8_t> Addressed(bool sum, uint16_t command, uint16_t address,
                                      std::span<const uint8_t> data = {},
                                      uint8_t type_low = kTypeRequest) {
  std::vector<uint8_t> f(kAddressedMaxFrame);
  f.resize(BuildAddressedFrame(f, sum, type_low, command, address, data));
  return f;
}

inline std::vector<uint8_t> LengthData(uint16_t n) {
  return {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
}

// A parsed addressed answer; ok only when preamble and check hold.
struct AddressedAnswer {
  bool ok = false;
  uint8_t type = 0;
  uint16_t command = 0, address = 0, length = 0;
  std::vector<uint8_t> data;
};

inline AddressedAnswer ParseAddressed(std::span<const uint8_t> f) {
  AddressedAnswer a;
  if (f.size() < 16) return a;
  const uint8_t pre[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB};
  for (int i = 0; i < 7; ++i)
    if (f[i] != pre[i]) return a;
  a.type = f[7];
  a.command = static_cast<uint16_t>(f[8] | f[9] << 8);
  a.address = static_cast<uint16_t>(f[10] | f[11] << 8);
  a.length = static_cast<uint16_t>(f[12] | f[13] << 8);
  if (f.size() != 16u + a.length) return a;
  a.data.assign(f.begin() + 14, f.begin() + 14 + a.length);
  if ((a.type & 0xF0) == 0xB0) {
    const uint16_t crc = AddressedCrc(f.first(14 + a.length));
    a.ok = (f[14 + a.length] | f[15 + a.length] << 8) == crc;
  } else if ((a.type & 0xF0) == 0xF0) {
    uint16_t sum = 0;
    for (size_t i = 0; i < f.size(); ++i)
      sum = static_cast<uint16_t>(sum + ((i & 1) ? f[i] << 8 : f[i]));
    a.ok = sum == 0xFFFF;
  }
  return a;
}

inline bool BlockCheckOk(std::span<const uint8_t> f) {
  uint8_t x = 0;
  for (uint8_t b : f) x ^= b;
  return !f.empty() && x == 0xFF;
}

inline SimConfig Config(const char* protocol, uint32_t seed = 1) {
  SimConfig c;
  c.protocol = protocol;
  c.seed = seed;
  std::array<uint8_t, 1050> image;
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
  c.settings = image;
  return c;
}

}  // namespace ravset::sim::testing
