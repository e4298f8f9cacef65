/*
 * Tests the tab model: sheet and axis setup, normalising axes and cells, value formatting,
 * choosing a view, following the live operating point, and the rules by which edits reach the
 * host. TTabModel holds up to eight sheets, and each CSheet has x, y and data axes (CAxe) and a
 * grid of cells. The fixtures pair the model with a RecordingHost that logs every change it hears,
 * so the tests count host calls and read their masks and sheets. Time moves forward only through
 * Tick, which lets the tests check that a pending edit goes out after a set number of ticks, or at
 * once when a later edit, a group or a sheet switch forces it out.
 */
#include <gtest/gtest.h>

#include "TabFixture.h"
#include "mapeditor/model/FormatValue.h"

namespace ravset::mapeditor {
namespace {

using testing::AdvanceEditor;
using testing::PlainEditor;
using testing::Points;
using testing::RecordingHost;

// ---------------------------------------------------------------- sheets and axes

TEST(TableModel, AddSheetCapsCountsAndRefusesANinthSheet) {
  RecordingHost host;
  auto tab = std::make_unique<TTabModel>(&host, 0, 0x0071);
  // The sheet asks for 60 x 40 but is capped at 50 x 30. Both the counts and the maximum counts
  // take the capped values.
  EXPECT_EQ(tab->AddSheet("A", "RPM", "TP", "ADV", 60, 40, 0), 0);
  EXPECT_EQ(tab->Sheet(0)->x.count, 50);
  EXPECT_EQ(tab->Sheet(0)->y.count, 30);
  EXPECT_EQ(tab->Sheet(0)->x.maximumCount, 50);
  EXPECT_EQ(tab->Sheet(0)->y.maximumCount, 30);
  EXPECT_TRUE(tab->Sheet(0)->x.isAxis);
  EXPECT_FALSE(tab->Sheet(0)->data.isAxis);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(tab->AddSheet("B", "X", "Y", "D", 2, 2, 0), i);
  // Indexes 1..7 filled the tab, so a ninth sheet gets -1 and the count stays at 8.
  EXPECT_EQ(tab->AddSheet("C", "X", "Y", "D", 2, 2, 0), -1);
  EXPECT_EQ(tab->SheetCount(), 8);
}

TEST(TableModel, CompactLayoutKeepsRoomForTheExtraCell) {
  RecordingHost host;
  auto tab = std::make_unique<TTabModel>(&host, 25, 0x2030);
  // With the last argument set to 1, each axis gets one point fewer (49 and 29). CellsX() still
  // reports 50, keeping a column for the extra cell.
  tab->AddSheet("1", "RPM", "TP", "PO", 60, 40, 1);
  EXPECT_EQ(tab->Sheet(0)->x.count, 49);
  EXPECT_EQ(tab->Sheet(0)->y.count, 29);
  EXPECT_EQ(tab->Sheet(0)->CellsX(), 50);
  EXPECT_EQ(tab->Sheet(0)->labelFontSize, -10);
}

TEST(TableModel, SetAxisKeepsCountsWithinTheirLimitsAndIgnoresBadSheets) {
  PlainEditor e(5, 1);
  AxisSetup a;
  a.name = "X";
  a.minimumCount = 0;  // raised to 1
  a.count = 99;
  // A count of 99 is cut to 10 here. Below, a count of 2 is raised to the minimum of 4.
  e.tab->SetAxis(0, 1, a);
  EXPECT_EQ(e.S().x.minimumCount, 1);
  EXPECT_EQ(e.S().x.count, 10);
  a.minimumCount = 4;
  a.count = 2;
  e.tab->SetAxis(0, 1, a);
  EXPECT_EQ(e.S().x.count, 4);
  // Sheet indexes outside the tab change nothing, and selecting sheet 5 of a one-sheet tab leaves
  // sheet 0 current.
  e.tab->SetAxis(7, 1, a);  // out of range: nothing
  e.tab->SetAxis(-1, 1, a);
  e.tab->SelectSheet(5);
  EXPECT_EQ(e.tab->CurrentIndex(), 0);
}

TEST(TableModel, HostListHoldsFiftyEditors) {
  TabHostList list;
  std::vector<std::unique_ptr<TTabModel>> editors;
  for (int i = 0; i < 51; ++i) editors.push_back(std::make_unique<TTabModel>(nullptr, i, 0x10));
  // Fifty editors fit. The 51st is refused until Remove frees a slot.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(list.Add(editors[i].get()));
  EXPECT_FALSE(list.Add(editors[50].get()));
  list.Remove(editors[3].get());
  EXPECT_EQ(list.Count(), 49);
  EXPECT_TRUE(list.Add(editors[50].get()));
}

// ---------------------------------------------------------------- normalisation

struct RpmAxis : ::testing::Test {
  // The axis has limits 3..250 and step 1, with 15 points at 10, 20, ..., 150.
  CAxe ax;
  void SetUp() override {
    ax.isAxis = 1;
    ax.minimum = 3;
    ax.maximum = 250;
    ax.step = 1;
    ax.maximumCount = 50;
    ax.count = 15;
    for (int i = 0; i < 15; ++i) ax.values[i] = 10 * (i + 1);
    ax.NormalizeAxis();  // first run: everything counts as changed
  }
};

TEST_F(RpmAxis, EqualPointsSpreadByTheStep) {
  for (int i = 0; i < 15; ++i) ax.values[i] = 3;
  ax.lastEdited = -3;
  // Fifteen equal points are pushed apart one step each, starting at the minimum: 3, 4, ..., 17.
  ax.NormalizeAxis();
  std::vector<int32_t> want;
  for (int i = 0; i < 15; ++i) want.push_back(3 + i);
  EXPECT_EQ(Points(ax), want);
}

TEST_F(RpmAxis, DraggedPointPushesNeighboursWhichSpringBack) {
  const auto before = Points(ax);  // point 5 = 60, 6 = 70, 7 = 80
  ax.values[5] = 75;
  // Point 5 moved from 60 to 75 pushes point 6 from 70 to 76, one step above it, while point 7 at
  // 80 is already clear.
  ax.NormalizeAxis();
  EXPECT_EQ(ax.values[6], 76);
  EXPECT_EQ(ax.values[7], 80);
  ax.values[5] = 85;
  // At 85 the push reaches point 7 (87) but stops before point 8 at 90.
  ax.NormalizeAxis();
  EXPECT_EQ(ax.values[6], 86);
  EXPECT_EQ(ax.values[7], 87);
  EXPECT_EQ(ax.values[8], 90);
  ax.values[5] = 60;
  // Moving the same point back restores every pushed neighbour, because the axis remembers their
  // values from before the push while the same point is being edited.
  ax.NormalizeAxis();
  EXPECT_EQ(Points(ax), before);
}

TEST_F(RpmAxis, EditingAnotherPointMakesEarlierPushesPermanent) {
  ax.values[5] = 85;
  ax.NormalizeAxis();
  ax.values[2] = 25;  // another point: the memory goes
  ax.NormalizeAxis();
  ax.values[5] = 60;
  ax.NormalizeAxis();
  // Once point 2 was edited, the pushed values 86 and 87 stayed where they were.
  EXPECT_EQ(ax.values[6], 86);
  EXPECT_EQ(ax.values[7], 87);
}

TEST_F(RpmAxis, PointsStayInsideTheLimitsWithRoomForTheOthers) {
  ax.values[14] = 9999;
  ax.NormalizeAxis();
  EXPECT_EQ(ax.values[14], 250);
  ax.values[0] = -50;
  ax.NormalizeAxis();
  EXPECT_EQ(ax.values[0], 3);
  ax.values[3] = 250;  // pushes the right ones up to the top, one step apart
  ax.NormalizeAxis();
  // Points 4..14 (eleven of them) need room above point 3, one step apart, so it stops at 250 - 11
  // = 239.
  EXPECT_EQ(ax.values[3], 239);
  EXPECT_EQ(ax.values[14], 250);
  EXPECT_TRUE(ax.IsStrictlyRising());
}

TEST_F(RpmAxis, SeveralChangedPointsAreSortedOut) {
  ax.values[4] = 200;
  ax.values[9] = 5;
  // Two changed points that cross each other still end up strictly rising.
  ax.NormalizeAxis();
  EXPECT_TRUE(ax.IsStrictlyRising());
}

TEST(TableModel, CellsAreClampedToTheDataLimits) {
  AdvanceEditor e;
  e.S().Cell(3, 2) = 99;
  e.S().Cell(4, 2) = -99;
  e.tab->NormalizeSheet(0, CHANGE_CELLS);
  // The fixture's data limits are -30..60, so 99 and -99 clamp to them.
  EXPECT_EQ(e.S().Cell(3, 2), 60);
  EXPECT_EQ(e.S().Cell(4, 2), -30);
}

// ---------------------------------------------------------------- formatting

TEST(FormatValueTest, Examples) {
  // The shown value is the raw value times the scale, with thousands split by a space and trailing
  // zero decimals dropped. For example, 250 x 100 gives "25 000", 20 x 0.1 gives "2", and 125 x
  // 0.02 gives "2.5".
  struct Case {
    int32_t raw;
    double scale;
    const char* text;
  } cases[] = {
      {250, 100, "25 000"}, {15, 0.1, "1.5"},   {-1234, 1, "-1 234"},
      {-100, 1, "-100"},    {20, 0.1, "2"},     {1234567, 1, "1 234 567"},
      {2500, 0.001, "2.5"}, {125, 0.02, "2.5"}, {-4, 0.1, "-0.4"},
      {0, 0.1, "0"},        {999, 1, "999"},    {-1000, 1, "-1 000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatValue(c.raw, c.scale), c.text) << c.raw << " " << c.scale;
  // The unit is added after a space only when the last argument is true.
  EXPECT_EQ(FormatValue(15, 1, "%", true), "15 %");
  EXPECT_EQ(FormatValue(15, 1, "%", false), "15");
}

TEST(FormatValueTest, DecimalsFollowTheScale) {
  // The number of decimals is the count needed to show one scale step: 0.02 and 0.01 both need 2.
  EXPECT_EQ(ScaleDecimals(100), 0);
  EXPECT_EQ(ScaleDecimals(1), 0);
  EXPECT_EQ(ScaleDecimals(0.1), 1);
  EXPECT_EQ(ScaleDecimals(0.02), 2);
  EXPECT_EQ(ScaleDecimals(0.01), 2);
  EXPECT_EQ(ScaleDecimals(0.001), 3);
}

TEST(FormatValueTest, ConversionRoundsHalfAwayFromZero) {
  // The value is divided by the scale and rounded half away from zero. 1250 / 100 = 12.5 gives 13
  // and -12.5 gives -13, while 1.49 / 0.1 = 14.9 gives 15. Results beyond the int32 range
  // saturate.
  EXPECT_EQ(ToRaw(1250, 100), 13);
  EXPECT_EQ(ToRaw(-1250, 100), -13);
  EXPECT_EQ(ToRaw(1.49, 0.1), 15);
  EXPECT_EQ(ToRaw(1e30, 1), INT32_MAX);
  EXPECT_EQ(ToRaw(-1e30, 1), INT32_MIN);
}

// ---------------------------------------------------------------- views

TEST(TableModel, ViewFallsBackToAnAllowedOne) {
  // Each case lists the tab's options, the view asked for and the view the tab settles on when
  // that request is not allowed.
  struct Case {
    uint32_t options;
    int request;
    int view;
  } cases[] = {
      {0x0070, 4, 4}, {0x0030, 4, 1}, {0x0020, 1, 2},     {0x0040, 1, 4},
      {0x0060, 1, 2}, {0x0000, 1, 0}, {0x2030, 1, 1 | 8},
  };
  for (const auto& c : cases) {
    TTabModel t(nullptr, 0, c.options);
    EXPECT_EQ(t.SetView(c.request), c.view) << std::hex << c.options << " " << c.request;
  }
  TTabModel t(nullptr, 0, 0x0070);
  EXPECT_EQ(t.SetView(1, true), 1 | 2);  // side graph beside the table
  t.SetView(4);
  // A request of 0 keeps view 4 unchanged.
  EXPECT_EQ(t.SetView(0), 4);  // 0 keeps the current view
}

// ---------------------------------------------------------------- actual position

TEST(ActualPosition, FollowsTheLiveOperatingPoint) {
  AdvanceEditor e;
  // RPM points run 10, 15, 20, ..., so 40 is column 6.
  e.tab->live.rpm = 4400;  // raw 44: nearest of 40 and 50
  e.tab->live.tp = 25;     // between 20 and 30: midpoint 25 is not above, so 30
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().actualColumn, 6);
  EXPECT_EQ(e.S().actualRow, 5);
  EXPECT_EQ(e.S().actualState, 1);
  // The current sheet shows state 1 and the other map state 2.
  EXPECT_EQ(e.S(1).actualState, 2);  // the other map
  e.tab->live.rpm = 99999;
  e.tab->UpdateActualPosition();
  // A speed past the last point clamps to column 14.
  EXPECT_EQ(e.S().actualColumn, 14);
}

TEST(ActualPosition, EngineStoppedHidesItAndLowRpmStandsForTheBaseAdvance) {
  AdvanceEditor e;
  e.tab->live.rpm = 0;
  e.tab->live.tp = 10;
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().actualState, 0);
  e.tab->baseAdvance = 10;
  e.tab->StepValue(1);  // engine stopped: nothing changes
  EXPECT_EQ(e.tab->baseAdvance, 10);
  // Cell (0, 3) still holds 10 + 0 - 3.
  EXPECT_EQ(e.S().Cell(0, 3), 10 + 0 - 3);

  e.tab->live.rpm = 500;  // raw 5, below the first point 10
  e.tab->UpdateActualPosition();
  // Below the first point the column is -1 but the position still shows (state 1). Steps there go
  // to baseAdvance, 10 to 12, rather than to a cell.
  EXPECT_EQ(e.S().actualColumn, -1);
  EXPECT_EQ(e.S().actualState, 1);
  e.tab->StepValue(1);
  e.tab->StepValue(1);
  EXPECT_EQ(e.tab->baseAdvance, 12);
  for (int i = 0; i < 5; ++i) e.tab->Tick();
  // Five ticks later the host hears one change, reported as a "special" call followed by a "table"
  // call.
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.lastBase, 12);
  EXPECT_EQ(e.host.calls[0], "special");
  EXPECT_EQ(e.host.calls[1], "table");
}

TEST(ActualPosition, MapStateRules) {
  // Each case sets the live status bits and the Y-axis name on both sheets, then expects each
  // sheet's actual state.
  struct Case {
    uint32_t status;
    const char* yName;
    int sheet0, sheet1;
  } cases[] = {
      {0x00, "TP", 1, 2},  {0x01, "TP", 2, 1},    {0x10, "TP", -1, 2},
      {0x20, "TP", 1, -1}, {0x00, "IAP", -1, -1}, {0x31, "IAP", 2, 1},
  };
  for (const auto& c : cases) {
    AdvanceEditor e;
    e.S(0).y.SetName(c.yName);
    e.S(1).y.SetName(c.yName);
    e.tab->live.rpm = 3000;
    e.tab->live.tp = 50;
    e.tab->live.iap = 50;
    e.tab->live.status = c.status;
    e.tab->UpdateActualPosition();
    EXPECT_EQ(e.S(0).actualState, c.sheet0) << c.status << c.yName;
    EXPECT_EQ(e.S(1).actualState, c.sheet1) << c.status << c.yName;
  }
}

TEST(ActualPosition, InjectionBlendRules) {
  // On an INJ sheet the blend picks the sheet. A TP sheet gets 1 at blend 100 and -1 at 0, an IAP
  // sheet the reverse, and both get 2 at 50.
  struct Case {
    const char* yName;
    int blend;
    int state;
  } cases[] = {{"TP", 0, -1},    {"TP", 50, 2},  {"TP", 100, 1},
               {"IAP", 100, -1}, {"IAP", 50, 2}, {"IAP", 0, 1}};
  for (const auto& c : cases) {
    AdvanceEditor e;
    e.S().data.SetName("INJ");
    e.S().y.SetName(c.yName);
    e.tab->live.rpm = 3000;
    e.tab->live.blend = c.blend;
    e.tab->UpdateActualPosition();
    EXPECT_EQ(e.S().actualState, c.state) << c.yName << c.blend;
  }
}

TEST(ActualPosition, MissingSensorOrDataHidesIt) {
  AdvanceEditor e;
  e.tab->live.rpm = 3000;
  e.tab->live.absentFlags = LIVE_NO_TP;
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().actualState, 0);
  // Without the TP sensor the row is -2 and the position is hidden.
  EXPECT_EQ(e.S().actualRow, -2);
  e.S().y.collapsed = 1;  // a collapsed axis uses its own row
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().actualState, 1);
  // A collapsed Y axis uses its one row (9) and needs no sensor, but without live data the
  // position is hidden anyway.
  EXPECT_EQ(e.S().actualRow, 9);
  e.tab->live.absentFlags = LIVE_NO_DATA;
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().actualState, 0);
}

