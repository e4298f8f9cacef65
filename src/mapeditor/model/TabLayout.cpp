/*
 * Computes the table view's geometry and answers questions about it. MakeTableLayout turns a sheet
 * and an area into a TableLayout, which HitTable, TableInterpolationMarkers and InsertBoundary
 * then read to map screen points to cells, headers and strips. ThumbOf, ScrollPart and
 * ScrollFromThumb share one thumb formula, so a drawn thumb, a hit part and a dragged thumb agree.
 * MoveTableCursor drives keyboard navigation through the model's cursor and selection, with -1
 * standing for the X-value row or the Y-value column. The remaining helpers do small sums for the
 * toolbar, drag rotation, autoscroll, deletion counts and linear lookups along axes and cells.
 */
#include "mapeditor/model/TabLayout.h"

#include <algorithm>
#include <cmath>

namespace ravset::mapeditor {

TableLayout MakeTableLayout(const CSheet& s, const GraphRect& area, int maxColumns, int maxRows,
                            bool compact) {
  TableLayout l;
  l.area = area;
  // Counts below 1 are raised to 1, so the divisions below never divide by zero.
  maxColumns = std::max(1, maxColumns);
  maxRows = std::max(1, maxRows);
  l.yColumnWidth = compact ? 45 : 65;
  l.gap = 15;
  l.headerLeft = area.left;
  l.headerTop = area.top;
  const int cellsX = s.CellsX(), cellsY = s.CellsY();
  const int wantColumns = s.x.collapsed ? 1 : cellsX;
  const int wantRows = s.y.collapsed ? 1 : cellsY;
  // Width left after the Y-value column, the strip and the right margin, shared among maxColumns
  // and never below 8 px; e.g. width 600 and 8 columns give (600 - 65 - 15 - 36) / 8 = 60.
  l.cellWidth =
      std::max(8, (area.width - l.yColumnWidth - l.gap - TABLE_RIGHT_MARGIN) / maxColumns);
  // The X-value row takes one share of maxRows + 1 and the cells share the rest; e.g. height 300
  // and 10 rows give (300 - 15 - 22) / 11 = 23 for the row, then (300 - 23 - 15 - 22) / 10 = 24
  // per cell.
  l.xRowHeight = std::max(8, (area.height - l.gap - TABLE_BOTTOM_MARGIN) / (maxRows + 1));
  l.cellHeight = std::max(8, (area.height - l.xRowHeight - l.gap - TABLE_BOTTOM_MARGIN) / maxRows);
  l.visibleColumns = std::clamp(wantColumns, 1, maxColumns);
  l.visibleRows = std::clamp(wantRows, 1, maxRows);
  // A bar appears only when more columns (rows) exist than fit; a collapsed axis wants one and
  // never gets a bar.
  l.horizontalBar = wantColumns > maxColumns;
  l.verticalBar = wantRows > maxRows;
  // The start is clamped so the window never runs past the last cell; e.g. 20 columns with 8
  // visible turn firstVisible 15 into 12. A collapsed axis starts at its used index instead.
  l.firstColumn = s.x.collapsed ? s.x.UsedIndex()
                                : std::clamp(s.x.firstVisible, 0, wantColumns - l.visibleColumns);
  l.firstRow =
      s.y.collapsed ? s.y.UsedIndex() : std::clamp(s.y.firstVisible, 0, wantRows - l.visibleRows);
  l.cellsLeft = area.left + l.yColumnWidth + l.gap;
  l.cellsTop = area.top + l.xRowHeight + l.gap;
  l.compactShift = compact ? l.cellWidth / 2 : 0;
  l.compactShiftY = compact ? l.cellHeight / 2 : 0;
  // Bars sit 2 px past the cell block and span only the visible cells.
  if (l.horizontalBar)
    l.horizontalBarRect = {l.cellsLeft, l.CellsBottom() + 2, l.visibleColumns * l.cellWidth,
                           SCROLLBAR};
  if (l.verticalBar)
    l.verticalBarRect = {l.CellsRight() + 2, l.cellsTop, SCROLLBAR, l.visibleRows * l.cellHeight};

  // Room left below or right of the table carries a 2D graph of the same sheet.
  const int tableBottom = l.CellsBottom() + TABLE_BOTTOM_MARGIN + (l.horizontalBar ? SCROLLBAR : 0);
  const int tableRight = l.CellsRight() + TABLE_RIGHT_MARGIN + (l.verticalBar ? SCROLLBAR : 0);
  const int freeBelow = area.Bottom() - tableBottom;
  const int freeRight = area.Right() - tableRight;
  // The side graph goes below when the free height exceeds 66.7 px per shown row; otherwise right
  // when there is free width and X is collapsed or each column gets more than 100 px. With
  // neither, side keeps its zero width.
  const double rowsNeed = 66.7 * (s.y.collapsed ? 1 : cellsY);
  if (freeBelow > rowsNeed) {
    l.side = {area.left, tableBottom, area.width, freeBelow};
  } else if (freeRight > 0 && (s.x.collapsed || freeRight / std::max(1, cellsX) > 100)) {
    l.side = {tableRight, area.top, freeRight, area.height};
  }
  return l;
}

// Regions are tested in order: scrollbars, then the rectangle from the header corner to the last
// visible cell; anything outside returns None with column and row at -2.
TableHitResult HitTable(const TableLayout& l, const CSheet& s, int mx, int my) {
  TableHitResult h;
  if (l.horizontalBar && mx >= l.horizontalBarRect.left && mx < l.horizontalBarRect.Right() &&
      my >= l.horizontalBarRect.top && my < l.horizontalBarRect.Bottom()) {
    h.kind = TableHit::HorizontalBar;
    return h;
  }
  if (l.verticalBar && mx >= l.verticalBarRect.left && mx < l.verticalBarRect.Right() &&
      my >= l.verticalBarRect.top && my < l.verticalBarRect.Bottom()) {
    h.kind = TableHit::VerticalBar;
    return h;
  }
  const int right = l.CellsRight(), bottom = l.CellsBottom();
  if (mx < l.headerLeft || my < l.headerTop || mx >= right || my >= bottom) return h;
  // Horizontally: Y-value column [headerLeft, stripLeft), row strip [stripLeft, cellsLeft), then
  // cells; vertically the same for the X-value row, the column strip and the cells.
  const int stripLeft = l.headerLeft + l.yColumnWidth;
  const int stripTop = l.headerTop + l.xRowHeight;
  const bool inYColumn = mx < stripLeft;
  const bool inXRow = my < stripTop;
  const bool inRowStrip = !inYColumn && mx < l.cellsLeft;
  const bool inColumnStrip = !inXRow && my < l.cellsTop;
  // The compact layout puts axis points on the lines between cells.
  const int column =
      l.firstColumn +
      static_cast<int>(std::floor(static_cast<double>(mx - l.cellsLeft) / l.cellWidth));
  const int row = l.firstRow +
                  static_cast<int>(std::floor(static_cast<double>(my - l.cellsTop) / l.cellHeight));
  // With cellWidth 40 and shift 20, point k covers [20 + 40k, 60 + 40k) px from cellsLeft, centred
  // on the line after cell k.
  const int pointColumn =
      l.firstColumn + static_cast<int>(std::floor(
                          static_cast<double>(mx - l.cellsLeft - l.compactShift) / l.cellWidth));
  const int pointRow =
      l.firstRow + static_cast<int>(std::floor(
                       static_cast<double>(my - l.cellsTop - l.compactShiftY) / l.cellHeight));
  // The strip-by-strip square selects all cells, the value-header box is split in two, and a value
  // header beside a strip returns None.
  if ((inYColumn || inRowStrip) && (inXRow || inColumnStrip)) {
    if (inRowStrip && inColumnStrip) {
      h.kind = TableHit::CornerCells;
    } else if (inYColumn && inXRow) {
      // Split along the diagonal from the bottom-left to the top-right corner.
      const double fx = static_cast<double>(mx - l.headerLeft) / l.yColumnWidth;
      const double fy = static_cast<double>(my - l.headerTop) / l.xRowHeight;
      h.kind = fx > fy ? TableHit::CornerX : TableHit::CornerY;
    }
    return h;
  }
  if (inXRow) {
    // Value hits are checked against the axis's point count, cell and strip hits against the cell
    // counts; strip hits leave the other index at -2.
    if (pointColumn < 0 || pointColumn >= s.x.count) return h;
    h.kind = TableHit::XValue;
    h.column = pointColumn;
    h.row = -1;
  } else if (inYColumn) {
    if (pointRow < 0 || pointRow >= s.y.count) return h;
    h.kind = TableHit::YValue;
    h.column = -1;
    h.row = pointRow;
  } else if (inColumnStrip) {
    if (column < 0 || column >= s.CellsX()) return h;
    h.kind = TableHit::ColumnStrip;
    h.column = column;
  } else if (inRowStrip) {
    if (row < 0 || row >= s.CellsY()) return h;
    h.kind = TableHit::RowStrip;
    h.row = row;
  } else {
    if (column < 0 || row < 0 || column >= s.CellsX() || row >= s.CellsY()) return h;
    h.kind = TableHit::Cell;
    h.column = column;
    h.row = row;
  }
  return h;
}

int TableInterpolationMarkers(const TableLayout& l, const CSheet& s, ScreenTriangle out[4]) {
  const TSel& t = s.sel;
  // Only a rectangular cell selection gets markers, and cells of zero size give none.
  if (!t.rectFlag || t.kind != SEL_CELLS || l.cellWidth <= 0 || l.cellHeight <= 0) return 0;
  // Half the smaller cell side; e.g. 40 by 20 cells give 10 px legs.
  const int leg = std::min(l.cellHeight, l.cellWidth) / 2;
  // Sorted so index 0 is the left (top) edge whatever the drag direction.
  const int cs[2] = {std::min(t.rectC1, t.rectC2), std::max(t.rectC1, t.rectC2)};
  const int rs[2] = {std::min(t.rectR1, t.rectR2), std::max(t.rectR1, t.rectR2)};
  auto visible = [&](int c, int r) {
    return c >= l.firstColumn && c < l.firstColumn + l.visibleColumns && r >= l.firstRow &&
           r < l.firstRow + l.visibleRows;
  };
  int n = 0;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      // Corners outside the visible window are skipped, so out is packed with 0 to 4 triangles; a
      // one-cell rectangle still gives four.
      if (!visible(cs[a], rs[b])) continue;
      // Right and bottom corners use the cell's last pixel, and the legs point back into the
      // rectangle.
      const ScreenPoint corner{a ? l.ColumnLeft(cs[a]) + l.cellWidth - 1 : l.ColumnLeft(cs[a]),
                               b ? l.RowTop(rs[b]) + l.cellHeight - 1 : l.RowTop(rs[b])};
      const int dx = a ? -leg : leg, dy = b ? -leg : leg;
      out[n++] = ScreenTriangle{
          {corner, ScreenPoint{corner.x + dx, corner.y}, ScreenPoint{corner.x, corner.y + dy}}};
    }
  return n;
}

