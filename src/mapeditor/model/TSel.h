#pragma once

#include <cstdint>

#include "mapeditor/model/Limits.h"

namespace ravset::mapeditor {

// Selection of one sheet: marks per X value, Y value and cell (row stride 50).
struct TSel {
  int32_t dragMode = 0;  // 0 none, 1 cells, 2 X values, 4 Y values, 8 columns, 0x10 rows
  int32_t kind = SEL_NONE;
  int16_t xMarks[MAX_X] = {};
  int16_t yMarks[MAX_Y] = {};
  int16_t cellMarks[MAX_CELLS] = {};
  int32_t rectFlag = 0;  // one rectangle (or axis run) at least three long
  int32_t rectC1 = -1, rectR1 = -1, rectC2 = -1, rectR2 = -1;
  int32_t anchorC = 0, anchorR = 0, endC = 0, endR = 0;
  int32_t cursorC = 0, cursorR = 0, otherC = 0, otherR = 0;
  int32_t activeC = -2, activeR = -2;
  int32_t count = 0;

  void ClearMarks() {
    for (auto& m : xMarks) m = 0;
    for (auto& m : yMarks) m = 0;
    for (auto& m : cellMarks) m = 0;
    kind = SEL_NONE;
    count = 0;
    rectFlag = 0;
    rectC1 = rectR1 = rectC2 = rectR2 = -1;
  }
};

}  // namespace ravset::mapeditor
