// The editor control on the offscreen platform, driven by synthetic input.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "TabFixture.h"
#include "TestPaths.h"
#include "mapeditor/widget/TTab.h"

namespace ravset::mapeditor {
namespace {

// RPM points are in hundreds: the axis scale of 100 shows index 14 (120) as "12 000" and index 7
// (50) as "5 000".
const int32_t kRpm[15] = {10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100, 110, 120};
// TP points differ from the fixture's and put 15 % at row 3 for the accessibility test.
const int32_t kTp[10] = {0, 5, 10, 15, 20, 30, 40, 60, 80, 100};

// Advance in degrees over RPM x throttle as a tuner would set it: little at idle, rising
// to the mid range, less under load and a little less again near the limiter.
int32_t Advance(int rpmHundreds, int tp) {
  const double rpm = rpmHundreds * 100.0;
  // Rises from 8 at 1000 rpm toward 34; at 5000 rpm this line gives about 28.4.
  double a = 8 + 26 * (1 - std::exp(-(rpm - 1000) / 2600.0));
  // Load takes up to 9 degrees at full throttle, scaled down below 5000 rpm: Advance(10, 100) is 8
  // - 1.8, which rounds to 6.
  a -= 9.0 * tp / 100.0 * std::min(1.0, rpm / 5000.0);
  // Above 9000 rpm, one degree comes off per 1000 rpm: Advance(120, 0) is about 33.6 - 3, which
  // rounds to 31.
  if (rpm > 9000) a -= (rpm - 9000) / 1000.0;
  return static_cast<int32_t>(std::lround(a));
}

// The advance page's sheet with realistic values and header colours.
void SetUpAdvance(TTabModel& m, int sheet) {
  // Starts from the fixture's sheet, then replaces its points and cells.
  testing::SetUpAdvanceSheet(m, sheet);
  CSheet& s = *m.Sheet(sheet);
  s.x.colour = s.y.colour = 0xE8ECF4;
  for (int c = 0; c < 15; ++c) s.x.values[c] = kRpm[c];
  for (int r = 0; r < 10; ++r) s.y.values[r] = kTp[r];
  // Each cell of sheet 1 is 2 degrees below the same cell of sheet 0.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 15; ++c) s.Cell(c, r) = Advance(kRpm[c], kTp[r]) - sheet * 2;
}

// Two advance sheets on a shown 960 x 560 control, with sheet 0 current; the options default to
// toolbar, table and both graphs.
std::unique_ptr<TTab> AdvanceTab(uint32_t options = OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D |
                                                    OPT_GRAPH3D) {
  auto tab = std::make_unique<TTab>(options);
  TTabModel& m = tab->Model();
  m.AddSheet("###Advance 1##Vorrücken 1##Předstih 1", "RPM", "TP", "ADV", 15, 10, 0x0701);
  m.AddSheet("###Advance 2##Vorrücken 2##Předstih 2", "RPM", "TP", "ADV", 15, 10, 0x0701);
  SetUpAdvance(m, 0);
  SetUpAdvance(m, 1);
  // Sheets are filled and sheet 0 selected before the control is shown and reloaded.
  m.SelectSheet(0);
  tab->resize(960, 560);
  tab->show();
  tab->Reload();
  return tab;
}

// A sheet whose rows and columns may be added and deleted.
std::unique_ptr<TTab> ResizableTab(int nx, int ny) {
  auto tab = std::make_unique<TTab>(OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D);
  TTabModel& m = tab->Model();
  // Only points are written below; the cells keep whatever AddSheet leaves in them.
  m.AddSheet("Table", "X", "Y", "D", nx, ny, 0);
  AxisSetup a;
  a.name = "X";
  a.maximum = 1000;
  a.resizable = 1;
  a.count = nx;
  m.SetAxis(0, 1, a);
  // Y reuses the X setup, keeping maximum 1000 and the resizable flag.
  a.name = "Y";
  a.count = ny;
  m.SetAxis(0, 2, a);
  AxisSetup d;
  d.name = "D";
  d.minimum = -1000;
  d.maximum = 100000;
  m.SetAxis(0, 4, d);
  CSheet& s = *m.Sheet(0);
  for (int c = 0; c < nx; ++c) s.x.values[c] = 10 * (c + 1);
  for (int r = 0; r < ny; ++r) s.y.values[r] = 10 * (r + 1);
  m.SelectSheet(0);
  tab->resize(800, 500);
  tab->show();
  tab->Reload();
  return tab;
}

QStringList MenuTexts(const TTab& tab) {
  QStringList out;
  // Skips separators and reads the popup as last built; each caller here right-clicks first.
  for (QAction* a : tab.PopupMenu()->actions())
    if (!a->isSeparator()) out << a->text();
  return out;
}

QPoint CellCentre(const TTab& tab, int column, int row) {
  const TableLayout& l = tab.Layout();
  // Row -1 is the X header band, and column -1 is the Y header column, hit 10 px in from its left.
  // A value cell is hit a third of the way across, left of where the spin test presses the up
  // button.
  if (row == -1) return {l.ColumnLeft(column) + l.cellWidth / 2, l.headerTop + l.xRowHeight / 2};
  if (column == -1) return {l.headerLeft + 10, l.RowTop(row) + l.cellHeight / 2};
  return {l.ColumnLeft(column) + l.cellWidth / 3, l.RowTop(row) + l.cellHeight / 2};
}

void Wheel(QWidget& w, QPoint pos, int steps, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Sends one event per notch with an angle delta of 120, upward for positive steps, so Wheel(w,
  // p, -3) sends three downward notches.
  for (int i = 0; i < std::abs(steps); ++i) {
    QWheelEvent e(QPointF(pos), QPointF(w.mapToGlobal(pos)), QPoint(),
                  QPoint(0, steps > 0 ? 120 : -120), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
  }
}

QString PngDir() {
  const QString dir = QStringLiteral(RAVSET2_BIN_DIR "/../mapeditor-pictures");
  // Creates the pictures folder beside the binary folder if it is missing; the picture tests save
  // PNGs there.
  QDir().mkpath(dir);
  return dir;
}

// ---------------------------------------------------------------- menus

TEST(TabWidgetTest, RightClickOnANonCurrentTabSelectsItWithSheetItemsOnly) {
  auto tab = AdvanceTab();
  tab->Model().SelectCells(1, 1, 4, 4);  // selection on sheet 0 would offer Copy and Interpolate
  tab->Command(1);                       // private format on the clipboard
  // The second tab lies right of the first in the top band.
  QPoint at;
  // Scans the top band 4 px at a time, right-clicking until sheet 1 becomes current, and remembers
  // where that happened.
  for (int x = 10; x < 400 && at.isNull(); x += 4) {
    QTest::mouseMove(tab.get(), QPoint(x, 24));
    QTest::mousePress(tab.get(), Qt::RightButton, {}, QPoint(x, 24));
    if (tab->Model().CurrentIndex() == 1) at = QPoint(x, 24);
  }
  // A null point means no press between x 10 and 396 reached the second tab.
  ASSERT_FALSE(at.isNull()) << "no second tab found";
  const QStringList items = MenuTexts(*tab);
  EXPECT_TRUE(items.contains("Copy the entire table")) << items.join('|').toStdString();
  EXPECT_TRUE(items.contains("Paste table"));
  // Cell items like these would follow from the selection made on sheet 0.
  for (const char* absent : {"Copy", "Interpolate", "Insert row here", "Insert column here"})
    EXPECT_FALSE(items.contains(absent)) << absent;
  // No delete item of any kind, whether for rows or columns.
  for (const QString& t : items) EXPECT_FALSE(t.startsWith("Delete")) << t.toStdString();
  tab->PopupMenu()->hide();
}

TEST(TabWidgetTest, DeleteRowItemsFollowTheSelection) {
  auto tab = ResizableTab(5, 4);
  CSheet& s = *tab->Model().Current();
  struct Case {
    int r1, r2;
    const char* want;  // nullptr: no delete-row item at all
  } cases[] = {{2, 2, "Delete row"}, {1, 2, "Delete rows (2)"}, {0, 3, nullptr}};
  for (const auto& c : cases) {
    // Selects whole rows r1..r2 across all columns.
    tab->Model().SelectCells(0, c.r1, s.CellsX() - 1, c.r2);
    const QPoint at = CellCentre(*tab, 2, c.r1);
    QTest::mouseMove(tab.get(), at);
    QTest::mousePress(tab.get(), Qt::RightButton, {}, at);
    const QStringList items = MenuTexts(*tab);
    bool anyRow = false;
    for (const QString& t : items) anyRow = anyRow || t.startsWith("Delete row");
    if (c.want) {
      EXPECT_TRUE(items.contains(c.want)) << items.join('|').toStdString();
      // Exactly one item starts with "Delete row", so the singular and plural forms never appear
      // together.
      EXPECT_EQ(items.filter("Delete row").size(), 1);
    } else {
      EXPECT_FALSE(anyRow) << items.join('|').toStdString();
    }
    tab->PopupMenu()->hide();
  }
  // The menu's item really deletes.
  tab->Model().SelectCells(0, 1, s.CellsX() - 1, 1);
  const QPoint at = CellCentre(*tab, 1, 1);
  QTest::mousePress(tab.get(), Qt::RightButton, {}, at);
  for (QAction* a : tab->PopupMenu()->actions())
    if (a->text() == "Delete row") a->trigger();
  // Row 1 was selected alone, so four rows become three; s still refers to the current sheet.
  EXPECT_EQ(s.y.count, 3);
  tab->PopupMenu()->hide();
}

// ---------------------------------------------------------------- keyboard

TEST(TabWidgetTest, ShiftRightStopsAtTheLastColumnRightWrapsToTheYColumn) {
  auto tab = AdvanceTab();
  tab->setFocus();
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, CellCentre(*tab, 14, 3));
  const TSel& t = tab->Model().Current()->sel;
  ASSERT_EQ(t.cursorC, 14);
  // With Shift, the cursor stays at column 14, the last of 15.
  QTest::keyClick(tab.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(t.cursorC, 14);
  EXPECT_EQ(t.cursorR, 3);
  // Without Shift, it wraps to column -1, the Y header column, on the same row.
  QTest::keyClick(tab.get(), Qt::Key_Right);
  EXPECT_EQ(t.cursorC, -1);
  EXPECT_EQ(t.cursorR, 3);
}

TEST(TabWidgetTest, TypingEditsTheCursorCellAndTabSwitchesSheets) {
  auto tab = AdvanceTab();
  std::vector<uint32_t> masks;
  QObject::connect(tab.get(), &TTab::tableChanged, [&](int, uint32_t m) { masks.push_back(m); });
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, CellCentre(*tab, 2, 2));
  // Typing over a cell opens the in-place editor instead of writing at once.
  QTest::keyClicks(tab.get(), "21");
  EXPECT_TRUE(tab->Model().editor.active);
  QTest::keyClick(tab.get(), Qt::Key_Return);
  // Eight ticks pass before the cell and the emitted masks are checked.
  for (int i = 0; i < 8; ++i) tab->Tick();
  EXPECT_EQ(tab->Model().Current()->Cell(2, 2), 21);
  ASSERT_FALSE(masks.empty());
  EXPECT_TRUE(masks.back() & CHANGE_CELLS);
  QTest::keyClick(tab.get(), Qt::Key_Tab);
  // Tab moves to the next sheet, and the control's accessible name follows that sheet's title.
  EXPECT_EQ(tab->Model().CurrentIndex(), 1);
  EXPECT_EQ(tab->accessibleName(), "Advance 2");
}

// The editor's picture follows each change at once; no tick redraws it behind the scenes.
TEST(TabWidgetTest, InPlaceEditorPictureFollowsTypingAndClicksAtOnce) {
  auto tab = AdvanceTab();
  tab->show();
  tab->activateWindow();
  tab->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
  ASSERT_TRUE(tab->hasFocus());
  const QPoint at = CellCentre(*tab, 2, 2);
  // A double click opens the editor with text selected, so selStart is 0 or more.
  QTest::mouseDClick(tab.get(), Qt::LeftButton, {}, at);
  const InPlaceEditor& ed = tab->Model().editor;
  ASSERT_TRUE(ed.active);
  ASSERT_GE(ed.selStart, 0);
  const QImage selected = tab->Picture().copy();
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, at);  // inside the editor: drops the selection
  EXPECT_EQ(ed.selStart, -1);
  const QImage plain = tab->Picture().copy();
  // Dropping the selection must show at once, without any tick.
  EXPECT_NE(plain, selected);
  QTest::keyClicks(tab.get(), "7");
  EXPECT_NE(tab->Picture(), plain);
  // Idle ticks with the editor open leave the picture alone.
  const qint64 key = tab->Picture().cacheKey();
  for (int i = 0; i < 20; ++i) tab->Tick();
  EXPECT_TRUE(ed.active);
  EXPECT_EQ(tab->Picture().cacheKey(), key);
}

// ---------------------------------------------------------------- 3D

TEST(TabWidgetTest, CtrlWheelWalksTheColourModesAndStopsAtGrainThree) {
  auto tab = AdvanceTab();
  // Command 7 shows the 3D graph, as in the picture cases.
  tab->Command(7);
  const QRect g = tab->GraphRect();
  const QPoint at = g.center();
  QTest::mouseMove(tab.get(), at);
  tab->PopupMenu();  // nothing pending
  // From the wire model, five steps up end at grain 3; a sixth stays there.
  QTest::mousePress(tab.get(), Qt::RightButton, {}, at);
  for (QAction* a : tab->PopupMenu()->actions())
    if (a->text() == "Wire model") a->trigger();
  tab->PopupMenu()->hide();
  // The wire model is colour mode 0; each Ctrl notch adds one, up to 5.
  ASSERT_EQ(tab->ColourMode(), 0);
  Wheel(*tab, at, 5, Qt::ControlModifier);
  EXPECT_EQ(tab->ColourMode(), 5);
  Wheel(*tab, at, 1, Qt::ControlModifier);
  EXPECT_EQ(tab->ColourMode(), 5);
  const ViewAngles before = tab->Angles();
  // Shift notches go to the value labels, and a plain notch turns the roll by one.
  Wheel(*tab, at, 1, Qt::ShiftModifier);
  EXPECT_EQ(tab->ValueLabels(), 2);
  Wheel(*tab, at, 1);
  EXPECT_EQ(tab->Angles().roll, before.roll + 1);
}

TEST(TabWidgetTest, DraggingTheSurfaceTurnsTenAzimuthUnitsPerHundredPixels) {
  auto tab = AdvanceTab();
  tab->Command(7);
  // Command 17 sets the ISO1 angles, which the azimuth check counts from.
  tab->Command(17);
  // Starting 60 px left of centre keeps the 100 px drag inside the graph.
  const QPoint start = tab->GraphRect().center() - QPoint(60, 0);
  QTest::mousePress(tab.get(), Qt::LeftButton, {}, start);
  QTest::mouseMove(tab.get(), start + QPoint(50, 0));
  // Two moves of 50 px make 100 px, which gives 10 azimuth units; with no vertical travel,
  // elevation stays the same.
  QTest::mouseMove(tab.get(), start + QPoint(100, 0));
  QTest::mouseRelease(tab.get(), Qt::LeftButton, {}, start + QPoint(100, 0));
  EXPECT_EQ(tab->Angles().azimuth, VIEW_ISO1.azimuth + 10);
  EXPECT_EQ(tab->Angles().elevation, VIEW_ISO1.elevation);
}

TEST(TabWidgetTest, HintsGiveTooltipUntilUsedAndAlwaysTheStatusText) {
  auto tab = AdvanceTab();
  tab->Command(7);
  QString status;
  QObject::connect(tab.get(), &TTab::statusHint, [&](const QString& t) { status = t; });
  const QPoint at = tab->GraphRect().center();
  QTest::mouseMove(tab.get(), at);
  EXPECT_TRUE(tab->toolTip().startsWith("Rotate: drag mouse")) << tab->toolTip().toStdString();
  EXPECT_TRUE(status.contains("Graph quality: CTRL+mouse wheel"));
  // A press and release in place counts as having rotated.
  QTest::mousePress(tab.get(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(tab.get(), Qt::LeftButton, {}, at);
  QTest::mouseMove(tab.get(), at + QPoint(3, 0));
  EXPECT_TRUE(tab->toolTip().isEmpty());  // once rotated, only the status bar keeps it
  EXPECT_TRUE(status.startsWith("Rotate: drag mouse"));
  // A picture button names itself.
  const QRect copy = tab->ButtonRect(1);
  QTest::mouseMove(tab.get(), copy.center());
  EXPECT_EQ(tab->toolTip(), "Copy table");
}

TEST(TabWidgetTest, InterpolationMarkerPreviewsAndClickInterpolates) {
  auto tab = AdvanceTab();
  CSheet& s = *tab->Model().Current();
  s.Cell(2, 2) = 0;  // a dent the interpolation will fill
  tab->Model().SelectCells(1, 1, 4, 4);
  // Taken before any hover, so it is the value the click must write.
  const int32_t want = InterpolatedValue(s, 2, 2);
  ASSERT_NE(want, 0);
  const TableLayout& l = tab->Layout();
  // Hovering a far cell first gives a baseline picture without the marker's preview.
  QTest::mouseMove(tab.get(), CellCentre(*tab, 8, 8));
  const QImage plain = tab->Picture().copy();
  // 3 px inside the top-left corner of cell (1, 1), the selection's first cell.
  const QPoint marker(l.ColumnLeft(1) + 3, l.RowTop(1) + 3);
  QTest::mouseMove(tab.get(), marker);
  EXPECT_EQ(tab->toolTip(), "Interpolation");
  EXPECT_NE(tab->Picture(), plain);  // previewed values in their own colour
  EXPECT_EQ(s.Cell(2, 2), 0);        // nothing written yet
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, marker);
  EXPECT_EQ(s.Cell(2, 2), want);
}

// ---------------------------------------------------------------- spin

TEST(TabWidgetTest, SpinShortClickStepsOnceHoldRepeatsFromTheSixteenthTick) {
  auto tab = AdvanceTab();
  CSheet& s = *tab->Model().Current();
  const QPoint cell = CellCentre(*tab, 5, 5);
  QTest::mouseMove(tab.get(), cell);
  // The hover makes column 5 active before the spin button is used.
  ASSERT_EQ(s.sel.activeC, 5);
  const TableLayout& l = tab->Layout();
  // The up button sits 6 px from the cell's right edge and 3 px below its top.
  const QPoint up(l.ColumnLeft(5) + l.cellWidth - 6, l.RowTop(5) + 3);
  // Two cell heights above the cell, outside the button.
  const QPoint off = cell - QPoint(0, l.cellHeight * 2);
  const int32_t v0 = s.Cell(5, 5);

  // Short click: one step, on release.
  QTest::mouseMove(tab.get(), up);
  QTest::mousePress(tab.get(), Qt::LeftButton, {}, up);
  EXPECT_EQ(s.Cell(5, 5), v0);
  QTest::mouseRelease(tab.get(), Qt::LeftButton, {}, up);
  EXPECT_EQ(s.Cell(5, 5), v0 + 1);

  // Held: nothing until the 16th tick, then a step per tick, none on release.
  QTest::mousePress(tab.get(), Qt::LeftButton, {}, up);
  for (int i = 0; i < 15; ++i) tab->Tick();
  EXPECT_EQ(s.Cell(5, 5), v0 + 1);
  tab->Tick();
  // Counting the click's step, the cell reaches v0 + 2 on the 16th tick, v0 + 3 on the 17th and v0
  // + 4 on the 18th.
  EXPECT_EQ(s.Cell(5, 5), v0 + 2);
  tab->Tick();
  tab->Tick();
  EXPECT_EQ(s.Cell(5, 5), v0 + 4);
  QTest::mouseRelease(tab.get(), Qt::LeftButton, {}, up);
  EXPECT_EQ(s.Cell(5, 5), v0 + 4);

  // Released after leaving the button: no step.
  QTest::mouseMove(tab.get(), up);
  QTest::mousePress(tab.get(), Qt::LeftButton, {}, up);
  // Pressed on the button but released at off, so the short-click step is dropped.
  QTest::mouseRelease(tab.get(), Qt::LeftButton, {}, off);
  EXPECT_EQ(s.Cell(5, 5), v0 + 4);
}

// ---------------------------------------------------------------- clipboard

TEST(TabWidgetTest, PasteOfSpreadsheetTextWithTabsAndCrLf) {
  auto tab = AdvanceTab();
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, CellCentre(*tab, 1, 1));
  // Two rows of three values, with tabs and CRLF line ends, as spreadsheets copy them.
  QGuiApplication::clipboard()->setText(QStringLiteral("11\t12\t13\r\n21\t22\t23\r\n"));
  QTest::keyClick(tab.get(), Qt::Key_V, Qt::ControlModifier);
  const CSheet& s = *tab->Model().Current();
  // Column 0 is compared with itself: the block starts at the clicked cell (1, 1), so 11, 12 and
  // 13 fill columns 1..3.
  EXPECT_EQ(testing::Row(s, 1, 4), (std::vector<int32_t>{s.Cell(0, 1), 11, 12, 13}));
  EXPECT_EQ(s.Cell(1, 2), 21);
  EXPECT_EQ(s.Cell(3, 2), 23);
}

TEST(TabWidgetTest, CopyEntireTableFromOneEditorPasteIntoAnother) {
  auto from = AdvanceTab();
  auto to = AdvanceTab();
  from->Model().Current()->Cell(4, 4) = 44;
  // An X point changes too, so the copy must carry the axis, not only the cells; 125 lies inside
  // the RPM range 3..250.
  from->Model().Current()->x.values[14] = 125;
  from->Command(1);
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(m);
  bool privateFormat = false;
  for (const QString& f : m->formats())
    privateFormat = privateFormat || f.contains("CF_VELMOTRA_SHEET");
  EXPECT_TRUE(privateFormat);
  EXPECT_TRUE(m->text().startsWith('\t'));
  int changes = 0;
  QObject::connect(to.get(), &TTab::tableChanged, [&](int, uint32_t) { ++changes; });
  to->setFocus();
  // Shift+Insert pastes into the second control.
  QTest::keyClick(to.get(), Qt::Key_Insert, Qt::ShiftModifier);
  for (int i = 0; i < 8; ++i) to->Tick();
  EXPECT_EQ(to->Model().Current()->Cell(4, 4), 44);
  EXPECT_EQ(to->Model().Current()->x.values[14], 125);
  // The whole table arrives as one change notification, not one per cell.
  EXPECT_EQ(changes, 1);
}

TEST(TabWidgetTest, CopyGraphPutsAPictureOfTheGraphArea) {
  auto tab = AdvanceTab();
  tab->Command(6);
  // Command 6 shows the 2D graph, and Command 40 copies it as an image.
  tab->Command(40);
  const QImage img = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(img.isNull());
  // Compared in device-independent pixels, so the image's device pixel ratio does not count.
  EXPECT_EQ(img.deviceIndependentSize().toSize(), tab->GraphRect().size());
  EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));  // drawn on white
}