int StringViewMarks(const CSheet& s, CellRef out[2]) {
  int n = 0;
  for (int k = 0; k < 2; ++k) {
    const int c = s.stringViewColumns[k], r = s.stringViewRows[k];
    // Only entries inside the sheet count; kept ones are packed from out[0].
    if (c >= 0 && r >= 0 && c < s.CellsX() && r < s.CellsY()) out[n++] = CellRef{c, r};
  }
  return n;
}

ScrollThumb ThumbOf(int barLength, int first, int visible, int count) {
  ScrollThumb t;
  // The track is the bar minus its two arrow buttons; e.g. bar 200, 10 of 40 visible: track 170,
  // length 42, room 128, and first 15 of range 30 gives start 64.
  t.track = std::max(0, barLength - 2 * SCROLLBAR);
  // Nothing to scroll: the thumb fills the track.
  if (count <= 0 || visible >= count) {
    t.start = 0;
    t.length = t.track;
    return t;
  }
  t.length = std::clamp(t.track * visible / count, 10, std::max(10, t.track));
  const int room = std::max(0, t.track - t.length);
  const int range = count - visible;
  t.start = range > 0 ? room * std::clamp(first, 0, range) / range : 0;
  return t;
}

int ScrollPart(int barLength, int along, int first, int visible, int count) {
  // along runs from the bar's start; p is measured from the end of the back arrow, like the
  // thumb's start.
  if (along < 0 || along >= barLength) return 0;
  if (along < SCROLLBAR) return 1;
  if (along >= barLength - SCROLLBAR) return 5;
  const ScrollThumb t = ThumbOf(barLength, first, visible, count);
  const int p = along - SCROLLBAR;
  if (p < t.start) return 2;
  if (p < t.start + t.length) return 3;
  return 4;
}

