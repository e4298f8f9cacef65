#pragma once

#include <cstdint>

#include "mapeditor/model/TTabModel.h"
#include "mapeditor/model/TabGraph.h"

namespace ravset::mapeditor {

// Table view geometry in logical pixels (96 per inch); the widget draws and hit-tests with it.
struct TableLayout {
  GraphRect area;         // what the table view may use
  int yColumnWidth = 65;  // Y-value column
  int gap = 15;           // selector strips
  int cellWidth = 40;
  int cellHeight = 20;
  int xRowHeight = 20;     // X-value row
  int headerLeft = 0;      // left edge of the Y-value column
  int headerTop = 0;       // top edge of the X-value row
  int cellsLeft = 0;       // left edge of the first visible cell column
  int cellsTop = 0;        // top edge of the first visible cell row
  int visibleColumns = 1;  // cell columns shown
  int visibleRows = 1;
  int firstColumn = 0;  // first visible cell column
  int firstRow = 0;
  bool horizontalBar = false;
  bool verticalBar = false;
  GraphRect horizontalBarRect, verticalBarRect;
  GraphRect side;  // side graph (width 0: none)
  // Half a cell in the compact layout: points stand on the lines between cells.
  int compactShift = 0;
  int compactShiftY = 0;

  int CellsRight() const { return cellsLeft + visibleColumns * cellWidth; }
  int CellsBottom() const { return cellsTop + visibleRows * cellHeight; }
  int ColumnLeft(int column) const { return cellsLeft + (column - firstColumn) * cellWidth; }
  int RowTop(int row) const { return cellsTop + (row - firstRow) * cellHeight; }
};

inline constexpr int TABLE_RIGHT_MARGIN = 36;   // room for the column count and its buttons
inline constexpr int TABLE_BOTTOM_MARGIN = 22;  // room for the row count
inline constexpr int SCROLLBAR = 15;

// Cell sizes follow the maximum visible counts, never the sheet's counts.
TableLayout MakeTableLayout(const CSheet& s, const GraphRect& area, int maxColumns, int maxRows,
                            bool compact);

enum class TableHit {
  None,
  CornerX,      // corner box, upper-right triangle: all X values
  CornerY,      // corner box, lower-left triangle: all Y values
  CornerCells,  // the square between the strips: all cells
  XValue,
  YValue,
  ColumnStrip,  // selector strip above a column
  RowStrip,     // selector strip left of a row
  Cell,
  HorizontalBar,
  VerticalBar,
};
struct TableHitResult {
  TableHit kind = TableHit::None;
  int column = -2, row = -2;
};
TableHitResult HitTable(const TableLayout& l, const CSheet& s, int mx, int my);

// Corner markers of the interpolation rectangle in the table: right triangles with the right
// angle in each visible corner and legs of half a cell along the rectangle's sides. Returns
// how many (0 when the selection is no interpolation rectangle).
int TableInterpolationMarkers(const TableLayout& l, const CSheet& s, ScreenTriangle out[4]);

// Live marks of a sheet whose columns carry texts: each column that follows a temperature,
// at its own row. Returns how many (0..2); cells outside the sheet are left out.
struct CellRef {
  int column = -1, row = -1;
};
int StringViewMarks(const CSheet& s, CellRef out[2]);

// Scrollbar parts: 0 none, 1 back arrow, 2 page back, 3 thumb, 4 page forward, 5 forward arrow.
struct ScrollThumb {
  int start = 0, length = 10;  // along the bar, from its track start
  int track = 0;               // track length
};
ScrollThumb ThumbOf(int barLength, int first, int visible, int count);
int ScrollPart(int barLength, int along, int first, int visible, int count);
// First visible index for a thumb dragged to start position pos.
int ScrollFromThumb(int barLength, int pos, int visible, int count);

enum class CursorKey { Left, Right, Up, Down, Home, End, PageUp, PageDown, Enter };
// Moves the cursor of the current sheet; with extend a rectangle grows from the anchor (Shift)
// and stops at the ends, plain moves wrap. True when the cursor moved or the selection changed.
bool MoveTableCursor(TTabModel& tab, CursorKey key, bool extend);

// Rotation of the 3D graph from a drag that started at the start angles: 10 px per unit.
ViewAngles RotateByDrag(const ViewAngles& start, int dx, int dy);

// Ticks between autoscroll steps for a drag that is distance px beyond the grid's edge.
int AutoscrollInterval(int distance);

// Left edge of the toolbar's main group: u use-only buttons, v view buttons.
int ToolbarGroupLeft(int width, int rightMargin, int useButtons, int viewButtons);

// Rows (columns) the delete item would remove: fully selected rows or selected Y values;
// 0 when none or all of them are selected.
int DeletableCount(const CSheet& s, bool columns);

// The row (column) boundary nearest a point, for "Insert row here".
int InsertBoundary(const TableLayout& l, bool columns, int mx, int my);

// Fractional index of value v along an axis's points (linear between points, clamped to
// [0, count - 1]); the live trail is placed with it.
double FractionalIndex(const CAxe& ax, double v);
// Cell value at fractional column and row, bilinear between the four neighbours.
double InterpolateCell(const CSheet& s, double column, double row);

}  // namespace ravset::mapeditor