TEST(ActualPosition, StepAxisTakesTheLastPointNotAbove) {
  PlainEditor e(5, 1, SF_FOLLOW_ACTUAL);
  e.S().x.SetName("Tst");
  e.tab->live.tst = 38;  // points 10..50
  e.tab->UpdateActualPosition();
  // For Tst, 38 maps to point 30 at index 2, the last point not above it. For TW the same 38 maps
  // to index 3, the point 40.
  EXPECT_EQ(e.S().actualColumn, 2);
  e.S().x.SetName("TW");
  e.tab->live.tw = 38;
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().actualColumn, 3);
}

TEST(ActualPosition, AutoscrollKeepsTheCellVisible) {
  AdvanceEditor e;
  bool autoscroll = true;
  e.tab->SetAutoscrollFlag(&autoscroll);
  e.tab->visibleColumns = 5;
  e.tab->live.rpm = 11000;
  e.tab->live.tp = 100;
  e.tab->UpdateActualPosition();
  // The position falls in column 13, and firstVisible becomes 13 - 4 = 9 so that it is the last of
  // the five visible columns.
  EXPECT_EQ(e.S().x.firstVisible, 13 - 4);
}

TEST(ActualPosition, StringViewColumnsFollowTheirTemperature) {
  PlainEditor e(3, 4);
  const char* parts[] = {"###Coolant##Kühlmittel##Chladivo", "Other", "###Inlet Air##Luft##Vzduch"};
  CAxe& x = e.S().x;
  // X values 0, 1 and 2 select parts 0..2. Only the parts starting with ### are followed: the
  // first, in column 0, follows tw, and the third, in column 2, follows ta.
  for (int i = 0; i < 3; ++i) x.stringViews[i] = parts[i];
  x.stringViewCount = 3;
  x.values[0] = 0, x.values[1] = 1, x.values[2] = 2;
  e.tab->live.tw = 31;  // Y points 10, 20, 30, 40
  e.tab->live.ta = 12;
  e.tab->UpdateActualPosition();
  EXPECT_EQ(e.S().stringViewColumns[0], 0);
  // tw 31 maps to point 30 (row 2) and ta 12 to point 10 (row 0).
  EXPECT_EQ(e.S().stringViewRows[0], 2);
  EXPECT_EQ(e.S().stringViewColumns[1], 2);
  EXPECT_EQ(e.S().stringViewRows[1], 0);
  e.tab->live.absentFlags = LIVE_NO_DATA;
  e.tab->UpdateActualPosition();
  // Without live data the followed rows reset to -1.
  EXPECT_EQ(e.S().stringViewRows[0], -1);
}

