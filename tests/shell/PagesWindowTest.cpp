// The parameter pages inside the real window: its tick, its edit history and
// its commands drive them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "PagesHarness.h"
#include "WindowFixture.h"
#include "files/IgnWriter.h"
#include "link/MemorySerial.h"
#include "settings/Layout.h"
#include "shell/MainForm.h"
#include "shell/MainPageHost.h"
#include "shell/commands/FileCommands.h"
#include "shell/pages/AdvancePage.h"
#include "shell/pages/Controls.h"
#include "shell/pages/PageIndex.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"
#include "shell/pages/PowerOutPage.h"
#include "shell/pages/SensorsPage.h"
#include "shell/pages/ServoPage.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {
namespace {

namespace fs = std::filesystem;
using namespace settings;

class PagesWindowTest : public WindowTest {
 protected:
  // Make builds the window before w_ can point at it. The window is sized and shown so that focus,
  // key clicks and visibility checks in the tests act on real, visible widgets.
  void SetUp() override {
    WindowTest::SetUp();
    Make();
    w_ = window_.get();
    w_->resize(1280, 800);
    w_->show();
  }
  // Looks a spin field up by its object name; the result is null when no such child exists, so
  // callers that need it assert first.
  SpinField* Spin(const char* name) { return w_->findChild<SpinField*>(QString::fromLatin1(name)); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) w_->Tick();
  }
  // selectAll makes the typed text replace the shown value instead of adding to it, and Return
  // commits the edit the way a user would.
  void Type(SpinField* s, const char* text) {
    s->setFocus();
    s->Edit()->selectAll();
    QTest::keyClicks(s->Edit(), QString::fromLatin1(text));
    QTest::keyClick(s->Edit(), Qt::Key_Return);
  }

  TMainForm* w_ = nullptr;
};

// The limiter's image byte holds the value in hundreds of rpm, so 11,000 is byte 110. Each arrow
// step adds 100 rpm, so three steps give 113.
TEST_F(PagesWindowTest, ThreeArrowClicksOnTheWindowTickApplyOnce) {
  w_->Pages().SetActive(kPageMiscellaneous);
  SpinField* lim = Spin("UpDownLimiter");
  ASSERT_NE(lim, nullptr);
  EXPECT_EQ(lim->Edit()->text(), QStringLiteral("11,000"));
  const int applies = w_->Params().ApplyCount();
  const int slot = w_->History().current();
  // Each step is followed by one tick, so the merge must keep restarting as new changes arrive
  // rather than firing on the first tick after a change.
  for (int i = 0; i < 3; ++i) {
    lim->stepUp();
    Ticks(1);
  }
  // Four quiet ticks after the last step are still not enough for an apply.
  Ticks(3);
  EXPECT_EQ(w_->Params().ApplyCount(), applies);
  // The fifth quiet tick applies all three steps as one change. It takes exactly one history slot,
  // and the slot index wraps around at kHistorySlots.
  Ticks(1);
  EXPECT_EQ(w_->Params().ApplyCount(), applies + 1);
  EXPECT_EQ(w_->Image().b(AdrbLimiter), 113);
  EXPECT_EQ(w_->History().current(), (slot + 1) % kHistorySlots);
  EXPECT_TRUE(w_->findChild<QAction*>(QStringLiteral("MenuZpet"))->isEnabled());
}

// Byte 150 is shown as 15000 rpm. The tacho correction byte is stored with an offset of 100, so 90
// is shown as -10.
TEST_F(PagesWindowTest, OpeningAFileReloadsThePagesWithoutAnApply) {
  SettingsImage img = w_->Image();
  img.setB(AdrbLimiter, 150);
  img.setB(AdrbTachoCorrection, 90);
  const std::string path = (dir_ / "x.ign").string();
  ASSERT_TRUE(files::WriteIgnFile(path, img, files::IgnWriteInfo{}));
  w_->Pages().SetActive(kPageMiscellaneous);
  const int applies = w_->Params().ApplyCount();
  ASSERT_TRUE(commands::LoadSettingsFile(*w_, path));
  // Eight ticks is more than the quiet period that the first test needs, so any delayed apply from
  // the reload would have shown up by now.
  Ticks(8);
  EXPECT_EQ(w_->Params().ApplyCount(), applies);
  EXPECT_EQ(Spin("UpDownLimiter")->value(), 15000);
  // The Bike page is filled from the opened image when it is activated, and that fill must not
  // count as an apply either.
  w_->Pages().SetActive(kPageBike);
  EXPECT_EQ(Spin("UpDownRpmKorekce")->value(), -10);
  EXPECT_EQ(w_->Params().ApplyCount(), applies);
}