// ---------------------------------------------------------------- accessibility

TEST(TabWidgetTest, TableViewIsAnAccessibleTable) {
  auto tab = AdvanceTab();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(tab.get());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), "Advance 1");
  QAccessibleTableInterface* t = a->tableInterface();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rowCount(), 10);
  EXPECT_EQ(t->columnCount(), 15);
  // Column 14 holds 120 hundreds, shown as 12 000; row 9 holds TP 100.
  EXPECT_EQ(t->columnDescription(14), "12 000");
  EXPECT_EQ(t->rowDescription(9), "100");
  // A cell is named by its headers and carries its value with the unit.
  QAccessibleInterface* cell = t->cellAt(3, 7);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->role(), QAccessible::Cell);
  EXPECT_EQ(cell->text(QAccessible::Name), "RPM 5 000, TP 15 %");
  EXPECT_EQ(cell->text(QAccessible::Value), tab->CellText(7, 3) + " °");
  QAccessibleTableCellInterface* ci = cell->tableCellInterface();
  ASSERT_TRUE(ci);
  ASSERT_EQ(ci->columnHeaderCells().size(), 1);
  QAccessibleInterface* colHeader = ci->columnHeaderCells().first();
  EXPECT_EQ(colHeader->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(colHeader->text(QAccessible::Name), "RPM 5 000");
  ASSERT_EQ(ci->rowHeaderCells().size(), 1);
  EXPECT_EQ(ci->rowHeaderCells().first()->role(), QAccessible::RowHeader);
  EXPECT_EQ(ci->rowHeaderCells().first()->text(QAccessible::Name), "TP 15 %");
  // Headers and cells are children the table finds again.
  for (QAccessibleInterface* c : {cell, colHeader, ci->rowHeaderCells().first()}) {
    const int index = a->indexOfChild(c);
    ASSERT_GE(index, 0);
    EXPECT_EQ(a->child(index), c);
    EXPECT_EQ(c->parent(), a);
  }
  // 15 column headers, 10 row headers and 15 x 10 cells.
  EXPECT_EQ(a->childCount(), 15 + 10 + 150);

  // The focused cell follows clicks and caret moves; the control describes it.
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, CellCentre(*tab, 7, 3));
  EXPECT_EQ(tab->accessibleDescription(), "RPM 5 000, TP 15 %: " + tab->CellText(7, 3) + " °");
  // Right moves to column 8, which is 60 hundreds, so the focus and the description follow it.
  tab->HandleKey(Qt::Key_Right, Qt::NoModifier);
  QAccessibleInterface* focus = a->focusChild();
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->tableCellInterface()->columnIndex(), 8);
  EXPECT_EQ(focus->tableCellInterface()->rowIndex(), 3);
  EXPECT_EQ(tab->accessibleDescription(), "RPM 6 000, TP 15 %: " + tab->CellText(8, 3) + " °");
}