TEST(StringViews, BadIndexesShowTheirMessages) {
  CAxe ax;
  const char* parts[] = {"A", nullptr, "C"};
  for (int i = 0; i < 3; ++i) ax.stringViews[i] = parts[i];
  ax.stringViewCount = 3;
  EXPECT_STREQ(ax.StringViewText(2002), "C");  // part = value mod 1000
  // A null part, an index at or above the part count, and an index past the maximum (including
  // 1024 % 1000 = 24 and negative values) each give their own fixed message.
  EXPECT_STREQ(ax.StringViewText(1), "Spatny stringview (part is NULL)");
  EXPECT_STREQ(ax.StringViewText(5), "Spatny index stringview >n");
  EXPECT_STREQ(ax.StringViewText(8), "Spatny index stringview >MAXSV");
  EXPECT_STREQ(ax.StringViewText(0x400), "Spatny index stringview >MAXSV");
  EXPECT_STREQ(ax.StringViewText(-1), "Spatny index stringview >MAXSV");
}

// ---------------------------------------------------------------- change protocol

TEST(ChangeProtocol, StepsOnOneCellWithinTheMergeTimeReachTheHostOnce) {
  // Two +1 steps on the same cell close together merge into one change. The wait is counted from
  // the last step: four ticks after it the host has heard nothing, and the fifth delivers one
  // CHANGE_CELLS with both steps applied.
  AdvanceEditor e;
  e.tab->live.rpm = 3000;
  e.tab->live.tp = 50;
  e.tab->UpdateActualPosition();
  const int c = e.S().actualColumn, r = e.S().actualRow;
  const int32_t v0 = e.S().Cell(c, r);
  e.tab->StepValue(1);
  e.tab->Tick();
  e.tab->Tick();  // about 100 ms later
  e.tab->StepValue(1);
  EXPECT_EQ(e.host.Changes(), 0);
  for (int i = 0; i < 4; ++i) e.tab->Tick();
  EXPECT_EQ(e.host.Changes(), 0);
  e.tab->Tick();
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.masks[0], CHANGE_CELLS);
  EXPECT_EQ(e.S().Cell(c, r), v0 + 2);
}

