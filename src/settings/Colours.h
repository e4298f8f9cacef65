// The colours every part shows in message lines, labels and gauges, as 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace ravset::settings {

// Leaves the colour as it is.
inline constexpr uint32_t kKeepColour = 0x1FFFFFFF;
// The window's normal colour for that role (text or background), whatever the theme.
inline constexpr uint32_t kNormalColour = 0x2FFFFFFF;

inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kRed = 0x0000FF;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kYellow = 0x00FFFF;
inline constexpr uint32_t kCyan = 0xFFFF00;
inline constexpr uint32_t kMagenta = 0xFF00FF;
inline constexpr uint32_t kTeal = 0x808000;
inline constexpr uint32_t kPurple = 0x800080;
inline constexpr uint32_t kGrey = 0x808080;
// The desktop's highlight colour, whatever the theme (gauge bars).
inline constexpr uint32_t kDesktopColour = 0x3FFFFFFF;

}  // namespace ravset::settings