// ---------------------------------------------------------------- live marks

// A new operating point redraws only the live marks over the kept picture; what shows must
// be what a whole new drawing shows.
TEST(TabWidgetTest, LiveMarksOverTheKeptPictureMatchAWholeDrawing) {
  // Views 5 and 6 are the table and the 2D graph.
  for (int view : {5, 6}) {
    auto tab = AdvanceTab();
    tab->Command(view);
    auto feed = [&](int rpm) {
      LiveInputs in;
      in.rpm = rpm;
      in.tp = 30;
      tab->SetLive(in);
      for (int i = 0; i < 4; ++i) tab->Tick();  // the position follows on every other tick
    };
    // 4200 rpm is 42 hundreds, which lies between the points 40 and 50.
    feed(4200);
    const QImage before = tab->Picture().copy();
    // Another cell; in the 2D graph also an RPM inside the same cell, which moves the line.
    for (int rpm : {9000, 9100}) {
      feed(rpm);
      const QImage live = tab->Picture().copy();
      EXPECT_NE(live, before) << view << " " << rpm;
      // A whole new drawing replaces the picture; the kept picture, with only its marks redrawn,
      // must equal it.
      tab->Render();
      EXPECT_EQ(live, tab->Picture()) << view << " " << rpm;
    }
  }
}