TEST(ChangeProtocol, AStepOnAnotherColumnCommitsAtOnce) {
  AdvanceEditor e;
  e.tab->live.rpm = 3000;
  e.tab->live.tp = 50;
  e.tab->UpdateActualPosition();
  e.tab->StepValue(1);
  e.tab->Tick();
  e.tab->live.rpm = 6000;
  e.tab->UpdateActualPosition();
  const int32_t before = e.S().Cell(8, 7);
  // A step on a different cell flushes the pending step at once. Both reach the host as one
  // change, and later ticks send nothing more.
  e.tab->StepValue(1);
  // The pending step and this one reach the host at once, together.
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.S().Cell(8, 7), before + 1);
  for (int i = 0; i < 6; ++i) e.tab->Tick();
  EXPECT_EQ(e.host.Changes(), 1);
}

TEST(ChangeProtocol, GroupsReachTheHostOnceAndStrayEndsAreIgnored) {
  AdvanceEditor e;
  // An end with no open group is dropped, and its mask is not kept as pending.
  e.tab->NotifyChange(CHANGE_CELLS, KEY_GROUP_END);  // no group open
  EXPECT_EQ(e.host.Changes(), 0);
  EXPECT_EQ(e.tab->PendingMask(), 0u);
  e.tab->NotifyChange(0, KEY_GROUP_OPEN);
  e.tab->NotifyChange(CHANGE_X, KEY_GROUP_OPEN);
  e.tab->NotifyChange(CHANGE_CELLS, KEY_GROUP_OPEN);
  EXPECT_EQ(e.host.Changes(), 0);
  e.tab->NotifyChange(0, KEY_GROUP_END);
  // The open calls collect their masks, and the end sends them once as CHANGE_X | CHANGE_CELLS.
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.masks[0], CHANGE_X | CHANGE_CELLS);
}

