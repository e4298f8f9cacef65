// The map pages (Sensors, Advance Map, Power out, Servo) against their real
// widgets: the editors edited as a user does, the image as the pages leave it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <array>

#include "PagesHarness.h"
#include "settings/Layout.h"
#include "settings/LiveLayout.h"
#include "shell/pages/MapImage.h"

namespace ravset::shell {
namespace {

using namespace settings;
using mapeditor::CSheet;
using mapeditor::TTab;
using testing::ClickCode;
using testing::PagesHarness;

// A point a third of the way across and halfway down the cell, taken from the editor's current
// layout, so a click lands inside that cell.
QPoint CellCentre(const TTab& tab, int column, int row) {
  const mapeditor::TableLayout& l = tab.Layout();
  return {l.ColumnLeft(column) + l.cellWidth / 3, l.RowTop(row) + l.cellHeight / 2};
}

class PagesMapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    // A fresh harness for each test, so image, history, tick and counters all start anew.
    h_ = std::make_unique<PagesHarness>();
  }
  void TearDown() override { text::SetCurrentLanguage(text::kEnglish); }

  template <class T>
  T* Find(const char* name) {
    // Searches the harness window by object name; a missing widget fails the test and null is
    // returned.
    T* w = h_->window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Shows a page at full size, so its editors lay out their tables.
  void Show(int page) {
    h_->Show(page);
    h_->window.resize(1280, 800);
    // Pending events are processed, so the show and resize have taken effect before visibility or
    // layout is checked.
    QApplication::processEvents();
  }
  // A user types a value into a cell of the editor and presses Enter.
  void TypeCell(TTab* tab, int column, int row, int value) {
    tab->setFocus();
    tab->Render();  // the table's layout at the size shown
    // The click selects the cell; the typed digits and Enter then enter the value.
    QTest::mouseClick(tab, Qt::LeftButton, {}, CellCentre(*tab, column, row));
    QTest::keyClicks(tab, QString::number(value));
    QTest::keyClick(tab, Qt::Key_Return);
    h_->Ticks(8);  // the editor's merged change reaches the page
  }
  // One step up of a cell from the editor's command (the toolbar's "+").
  void StepCell(TTab* tab, int column, int row) {
    // A copy of the image taken beforehand; the check fails if the step left every byte unchanged.
    const SettingsImage before = h_->image;
    tab->Model().SelectCells(column, row, column, row);
    tab->Model().SetCursor(column, row);
    tab->Command(3);
    h_->Ticks(8);
    EXPECT_NE(before.bytes(), h_->image.bytes()) << tab->objectName().toStdString();
  }
  // 151 zero bytes with three 16-bit words written low byte first at bytes 2k and 2k+1 for word
  // index k; rpm 4500 is 0x1194, so 0x94 goes to 2k and 0x11 to 2k+1.
  std::array<uint8_t, 151> LiveBlock(int rpm, int sensorMv, int load) {
    std::array<uint8_t, 151> b{};
    const auto word = [&](int k, int v) {
      b[2 * k] = v & 0xFF;
      b[2 * k + 1] = (v >> 8) & 0xFF;
    };
    word(MonwRpm, rpm);
    word(MonwSensorVoltage, sensorMv);
    word(MonwLoad, load);
    return b;
  }

  std::unique_ptr<PagesHarness> h_;
};

// ---- Advance Map --------------------------------------------------------------------

TEST_F(PagesMapsTest, NoLoadSensorGivesOneRowSheetsAndStoresNoLoadAxis) {
  // No load sensor, yet both advance maps are flagged as having a load axis; editing is expected
  // to clear both flags.
  h_->image.setB(AdrbLoadSensor, 0);
  h_->image.setB(AdrbAdvMap, 1);
  h_->image.setB(AdrbAdv2Map, 1);
  h_->pages.Reload(true);
  Show(3);
  TTab* tab = h_->advance->Editor();
  for (int map = 0; map < 2; ++map) {
    tab->Model().SelectSheet(map);
    tab->Reload();
    // Without a load sensor each sheet's load axis collapses, leaving one visible row.
    EXPECT_TRUE(tab->Model().Current()->y.collapsed) << map;
    EXPECT_EQ(tab->Layout().visibleRows, 1) << map;
    TypeCell(tab, 3, 0, 17);
    // The typed 17 is stored as 117 at row 0, column 3: a map byte holds the shown value plus 100.
    EXPECT_EQ(h_->image.b(MapCell(map == 0 ? MapId::Advance1 : MapId::Advance2, 0, 3)), 117);
  }
  EXPECT_EQ(h_->image.b(AdrbAdvMap), 0);
  EXPECT_EQ(h_->image.b(AdrbAdv2Map), 0);
}

TEST_F(PagesMapsTest, TwelveOfFifteenRpmPointsStoreTheLastColumnBeyond) {
  h_->image.setB(AdrbLoadSensor, 1);
  h_->image.setB(AdrbAdvMap, 1);
  // Only twelve rpm columns of the map are in use.
  h_->image.setB(AdrbAdvColumns, 12);
  h_->pages.Reload(true);
  Show(3);
  TTab* tab = h_->advance->Editor();
  tab->Model().SelectSheet(0);
  tab->Reload();
  ASSERT_EQ(tab->Model().Current()->x.count, 12);
  TypeCell(tab, 11, 4, 33);
  EXPECT_EQ(h_->image.b(AdrbAdvColumns), 12);
  // In every row, each column from 12 up to the last repeats column 11, so the cell typed at row
  // 4, column 11 also reads 133 at column 14.
  for (int r = 0; r < kMapRows; ++r) {
    const int last = h_->image.b(MapCell(MapId::Advance1, r, 11));
    for (int c = 12; c < kMapCols; ++c)
      EXPECT_EQ(h_->image.b(MapCell(MapId::Advance1, r, c)), last) << r << "," << c;
  }
  EXPECT_EQ(h_->image.b(MapCell(MapId::Advance1, 4, 11)), 133);
  EXPECT_EQ(h_->image.b(MapCell(MapId::Advance1, 4, 14)), 133);
}

TEST_F(PagesMapsTest, IapLoadPointsComeFromTheWordsAndThrottlePointsAreFixed) {
  h_->image.setB(AdrbLoadSensor, 2);
  h_->image.setB(AdrbAdv2Map, 1);
  // Row r of the second map's load words holds 20 + 10r, so row 9 reads 110.
  for (int r = 0; r < kMapRows; ++r) h_->image.setW(MapLoadWord(MapId::Advance2, r), 20 + 10 * r);
  h_->pages.Reload(true);
  // A reference kept across reloads: later reloads refill the same sheet object, and the test
  // reads the change through it.
  const CSheet& s2 = *h_->advance->Editor()->Model().Sheet(1);
  EXPECT_STREQ(s2.y.name, "IAP");
  EXPECT_EQ(s2.y.values[9], 110);
  EXPECT_TRUE(s2.y.editable);
  // With load sensor 1 the axis becomes TP with fixed points that no longer follow the load words
  // and cannot be edited.
  h_->image.setB(AdrbLoadSensor, 1);
  h_->pages.Reload(true);
  EXPECT_STREQ(s2.y.name, "TP");
  EXPECT_FALSE(s2.y.editable);
  EXPECT_EQ(s2.y.values[1], 2);
  EXPECT_EQ(s2.y.values[9], 100);
}

TEST_F(PagesMapsTest, EachAdvanceMapIsTheOtherOnesGhost) {
  h_->image.setB(AdrbLoadSensor, 1);
  h_->image.setB(AdrbAdvMap, 1);
  h_->image.setB(AdrbAdv2Map, 0);  // the second map without its load axis
  h_->image.setB(AdrbAdv2Columns, 12);
  // Map 1 stores 100 + r + c and map 2 stores 120 + 2r - c, so after the offset of 100 their shown
  // values are r + c and 20 + 2r - c.
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c) {
      h_->image.setB(MapCell(MapId::Advance1, r, c), 100 + r + c);
      h_->image.setB(MapCell(MapId::Advance2, r, c), 120 + 2 * r - c);
    }
  h_->pages.Reload(true);
  Show(3);
  mapeditor::TTabModel& m = h_->advance->Editor()->Model();
  const auto ghostOf = [&](int sheet, int curve) {
    m.SelectSheet(sheet);
    mapeditor::GhostPoint g[mapeditor::MAX_X];
    // GhostCurve fills the array and returns how many points it wrote, so the vector holds exactly
    // those points.
    return std::vector<mapeditor::GhostPoint>(g, g + mapeditor::GhostCurve(m, curve, g, 50));
  };
  // Map 1, any curve: the one row of map 2 over its own 12 speeds.
  auto g = ghostOf(0, 6);
  ASSERT_EQ(g.size(), 12u);
  for (int c = 0; c < 12; ++c) {
    EXPECT_EQ(g[c].pos, h_->image.b(MapRpm(MapId::Advance2, c))) << c;
    // Map 2 has no load axis, so its single row is row 0, whose shown value is 20 + 0 - c.
    EXPECT_EQ(g[c].value, 20 - c) << c;
  }
  // Map 2 shows the first row of map 1 over all its 15 speeds.
  g = ghostOf(1, 0);
  ASSERT_EQ(g.size(), 15u);
  // Row 0 of map 1 at column 14 shows 0 + 14 = 14.
  EXPECT_EQ(g[14].value, 14);
  // Both over load: map 1's curve 6 has map 2's row 6 behind it.
  h_->image.setB(AdrbAdv2Map, 1);
  h_->pages.Reload(true);
  g = ghostOf(0, 6);
  ASSERT_EQ(g.size(), 12u);
  // Row 6 of map 2 shows 20 + 12 - c, so column 3 gives 29.
  EXPECT_EQ(g[3].value, 20 + 12 - 3);
}