// The surface of a sheet that follows the engine is drawn into the kept picture: after a
// change of scale it must land where a drawing made at that scale from the start puts it.
TEST(TabWidgetTest, SurfaceAfterAScaleChangeMatchesOneDrawnAtThatScale) {
  for (const qreal from : {1.0, 2.0}) {
    // from 1 gives to 2 and from 2 gives to 1, so both directions run.
    const qreal to = 3 - from;
    auto changed = AdvanceTab();
    // The scale is set before the 3D view, then changed after the view is drawn.
    changed->SetPictureScale(from);
    changed->Command(7);
    changed->SetPictureScale(to);
    auto fresh = AdvanceTab();
    // The reference takes its final scale before showing the 3D view.
    fresh->SetPictureScale(to);
    fresh->Command(7);
    EXPECT_EQ(changed->Picture(), fresh->Picture()) << from << " -> " << to;
  }
}

// Columns named by a temperature follow it each at its own row.
TEST(TabWidgetTest, TextColumnsMarkTheRowOfTheirTemperature) {
  auto tab = ResizableTab(3, 4);  // Y points 10, 20, 30, 40
  CSheet& s = *tab->Model().Current();
  const char* parts[] = {"###Coolant##Kühlmittel##Chladivo", "Other", "###Inlet Air##Luft##Vzduch"};
  // Each column gets a name in place of a number, and the values 0, 1 and 2 become its points.
  for (int i = 0; i < 3; ++i) s.x.stringViews[i] = parts[i], s.x.values[i] = i;
  s.x.stringViewCount = 3;
  tab->Reload();
  const QRgb mark = QColor(0x44, 0xF4, 0x44).darker(125).rgb();
  auto marked = [&](int c, int r) {
    const QRect cell = tab->ValueRect(c, r);
    // A mark is checked by one pixel, 2 px inside the cell's left edge at its vertical centre.
    return tab->Picture().pixel(cell.left() + 2, cell.center().y()) == mark;
  };
  LiveInputs in;
  // tw 31 lies just above the point 30 (row 2), and ta 12 just above 10 (row 0).
  in.tw = 31;
  in.ta = 12;
  tab->SetLive(in);
  // The position is updated before the tick that draws the marks.
  tab->Model().UpdateActualPosition();
  tab->Tick();
  EXPECT_TRUE(marked(0, 2));
  EXPECT_TRUE(marked(2, 0));
  // Column 1 names no temperature, and column 0 is marked only at row 2.
  EXPECT_FALSE(marked(1, 2));
  EXPECT_FALSE(marked(0, 0));
  // No live data: no marks.
  in.absentFlags = LIVE_NO_DATA;
  tab->SetLive(in);
  tab->Model().UpdateActualPosition();
  tab->Tick();
  EXPECT_FALSE(marked(0, 2));
  EXPECT_FALSE(marked(2, 0));
}

