// The pick-up monitor's colours: the sixteen standard VGA colours its colour lists offer and
// the nine roles they colour. One home for every colour value of the monitor.
#pragma once

#include <cstdint>

namespace ravset::monitor {

struct NamedColour {
  const char* name;
  uint32_t rgb;  // 0xRRGGBB
};

// List items in order; "(invisible)" is the background colour.
inline constexpr NamedColour kVgaColours[16] = {
    {"(invisible)", 0x000000}, {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},        {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},      {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},        {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White ", 0xFFFFFF},
};
inline constexpr int kVgaColourCount = 16;

// Item of a colour list for a colour; -1 for a colour the lists do not offer.
constexpr int ColourIndex(uint32_t rgb) {
  for (int i = 0; i < kVgaColourCount; ++i)
    if (kVgaColours[i].rgb == (rgb & 0xFFFFFF)) return i;
  return -1;
}
constexpr uint32_t ColourAt(int index) {
  return index >= 0 && index < kVgaColourCount ? kVgaColours[index].rgb : 0;
}

// The nine roles, in the order of the lists A1 A2 A3 B1 B2 B3 C1 C2 C3.
enum ColourRole : int {
  RoleCurve1,
  RoleRise1,
  RoleFall1,
  RoleCurve2,
  RoleRise2,
  RoleFall2,
  RoleIgnition,
  RoleGrid,
  RoleDimensions,
  kColourRoles
};

struct ColourList {
  const char* objectName;
  int row, column;  // 1-based place in the controls band
  const char* legend;
  uint32_t defaultRgb;
};

inline constexpr ColourList kColourLists[kColourRoles] = {
    {"ComboBoxColorA1", 1, 1, "Curve 1", 0xFFFFFF},
    {"ComboBoxColorA2", 2, 1, "1 RISE", 0xFF0000},
    {"ComboBoxColorA3", 3, 1, "1 FALL", 0x0000FF},
    {"ComboBoxColorB1", 1, 2, "Curve 2", 0xFFFF00},
    {"ComboBoxColorB2", 2, 2, "2 RISE", 0x800080},
    {"ComboBoxColorB3", 3, 2, "2 FALL", 0xFF00FF},
    {"ComboBoxColorC1", 1, 3, "Ignition", 0xFFFFFF},
    {"ComboBoxColorC2", 2, 3, "grid", 0x808080},
    {"ComboBoxColorC3", 3, 3, "dimensions", 0x00FFFF},
};

// Fixed colours of the picture.
inline constexpr uint32_t kBackgroundRgb = 0x000000;
inline constexpr uint32_t kBandFillRgb = 0x202020;
inline constexpr uint32_t kBandBorderRgb = 0x808080;
inline constexpr uint32_t kTextRgb = 0xFFFFFF;
inline constexpr uint32_t kNoSynchroRgb = 0xFF0000;
inline constexpr uint32_t kAxisRgb = 0xA0A0A0;

}  // namespace ravset::monitor
