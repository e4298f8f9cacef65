/*
 * Exercises the map editor tab's editing commands: in-place text entry, stepping, inserting and
 * deleting axis points, interpolation, fill and move drags, axis use, dragging points on the 2D
 * graph, and spin buttons. Each test builds a fresh AdvanceEditor or PlainEditor from TabFixture.h
 * and drives the tab's methods. It then checks the sheet through S(), and what reached the fake
 * host through Changes(), masks and messages. Many tests depend on changes being held back until a
 * commit, the end of a drag, a change of target or a run of Tick calls, so the order of calls in
 * each test matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TabFixture.h"

namespace ravset::mapeditor {
namespace {

using testing::AdvanceEditor;
using testing::PlainEditor;
using testing::Points;
using testing::Row;

// ---------------------------------------------------------------- in-place editor

TEST(InPlaceEditor, TypedNumberReachesTheHostAtOnce) {
  AdvanceEditor e;
  // Beginning with false only shows the cell's current text. Beginning again with true starts from
  // empty text, so the typed characters are all the editor holds afterwards.
  e.tab->EditBegin(2, 3, false);
  EXPECT_STREQ(e.tab->editor.text, "9");  // 10 + 2 - 3
  e.tab->EditBegin(2, 3, true);
  e.tab->EditType("1 2,6x");  // the letter is not taken
  EXPECT_STREQ(e.tab->editor.text, "1 2,6");
  // The text "1 2,6" commits as 13. The commit writes the cell, closes the editor and hands the
  // host exactly one change, masked CHANGE_CELLS.
  e.tab->EditCommit();
  EXPECT_EQ(e.S().Cell(2, 3), 13);
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.masks[0], CHANGE_CELLS);
  EXPECT_FALSE(e.tab->editor.active);
}

TEST(InPlaceEditor, UnreadableTextAndLockedTargetsChangeNothing) {
  AdvanceEditor e;
  const int32_t before = e.S().Cell(2, 3);
  e.tab->EditBegin(2, 3, true);
  // A lone minus sign is not a readable number, so the commit that follows leaves the cell as it
  // was.
  e.tab->EditType("-");
  e.tab->EditCommit();
  EXPECT_EQ(e.S().Cell(2, 3), before);
  e.tab->EditBegin(-1, 2, true);  // TP points are not editable
  e.tab->EditType("7");
  e.tab->EditCommit();
  // The locked TP point still holds 5 after the typed 7 is committed.
  EXPECT_EQ(e.S().y.values[2], 5);
  e.tab->EditBegin(2, 3, true);
  e.tab->EditType("33");
  // Escape drops the typed 33, so the commit after it has nothing to write. None of the three
  // attempts in this test reaches the host.
  e.tab->EditKeyPress(EditKey::Escape);
  e.tab->EditCommit();
  EXPECT_EQ(e.S().Cell(2, 3), before);
  EXPECT_EQ(e.host.Changes(), 0);
}

TEST(InPlaceEditor, AxisValueUsesTheAxisScaleAndStaysBetweenNeighbours) {
  AdvanceEditor e;
  // Row -1 addresses the X axis point of column 3. Its text is shown scaled for display, with a
  // space grouping the thousands.
  e.tab->EditBegin(3, -1, false);
  EXPECT_STREQ(e.tab->editor.text, "2 500");
  e.tab->EditBegin(3, -1, true);
  // The typed 2240 is scaled back to the stored 22, which lies between the neighbouring points 20
  // and 30. The change is reported as CHANGE_X.
  e.tab->EditType("2240");
  e.tab->EditCommit();
  EXPECT_EQ(e.S().x.values[3], 22);
  EXPECT_EQ(e.host.masks.at(0), CHANGE_X);
}

TEST(InPlaceEditor, EditingKeysAndTheLengthLimit) {
  PlainEditor e;
  e.tab->EditBegin(0, 0, true);
  e.tab->EditType("12345");
  e.tab->EditKeyPress(EditKey::Home);
  // After Home, two shifted Right presses select characters 0 to 2. Typing 9 then replaces "12"
  // with "9".
  e.tab->EditKeyPress(EditKey::Right, true);
  e.tab->EditKeyPress(EditKey::Right, true);
  EXPECT_EQ(e.tab->editor.selStart, 0);
  EXPECT_EQ(e.tab->editor.selEnd, 2);
  e.tab->EditType("9");
  EXPECT_STREQ(e.tab->editor.text, "9345");
  // With the caret after the 9, Backspace removes the 9 and Delete removes the 3 that follows the
  // caret.
  e.tab->EditKeyPress(EditKey::Backspace);
  EXPECT_STREQ(e.tab->editor.text, "345");
  e.tab->EditKeyPress(EditKey::Delete);
  EXPECT_STREQ(e.tab->editor.text, "45");
  e.tab->EditKeyPress(EditKey::End);
  // Typing twenty more digits after the remaining "45" stops at a total of 16 characters, the
  // editor's text limit.
  e.tab->EditType("01234567890123456789");
  EXPECT_EQ(std::strlen(e.tab->editor.text), 16u);
}

TEST(InPlaceEditor, LosingTheFocusCommits) {
  PlainEditor e;
  e.tab->EditBegin(1, 0, true);
  e.tab->EditType("77");
  // This Tick stands for a frame in which the editor has lost the focus. It commits the typed 77
  // and closes the edit.
  e.tab->Tick(false, false, false);
  EXPECT_EQ(e.S().Cell(1, 0), 77);
  EXPECT_FALSE(e.tab->editor.active);
}

// ---------------------------------------------------------------- steps

TEST(Steps, LogarithmicStepsAreOnePercent) {
  // With SF_LOG_STEPS a step moves the cell by one percent of its size, in the step's direction.
  // So 1000 moves by 10 and 5000 by 50. Negative cells move by one percent of their magnitude.
  // Small cells still move by at least one: 100 and 50 both move by 1, so 50 gives 51.
  struct Case {
    int32_t cell;
    int delta;
    int32_t result;
  } cases[] = {{1000, 1, 1010},  {1000, -1, 990},    {100, 1, 101},  {50, 1, 51},
               {-1000, 1, -990}, {-1000, -1, -1010}, {5000, 1, 5050}};
  for (const auto& c : cases) {
    // Each case gets a new five-column, one-row editor, so no step carries over into the next
    // case.
    PlainEditor e(5, 1, SF_LOG_STEPS);
    e.S().Cell(0, 0) = c.cell;
    e.tab->StepActive(0, 0, c.delta);
    EXPECT_EQ(e.S().Cell(0, 0), c.result) << c.cell << " " << c.delta;
  }
}

TEST(Steps, RelativeSheetStepsByPercentOfTheBase) {
  PlainEditor e(2, 1, SF_RELATIVE);
  static int32_t grid[MAX_CELLS];
  static const int32_t bx[2] = {10, 20}, by[1] = {10};
  grid[0] = 200, grid[1] = 30;
  e.tab->SetRelativeBase(0, grid, bx, by, 2, 1);
  // Cell (0, 0)'s base is grid[0], which is 200, so one percent of it gives a step of 2. Cell (1,
  // 0)'s base of 30 gives 0.3.
  EXPECT_EQ(e.tab->CellStep(e.S(), 0, 0, 1), 2);
  EXPECT_EQ(e.tab->CellStep(e.S(), 0, 0, -1), -2);
  EXPECT_EQ(e.tab->CellStep(e.S(), 1, 0, 1), 1);  // 0 becomes one step
  EXPECT_EQ(e.tab->CellStep(e.S(), 1, 0, -1), -1);
  e.S().relativeMode = 1;  // percent cells step by one
  EXPECT_EQ(e.tab->CellStep(e.S(), 0, 0, 1), 1);
}

TEST(Steps, SelectionStepsEveryEditableSelectedValue) {
  AdvanceEditor e;
  // X points 2 through 4 are selected, and one step moves each of them by one: 20 becomes 21 and
  // 30 becomes 31.
  e.tab->SelectXValues(2, 4);
  e.tab->StepValue(1);
  EXPECT_EQ(Points(e.S().x)[2], 21);
  EXPECT_EQ(Points(e.S().x)[4], 31);
  // The stepped points reach the host only after these Ticks, and then as a single CHANGE_X
  // change.
  for (int i = 0; i < 5; ++i) e.tab->Tick();
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.masks[0], CHANGE_X);
  e.tab->SelectYValues(0, 2);  // TP points are locked
  e.tab->StepValue(1);
  EXPECT_EQ(e.S().y.values[1], 2);
  // Four selected cells each step down once. Cell (1, 1) ends at 9.
  e.tab->SelectCells(0, 0, 1, 1);
  e.tab->StepValue(-1);
  EXPECT_EQ(e.S().Cell(1, 1), 9);
}

TEST(Steps, StepActiveMergesPerTarget) {
  PlainEditor e(5, 2);
  // Two steps on the same cell merge into one pending change. The host sees nothing until a
  // different target is stepped.
  e.tab->StepActive(1, 0, 1);
  e.tab->StepActive(1, 0, 1);
  EXPECT_EQ(e.S().Cell(1, 0), 2);
  EXPECT_EQ(e.host.Changes(), 0);
  e.tab->StepActive(2, 0, 1);  // another target: the first reaches the host now
  EXPECT_EQ(e.host.Changes(), 1);
  // Row 1 is selected across all five columns. Stepping cell (3, 1), which is inside the
  // selection, by 5 adds 5 to every selected cell.
  e.tab->SelectCells(0, 1, 4, 1);
  e.tab->StepActive(3, 1, 5);  // a selected value steps the whole selection
  EXPECT_EQ(Row(e.S(), 1, 5), (std::vector<int32_t>{5, 5, 5, 5, 5}));
}

// ---------------------------------------------------------------- insert and delete

TEST(InsertDelete, NewColumnTakesTheMeanOfItsNeighbours) {
  PlainEditor e(5, 2);
  const int32_t xs[5] = {5, 10, 15, 20, 25};
  for (int i = 0; i < 5; ++i) e.S().x.values[i] = xs[i];
  e.tab->AcceptHostValues();
  e.S().Cell(1, 0) = -3;
  e.S().Cell(2, 0) = 4;
  // Column 2 is inserted between points 10 and 15, taking 12, the integer mean (12.5). Its cells
  // take the mean of -3 and 4, which is 0. The old column 2, holding 4, moves to column 3.
  ASSERT_TRUE(e.tab->InsertPoint(true, 2));
  EXPECT_EQ(Points(e.S().x), (std::vector<int32_t>{5, 10, 12, 15, 20, 25}));
  EXPECT_EQ(e.S().Cell(2, 0), 0);
  EXPECT_EQ(e.S().Cell(3, 0), 4);
  EXPECT_EQ(e.S().sel.kind, SEL_CELLS);  // the new cells show as selected
  // The sheet has two rows, so the new column adds two selected cells. The host gets one change
  // carrying both the axis and the cells.
  EXPECT_EQ(e.S().sel.count, 2);
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.masks[0], CHANGE_X | CHANGE_CELLS);
}

TEST(InsertDelete, InsertAtTheStartDuplicatesTheFirstPoint) {
  PlainEditor e(5, 1);
  e.S().Cell(0, 0) = 7;
  // With no left neighbour at index 0, column 0's cells are copied into the new column. The axis
  // then reads 10, 11, 20, so its points still rise strictly.
  ASSERT_TRUE(e.tab->InsertPoint(true, 0));
  EXPECT_EQ(Points(e.S().x), (std::vector<int32_t>{10, 11, 20, 30, 40, 50}));
  EXPECT_EQ(e.S().Cell(0, 0), 7);
  EXPECT_EQ(e.S().Cell(1, 0), 7);
}

TEST(InsertDelete, RemovedLastColumnComesBackWithItsValue) {
  PlainEditor e(5, 1);
  e.S().x.values[4] = 90;
  e.tab->AcceptHostValues();
  // Deleting the last column and then inserting at the end again brings back that column's 90
  // rather than a new value.
  ASSERT_TRUE(e.tab->DeletePoint(true, 4));
  EXPECT_EQ(e.S().x.count, 4);
  ASSERT_TRUE(e.tab->InsertPoint(true, 4));
  EXPECT_EQ(Points(e.S().x), (std::vector<int32_t>{10, 20, 30, 40, 90}));
}

TEST(InsertDelete, RefusalsLeaveTheTableAlone) {
  PlainEditor e(10, 1);  // at its maximum of 10
  EXPECT_FALSE(e.tab->InsertPoint(true, 3));
  ASSERT_EQ(e.host.messages.size(), 1u);
  // A refusal at the limit sends exactly one message to the host, the text
  // InsertLimitMessage(true) returns. The false variant carries the row message instead.
  EXPECT_EQ(e.host.messages[0], InsertLimitMessage(true));
  EXPECT_EQ(e.S().x.count, 10);
  EXPECT_NE(std::string(InsertLimitMessage(false)).find("###Row count is on maximum !"),
            std::string::npos);

  PlainEditor f(3, 1);
  // When the axis is not resizable, both insert and delete are refused without any message.
  f.S().x.resizable = 0;
  EXPECT_FALSE(f.tab->InsertPoint(true, 1));
  EXPECT_FALSE(f.tab->DeletePoint(true, 1));
  EXPECT_TRUE(f.host.messages.empty());
  f.S().x.resizable = 1;
  // With minimumCount equal to the count of 3, deleting is refused. A collapsed axis and an index
  // past the end are refused too, and the count stays 3.
  f.S().x.minimumCount = 3;
  EXPECT_FALSE(f.tab->DeletePoint(true, 1));
  f.S().x.minimumCount = 1;
  f.S().x.collapsed = 1;
  EXPECT_FALSE(f.tab->DeletePoint(true, 1));
  EXPECT_FALSE(f.tab->DeletePoint(true, 7));
  EXPECT_EQ(f.S().x.count, 3);
}

TEST(InsertDelete, DeleteSelectedRemovesFullColumnsOnly) {
  PlainEditor e(5, 2);
  // Row 0 is filled with the column index and row 1 with 10 plus the column index, so the
  // remaining columns can be identified after the delete.
  for (int c = 0; c < 5; ++c) e.S().Cell(c, 0) = c, e.S().Cell(c, 1) = 10 + c;
  e.tab->SelectCells(1, 0, 1, 1);
  e.tab->SelectCells(3, 0, 3, 1, true);
  e.tab->SelectCells(4, 0, 4, 0, true);  // only half of column 4
  // Only columns 1 and 3 are selected in both rows, so only they go: 10, 30, 50 remain, with rows
  // 0, 2, 4 and 10, 12, 14. The selection empties, and the host gets one change.
  e.tab->DeleteSelected(true);
  EXPECT_EQ(Points(e.S().x), (std::vector<int32_t>{10, 30, 50}));
  EXPECT_EQ(Row(e.S(), 0, 3), (std::vector<int32_t>{0, 2, 4}));
  EXPECT_EQ(Row(e.S(), 1, 3), (std::vector<int32_t>{10, 12, 14}));
  EXPECT_EQ(e.S().sel.count, 0);
  EXPECT_EQ(e.host.Changes(), 1);
}

TEST(InsertDelete, LinkedSlavesFollowTheirMaster) {
  PlainEditor e(4, 1);
  // A second sheet is added, and the link ids are set to 7 on both. This makes sheet 1 the slave
  // of sheet 0.
  e.tab->AddSheet("S", "X", "Y", "D", 10, 1, 0);
  AxisSetup x;
  x.name = "X";
  x.maximum = 1000;
  x.count = 4;
  x.resizable = 0;  // slaves take it anyway
  e.tab->SetAxis(1, 1, x);
  e.S().linkMasterId = 7;
  e.tab->Sheet(1)->linkSlaveId = 7;
  // Inserting in the master gives the slave a fifth point, and deleting takes it back to four. The
  // slave's points stay strictly rising.
  ASSERT_TRUE(e.tab->InsertPoint(true, 1));
  EXPECT_EQ(e.tab->Sheet(1)->x.count, 5);
  ASSERT_TRUE(e.tab->DeletePoint(true, 0));
  EXPECT_EQ(e.tab->Sheet(1)->x.count, 4);
  EXPECT_TRUE(e.tab->Sheet(1)->x.IsStrictlyRising());
}

// ---------------------------------------------------------------- interpolation

TEST(InterpolateTest, RowByIndexAndByValue) {
  // By index, 10 to 30 over five cells steps by 5. Proportionally, the x points 10, 20, 40, 50, 60
  // span 50. Column 1 then gets 10 + 20 * 10 / 50 = 14, column 2 gets 10 + 20 * 30 / 50 = 22, and
  // column 3 gets 26.
  for (int proportional = 0; proportional < 2; ++proportional) {
    PlainEditor e(5, 1);
    const int32_t xs[5] = {10, 20, 40, 50, 60};
    for (int i = 0; i < 5; ++i) e.S().x.values[i] = xs[i];
    e.S().x.proportional = proportional;
    e.S().Cell(0, 0) = 10;
    e.S().Cell(4, 0) = 30;
    e.tab->SelectCells(0, 0, 4, 0);
    ASSERT_TRUE(e.tab->Interpolate());
    const std::vector<int32_t> want = proportional ? std::vector<int32_t>{10, 14, 22, 26, 30}
                                                   : std::vector<int32_t>{10, 15, 20, 25, 30};
    EXPECT_EQ(Row(e.S(), 0, 5), want);
    // A successful interpolation clears the selection and makes one host change.
    EXPECT_EQ(e.S().sel.count, 0);
    EXPECT_EQ(e.host.Changes(), 1);
  }
}

TEST(InterpolateTest, RectangleIsBilinearAndCornersStay) {
  PlainEditor e(3, 3);
  e.S().Cell(0, 0) = 0, e.S().Cell(2, 0) = 20, e.S().Cell(0, 2) = 40, e.S().Cell(2, 2) = 60;
  e.tab->SelectCells(0, 0, 2, 2);
  // The preview the editor shows is what the command then writes; outside, the cell itself.
  EXPECT_EQ(InterpolatedValue(e.S(), 1, 1), 30);
  EXPECT_EQ(e.S().Cell(1, 1), 0);
  // Column 3 lies outside the selection, so the preview there returns the 7 just written.
  e.S().Cell(3, 0) = 7;
  EXPECT_EQ(InterpolatedValue(e.S(), 3, 0), 7);
  ASSERT_TRUE(e.tab->Interpolate());
  EXPECT_EQ(Row(e.S(), 0, 3), (std::vector<int32_t>{0, 10, 20}));
  EXPECT_EQ(Row(e.S(), 1, 3), (std::vector<int32_t>{20, 30, 40}));
  EXPECT_EQ(Row(e.S(), 2, 3), (std::vector<int32_t>{40, 50, 60}));
}

TEST(InterpolateTest, AxisRunAndRefusals) {
  PlainEditor e(5, 1);
  e.S().x.values[4] = 90;
  e.tab->AcceptHostValues();
  e.tab->SelectXValues(0, 4);
  // The axis run from 10 to 90 over five points steps by 20. Only the inner points change.
  ASSERT_TRUE(e.tab->Interpolate());
  EXPECT_EQ(Points(e.S().x), (std::vector<int32_t>{10, 30, 50, 70, 90}));
  e.tab->SelectCells(0, 0, 1, 0);  // two cells are no interpolation rectangle
  EXPECT_FALSE(e.tab->Interpolate());
  e.tab->SelectCells(0, 0, 0, 0);
  e.tab->SelectCells(2, 0, 4, 0, true);  // not one rectangle
  EXPECT_FALSE(e.tab->Interpolate());
}

// ---------------------------------------------------------------- drags

TEST(Drags, FillContinuesTheSlopeAndCopiesAcrossASingleLine) {
  PlainEditor e(6, 3);
  e.S().Cell(0, 0) = 10;
  e.S().Cell(1, 0) = 12;
  // The two selected cells, 10 and 12, give a slope of 2 per column.
  e.tab->SelectCells(0, 0, 1, 0);
  ASSERT_TRUE(e.tab->BeginFillDrag());
  // The offset is counted from the selection's end. Three columns past column 1 fills columns 2 to
  // 4 with 14, 16, 18.
  e.tab->UpdateFillDrag(3, 0);
  EXPECT_EQ(Row(e.S(), 0, 6), (std::vector<int32_t>{10, 12, 14, 16, 18, 0}));
  e.tab->UpdateFillDrag(1, 2);  // back a little and down: the rows copy
  // Cells the new target no longer covers go back to 0. Each row down to row 2 copies row 0's 10,
  // 12, 14.
  EXPECT_EQ(Row(e.S(), 0, 6), (std::vector<int32_t>{10, 12, 14, 0, 0, 0}));
  EXPECT_EQ(Row(e.S(), 2, 6), (std::vector<int32_t>{10, 12, 14, 0, 0, 0}));
  EXPECT_EQ(e.host.Changes(), 0);
  // Nothing reaches the host until EndFillDrag. Ending makes one change and selects the 3 by 3
  // filled block, 9 cells.
  e.tab->EndFillDrag();
  EXPECT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.S().sel.count, 9);
}

TEST(Drags, FillCornersAddBothSlopes) {
  PlainEditor e(4, 4);
  // Within the block, the slope is 1 per column and 10 per row. A cell off the block diagonally
  // takes both slopes.
  e.S().Cell(1, 1) = 0, e.S().Cell(2, 1) = 1, e.S().Cell(1, 2) = 10, e.S().Cell(2, 2) = 11;
  e.tab->SelectCells(1, 1, 2, 2);
  ASSERT_TRUE(e.tab->BeginFillDrag());
  e.tab->UpdateFillDrag(1, 1);
  EXPECT_EQ(e.S().Cell(3, 3), 11 + 1 + 10);
  e.tab->UpdateFillDrag(-1, -1);
  EXPECT_EQ(e.S().Cell(0, 0), 0 - 1 - 10);
  EXPECT_EQ(e.S().Cell(3, 3), 0);  // outside the target again
  e.tab->EndFillDrag();
}

TEST(Drags, MoveCopiesToTheNewPlace) {
  PlainEditor e(5, 3);
  e.S().Cell(0, 0) = 4, e.S().Cell(1, 0) = 5;
  e.tab->SelectCells(0, 0, 1, 0);
  ASSERT_TRUE(e.tab->BeginMoveDrag());
  // The move keeps the originals in row 0 and writes the copies into row 1 at columns 3 and 4. The
  // two copies end selected, and the host gets one change.
  e.tab->UpdateMoveDrag(9, 1);  // kept inside the table
  e.tab->EndMoveDrag();
  EXPECT_EQ(Row(e.S(), 1, 5), (std::vector<int32_t>{0, 0, 0, 4, 5}));
  EXPECT_EQ(Row(e.S(), 0, 5), (std::vector<int32_t>{4, 5, 0, 0, 0}));
  EXPECT_EQ(e.S().sel.count, 2);
  EXPECT_EQ(e.host.Changes(), 1);
}

// ---------------------------------------------------------------- axis use and enable

TEST(AxisUse, CollapsingTheLoadAxisUsesFullThrottle) {
  AdvanceEditor e;
  EXPECT_FALSE(e.tab->SetAxisUse(14));  // RPM is not optional
  // Collapsing the load axis makes the sheet use index 9 of y and reports CHANGE_ALL.
  // SetAxisUse(15) uncollapses it. Once optional is 2, that same request is refused.
  ASSERT_TRUE(e.tab->SetAxisUse(13));
  EXPECT_TRUE(e.S().y.collapsed);
  EXPECT_EQ(e.S().y.UsedIndex(), 9);
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.masks[0], CHANGE_ALL);
  ASSERT_TRUE(e.tab->SetAxisUse(15));
  EXPECT_FALSE(e.S().y.collapsed);
  e.S().y.optional = 2;
  EXPECT_FALSE(e.tab->SetAxisUse(15));
}

TEST(AxisUse, ToggleSheetEnabled) {
  AdvanceEditor e;
  // While the sheet is available, each toggle flips enabled. Once available is 0, toggling only
  // leaves enabled at 0, yet all four calls reach the host.
  e.tab->ToggleSheetEnabled();
  EXPECT_EQ(e.S().enabled, 0);
  e.tab->ToggleSheetEnabled();
  EXPECT_EQ(e.S().enabled, 1);
  e.S().available = 0;
  e.tab->ToggleSheetEnabled();
  EXPECT_EQ(e.S().enabled, 0);
  e.tab->ToggleSheetEnabled();
  EXPECT_EQ(e.S().enabled, 0);
  EXPECT_EQ(e.host.Changes(), 4);
}

// ---------------------------------------------------------------- 2D graph drag

struct GraphDrag : ::testing::Test {
  AdvanceEditor e;
  GraphDragScales g;
  void SetUp() override {
    g.xScale = 2;
    g.yScale = 4;
    g.horizontalMin = 0;
    g.dataMin = -10;
    g.stackOffset = 5;
    g.curveCount = 10;
  }
};

TEST_F(GraphDrag, PointMovesWithinItsNeighbours) {
  e.tab->BeginGraphDrag();
  // The target packs curve and column as curve * MAX_X + column. Pixel 66 at scale 2 asks for
  // position 33. Pixel -60 at scale 4 reads 15 above -10, giving 5.
  e.tab->DragGraphPoint(9 * MAX_X + 3, 2 * 33, -4 * 15, g);  // curve 9 is the lowest
  EXPECT_EQ(e.S().x.values[3], 29);                          // stops before 30
  EXPECT_EQ(e.S().Cell(3, 9), 5);
  e.tab->DragGraphPoint(0 * MAX_X + 3, 2 * 25, -4 * 60, g);  // curve 0 is raised 9 x 5
  EXPECT_EQ(e.S().Cell(3, 0), -10 + 60 - 45);
  // Point drags change only the sheet until EndGraphDrag, which makes exactly one host change.
  EXPECT_EQ(e.host.Changes(), 0);
  e.tab->EndGraphDrag();
  EXPECT_EQ(e.host.Changes(), 1);
}

TEST_F(GraphDrag, ShiftMovesTheCurveAndCtrlTheIndex) {
  const auto row9 = Row(e.S(), 9, 15);
  const int32_t other = e.S().Cell(3, 8);
  // With the first modifier set, the drag shifts every cell of curve 9 by the same 2. Curve 8
  // stays as it was.
  e.tab->SetModifiers(true, false);
  e.tab->DragGraphPoint(9 * MAX_X + 3, 2 * 25, -4 * 12, g);  // value 2: one below
  for (int c = 0; c < 15; ++c) EXPECT_EQ(e.S().Cell(c, 9), row9[c] - 2) << c;
  EXPECT_EQ(e.S().Cell(3, 8), other);
  // With the second modifier set, the change at column 5 is applied down the whole column, so cell
  // (5, 2) drops by 2 as well.
  e.tab->SetModifiers(false, true);
  const int32_t col5 = e.S().Cell(5, 2);
  e.tab->DragGraphPoint(9 * MAX_X + 5, 2 * 35, -4 * 12, g);  // cell (5, 9) from 4 to 2
  EXPECT_EQ(e.S().Cell(5, 2), col5 - 2);
}

TEST_F(GraphDrag, SpecialTargets) {
  // The base point reads only the vertical pixel: -100 at scale 4 is 25 above -10, giving 15.
  e.tab->DragGraphPoint(GRAPH_BASE_POINT, 0, -4 * 25, g);
  EXPECT_EQ(e.tab->baseAdvance, 15);
  // The limiter targets read only the horizontal pixel: 240 at scale 2 is 120, stored as 12000
  // rpm.
  e.tab->DragGraphPoint(GRAPH_LIMITER, 2 * 120, 0, g);
  EXPECT_EQ(e.tab->limiterRpm, 12000);
  e.tab->DragGraphPoint(GRAPH_START_LIMITER, 2 * 40, 0, g);
  EXPECT_EQ(e.tab->startLimiterRpm, 4000);
  // These special values reach the host together after the Ticks, as one change carrying all
  // three.
  for (int i = 0; i < 6; ++i) e.tab->Tick();
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.lastBase, 15);
  EXPECT_EQ(e.host.lastLimiter, 12000);
  EXPECT_EQ(e.host.lastStartLimiter, 4000);
}

}  // namespace
}  // namespace ravset::mapeditor

namespace ravset::mapeditor {
namespace {

using testing::PlainEditor;

// ---------------------------------------------------------------- spin

TEST(Spin, ShortClickStepsOnceOnRelease) {
  PlainEditor e;
  // A press on its own steps nothing. Releasing over the button (true) steps once, and releasing
  // after moving off it steps nothing.
  e.tab->SpinPress(1, 0, 1);
  EXPECT_EQ(e.S().Cell(1, 0), 0);
  e.tab->SpinRelease(true);
  EXPECT_EQ(e.S().Cell(1, 0), 1);
  e.tab->SpinPress(1, 0, 2);
  e.tab->SpinRelease(false);  // moved off the button first
  EXPECT_EQ(e.S().Cell(1, 0), 1);
}

TEST(Spin, HeldButtonRepeatsAfterSixteenTicksAndNotAgainOnRelease) {
  PlainEditor e;
  // Holding the button steps for the first time on the 16th Tick and then on every Tick. The
  // release after repeating adds no further step.
  e.tab->SpinPress(1, 0, 1);
  for (int i = 0; i < 15; ++i) e.tab->Tick();
  EXPECT_EQ(e.S().Cell(1, 0), 0);
  e.tab->Tick();
  EXPECT_EQ(e.S().Cell(1, 0), 1);
  e.tab->Tick();
  e.tab->Tick();
  EXPECT_EQ(e.S().Cell(1, 0), 3);
  e.tab->SpinRelease(true);
  EXPECT_EQ(e.S().Cell(1, 0), 3);
}

TEST(Spin, AcceleratesWhereTheSheetAllowsIt) {
  for (uint32_t flags : {0u, SF_ACCEL_CELLS}) {
    // Each flag value gets a new editor, so both runs start from a cell of 0.
    PlainEditor e(5, 1, flags);
    e.tab->SpinPress(1, 0, 1);
    for (int i = 0; i < 16 + 19 + 4; ++i) e.tab->Tick();  // the first step on tick 16
    // 20 single steps, then four more ticks: two tens or four ones
    EXPECT_EQ(e.S().Cell(1, 0), flags ? 20 + 20 : 20 + 4) << flags;
    e.tab->SpinRelease(true);
  }
}

TEST(Spin, ToolbarAvailability) {
  PlainEditor e;
  // With nothing selected, neither stepping nor copying is offered. Selecting one cell enables
  // both.
  EXPECT_FALSE(e.tab->CanStep());
  EXPECT_FALSE(e.tab->CanCopy());
  e.tab->SelectCells(0, 0, 0, 0);
  EXPECT_TRUE(e.tab->CanStep());
  EXPECT_TRUE(e.tab->CanCopy());
}

}  // namespace
}  // namespace ravset::mapeditor