int ScrollFromThumb(int barLength, int pos, int visible, int count) {
  // Inverse of ThumbOf's start, rounded and clamped; in the example above pos 64 gives 64 * 30 /
  // 128 = 15. 0 when the thumb cannot move.
  const ScrollThumb t = ThumbOf(barLength, 0, visible, count);
  const int room = t.track - t.length;
  const int range = count - visible;
  if (room <= 0 || range <= 0) return 0;
  return std::clamp(static_cast<int>(std::lround(static_cast<double>(pos) * range / room)), 0,
                    range);
}

namespace {

// Selects what the cursor stands on (a cell, an X value or a Y value), or the rectangle from
// the anchor when extending.
void SelectAtCursor(TTabModel& tab, CSheet& s, bool extend) {
  TSel& t = s.sel;
  const int c = t.cursorC, r = t.cursorR;
  // A plain move moves the anchor too, so the selection shrinks to the item under the cursor.
  if (!extend) {
    t.anchorC = c;
    t.anchorR = r;
  }
  if (r == -1)
    tab.SelectXValues(extend ? t.anchorC : c, c);
  else if (c == -1)
    tab.SelectYValues(extend ? t.anchorR : r, r);
  else
    tab.SelectCells(extend ? t.anchorC : c, extend ? t.anchorR : r, c, r);
  t.endC = c;
  t.endR = r;
}

}  // namespace