TEST_F(PagesWindowTest, UndoAndRedoThroughTheMenuRestorePageAndImage) {
  w_->Pages().SetActive(kPageMiscellaneous);
  Type(Spin("UpDownLimiter"), "12000");
  EXPECT_EQ(w_->Image().b(AdrbLimiter), 120);
  // Undo takes the image back to 110 and also refills the visible spin field. Redo then restores
  // both the image byte and the spin field.
  w_->findChild<QAction*>(QStringLiteral("MenuZpet"))->trigger();
  EXPECT_EQ(w_->Image().b(AdrbLimiter), 110);
  EXPECT_EQ(Spin("UpDownLimiter")->value(), 11000);
  w_->findChild<QAction*>(QStringLiteral("MenuZnovu"))->trigger();
  EXPECT_EQ(w_->Image().b(AdrbLimiter), 120);
  EXPECT_EQ(Spin("UpDownLimiter")->value(), 12000);
}

TEST_F(PagesWindowTest, LanguageMenuRecaptionsThePages) {
  w_->findChild<QAction*>(QStringLiteral("MenuCzech"))->trigger();
  EXPECT_EQ(w_->findChild<QLabel*>(QStringLiteral("LabelLimiter"))->text(),
            QStringLiteral("Omezovač [rpm]"));
  EXPECT_EQ(w_->findChild<QLabel*>(QStringLiteral("LabelPalec1End"))->text(),
            QStringLiteral("Startovací předstih"));
  EXPECT_EQ(Spin("UpDownTestRpm")->Edit()->accessibleName(),
            QStringLiteral("Test otáčkoměru [rpm]"));
}

// A test button's request goes into the next live poll only: bytes 20 and 21 carry the two clicks
// once and are cleared in the poll after that.
TEST_F(PagesWindowTest, TestButtonsReachTheNextPollOnce) {
  w_->Pages().SetActive(kPageTest);
  w_->findChild<QAbstractButton*>(QStringLiteral("ButtonTestIgn1"))->click();
  w_->findChild<QAbstractButton*>(QStringLiteral("ButtonTest02"))->click();
  uint8_t request[150] = {};
  w_->PageHostPart().Monitor().PollLive(request);
  EXPECT_EQ(request[20], 1);
  EXPECT_EQ(request[21], 2);
  uint8_t again[150] = {};
  w_->PageHostPart().Monitor().PollLive(again);
  EXPECT_EQ(again[20], 0);
  EXPECT_EQ(again[21], 0);
}