TEST_F(PagesMapsTest, BaseAdvanceLabelIsGreenBelowTheFirstSpeedOfTheMap) {
  Show(3);
  // The map's first rpm point is held in hundreds, so it is multiplied by 100 to get rpm.
  const int first = h_->advance->Editor()->Model().Current()->x.values[0] * 100;
  QLabel* label = Find<QLabel>("LabelBaseAdv");
  const QColor normal = label->palette().color(QPalette::Window);
  // 100 rpm below the first point turns the label's background green; 100 above it, or no live
  // data at all, leaves it another colour.
  auto live = LiveBlock(first - 100, 0, 0);
  h_->Live(live.data());
  h_->Ticks(1);
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::green));
  live = LiveBlock(first + 100, 0, 0);
  h_->Live(live.data());
  h_->Ticks(1);
  EXPECT_NE(label->palette().color(QPalette::Window), QColor(Qt::green));
  EXPECT_EQ(h_->advance->Editor()->Model().live.rpm, first + 100);
  h_->Live(nullptr);
  h_->Ticks(1);
  EXPECT_NE(label->palette().color(QPalette::Window), QColor(Qt::green));
  (void)normal;
}

TEST_F(PagesMapsTest, EditorsFollowTheLiveInputs) {
  h_->image.setB(AdrbLoadSensor, 2);
  h_->pages.Reload(true);
  auto live = LiveBlock(4500, 2100, 85);
  // The sensor kind byte is set directly in the block, beside the three words.
  live[MonbSensorKind] = 2;
  h_->Live(live.data());
  h_->Ticks(1);
  for (TTab* t : {h_->advance->Editor(), h_->servo->Editor(), h_->sensors->IapEditor()}) {
    EXPECT_EQ(t->Model().live.rpm, 4500);
    EXPECT_EQ(t->Model().live.iap, 85);
    // All three editors take rpm, load and the same status bits from one block; with load sensor 2
    // the TP input is marked absent.
    EXPECT_EQ(t->Model().live.status & 0x30, 0x30u);
    EXPECT_TRUE(t->Model().live.absentFlags & mapeditor::LIVE_NO_TP);
  }
  h_->Live(nullptr);
  h_->Ticks(1);
  // A null block marks the live data as absent in the editor.
  EXPECT_TRUE(h_->advance->Editor()->Model().live.absentFlags & mapeditor::LIVE_NO_DATA);
}