bool MoveTableCursor(TTabModel& tab, CursorKey key, bool extend) {
  CSheet* sp = tab.Current();
  if (!sp) return false;
  CSheet& s = *sp;
  TSel& t = s.sel;
  const int lastC = s.CellsX() - 1, lastR = s.CellsY() - 1;
  const int usedC = s.x.collapsed ? s.x.UsedIndex() : -1;
  const int usedR = s.y.collapsed ? s.y.UsedIndex() : -1;
  // Clamped so a cursor left from a larger sheet starts inside this one.
  int c = std::clamp(t.cursorC, -1, lastC), r = std::clamp(t.cursorR, -1, lastR);
  if (extend && t.count == 0) t.anchorC = c, t.anchorR = r;
  // With Shift the rectangle stays of the anchor's kind: cells, X values or Y values.
  const bool anchorX = extend && t.anchorR == -1, anchorY = extend && t.anchorC == -1;
  // Extending from an X-value anchor pins row -1 and keeps columns from 0; from a Y-value anchor
  // it pins column -1 and keeps rows from 0; cells keep both from 0; a plain move may enter the
  // headers at -1.
  const int minC = anchorX ? 0 : extend ? (anchorY ? -1 : 0) : -1;
  const int maxC = anchorY ? -1 : lastC;
  const int minR = anchorY ? 0 : extend ? (anchorX ? -1 : 0) : -1;
  const int maxR = anchorX ? -1 : lastR;
  // Steps along one axis; a collapsed axis only knows its header and its used index.
  auto step = [&](int v, int dir, int lo, int hi, int used) {
    // A collapsed axis toggles between -1 and its used index; with extend it stays at the used
    // index, clamped to the bounds.
    if (used >= 0) {
      if (extend) return std::clamp(used, lo, hi);
      return v == -1 ? used : -1;
    }
    int n = v + dir;
    // A plain move wraps, e.g. Right from the last column lands on -1, while extend stops at the
    // end.
    if (n > hi) n = extend ? hi : lo;
    if (n < lo) n = extend ? lo : hi;
    return n;
  };
  switch (key) {
    case CursorKey::Right:
      c = step(c, 1, minC, maxC, usedC);
      break;
    case CursorKey::Left:
      c = step(c, -1, minC, maxC, usedC);
      break;
    case CursorKey::Down:
      r = step(r, 1, minR, maxR, usedR);
      break;
    case CursorKey::Up:
      r = step(r, -1, minR, maxR, usedR);
      break;
    case CursorKey::Home:
      c = usedC >= 0 ? usedC : std::max(minC, 0);
      break;
    case CursorKey::End:
      c = usedC >= 0 ? usedC : maxC;
      break;
    case CursorKey::PageUp:
      r = usedR >= 0 ? usedR : std::max(minR, 0);
      break;
    case CursorKey::PageDown:
      r = usedR >= 0 ? usedR : maxR;
      break;
    case CursorKey::Enter:
      // From the last row, or on a collapsed Y axis with a cell column, Enter jumps to the X-value
      // header of the next column, held at the last one.
      if (r >= lastR || (usedR >= 0 && c >= 0)) {
        r = -1;
        c = std::min(c + 1, lastC);
        if (c < 0) c = 0;
      } else {
        r = r + 1;
      }
      break;
  }
  // Landing on (-1, -1) undoes the step on the axis just moved: horizontal keys restore the column
  // (0 on a plain move), vertical keys the row.
  if (c == -1 && r == -1) {
    // Never the corner: keep to the axis the cursor came along.
    if (key == CursorKey::Left || key == CursorKey::Right || key == CursorKey::Home ||
        key == CursorKey::End)
      c = extend ? t.cursorC : 0;
    else
      r = extend ? t.cursorR : 0;
  }
  const bool moved = c != t.cursorC || r != t.cursorR;
  tab.SetCursor(c, r);
  SelectAtCursor(tab, s, extend);
  // Scroll the cursor into view.
  if (t.cursorC >= 0 && !s.x.collapsed) {
    if (t.cursorC < s.x.firstVisible) s.x.firstVisible = t.cursorC;
    if (t.cursorC >= s.x.firstVisible + tab.visibleColumns)
      s.x.firstVisible = t.cursorC - tab.visibleColumns + 1;
  }
  if (t.cursorR >= 0 && !s.y.collapsed) {
    if (t.cursorR < s.y.firstVisible) s.y.firstVisible = t.cursorR;
    if (t.cursorR >= s.y.firstVisible + tab.visibleRows)
      s.y.firstVisible = t.cursorR - tab.visibleRows + 1;
  }
  return moved || t.count > 0;
}

