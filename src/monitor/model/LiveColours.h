// Background colours of the live labels, 0x00BBGGRR like every colour of the link's view.
// Two values outside the 24-bit range stand for colours of the desktop theme.
#pragma once

#include <cstdint>

#include "link/SequencerView.h"

namespace ravset::monitor {

inline constexpr uint32_t kFaceColour = 0xFF000001;     // the window face (normal)
inline constexpr uint32_t kDesktopColour = 0xFF000002;  // the desktop's highlight
inline constexpr uint32_t kRed = link::kRed;
inline constexpr uint32_t kCyan = link::kCyan;
inline constexpr uint32_t kWhite = link::kWhite;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kYellow = 0x00FFFF;
inline constexpr uint32_t kMagenta = 0xFF00FF;
inline constexpr uint32_t kTeal = 0x808000;
inline constexpr uint32_t kPurple = 0x800080;
inline constexpr uint32_t kGrey = 0x808080;

constexpr bool IsThemeColour(uint32_t c) {
  return c == kFaceColour || c == kDesktopColour;
}
// 0x00BBGGRR -> 0xRRGGBB for toolkits that count the other way.
constexpr uint32_t ToRgb(uint32_t bgr) {
  return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

}  // namespace ravset::monitor