TEST_F(PagesMapsTest, UndoAndRedoReloadTheEditorWithoutASnapshot) {
  h_->image.setB(AdrbLoadSensor, 1);
  h_->image.setB(AdrbAdvMap, 1);
  h_->pages.Reload(true);
  // Commits the reloaded image, so Undo has this state to return to.
  h_->history.Commit();
  Show(3);
  TTab* tab = h_->advance->Editor();
  const int before = tab->Model().Current()->Cell(2, 2);
  // The target always differs from the current value, so typing it is always a change.
  const int target = before == 25 ? 26 : 25;
  TypeCell(tab, 2, 2, target);
  ASSERT_EQ(h_->image.b(MapCell(MapId::Advance1, 2, 2)), target + 100);
  ASSERT_TRUE(h_->history.Undo());
  // Undo reloads the editor from the restored image.
  EXPECT_EQ(tab->Model().Current()->Cell(2, 2), before);
  EXPECT_TRUE(h_->history.CanRedo());  // a reload took no snapshot of its own
  ASSERT_TRUE(h_->history.Redo());
  EXPECT_EQ(tab->Model().Current()->Cell(2, 2), target);
  // Redo used the only redo step, so none is left.
  EXPECT_FALSE(h_->history.CanRedo());
}

TEST_F(PagesMapsTest, CylinderCorrectionsFollowTheChannelCount) {
  // With outputs byte 2, the correction for cylinder 2 is shown and the one for cylinder 3 is
  // hidden.
  h_->image.setB(AdrbOutputs, 2);
  h_->pages.Reload(true);
  Show(3);
  EXPECT_TRUE(Find<SpinField>("UpDownKorAdv2")->isVisible());
  EXPECT_FALSE(Find<SpinField>("UpDownKorAdv3")->isVisible());
  EXPECT_EQ(Find<QLabel>("LabelCorections")->text(), QStringLiteral("Correction for cylinder:"));
}

