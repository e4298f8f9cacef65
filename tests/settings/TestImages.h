// Images shared by the settings tests.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/Defaults.h"
#include "settings/FieldCatalog.h"
#include "settings/Layout.h"
#include "settings/SettingsImage.h"

namespace ravset::settings::fixtures {

// The start-up image: model 7 and the defaults of every group.
inline SettingsImage StartImage() {
  SettingsImage img;
  img.setB(AdrbBike, 7);
  DefaultsContext ctx;
  ResetToDefaults(img, -1, ctx);
  return img;
}

// Every byte different and none zero, so a stray write shows.
inline SettingsImage PatternImage(uint32_t seed = 12345) {
  SettingsImage img;
  for (int i = 0; i < RS_LEN_EXE; ++i) {
    seed = seed * 1103515245u + 12345u;
    img.setB(i, static_cast<int>((seed >> 16) % 255) + 1);
  }
  return img;
}

// The reserved block, power output 4 and the reserved words.
inline std::vector<int> ReservedAndOutput4() {
  std::vector<int> out;
  for (int i = kReservedFirst; i <= kReservedLast; ++i) out.push_back(i);
  const int k = 3;
  out.push_back(AdrbPowerOutFunction(k));
  for (int i = 0; i < 3; ++i) out.push_back(AdrbPowerOutRpm(k, i));
  out.push_back(AdrbPowerOutHysteresis(k));
  out.push_back(AdrbPowerOutSpwmFreq(k));
  out.push_back(AdrbPowerOutSpwmDuty(k));
  out.push_back(AdrbPowerOutSpulse(k));
  for (int r = 0; r < 3; ++r) out.push_back(AdrbPowerOutZone(k, r));
  for (int i = 0; i < 6; ++i) out.push_back(AdrbPowerOutPwmRpm(k, i));
  for (int i = 0; i < 24; ++i) out.push_back(AdrbPowerOutPwmCell(k, 0, 0) + i);
  for (int j = 0; j < 2; ++j) {
    out.push_back(2 * AdrwPowerOutLoad(k, j));
    out.push_back(2 * AdrwPowerOutLoad(k, j) + 1);
  }
  for (int r = 0; r < 4; ++r) {
    out.push_back(2 * AdrwPowerOutPwmLoad(k, r));
    out.push_back(2 * AdrwPowerOutPwmLoad(k, r) + 1);
  }
  for (int w : {60, 66, 67, 68, 69}) {
    out.push_back(2 * w);
    out.push_back(2 * w + 1);
  }
  return out;
}

// Every byte no catalogue field names: never changed by rules or defaults.
inline std::vector<int> UnnamedBytes() {
  std::vector<int> out;
  for (int i = 0; i < RS_LEN_EXE; ++i)
    if (!FindField(i)) out.push_back(i);
  return out;
}

}  // namespace ravset::settings::fixtures