TEST(ChangeProtocol, AGroupOpenedWhileAStepIsPendingKeepsBoth) {
  AdvanceEditor e;
  e.tab->SelectCells(0, 0, 0, 0);
  e.tab->StepValue(1);  // pending under a merge key
  // Opening a group sends the pending merged step first. The group's own mask then goes out on its
  // own when it ends.
  e.tab->NotifyChange(0, KEY_GROUP_OPEN);
  EXPECT_EQ(e.host.Changes(), 1);
  e.tab->NotifyChange(CHANGE_X, KEY_GROUP_END);
  ASSERT_EQ(e.host.Changes(), 2);
  EXPECT_EQ(e.host.masks[1], CHANGE_X);
}

TEST(ChangeProtocol, SwitchingSheetsDeliversWhatIsPendingFirst) {
  AdvanceEditor e;
  e.tab->SelectCells(0, 0, 0, 0);
  e.tab->StepValue(1);
  EXPECT_EQ(e.host.Changes(), 0);
  // The pending step goes out before the switch, tagged with sheet 0, and ticks afterwards send
  // nothing more.
  e.tab->SelectSheet(1);
  ASSERT_EQ(e.host.Changes(), 1);
  EXPECT_EQ(e.host.sheets[0], 0);  // heard while its own sheet was current
  for (int i = 0; i < 6; ++i) e.tab->Tick();
  EXPECT_EQ(e.host.Changes(), 1);
}