// ---- Power out ----------------------------------------------------------------------

TEST_F(PagesMapsTest, SpecialPwmOnOutputTwoShowsOnlyItsTableAndFrequency) {
  Show(4);
  // Index 1 is the second output, the one that RadioGroupPOut2 belongs to.
  ClickCode(Find<CodedRadioGroup>("RadioGroupPOut2"), PofSpecialPwm);
  EXPECT_EQ(h_->image.b(AdrbPowerOutFunction(1)), 254);
  const PowerOutPage::Set& o = h_->powerOut->Output(1);
  EXPECT_TRUE(o.pwm->isVisible());
  EXPECT_FALSE(o.onOff->isVisible());
  EXPECT_TRUE(o.freq->isVisible());
  EXPECT_FALSE(o.hyster->isVisible());
  EXPECT_FALSE(o.duty->isVisible());
  EXPECT_FALSE(o.pulse->isVisible());
  // The special PWM table is one PWM sheet with a maximum of 100.
  EXPECT_STREQ(o.pwm->Model().Sheet(0)->data.name, "PWM");
  EXPECT_EQ(o.pwm->Model().Sheet(0)->data.maximum, 100);
}

TEST_F(PagesMapsTest, SpecialPulseOfOneHundredMsStartsThePeriodAtTwo) {
  h_->image.setB(AdrbPowerOutFunction(0), PofSpecialPulse);
  // Pulse byte 20 shows as 100 in the field, five per stored unit.
  h_->image.setB(AdrbPowerOutSpulse(0), 20);
  h_->pages.Reload(true);
  Show(4);
  const PowerOutPage::Set& o = h_->powerOut->Output(0);
  EXPECT_EQ(o.pulse->value(), 100);
  const CSheet& s = *o.pwm->Model().Sheet(0);
  // The period sheet runs from 2 to 200 at scale 0.05.
  EXPECT_EQ(s.data.minimum, 2);
  EXPECT_EQ(s.data.maximum, 200);
  EXPECT_DOUBLE_EQ(s.data.scale, 0.05);
  EXPECT_STREQ(s.data.name, "T");
  EXPECT_TRUE(o.pulse->isVisible());
  EXPECT_FALSE(o.freq->isVisible());
}

TEST_F(PagesMapsTest, OnOffCellsAreStoredAsOneBytePerRow) {
  h_->image.setB(AdrbPowerOutFunction(0), PofSpecial);
  h_->pages.Reload(true);
  Show(4);
  TTab* tab = h_->powerOut->Output(0).onOff;
  ASSERT_TRUE(tab->isVisible());
  CSheet& s = *tab->Model().Sheet(0);
  const int row0[4] = {1, 0, 1, 1};
  // Cells are written straight into the model rather than typed, and the store then reads them
  // from there.
  for (int c = 0; c < 4; ++c) s.Cell(c, 0) = row0[c];
  h_->pages.RequestApplyNow();  // the page's store takes the table
  // RequestApplyNow stores the table at once: column c sets bit c, so 1, 0, 1, 1 packs to 1 + 4 +
  // 8 = 13.
  EXPECT_EQ(h_->image.b(AdrbPowerOutZone(0, 0)), 13);
  // The stored byte unpacks back to the same four cells.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.Cell(c, 0), row0[c]) << c;  // shown back
}