TEST(TabWidgetTest, ClickOnAGraphInterpolationFlagInterpolates) {
  auto tab = AdvanceTab();
  tab->Command(6);
  CSheet& s = *tab->Model().Current();
  s.Cell(5, 3) = s.Cell(5, 3) + 9;  // a bump inside the rectangle
  tab->Model().SelectCells(3, 2, 7, 4);
  // Rendering first brings the plot up to date before its markers are read.
  tab->Render();
  const int32_t expected = InterpolatedValue(s, 5, 3);
  ASSERT_NE(expected, s.Cell(5, 3));
  ScreenTriangle tri[4];
  // Four markers come back for the one rectangular selection.
  ASSERT_EQ(GraphInterpolationMarkers(tab->Plot(), tab->Model(), tri), 4);
  // Aims near p0 of the first marker: one third of the way toward p1 in x and toward p2 in y.
  const QPoint at((tri[0].p[0].x * 2 + tri[0].p[1].x) / 3, (tri[0].p[0].y * 2 + tri[0].p[2].y) / 3);
  QTest::mouseMove(tab.get(), at);
  QTest::mouseClick(tab.get(), Qt::LeftButton, {}, at);
  EXPECT_EQ(s.Cell(5, 3), expected);
}

// ---------------------------------------------------------------- live trail