TEST(ChangeProtocol, RelativeSheetOutputFollowsTheBase) {
  PlainEditor e(3, 2, SF_RELATIVE);
  static int32_t baseGrid[MAX_CELLS];
  static const int32_t bx[2] = {10, 30}, by[2] = {10, 20};
  baseGrid[0] = 100, baseGrid[1] = 300, baseGrid[ROW_STRIDE] = 100, baseGrid[ROW_STRIDE + 1] = 300;
  e.S().relativeMode = 1;
  // The 2 x 2 base on X points 10 and 30 is resampled onto the sheet's three X points, so the
  // middle one gets 200.
  e.tab->SetRelativeBase(0, baseGrid, bx, by, 2, 2);
  EXPECT_EQ(e.S().resampledBase[0], 100);
  EXPECT_EQ(e.S().resampledBase[1], 200);  // X 20: halfway
  EXPECT_EQ(e.S().resampledBase[2], 300);
  e.S().Cell(1, 0) = 50;
  e.S().Cell(0, 0) = -5;  // -500 / 100
  e.S().Cell(2, 0) = 1;   // 300 / 100
  e.tab->NotifyChange(CHANGE_CELLS, 0);
  // Each output is cell x base / 100: 50 x 200 / 100 = 100, -5 x 100 / 100 = -5, and 1 x 300 / 100
  // = 3.
  EXPECT_EQ(e.S().output[1], 100);
  EXPECT_EQ(e.S().output[0], -5);
  EXPECT_EQ(e.S().output[2], 3);
  // Moving a point resamples the base before the output is worked out.
  e.S().x.values[1] = 25;
  e.tab->NotifyChange(CHANGE_X, 0);
  EXPECT_EQ(e.S().resampledBase[1], 250);
  // With point 1 at 25 the base becomes 250, so the output is 50 x 250 / 100 = 125.
  EXPECT_EQ(e.S().output[1], 125);
}

}  // namespace
}  // namespace ravset::mapeditor