TEST_F(PagesMapsTest, OnOffTableTakesTheShapeOfTheMode) {
  h_->image.setB(AdrbLoadSensor, 1);
  h_->pages.Reload(true);
  Show(4);
  struct Case {
    int mode;
    int xCount, yCount;
    bool yCollapsed, editable, proportional;
    int step;
  };
  const Case cases[] = {{PofGearShiftLight, 2, 1, true, false, false, 0},
                        {PofPowerJet, 2, 1, false, false, true, 1},
                        {PofSpecial, 3, 2, false, true, false, 1}};
  for (const Case& c : cases) {
    ClickCode(Find<CodedRadioGroup>("RadioGroupPOut3"), c.mode);
    const CSheet& s = *h_->powerOut->Output(2).onOff->Model().Sheet(0);
    EXPECT_EQ(h_->image.b(AdrbPowerOutFunction(2)), c.mode);
    EXPECT_EQ(s.x.count, c.xCount) << c.mode;
    EXPECT_EQ(s.y.count, c.yCount) << c.mode;
    EXPECT_EQ(s.y.collapsed != 0, c.yCollapsed) << c.mode;
    EXPECT_EQ(s.data.editable != 0, c.editable) << c.mode;
    EXPECT_EQ(s.x.proportional != 0, c.proportional) << c.mode;
    EXPECT_EQ(h_->powerOut->Output(2).onOff->ProportionalGrid(), c.proportional) << c.mode;
    EXPECT_EQ(s.x.step, c.step) << c.mode;
    EXPECT_TRUE(h_->powerOut->Output(2).hyster->isVisible()) << c.mode;
    // The hysteresis field shows in all three modes; the duty field shows only for PofSpecial.
    EXPECT_EQ(h_->powerOut->Output(2).duty->isVisible(), c.mode == PofSpecial);
  }
}

TEST_F(PagesMapsTest, HysteresisOfTheFieldIsDrawnOnTheOnOffGrid) {
  h_->image.setB(AdrbPowerOutFunction(0), PofSpecial);
  h_->pages.Reload(true);
  Show(4);
  const PowerOutPage::Set& o = h_->powerOut->Output(0);
  o.hyster->setFocus();
  o.hyster->Edit()->selectAll();
  QTest::keyClicks(o.hyster->Edit(), QStringLiteral("1500"));
  QTest::keyClick(o.hyster->Edit(), Qt::Key_Return);
  // The typed 1500 is stored as 150, so the byte holds a tenth of the shown value, while the grid
  // keeps the full 1500.
  EXPECT_EQ(h_->image.b(AdrbPowerOutHysteresis(0)), 150);
  EXPECT_EQ(o.onOff->Model().onOffHysteresis, 1500);
  // The image, not the field, is what a reload draws.
  h_->image.setB(AdrbPowerOutHysteresis(0), 20);
  h_->pages.Reload(true);
  // A reload draws from the byte: 20 times 10 gives 200.
  EXPECT_EQ(o.onOff->Model().onOffHysteresis, 200);
}

// ---- Servo --------------------------------------------------------------------------

TEST_F(PagesMapsTest, PercentBoxConvertsTheServoMapBothWays) {
  h_->image.setB(AdrbServoSensor, 0);
  h_->image.setB(AdrbServoPercent, 0);
  // Raw servo cells 250 and 125 with percent off.
  h_->image.setB(MapCell(MapId::Servo, 0, 0), 250);
  h_->image.setB(MapCell(MapId::Servo, 0, 1), 125);
  h_->pages.Reload(true);
  Show(5);
  auto* box = Find<QCheckBox>("CheckBoxServoProcenta");
  const CSheet& s = *h_->servo->Editor()->Model().Sheet(0);
  EXPECT_EQ(s.data.colour, 0xFFDBCEu);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(h_->image.b(AdrbServoPercent), 1);
  // Checking the box rescales each cell by 100/250, so 250 becomes 100 and 125 becomes 50, and the
  // sheet switches unit, maximum and colour.
  EXPECT_EQ(h_->image.b(MapCell(MapId::Servo, 0, 0)), 100);
  EXPECT_EQ(h_->image.b(MapCell(MapId::Servo, 0, 1)), 50);
  EXPECT_STREQ(s.data.unit, "%");
  EXPECT_EQ(s.data.maximum, 100);
  EXPECT_EQ(s.data.colour, 0xFFF0CEu);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(h_->image.b(AdrbServoPercent), 0);
  // Unchecking scales back by 250/100; both values convert exactly, so the original bytes return.
  EXPECT_EQ(h_->image.b(MapCell(MapId::Servo, 0, 0)), 250);
  EXPECT_EQ(h_->image.b(MapCell(MapId::Servo, 0, 1)), 125);
  EXPECT_STREQ(s.data.label, "STPS [V]");  // as the reload labels it
  EXPECT_DOUBLE_EQ(s.data.scale, 0.02);
}

