/*
 * Sets up one advance sheet in a TTabModel for the editor benchmarks: SetUpMap adds the sheet,
 * sets axes 1, 2 and 4, fills the axis points and cells, then accepts the host values and selects
 * sheet 0. The scale-step tables are namespace-scope inline constants, so the pointers the axes
 * keep to them stay valid for the whole program.
 */
#pragma once

// The map both editor benchmarks work on: an advance sheet of any size with a smooth surface.
#include <cmath>

#include "mapeditor/model/TTabModel.h"

namespace ravset::mapeditor::bench {

inline const ScaleStep kRpmSteps[] = {
    {4000, 2000, 1000, 200, 1000}, {10000, 2000, 1000, 500, 1000}, {25000, 2000, 1000, 1000, 2000}};
inline const ScaleStep kAdvSteps[] = {{10, 5, 1, 1, 2}, {30, 5, 5, 5, 5}};

inline void SetUpMap(TTabModel& tab, int nx, int ny) {
  tab.AddSheet("Advance 1", "RPM", "TP", "ADV", nx, ny, 0x0701);
  AxisSetup rpm;
  rpm.name = "RPM";
  rpm.minimum = 3;
  rpm.maximum = 250;
  rpm.scale = 100;
  rpm.scaleSteps = kRpmSteps;
  rpm.scaleStepCount = 3;
  rpm.flags = 1;
  tab.SetAxis(0, 1, rpm);
  AxisSetup tp;
  tp.name = "TP";
  tp.maximum = 100;
  tp.flags = 1;
  tab.SetAxis(0, 2, tp);
  AxisSetup adv;
  adv.name = "ADV";
  adv.minimum = -30;
  adv.maximum = 60;
  adv.scaleSteps = kAdvSteps;
  adv.scaleStepCount = 2;
  adv.flags = 2;
  tab.SetAxis(0, 4, adv);
  CSheet& s = *tab.Sheet(0);
  // Integer division spreads the points from 5 upward; with nx = 15 the last is 5 + 14 * 240 / 15
  // = 229.
  for (int c = 0; c < nx; ++c) s.x.values[c] = 5 + c * 240 / nx;
  // With ny = 10 the rows take 0, 10, ... 90, never reaching 100.
  for (int r = 0; r < ny; ++r) s.y.values[r] = r * 100 / ny;
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c)
      s.Cell(c, r) = static_cast<int32_t>(20 * std::sin(c * 0.3) + 15 * std::cos(r * 0.4) + 10);
  tab.AcceptHostValues();
  tab.SelectSheet(0);
}

}  // namespace ravset::mapeditor::bench