ViewAngles RotateByDrag(const ViewAngles& start, int dx, int dy) {
  ViewAngles a = start;
  // Integer division truncates toward zero, so drags under 10 px do nothing; dx 25 adds 2 to
  // azimuth, dy 25 takes 2 from elevation.
  a.elevation = WrapAngle(start.elevation - dy / 10);
  a.azimuth = WrapAngle(start.azimuth + dx / 10);
  return a;
}

int AutoscrollInterval(int distance) {
  // Nearer the edge waits longer: distance 0 gives 10 ticks, 50 gives 5, 90 or more gives 1.
  return std::max(1, (100 - distance) / 10);
}

int ToolbarGroupLeft(int width, int rightMargin, int useButtons, int viewButtons) {
  // The group is 75 px per use button, 63 per view button plus 123; e.g. width 800, margin 8, 3
  // and 3 give 800 - 8 - 537 = 255.
  return width - rightMargin - (75 * useButtons + 63 * viewButtons + 123);
}

int DeletableCount(const CSheet& s, bool columns) {
  const TSel& t = s.sel;
  const int total = columns ? s.CellsX() : s.CellsY();
  int n = 0;
  // A value selection on the matching axis counts marked values; a cell selection counts lines
  // with every cell marked; other kinds count 0.
  if (t.kind == (columns ? SEL_X : SEL_Y)) {
    const int16_t* marks = columns ? t.xMarks : t.yMarks;
    const int cnt = columns ? s.x.count : s.y.count;
    for (int i = 0; i < cnt; ++i) n += (marks[i] & MARK_SELECTED) ? 1 : 0;
    return n >= (columns ? s.x.count : s.y.count) ? 0 : n;
  }
  if (t.kind != SEL_CELLS) return 0;
  const int other = columns ? s.CellsY() : s.CellsX();
  for (int i = 0; i < total; ++i) {
    bool full = true;
    for (int j = 0; j < other && full; ++j) {
      const int c = columns ? i : j, r = columns ? j : i;
      // cellMarks is row-major with ROW_STRIDE entries per row; the loop stops at the first
      // unmarked cell.
      full = (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) != 0;
    }
    n += full ? 1 : 0;
  }
  // Every line selected counts as 0, so delete never empties the axis.
  return n >= total ? 0 : n;
}

