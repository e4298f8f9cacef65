// One capture of the largest size the link takes (15000 bytes less a part word): three whole
// counter steps of a 120-lobe rotor with both pick-ups and four coils, in capture words.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "monitor/model/CMonPickup.h"

namespace ravset::monitor::bench {

inline std::vector<uint8_t> FullCapture() {
  constexpr int kWords = 14996 / 4;
  std::vector<uint8_t> out;
  out.reserve(kWords * 4);
  const int per_step = kWords / 4;
  uint32_t t = 0xFFF000;  // wraps early on
  for (int i = 0; i < kWords; ++i) {
    const uint32_t step = static_cast<uint32_t>(i / per_step);
    const bool p1 = i % 2 == 1, p2 = i % 40 < 3;
    const uint32_t ign = i % 97 == 0 ? 1u << (i % 4) : 0;
    t += 37;
    const uint32_t w =
        (t & 0xFFFFFF) | (step & 3) << 24 | (p1 ? 1u << 26 : 0) | (p2 ? 1u << 27 : 0) | ign << 28;
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(w >> (8 * b)));
  }
  return out;
}

// The monitor after analysing it, with ten dimensions drawn: the fullest picture.
inline std::unique_ptr<CMonPickup> AnalysedFullCapture() {
  const auto bytes = FullCapture();
  auto ring = std::make_unique<PickupRing>();
  auto mon = std::make_unique<CMonPickup>();
  ring->Append(bytes.data(), static_cast<int>(bytes.size()), 0);
  mon->Analyse(*ring);
  for (int i = 0; i < kMaxDimensions; ++i) {
    const PickupEvent& a = mon->Event(10 * i);
    const PickupEvent& b = mon->Event(10 * i + 55);
    mon->AddDimension({a.angle, b.angle, 150 + 20 * i, a.flags & kDimensionTypeMask,
                       b.flags & kDimensionTypeMask});
  }
  return mon;
}

}  // namespace ravset::monitor::bench