TEST_F(PagesWindowTest, AdvanceMapEditFollowsTheLiveBlockAndUndoesThroughTheMenu) {
  SettingsImage img = w_->Image();
  img.setB(AdrbLoadSensor, 1);
  img.setB(AdrbAdvMap, 1);
  const std::string path = (dir_ / "maps.ign").string();
  ASSERT_TRUE(files::WriteIgnFile(path, img, files::IgnWriteInfo{}));
  ASSERT_TRUE(commands::LoadSettingsFile(*w_, path));
  w_->Pages().SetActive(kPageAdvance);
  // Processing events lets the newly active page build and lay out its editor before the test
  // reaches into it.
  QCoreApplication::processEvents();
  auto& page = static_cast<AdvancePage&>(w_->Pages().At(kPageAdvance));
  mapeditor::TTab* tab = page.Editor();
  // The row that the edit below uses exists only while the editor's y axis is expanded, which the
  // file's load sensor and map bytes must bring about.
  ASSERT_FALSE(tab->Model().Current()->y.collapsed);
  // The window's fan-out carries the live block to the editor on its tick.
  uint8_t live[151] = {};
  // The rpm is stored low byte first: 0x13 * 256 + 0x88 = 5000.
  live[2] = 0x88;  // 5000 rpm
  live[3] = 0x13;
  live[6] = 40;  // 40 % throttle
  w_->FanOut().Live(live);
  Ticks(2);
  EXPECT_EQ(tab->Model().live.rpm, 5000);
  EXPECT_EQ(tab->Model().live.tp, 40);

  // The editor's column 4, row 6 (SetCursor and SelectCells take the column first) is the same
  // cell that MapCell names with 6, 4.
  const int cell = MapCell(MapId::Advance1, 6, 4);
  const int before = w_->Image().b(cell);
  // The image stores the cell value plus 100. The target is 22 unless the cell already shows 22,
  // in which case it is 23, so the typed value always differs from the current one.
  const int target = before - 100 == 22 ? 23 : 22;
  tab->setFocus();
  tab->Model().SetCursor(4, 6);
  tab->Model().SelectCells(4, 6, 4, 6);
  QTest::keyClicks(tab, QString::number(target));
  QTest::keyClick(tab, Qt::Key_Return);
  // Eight ticks let the merged edit reach the image. The image then holds the typed value plus
  // 100.
  Ticks(8);
  EXPECT_EQ(w_->Image().b(cell), target + 100);
  w_->findChild<QAction*>(QStringLiteral("MenuZpet"))->trigger();
  EXPECT_EQ(w_->Image().b(cell), before);
  // Undo through the menu changes the editor's own model as well as the image, and Redo brings the
  // typed value back into that model.
  EXPECT_EQ(tab->Model().Current()->Cell(4, 6), before - 100);
  w_->findChild<QAction*>(QStringLiteral("MenuZnovu"))->trigger();
  EXPECT_EQ(tab->Model().Current()->Cell(4, 6), target);
}

// Saves one picture per page and language as window-<page index>-<language>.png. The test fails
// only if a picture cannot be written.
TEST_F(PagesWindowTest, PicturesOfThePagesInTheWindow) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../pictures/pages");
  QDir().mkpath(dir);
  for (int lang : {text::kEnglish, text::kGerman, text::kCzech}) {
    w_->SetLanguage(lang);
    for (PageIndex p : {kPageMiscellaneous, kPageBike, kPageSensors, kPageAdvance, kPagePowerOut,
                        kPageServo, kPageTest}) {
      w_->Pages().SetActive(p);
      QCoreApplication::processEvents();
      const QString file = dir + QStringLiteral("/window-%1-%2.png")
                                     .arg(p)
                                     .arg(lang == text::kEnglish  ? "en"
                                          : lang == text::kGerman ? "de"
                                                                  : "cs");
      EXPECT_TRUE(w_->grab().save(file));
    }
  }
}

// A file opened and saved through the window's own Open and Save, every map edited once
// through its editor in between.
class PagesFileTest : public WindowTest {
 protected:
  // Activates the page and processes events so its editors are visible before StepCell asserts
  // that. The caller must pick the P that matches the page, because the cast is not checked.
  template <class P>
  P& PageOf(PageIndex p) {
    window_->Pages().SetActive(p);
    QCoreApplication::processEvents();
    return static_cast<P&>(window_->Pages().At(p));
  }
  // One step up of a cell by the editor's "+" command, as its toolbar and keys do it.
  void StepCell(mapeditor::TTab* tab, int column, int row) {
    // A hidden editor would accept the command without the page reacting, so the step is refused
    // up front.
    ASSERT_TRUE(tab->isVisible()) << tab->objectName().toStdString();
    const SettingsImage before = window_->Image();
    tab->Model().SelectCells(column, row, column, row);
    tab->Model().SetCursor(column, row);
    // Command 3 is the editor's "+" command, which the comment above calls one step up.
    tab->Command(3);
    for (int i = 0; i < 8; ++i) window_->Tick();  // the merged change reaches the page
    EXPECT_NE(before.bytes(), window_->Image().bytes()) << tab->objectName().toStdString();
  }
};