TEST_F(PagesMapsTest, ServoAxisUseFollowsTheLoadSensorAndTheEditor) {
  h_->image.setB(AdrbLoadSensor, 1);
  h_->image.setB(AdrbServoMap, 2);
  h_->pages.Reload(true);
  Show(5);
  TTab* tab = h_->servo->Editor();
  tab->Command(14);  // load only
  h_->Ticks(8);
  // The load-only command stores servo map byte 1 and collapses the sheet's x axis.
  EXPECT_EQ(h_->image.b(AdrbServoMap), 1);
  EXPECT_TRUE(tab->Model().Sheet(0)->x.collapsed);
  h_->image.setB(AdrbLoadSensor, 0);
  h_->pages.Reload(true);
  // With the load sensor at 0, a stored step writes the servo map byte as 0 and the x axis opens
  // again.
  StepCell(tab, 2, 0);
  EXPECT_EQ(h_->image.b(AdrbServoMap), 0);
  EXPECT_FALSE(tab->Model().Sheet(0)->x.collapsed);
}

TEST_F(PagesMapsTest, ServoEnableSwitchOfTheEditorReachesTheImageAndTheBox) {
  h_->image.setB(AdrbServoSensor, 0);
  h_->image.setB(AdrbServoEnable, 1);
  h_->pages.Reload(true);
  Show(5);
  // The editor's command turns the servo off; after the merged change, the image byte, the page's
  // check box and the hysteresis field all follow it.
  h_->servo->Editor()->Command(19);
  h_->Ticks(8);
  EXPECT_EQ(h_->image.b(AdrbServoEnable), 0);
  EXPECT_FALSE(Find<QCheckBox>("CheckBoxServoEnable")->isChecked());
  EXPECT_FALSE(Find<SpinField>("UpDownServoHyster")->isVisible());
}

// ---- Sensors ------------------------------------------------------------------------

TEST_F(PagesMapsTest, TpButtonsTakeTheLiveSensorVoltage) {
  h_->image.setB(AdrbLoadSensor, 1);
  h_->pages.Reload(true);
  Show(2);
  auto live = LiveBlock(0, 4200, 97);
  h_->Live(live.data());
  // Each TPS button stores the sensor voltage word from the latest live block.
  QTest::mouseClick(Find<QPushButton>("BitBtnTps100"), Qt::LeftButton);
  EXPECT_EQ(h_->image.w(AdrwTpsFull), 4200);
  live = LiveBlock(0, 640, 0);
  h_->Live(live.data());
  QTest::mouseClick(Find<QPushButton>("BitBtnTps0"), Qt::LeftButton);
  EXPECT_EQ(h_->image.w(AdrwTpsClosed), 640);
  EXPECT_EQ(h_->image.w(AdrwTpsFull), 4200);
  // Row 1 of the TP editor shows the stored full value.
  EXPECT_EQ(h_->sensors->TpEditor()->Model().Sheet(0)->Cell(0, 1), 4200);
}

TEST_F(PagesMapsTest, LoadSensorChoosesTheCalibrationShown) {
  Show(2);
  auto* group = Find<CodedRadioGroup>("RadioGroupTpsIap");
  struct Case {
    int sensor;
    bool tp, iap;
  };
  for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}}) {
    // Each sensor code shows only its own calibration: the TP editor and buttons for 1, the IAP
    // editor for 2 and neither for 0, while the lambda editor stays hidden.
    ClickCode(group, c.sensor);
    EXPECT_EQ(h_->image.b(AdrbLoadSensor), c.sensor);
    EXPECT_EQ(h_->sensors->TpEditor()->isVisible(), c.tp) << c.sensor;
    EXPECT_EQ(Find<QPushButton>("BitBtnTps0")->isVisible(), c.tp) << c.sensor;
    EXPECT_EQ(Find<QPushButton>("BitBtnTps100")->isVisible(), c.tp) << c.sensor;
    EXPECT_EQ(h_->sensors->IapEditor()->isVisible(), c.iap) << c.sensor;
    EXPECT_FALSE(h_->sensors->LambdaEditor()->isVisible()) << c.sensor;
  }
  // No load sensor: the servo map is stored as speed only.
  ClickCode(group, 0);
  // The servo page is made current before its editor is stepped, so the store writes the servo map
  // byte as 0.
  h_->tabs->setCurrentIndex(5);
  StepCell(h_->servo->Editor(), 1, 0);
  EXPECT_EQ(h_->image.b(AdrbServoMap), 0);
}

