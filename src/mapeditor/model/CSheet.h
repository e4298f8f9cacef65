#pragma once

#include <cstdint>

#include "mapeditor/model/CAxe.h"
#include "mapeditor/model/TSel.h"

namespace ravset::mapeditor {

// One table of the editor.
class CSheet {
 public:
  CSheet();

  uint32_t flags = 0;
  int32_t enabled = 1;
  int32_t hidden = 0;
  int32_t available = 1;
  uint32_t colours[3] = {0xFF0000, 0x808080, 0x0000FF};
  char name[256] = {};
  int32_t nameWidth = 0;
  int32_t titleFontSize = 13;
  int32_t labelFontSize = 12;
  CAxe x;
  CAxe y;
  CAxe data;
  int32_t actualColumn = -2;
  int32_t actualRow = -2;
  int32_t actualState = 0;  // 0 none, 1 active, 2 inactive map, -1 hidden
  // String-view sheets: the columns that follow a temperature and their live rows.
  int32_t stringViewColumns[2] = {-1, -1};
  int32_t stringViewRows[2] = {-1, -1};
  int32_t liveCellValue = 0;
  TSel sel;
  const int32_t* baseGrid = nullptr;  // row stride 50
  const int32_t* baseX = nullptr;
  const int32_t* baseY = nullptr;
  int32_t baseCountX = 0;
  int32_t baseCountY = 0;
  int32_t resampledBase[MAX_CELLS] = {};
  int32_t output[MAX_CELLS] = {};
  int32_t relativeMode = 0;
  int32_t linkMasterId = 0;
  int32_t linkSlaveId = 0;
  uint8_t cellRecord[MAX_CELLS] = {};
  int32_t compact = 0;  // one more cell than points in each direction

  int32_t& Cell(int c, int r) { return data.values[r * ROW_STRIDE + c]; }
  int32_t Cell(int c, int r) const { return data.values[r * ROW_STRIDE + c]; }
  // Cell columns and rows in use: the point counts, one more each in the compact layout.
  int CellsX() const { return x.count + compact; }
  int CellsY() const { return y.count + compact; }
  bool HasBase() const { return baseGrid && baseX && baseY && baseCountX > 0 && baseCountY > 0; }

  // The base table evaluated at this sheet's points by bilinear interpolation.
  void ResampleBase();
  // output = cells x base / 100 in relative mode, else the cells.
  void ComputeOutput();
  // Cells within the data axis's limits over the counts in use.
  void ClampCells();
};

}  // namespace ravset::mapeditor
