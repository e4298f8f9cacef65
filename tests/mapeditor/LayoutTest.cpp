/*
 * Checks the geometry and input rules of the table view. MakeTableLayout turns a sheet, a screen
 * rectangle and the column and row counts into cell positions, and HitTable, the scrollbar helpers
 * and the marker functions all read that geometry. The cursor tests drive MoveTableCursor on a
 * fixture tab and read back the sheet's selection. The interaction tests cover drag rotation,
 * autoscroll timing and how many rows or columns a delete may remove. Each test builds its own
 * AdvanceEditor or PlainEditor, so no state carries from one test to the next.
 */
#include <gtest/gtest.h>

#include "TabFixture.h"
#include "mapeditor/model/TabLayout.h"

namespace ravset::mapeditor {
namespace {

using testing::AdvanceEditor;
using testing::PlainEditor;

// Cell size is worked out from the counts passed in (15 columns, 10 rows), not from the sheet's
// own size, so a 5x1 sheet gets the same cells as the full one. Only visibleColumns follows the
// sheet. The expected width takes the fixed amounts and TABLE_RIGHT_MARGIN off the 900 px width
// and divides the rest by 15.
TEST(TableLayoutTest, CellSizeFollowsTheMaximumCountsNotTheSheet) {
  AdvanceEditor big;
  PlainEditor small(5, 1);
  const GraphRect area{0, 0, 900, 500};
  const TableLayout a = MakeTableLayout(big.S(), area, 15, 10, false);
  const TableLayout b = MakeTableLayout(small.S(), area, 15, 10, false);
  EXPECT_EQ(a.cellWidth, b.cellWidth);
  EXPECT_EQ(a.cellHeight, b.cellHeight);
  EXPECT_EQ(a.cellWidth, (900 - 65 - 15 - TABLE_RIGHT_MARGIN) / 15);
  EXPECT_EQ(a.visibleColumns, 15);
  EXPECT_EQ(b.visibleColumns, 5);
  EXPECT_FALSE(a.horizontalBar);
  // The one-row table leaves room below it for its graph; the full one does not.
  EXPECT_EQ(a.side.width, 0);
  // With a single row of cells, the height left over goes to a side area more than 66 px tall that
  // starts no higher than CellsBottom().
  EXPECT_GT(b.side.height, 66);
  EXPECT_GE(b.side.top, b.CellsBottom());
}

TEST(TableLayoutTest, ScrollbarsAppearWhenTheCountsDoNotFit) {
  AdvanceEditor e;
  e.S().x.firstVisible = 99;  // clamped to the last page
  const TableLayout l = MakeTableLayout(e.S(), GraphRect{0, 0, 600, 300}, 10, 6, false);
  EXPECT_TRUE(l.horizontalBar);
  EXPECT_TRUE(l.verticalBar);
  // The sheet has 15 columns and 10 fit in 600 px, so a first column of 99 becomes 15 - 10 = 5.
  EXPECT_EQ(l.firstColumn, 5);
  EXPECT_EQ(l.visibleRows, 6);
  // The horizontal bar sits under the cells, never over them.
  EXPECT_GE(l.horizontalBarRect.top, l.CellsBottom());
}

// There is one probe per region, placed 2 or 3 px inside its edge. In the expected column or row,
// -1 stands for the header line (the X-value row or the Y-value column) and -2 for no index at
// all.
TEST(TableLayoutTest, HitTestFindsEveryRegion) {
  AdvanceEditor e;
  const TableLayout l = MakeTableLayout(e.S(), GraphRect{0, 0, 900, 500}, 15, 10, false);
  const int cx = l.ColumnLeft(3) + 2, cy = l.RowTop(4) + 2;
  struct Case {
    int x, y;
    TableHit kind;
    int column, row;
  } cases[] = {
      {cx, cy, TableHit::Cell, 3, 4},
      {cx, l.headerTop + 2, TableHit::XValue, 3, -1},
      {l.headerLeft + 2, cy, TableHit::YValue, -1, 4},
      {cx, l.cellsTop - 3, TableHit::ColumnStrip, 3, -2},
      {l.cellsLeft - 3, cy, TableHit::RowStrip, -2, 4},
      {l.cellsLeft - 3, l.cellsTop - 3, TableHit::CornerCells, -2, -2},
      {l.headerLeft + l.yColumnWidth - 3, l.headerTop + 2, TableHit::CornerX, -2, -2},
      {l.headerLeft + 2, l.headerTop + l.xRowHeight - 3, TableHit::CornerY, -2, -2},
      {l.CellsRight() + 5, cy, TableHit::None, -2, -2},
  };
  // Each message prints the probe point, so a failing case can be told apart from the others.
  for (const auto& c : cases) {
    const TableHitResult h = HitTable(l, e.S(), c.x, c.y);
    EXPECT_EQ(h.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(h.column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(h.row, c.row) << c.x << "," << c.y;
  }
}

TEST(TableLayoutTest, ScrollbarPartsAndThumb) {
  // 200 px bar, 30 items, 10 visible, first 0: arrows at the ends, thumb at the start.
  EXPECT_EQ(ScrollPart(200, 5, 0, 10, 30), 1);
  EXPECT_EQ(ScrollPart(200, 195, 0, 10, 30), 5);
  EXPECT_EQ(ScrollPart(200, SCROLLBAR + 2, 0, 10, 30), 3);
  EXPECT_EQ(ScrollPart(200, 150, 0, 10, 30), 4);
  // With first 20 of 30 the thumb has moved to the far end, so the same point just past the arrow
  // is now track before the thumb. Together these cases give the order along the bar: 1 arrow, 2
  // track before, 3 thumb, 4 track after, 5 arrow.
  EXPECT_EQ(ScrollPart(200, SCROLLBAR + 2, 20, 10, 30), 2);
  // Showing 1 item of 1000 would give a thumb under one pixel wide without the minimum length.
  const ScrollThumb t = ThumbOf(200, 0, 1, 1000);
  EXPECT_GE(t.length, 10);  // never thinner than 10 px
  // Putting the thumb at the very end of the track, track - length, maps back to 999, the last
  // first-item value for 1000 items with 1 shown.
  EXPECT_EQ(ScrollFromThumb(200, t.track - t.length, 1, 1000), 999);
}

// Shift+Right at column 14, the last one, returns true but stays put. Plain Right wraps to the
// row's Y-value column and switches the selection kind.
TEST(CursorTest, ShiftRightStopsAtTheLastColumnRightWraps) {
  AdvanceEditor e;
  e.tab->SetCursor(14, 2);
  EXPECT_TRUE(MoveTableCursor(*e.tab, CursorKey::Right, true));
  EXPECT_EQ(e.S().sel.cursorC, 14);
  MoveTableCursor(*e.tab, CursorKey::Right, false);
  EXPECT_EQ(e.S().sel.cursorC, -1);  // the Y-value column of the same row
  EXPECT_EQ(e.S().sel.cursorR, 2);
  EXPECT_EQ(e.S().sel.kind, SEL_Y);
}

// The anchor stays at (1, 2) while Shift moves the far corner to (3, 3), so the rectangle is 3 x 2
// cells.
TEST(CursorTest, ShiftExtendsARectangleAndNeverReachesTheCorner) {
  AdvanceEditor e;
  e.tab->SetCursor(2, 2);
  MoveTableCursor(*e.tab, CursorKey::Left, false);  // anchor at (1, 2)
  MoveTableCursor(*e.tab, CursorKey::Down, true);
  MoveTableCursor(*e.tab, CursorKey::Right, true);
  MoveTableCursor(*e.tab, CursorKey::Right, true);
  EXPECT_EQ(e.S().sel.kind, SEL_CELLS);
  EXPECT_EQ(e.S().sel.count, 6);  // columns 1..3, rows 2..3
  e.tab->SetCursor(0, 0);
  MoveTableCursor(*e.tab, CursorKey::Up, false);  // X-value row
  EXPECT_EQ(e.S().sel.cursorR, -1);
  // From the X-value cell of column 0, Left would reach (-1, -1), the corner; the cursor never
  // takes that cell.
  MoveTableCursor(*e.tab, CursorKey::Left, false);  // would be the corner
  EXPECT_FALSE(e.S().sel.cursorC == -1 && e.S().sel.cursorR == -1);
}

// Row 9 is the last of the 10 rows, so Enter goes past it to the X-value header (row -1) of the
// next column, 5.
TEST(CursorTest, EnterFromTheLastRowGoesToTheNextColumnsHeader) {
  AdvanceEditor e;
  e.tab->SetCursor(4, 9);
  MoveTableCursor(*e.tab, CursorKey::Enter, false);
  EXPECT_EQ(e.S().sel.cursorC, 5);
  EXPECT_EQ(e.S().sel.cursorR, -1);
}

// With the Y axis collapsed there is only one row to stand on. Both Down from the X-value row and
// PageUp land on UsedIndex().
TEST(CursorTest, CollapsedAxisJumpsToItsUsedIndex) {
  AdvanceEditor e;
  e.S().y.collapsed = 1;  // TP collapsed, last row used
  e.tab->SetCursor(3, -1);
  MoveTableCursor(*e.tab, CursorKey::Down, false);
  EXPECT_EQ(e.S().sel.cursorR, e.S().y.UsedIndex());
  MoveTableCursor(*e.tab, CursorKey::PageUp, false);
  EXPECT_EQ(e.S().sel.cursorR, e.S().y.UsedIndex());
}

// A 100 px horizontal drag adds 10 to the azimuth and leaves the elevation alone. A 50 px vertical
// drag lowers the elevation by 5. The azimuth wraps instead of growing without end. The autoscroll
// interval is 10 at argument 0, falls to 1 by 95 and stays at 1 above that.
TEST(InteractionRulesTest, RotationAndAutoscroll) {
  const ViewAngles a = RotateByDrag(VIEW_ISO1, 100, 0);
  EXPECT_EQ(a.azimuth, VIEW_ISO1.azimuth + 10);
  EXPECT_EQ(a.elevation, VIEW_ISO1.elevation);
  EXPECT_EQ(RotateByDrag(ViewAngles{0, 30, 0}, 100, 0).azimuth, -32);  // wrapped
  EXPECT_EQ(RotateByDrag(ViewAngles{0, 0, 0}, 0, 50).elevation, -5);
  EXPECT_EQ(AutoscrollInterval(0), 10);
  EXPECT_EQ(AutoscrollInterval(95), 1);
  EXPECT_EQ(AutoscrollInterval(400), 1);
}

// One full row (columns 0..14 of row 3) gives one deletable row. Rows 2..4 give 3. Selecting all
// ten rows gives 0, since the table may not lose every row. Two selected Y values give 2.
TEST(InteractionRulesTest, DeleteItemCountsNeverAllRows) {
  AdvanceEditor e;
  e.tab->SelectCells(0, 3, 14, 3);
  EXPECT_EQ(DeletableCount(e.S(), false), 1);
  EXPECT_EQ(DeletableCount(e.S(), true), 0);  // no column is fully selected
  e.tab->SelectCells(0, 2, 14, 4);
  EXPECT_EQ(DeletableCount(e.S(), false), 3);
  e.tab->SelectCells(0, 0, 14, 9);
  EXPECT_EQ(DeletableCount(e.S(), false), 0);
  e.tab->SelectYValues(1, 2);
  EXPECT_EQ(DeletableCount(e.S(), false), 2);
}

}  // namespace
}  // namespace ravset::mapeditor

namespace ravset::mapeditor {
namespace {

// The fixture's X axis has 15 points. 17.5 lies halfway between point 1 (15) and point 2 (20), so
// its index is 1.5, and values outside the axis clamp to index 0 or 14. Bilinear interpolation
// over 10 + c - r gives 10 + 2.5 - 1.5 = 11, and the clamped corner gives 10 + 14 - 0 = 24.
TEST(TrailGeometryTest, FractionalIndexAndBilinearValue) {
  testing::AdvanceEditor e;  // RPM points 10, 15, 20, ... (hundreds)
  const CAxe& x = e.S().x;
  EXPECT_DOUBLE_EQ(FractionalIndex(x, 5), 0);  // below the first point
  EXPECT_DOUBLE_EQ(FractionalIndex(x, 17.5), 1.5);
  EXPECT_DOUBLE_EQ(FractionalIndex(x, 999), 14);  // above the last
  // Cells are 10 + c - r: bilinear gives the same plane.
  EXPECT_DOUBLE_EQ(InterpolateCell(e.S(), 2.5, 1.5), 11);
  EXPECT_DOUBLE_EQ(InterpolateCell(e.S(), 99, -3), 24);  // clamped to the corner (14, 0)
}

// A selection of columns 2..5 and rows 1..3 gets one right triangle in each corner of its
// rectangle. Each leg is half the smaller cell side.
TEST(TableMarkers, InterpolationCornersSitInsideTheRectangle) {
  AdvanceEditor e;
  TableLayout l = MakeTableLayout(e.S(), GraphRect{0, 0, 900, 500}, 15, 10, false);
  ScreenTriangle tri[4];
  EXPECT_EQ(TableInterpolationMarkers(l, e.S(), tri), 0);  // nothing selected
  e.tab->SelectCells(2, 1, 5, 3);
  ASSERT_EQ(TableInterpolationMarkers(l, e.S(), tri), 4);
  const int left = l.ColumnLeft(2), right = l.ColumnLeft(5) + l.cellWidth - 1;
  const int top = l.RowTop(1), bottom = l.RowTop(3) + l.cellHeight - 1;
  const int leg = std::min(l.cellWidth, l.cellHeight) / 2;
  struct Case {
    int x, y;
    bool in;
  } cases[] = {
      {left + 1, top + 1, true},                                // inside the top-left corner
      {right - 1, bottom - 1, true},                            // bottom-right
      {right - 1, top + 1, true},                               // top-right
      {left + leg - 1, top + leg - 1, false},                   // past the hypotenuse
      {left - 1, top + 1, false},                               // outside the rectangle
      {left + l.cellWidth / 2, top + l.cellHeight / 2, false},  // the corner cell's centre
  };
  for (const auto& c : cases) {
    bool hit = false;
    // A point counts as hit if any of the four triangles holds it.
    for (const ScreenTriangle& t : tri) hit = hit || InTriangle(t, c.x, c.y);
    EXPECT_EQ(hit, c.in) << c.x << "," << c.y;
  }
  // Scrolled so that the left column is gone: only the right corners are left.
  e.S().x.firstVisible = 3;
  // With 8 columns shown from column 3, selected column 2 is off screen, so only the two corners
  // on column 5 are drawn.
  l = MakeTableLayout(e.S(), GraphRect{0, 0, 500, 500}, 8, 10, false);
  ASSERT_EQ(l.firstColumn, 3);
  EXPECT_EQ(TableInterpolationMarkers(l, e.S(), tri), 2);
  // Two cells are no interpolation rectangle.
  e.tab->SelectCells(2, 1, 3, 1);
  EXPECT_EQ(TableInterpolationMarkers(l, e.S(), tri), 0);
}

// A mark survives only while both its column and its row lie inside the 3 x 4 sheet. A row of -1
// or 4 drops the mark, and the marks that stay are packed to the front: marks[0] becomes column 2
// once the first entry goes.
TEST(TableMarkers, StringViewColumnsKeepOnlyCellsInsideTheSheet) {
  PlainEditor e(3, 4);
  CSheet& s = e.S();
  s.stringViewColumns[0] = 0, s.stringViewRows[0] = 2;
  s.stringViewColumns[1] = 2, s.stringViewRows[1] = -1;  // no live data for this one
  CellRef marks[2];
  ASSERT_EQ(StringViewMarks(s, marks), 1);
  EXPECT_EQ(marks[0].column, 0);
  EXPECT_EQ(marks[0].row, 2);
  s.stringViewRows[1] = 1;
  ASSERT_EQ(StringViewMarks(s, marks), 2);
  EXPECT_EQ(marks[1].column, 2);
  s.stringViewRows[0] = 4;  // beyond the four rows, as after a row was deleted
  ASSERT_EQ(StringViewMarks(s, marks), 1);
  EXPECT_EQ(marks[0].column, 2);
}

}  // namespace
}  // namespace ravset::mapeditor