TEST_F(PagesMapsTest, LambdaCurveIsMadeAndFedLikeTheOthersButNeverShown) {
  Show(2);
  TTab* tab = h_->sensors->LambdaEditor();
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->objectName(), QStringLiteral("TabLambdaSensor"));
  const mapeditor::TTabModel& m = tab->Model();
  EXPECT_EQ(m.HostId(), 44);
  EXPECT_EQ(m.Options(), mapeditor::OPT_TITLE | mapeditor::OPT_TABLE | mapeditor::OPT_GRAPH2D);
  ASSERT_EQ(m.SheetCount(), 1);
  const CSheet& s = *m.Sheet(0);
  EXPECT_STREQ(s.name, "Lambda sensor");
  EXPECT_EQ(s.flags, mapeditor::SF_FOLLOW_ACTUAL | mapeditor::SF_SWAP_AXES);
  EXPECT_TRUE(s.x.collapsed);
  EXPECT_EQ(s.x.count, 1);
  EXPECT_STREQ(s.y.name, "AFR");
  EXPECT_EQ(s.y.count, 6);
  EXPECT_EQ(s.y.maximum, 250);
  EXPECT_DOUBLE_EQ(s.y.scale, 0.1);
  EXPECT_STREQ(s.data.name, "Voltage");
  EXPECT_EQ(s.data.maximum, 5000);
  EXPECT_DOUBLE_EQ(s.data.scale, 0.001);
  // Its size is fixed at 250 by 220 even though it is never shown.
  EXPECT_EQ(tab->size(), QSize(250, 220));
  EXPECT_FALSE(tab->isVisible());
  // It hears the page's live blocks and ticks.
  auto live = LiveBlock(4321, 0, 30);
  h_->Live(live.data());
  h_->Ticks(1);
  EXPECT_EQ(m.live.rpm, 4321);
  // A change of its table reaches the machinery: one apply, nothing of the image moves.
  const SettingsImage before = h_->image;
  const int applies = h_->pages.ApplyCount();
  // One step on row 2 counts as one apply but changes no byte of the image.
  tab->Model().SelectCells(0, 2, 0, 2);
  tab->Model().SetCursor(0, 2);
  tab->Command(3);
  h_->Ticks(8);
  EXPECT_EQ(h_->pages.ApplyCount(), applies + 1);
  EXPECT_EQ(h_->image.bytes(), before.bytes());
}

TEST_F(PagesMapsTest, IapCalibrationRoundTripsThroughItsEditor) {
  h_->image.setB(AdrbLoadSensor, 2);
  h_->image.setW(AdrwIapPressure1, 40);
  h_->image.setW(AdrwIapVoltage1, 1500);
  h_->image.setW(AdrwIapPressure2, 100);
  h_->image.setW(AdrwIapVoltage2, 3900);
  h_->pages.Reload(true);
  Show(2);
  TTab* tab = h_->sensors->IapEditor();
  const CSheet& s = *tab->Model().Sheet(0);
  EXPECT_EQ(s.y.values[0], 40);
  // Row 1 holds the second calibration point, voltage 3900 against pressure 100.
  EXPECT_EQ(s.Cell(0, 1), 3900);
  StepCell(tab, 0, 1);
  // Only the second voltage word follows the stepped cell; the first point's words keep their
  // values.
  EXPECT_EQ(h_->image.w(AdrwIapVoltage2), s.Cell(0, 1));
  EXPECT_NE(h_->image.w(AdrwIapVoltage2), 3900);
  EXPECT_EQ(h_->image.w(AdrwIapPressure1), 40);
  EXPECT_EQ(h_->image.w(AdrwIapVoltage1), 1500);
}

}  // namespace
}  // namespace ravset::shell