namespace ravset::mapeditor {
namespace {

TEST(MonitorLambda, RecordsTheLiveValueAtTheActualCellUntilSwitchedOff) {
  testing::PlainEditor e(5, 3, SF_FOLLOW_ACTUAL | SF_CELL_RECORD);
  e.S().x.SetName("RPM");
  e.S().y.SetName("AFR");
  e.S().liveCellValue = 20;  // the AFR axis follows the sheet's live value
  e.tab->live.rpm = 30;
  e.tab->SetMonitorLambda(true);
  for (int i = 0; i < 4; ++i) e.tab->Tick();
  EXPECT_EQ(e.S().actualColumn, 2);
  EXPECT_EQ(e.S().actualRow, 1);
  // After four ticks the live value 20 is stored at the actual cell, column 2 and row 1, at index
  // row x ROW_STRIDE + column. Turning monitoring off clears it.
  EXPECT_EQ(e.S().cellRecord[1 * ROW_STRIDE + 2], 20);
  e.tab->SetMonitorLambda(false);
  EXPECT_EQ(e.S().cellRecord[1 * ROW_STRIDE + 2], 0);
}

TEST(SheetSwitching, TabSkipsHiddenSheetsAndCtrlTabGoesBack) {
  RecordingHost host;
  TTabModel t(&host, 0, 0x0071);
  for (int i = 0; i < 4; ++i) t.AddSheet("S", "X", "Y", "D", 2, 2, 0);
  t.Sheet(2)->hidden = 1;
  t.SelectSheet(1);
  // From sheet 1, Tab skips hidden sheet 2 and lands on 3, then wraps round to 0. Going the other
  // way from 0 wraps to 3.
  t.SelectNextSheet(1);
  EXPECT_EQ(t.CurrentIndex(), 3);
  t.SelectNextSheet(1);
  EXPECT_EQ(t.CurrentIndex(), 0);
  t.SelectNextSheet(-1);
  EXPECT_EQ(t.CurrentIndex(), 3);
  // This returns to 0, the sheet that was current before the last switch, not the neighbour in
  // order.
  t.SelectPreviousSheet();
  EXPECT_EQ(t.CurrentIndex(), 0);
}

}  // namespace
}  // namespace ravset::mapeditor