TEST_F(PagesFileTest, EveryMapEditedOnceSurvivesSaveAndOpen) {
  using testing::ClickCode;
  // The Open and Save actions take their file name from dialogs_->answers, one answer queued
  // before each action.
  TMainForm& w = Make();
  w.resize(1280, 800);
  w.show();
  // A file as another session saved it: pressure sensor, both maps and the servo over load,
  // every output special.
  SettingsImage start = w.Image();
  start.setB(AdrbLoadSensor, 2);
  start.setB(AdrbAdvMap, 1);
  start.setB(AdrbAdv2Map, 1);
  start.setB(AdrbServoMap, 2);
  start.setB(AdrbServoEnable, 1);
  for (int k = 0; k < kPowerOutputs; ++k) start.setB(AdrbPowerOutFunction(k), PofSpecial);
  const fs::path first = dir_ / "start.ign";
  ASSERT_TRUE(files::WriteIgnFile(first.string(), start, files::IgnWriteInfo{}));
  dialogs_->answers = {first.string()};
  Find<QAction>("MenuOpen")->trigger();
  ASSERT_EQ(w.CurrentFileName(), first.string());
  ASSERT_EQ(w.Image().b(AdrbLoadSensor), 2);
  const SettingsImage opened = w.Image();

  mapeditor::TTab* adv = PageOf<AdvancePage>(kPageAdvance).Editor();
  // Each advance map is chosen as the current sheet and reloaded before it is stepped. Different
  // columns (4 and 5) make the two edits land on different cells.
  for (int map = 0; map < 2; ++map) {
    adv->Model().SelectSheet(map);
    adv->Reload();
    StepCell(adv, 4 + map, 3);
  }
  StepCell(PageOf<ServoPage>(kPageServo).Editor(), 6, 5);
  auto& sensors = PageOf<SensorsPage>(kPageSensors);
  StepCell(sensors.IapEditor(), 0, 0);
  // Switching the load sensor to code 1 writes byte 1 to the image, and only then does the
  // throttle curve editor show for StepCell.
  ClickCode(Find<CodedRadioGroup>("RadioGroupTpsIap"), 1);  // the throttle curve shows
  ASSERT_EQ(w.Image().b(AdrbLoadSensor), 1);
  StepCell(sensors.TpEditor(), 0, 1);
  auto& power = PageOf<PowerOutPage>(kPagePowerOut);
  // Every output was set to special in the file so that its on/off editor exists. Switching the
  // mode to special PWM then brings up the PWM editor that the next step edits.
  for (int k = 0; k < kPowerOutputs; ++k) {
    const PowerOutPage::Set& o = power.Output(k);
    StepCell(o.onOff, 1, 1);
    ClickCode(o.mode, PofSpecialPwm);
    StepCell(o.pwm, 2, 1);
  }
  const SettingsImage edited = w.Image();
  EXPECT_NE(edited.bytes(), opened.bytes());

  const fs::path saved = dir_ / "edited.ign";
  dialogs_->answers = {saved.string()};
  Find<QAction>("MenuSave")->trigger();
  ASSERT_TRUE(fs::exists(saved));
  // New resets the image, so the bytes compared afterwards can only have come from the saved file.
  Find<QAction>("MenuNew")->trigger();  // the image is something else before it is read back
  ASSERT_NE(w.Image().bytes(), edited.bytes());
  dialogs_->answers = {saved.string()};
  Find<QAction>("MenuOpen")->trigger();
  ASSERT_EQ(w.CurrentFileName(), saved.string());
  // Only the first RS_LEN_EXE bytes of the image are compared.
  for (int a = 0; a < RS_LEN_EXE; ++a) EXPECT_EQ(w.Image().b(a), edited.b(a)) << a;
  // New asked its question; nothing else spoke up (no file error).
  for (const auto& m : text::RecordedMessages())
    if (m.text != "Do you want default setting?") ADD_FAILURE() << m.text;
}

}  // namespace
}  // namespace ravset::shell