TEST(TabWidgetTest, LiveTrailIsOffByDefaultAndFollowsNewPoints) {
  auto tab = AdvanceTab();
  auto plain = AdvanceTab();  // the same points without a trail
  EXPECT_FALSE(tab->TrailEnabled());
  for (TTab* t : {tab.get(), plain.get()}) {
    // Both controls get the same right-click and a hidden menu, so their pictures can differ only
    // by the trail.
    QTest::mousePress(t, Qt::RightButton, {}, CellCentre(*t, 3, 3));
    t->PopupMenu()->hide();
  }
  QAction* item = nullptr;
  for (QAction* a : tab->PopupMenu()->actions())
    if (a->text() == "Show live trail") item = a;
  ASSERT_TRUE(item);
  // The item is unchecked while the trail is off.
  EXPECT_FALSE(item->isChecked());
  item->trigger();
  EXPECT_TRUE(tab->TrailEnabled());
  // The trail is painted over the picture: compare a grab with and without points.
  const QImage before = tab->grab().toImage();
  for (TTab* t : {tab.get(), plain.get()})
    for (int rpm = 3000; rpm <= 6000; rpm += 500) {
      LiveInputs in;
      in.rpm = rpm;
      in.tp = 30;
      t->SetLive(in);
      t->Tick();
    }
  const QImage after = tab->grab().toImage();
  EXPECT_NE(before, after);
  // The live marks alone change the picture too: only the trail tells the two apart.
  EXPECT_NE(after, plain->grab().toImage());
}