int InsertBoundary(const TableLayout& l, bool columns, int mx, int my) {
  // Half a cell before flooring rounds to the nearest line; e.g. cellWidth 40 and 55 px past
  // cellsLeft give floor(75 / 40) = 1, plus firstColumn.
  if (columns)
    return static_cast<int>(
               std::floor(static_cast<double>(mx - l.cellsLeft + l.cellWidth / 2) / l.cellWidth)) +
           l.firstColumn;
  return static_cast<int>(
             std::floor(static_cast<double>(my - l.cellsTop + l.cellHeight / 2) / l.cellHeight)) +
         l.firstRow;
}

double FractionalIndex(const CAxe& ax, double v) {
  const int n = std::clamp(ax.count, 1, MAX_X);
  // Values at or below the first point, and NaN, give 0; past the last, count - 1. E.g. points 0,
  // 10, 30 and v 20 give 1 + 10 / 20 = 1.5.
  if (n == 1 || !(v > ax.values[0])) return 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double a = ax.values[i], b = ax.values[i + 1];
    // A flat or falling segment returns its left index.
    if (v <= b) return b > a ? i + (v - a) / (b - a) : i;
  }
  return n - 1;
}

double InterpolateCell(const CSheet& s, double column, double row) {
  const int nx = std::clamp(s.CellsX(), 1, MAX_X), ny = std::clamp(s.CellsY(), 1, MAX_Y);
  column = std::clamp(column, 0.0, nx - 1.0);
  row = std::clamp(row, 0.0, ny - 1.0);
  const int c0 = std::min(static_cast<int>(column), nx - 1),
            r0 = std::min(static_cast<int>(row), ny - 1);
  // At the last cell c1 equals c0, so the edge needs no special case; e.g. column 1.25 blends
  // cells 1 and 2 by 0.75 and 0.25.
  const int c1 = std::min(c0 + 1, nx - 1), r1 = std::min(r0 + 1, ny - 1);
  const double fc = column - c0, fr = row - r0;
  const double top = s.Cell(c0, r0) * (1 - fc) + s.Cell(c1, r0) * fc;
  const double bottom = s.Cell(c0, r1) * (1 - fc) + s.Cell(c1, r1) * fc;
  return top * (1 - fr) + bottom * fr;
}

}  // namespace ravset::mapeditor
