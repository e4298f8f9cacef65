// Capture words written by hand: a time in 0.4 us counts, the step counter, the two pick-up
// levels and the ignition channels, as the unit sends them.
#pragma once

#include <cstdint>
#include <vector>

#include "monitor/model/CMonPickup.h"

namespace ravset::monitor::testing {

struct Word {
  uint32_t time;  // counts, wrapped to 24 bits when written
  uint32_t step;
  bool p1 = false, p2 = false;
  uint32_t ign = 0;  // channel bits 0..3
};

inline std::vector<uint8_t> Bytes(const std::vector<Word>& words) {
  std::vector<uint8_t> out;
  for (const Word& w : words) {
    const uint32_t v = (w.time & 0xFFFFFF) | (w.step & 3) << 24 | (w.p1 ? 1u << 26 : 0) |
                       (w.p2 ? 1u << 27 : 0) | (w.ign & 0xF) << 28;
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(v >> (8 * b)));
  }
  return out;
}

inline void Load(PickupRing& ring, const std::vector<Word>& words, uint8_t span_code) {
  const std::vector<uint8_t> b = Bytes(words);
  ring.Append(b.data(), static_cast<int>(b.size()), span_code);
}

// Four counter changes `step` counts apart, starting at `start`; one quarter into every step
// pick-up 1 rises and at three quarters falls; channel 1 fires at the half of the third step.
inline std::vector<Word> EvenSteps(uint32_t start, uint32_t step) {
  std::vector<Word> w;
  w.push_back({start, 0});
  for (uint32_t k = 1; k <= 4; ++k) {
    const uint32_t t = start + k * step;
    w.push_back({t, k});
    if (k == 4) break;
    w.push_back({t + step / 4, k, true});
    if (k == 3) w.push_back({t + step / 2, k, true, false, 1});
    w.push_back({t + 3 * step / 4, k, false});
  }
  return w;
}

}  // namespace ravset::monitor::testing