// ---------------------------------------------------------------- pictures

struct PictureCase {
  const char* name;
  int command;  // view command
  int angles;   // 16 top, 17 ISO1, 0 unchanged
};

TEST(TabWidgetPictures, AdvanceMapInEveryViewAtOneAndTwoTimes) {
  const PictureCase cases[] = {{"advance-table", 5, 0},
                               {"advance-2d", 6, 0},
                               {"advance-3d-iso1", 7, 17},
                               {"advance-3d-top", 7, 16}};
  const char* languages[] = {"", "-de", "-cs"};
  // 3 languages x 2 scales x 4 cases write 24 PNG files.
  for (int lang = 0; lang < 3; ++lang)
    for (qreal scale : {1.0, 2.0})
      for (const auto& c : cases) {
        auto tab = AdvanceTab();
        tab->SetLanguage(lang);
        tab->Model().baseAdvance = 6;  // the unit's advance below the first RPM point
        LiveInputs in;
        in.rpm = 4200;
        in.tp = 30;
        tab->SetLive(in);
        tab->Model().UpdateActualPosition();
        tab->Model().SelectCells(6, 2, 8, 4);
        tab->Command(c.command);
        if (c.angles) tab->Command(c.angles);
        tab->SetPictureScale(scale);
        const QImage& img = tab->Picture();
        // At scale 2, a 960 px wide control gives a 1920 px wide picture.
        EXPECT_EQ(img.width(), qRound(tab->width() * scale));
        const QString file =
            QStringLiteral("%1/%2%3@%4x.png").arg(PngDir(), c.name, languages[lang]).arg(scale);
        EXPECT_TRUE(img.save(file)) << file.toStdString();
        if (c.angles == 17) {
          // Height colours: the lowest cells blue, the highest red.
          const CSheet& s = *tab->Model().Current();
          // Advance(10, 100) rounds to 6, and sheet 0 subtracts nothing.
          EXPECT_EQ(s.Cell(0, 9), Advance(10, 100));
        }
      }
}

// Rotated and counted texts are longest in Czech; a few rows leave the least room for them.
TEST(TabWidgetPictures, ResizableTableInEveryLanguage) {
  const char* languages[] = {"en", "de", "cs"};
  for (int lang = 0; lang < 3; ++lang)
    for (qreal scale : {1.0, 2.0}) {
      auto tab = ResizableTab(15, 3);
      tab->SetLanguage(lang);
      tab->SetPictureScale(scale);
      EXPECT_TRUE(tab->Picture().save(
          QStringLiteral("%1/resizable-%2@%3x.png").arg(PngDir(), languages[lang]).arg(scale)));
    }
}

std::unique_ptr<TTab> OnOffTab() {
  // No toolbar or graphs: a compact table with a title.
  auto tab = std::make_unique<TTab>(OPT_TABLE | OPT_COMPACT | OPT_TITLE);
  TTabModel& m = tab->Model();
  m.AddSheet("###Power output 1##Leistungsausgang 1##Výkonový výstup 1", "RPM", "TP", "OUT", 4, 3,
             SF_FOLLOW_ACTUAL);
  AxisSetup rpm;
  rpm.name = "RPM";
  rpm.unit = "rpm";
  rpm.minimum = 5;
  rpm.maximum = 150;
  rpm.scale = 100;
  rpm.count = 4;
  rpm.flags = 1;
  // RPM points 30..125, in hundreds, lie inside the axis range 5..150.
  m.SetAxis(0, 1, rpm);
  AxisSetup tp;
  tp.name = "TP";
  tp.unit = "%";
  tp.maximum = 100;
  tp.count = 3;
  tp.flags = 1;
  m.SetAxis(0, 2, tp);
  AxisSetup out;
  out.name = "OUT";
  out.maximum = 2;
  m.SetAxis(0, 4, out);
  CSheet& s = *m.Sheet(0);
  const int32_t xs[4] = {30, 60, 95, 125}, ys[3] = {15, 45, 80};
  for (int i = 0; i < 4; ++i) s.x.values[i] = xs[i];
  for (int i = 0; i < 3; ++i) s.y.values[i] = ys[i];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) s.Cell(c, r) = (c >= 2 && r >= 1) ? 1 : 0;
  s.Cell(4, 3) = 2;
  m.SelectSheet(0);
  tab->resize(700, 420);
  tab->show();
  tab->Reload();
  return tab;
}

TEST(TabWidgetPictures, PrintModeLeavesOutToolbarAndRaisedStrips) {
  auto tab = AdvanceTab();
  tab->SetPictureScale(1);
  const QImage normal = tab->Picture().copy();
  tab->SetPrintMode(true);
  const QImage print = tab->Picture().copy();
  EXPECT_TRUE(print.save(PngDir() + "/advance-table-print@1x.png"));
  const QRect copy = tab->ButtonRect(0);
  ASSERT_FALSE(copy.isEmpty());
  // Where the toolbar was, print mode shows plain background only.
  const QColor bg = print.pixelColor(copy.left() - 50, copy.center().y());
  bool plain = true;
  // Every pixel across the button's middle row must match that background.
  for (int x = copy.left(); x <= copy.right(); ++x)
    plain = plain && print.pixelColor(x, copy.center().y()) == bg;
  EXPECT_TRUE(plain);
  EXPECT_NE(normal, print);
}

TEST(TabWidgetPictures, PowerOutputOnOffGrid) {
  auto tab = OnOffTab();
  for (qreal scale : {1.0, 2.0}) {
    tab->SetPictureScale(scale);
    EXPECT_TRUE(
        tab->Picture().save(QStringLiteral("%1/power-onoff@%2x.png").arg(PngDir()).arg(scale)));
  }
}

TEST(TabWidgetTest, OnOffRubberBandFlipsTheCellsItTouches) {
  auto tab = OnOffTab();
  CSheet& s = *tab->Model().Current();
  int changes = 0;
  QObject::connect(tab.get(), &TTab::tableChanged,
                   [&](int, uint32_t m) { changes += (m & CHANGE_CELLS) ? 1 : 0; });
  const QRect g = tab->OnOffGrid();
  // Bottom-left corner cell (0, 0) is off; a short drag inside it switches it on.
  const QPoint a(g.left() + 8, g.bottom() - 8), b(g.left() + 14, g.bottom() - 12);
  QTest::mousePress(tab.get(), Qt::LeftButton, {}, a);
  QTest::mouseMove(tab.get(), b);
  QTest::mouseRelease(tab.get(), Qt::LeftButton, {}, b);
  EXPECT_EQ(s.Cell(0, 0), 1);
  EXPECT_EQ(s.Cell(1, 0), 0);
  // One CHANGE_CELLS notification for the flip.
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace ravset::mapeditor
