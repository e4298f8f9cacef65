/*
 * Drives the main window end to end through the WindowTest fixture. Make builds a window from
 * optional command-line words, and its second argument decides whether Startup runs. The tests
 * cover first-start defaults, language switching, timed status messages, the tick clock, dropped
 * files, stored application settings, unit requests, the live-data fan-out, accessible names, the
 * COM port menu and the hand-over socket. They observe the window through named child widgets and
 * actions and through the recorded message boxes. A message given as "###English##German##Czech"
 * is shown in the current language.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TestPaths.h"
#include "WindowFixture.h"
#include "files/AppSettings.h"
#include "files/IgnWriter.h"
#include "files/IniFile.h"
#include "link/CCOMCOM.h"
#include "link/MemorySerial.h"
#include "link/Sequencer.h"
#include "settings/Layout.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/commands/FileCommands.h"
#include "shell/commands/UnitCommands.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {
namespace {

namespace fs = std::filesystem;

class MainFormTest : public WindowTest {};

TEST_F(MainFormTest, FirstStartWithNoFilesShowsTheDefaults) {
  // No files exist yet, so the window starts from its built-in defaults and counts as a first
  // start.
  TMainForm& w = Make();
  w.Tick();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("  RAVSET2 (v105)       "));
  EXPECT_TRUE(w.StatusPanelText(2).startsWith(QStringLiteral("RAVSET2   RSKEY=105.00   COMPILE=")))
      << w.StatusPanelText(2).toStdString();
  // The status text must end in a compile date of the form yyyy_mm_dd.
  EXPECT_TRUE(w.StatusPanelText(2).contains(QRegularExpression(R"(COMPILE=\d{4}_\d\d_\d\d$)")));
  EXPECT_EQ(w.StatusPanelText(4), QStringLiteral("not connected"));
  EXPECT_EQ(text::CurrentLanguage(), text::kEnglish);
  EXPECT_EQ(w.Link().PortChoice, 0);
  EXPECT_TRUE(w.FirstStart());
  // On a first start the recent-file list already holds one entry.
  EXPECT_EQ(w.Recent().Count(), 1);
  EXPECT_EQ(w.Image().b(settings::AdrbBike), 7);  // the model code of the defaults

  auto* tabs = Find<QTabWidget>("PageControl1");
  ASSERT_EQ(tabs->count(), kPageCount);
  // On a first start the Test page is the one shown.
  EXPECT_EQ(tabs->currentIndex(), kPageTest);
  const char* order[] = {"TabSheetRuzne", "TabSheetBike",   "TabSheetSensors", "TabSheetAdvance",
                         "TabSheetPOut",  "TabSheetServo",  "TabSheet_Gear",   "TabSheet_Race",
                         "TabSheet_N2O",  "TabSheet_Ladeni"};
  for (int i = 0; i < kPageCount; ++i) {
    EXPECT_EQ(tabs->widget(i)->objectName(), QString::fromLatin1(order[i]));
    // With the defaults only the first six pages and the tenth are shown; the Gear, Race and N2O
    // pages stay hidden.
    EXPECT_EQ(tabs->isTabVisible(i), i < 6 || i == 9) << order[i];
  }
  EXPECT_EQ(TabText("TabSheetAdvance"), QStringLiteral("Advance Map"));
  EXPECT_EQ(TabText("TabSheetSensors"), QStringLiteral("Sensors"));

  // Every main command is there, captioned.
  for (const char* name :
       {"MenuNew",           "MenuNewPage",     "MenuOpen",       "MenuOpenExeDir",
        "MenuOpenPage",      "MenuSave",        "MenuSaveExeDir", "MenuSaveVersion",
        "MenuPrint",         "MenuPrintAll",    "MenuExit",       "MenuRead",
        "MenuVerify",        "MenuProgram",     "MenuReset",      "MenuUpdate",
        "MenuAdvanceMinus",  "MenuAdvancePlus", "MenuZpet",       "MenuZnovu",
        "MenuMonitorPlayer", "MenuEnglish",     "MenuGerman",     "MenuCzech",
        "MenuContens",       "MenuAbout"}) {
    QAction* a = Find<QAction>(name);
    ASSERT_NE(a, nullptr) << name;
    // A caption equal to the object name would mean no caption was ever set.
    EXPECT_NE(a->text(), QString::fromLatin1(name)) << name << " has no caption";
  }
  EXPECT_EQ(Find<QAction>("MenuRead")->shortcut(), QKeySequence(Qt::Key_F7));
  EXPECT_EQ(Find<QAction>("MenuZpet")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  // No unit: the unit commands are off; nothing to undo or redo.
  for (const char* name :
       {"MenuRead", "MenuVerify", "MenuProgram", "MenuReset", "MenuZpet", "MenuZnovu"})
    EXPECT_FALSE(Find<QAction>(name)->isEnabled()) << name;
  // The tool-bar buttons for the same commands are off as well, not only the menu items.
  for (const char* name : {"ButtonRead", "ButtonVerify", "ButtonProgram", "SpeedButtonZpet"})
    EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
  EXPECT_TRUE(Find<QAction>("MenuEnglish")->isChecked());
  EXPECT_FALSE(Find<QProgressBar>("CGaugeProgram")->isVisibleTo(&w));
  // The progress gauge is hidden but already has a range of 0 to 100.
  EXPECT_EQ(Find<QProgressBar>("CGaugeProgram")->maximum(), 100);
  EXPECT_TRUE(text::RecordedMessages().empty());  // the layout check found nothing
}

TEST_F(MainFormTest, LanguageMenuRecaptionsMenusTabsAndHints) {
  TMainForm& w = Make();
  // Triggering the menu item switches the global language and recaptions the window straight away.
  Find<QAction>("MenuCzech")->trigger();
  EXPECT_EQ(text::CurrentLanguage(), text::kCzech);
  EXPECT_EQ(Find<QMenu>("MenuFile")->title(), QStringLiteral("&Soubor"));
  EXPECT_EQ(Find<QAction>("MenuNewPage")->text(), QStringLiteral("&Nový pro aktuální záložku"));
  EXPECT_EQ(TabText("TabSheetAdvance"), QStringLiteral("Mapa předstihu"));
  EXPECT_EQ(Find<QPushButton>("ButtonRead")->text(), QStringLiteral("Číst"));
  EXPECT_EQ(Find<QAction>("MenuRead")->statusTip(),
            QStringLiteral("Čtení parametrů ze zapalování"));
  EXPECT_TRUE(Find<QAction>("MenuCzech")->isChecked());
  EXPECT_FALSE(Find<QAction>("MenuEnglish")->isChecked());
  // The COM menu's items are recaptioned along with the rest of the window.
  EXPECT_EQ(Find<QAction>("MenuComItem0")->text(), QStringLiteral("COM &odpojen"));

  Find<QAction>("MenuGerman")->trigger();
  EXPECT_EQ(Find<QMenu>("MenuFile")->title(), QStringLiteral("&Datei"));
  EXPECT_EQ(Find<QMenu>("MenuLanguage")->title(), QStringLiteral("&Sprache"));
  EXPECT_EQ(TabText("TabSheetAdvance"), QStringLiteral("Vorzündung Karte"));
  EXPECT_EQ(Find<QAction>("MenuComItem0")->text(), QStringLiteral("COM &offline"));
  // A shown message follows the language too.
  w.ShowMessage(1, "###Off##Aus##Vypnut", -1, kKeepColour, kKeepColour, 0);
  Find<QAction>("MenuEnglish")->trigger();
  EXPECT_EQ(Find<QLabel>("LabelConnection")->text(), QStringLiteral("Off"));
  EXPECT_EQ(Find<QMenu>("MenuFile")->title(), QStringLiteral("&File"));
}

TEST_F(MainFormTest, MessageOnTheWindowExpiresAfterItsDuration) {
  TMainForm& w = Make();
  while (w.TickCounter() < 1000) w.Tick();
  // The colours are 0xRRGGBB values: 0x00FF00 becomes QColor(0, 255, 0). The last argument, 10, is
  // the message's level.
  w.ShowMessage(1, "###Checking: OK##Prüfung: OK##Kontrola: OK", 4000, 0x000000, 0x00FF00, 10);
  auto* label = Find<QLabel>("LabelConnection");
  EXPECT_TRUE(label->isVisibleTo(&w));
  EXPECT_EQ(label->text(), QStringLiteral("Checking: OK"));
  EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0, 255, 0));
  // A later message with a lower level (5 against 10) does not replace the one shown.
  w.ShowMessage(1, "lower", -1, kKeepColour, kKeepColour, 5);
  EXPECT_EQ(label->text(), QStringLiteral("Checking: OK"));
  while (w.TickCounter() < 1080) w.Tick();
  EXPECT_TRUE(label->isVisibleTo(&w));
  // Ticks are 50 ms apart, so 4000 ms is 80 ticks: the message shown at tick 1000 is still up at
  // 1080 and gone at 1081.
  w.Tick();
  EXPECT_EQ(w.TickCounter(), 1081);
  EXPECT_FALSE(label->isVisibleTo(&w));
  // Line 2 carries the gauge: hiding the line hides the gauge.
  w.ShowMessage(2, "Read:", -1, kKeepColour, kKeepColour, 0);
  w.SetGauge(40, kKeepColour);
  EXPECT_TRUE(Find<QProgressBar>("CGaugeProgram")->isVisibleTo(&w));
  w.ShowMessage(2, "", 0, kKeepColour, kKeepColour, -1);
  EXPECT_FALSE(Find<QProgressBar>("CGaugeProgram")->isVisibleTo(&w));
  EXPECT_FALSE(Find<QLabel>("LabelResult")->isVisibleTo(&w));
}

TEST_F(MainFormTest, TickBeforeStartupOnlyCounts) {
  TMainForm& w = Make({}, false);
  // Before Startup a tick only advances the counters: three ticks make 150 ms on both the window's
  // clock and the link's.
  for (int i = 0; i < 3; ++i) w.Tick();
  EXPECT_EQ(w.TickCounter(), 3);
  EXPECT_EQ(w.Tmr(), 150);
  EXPECT_EQ(w.Link().Tmr(), 150);
  EXPECT_FALSE(w.StartupComplete());
  EXPECT_FALSE(w.FocusMoved());
  w.Startup();
  EXPECT_TRUE(w.StartupComplete());
  w.Tick();
  // The first tick after Startup is the one that moves the focus.
  EXPECT_TRUE(w.FocusMoved());
  EXPECT_EQ(w.TickCounter(), 4);
  EXPECT_EQ(w.Tmr(), 200);
}

TEST_F(MainFormTest, CommandLineLanguageIsExactAndOverridesTheStoredOne) {
  text::SetCurrentLanguage(text::kGerman);
  // The command-line language word must match exactly: lowercase "english" is ignored, so the
  // stored German stays.
  Make({"english"});
  EXPECT_EQ(text::CurrentLanguage(), text::kGerman);
  EXPECT_EQ(Find<QMenu>("MenuFile")->title(), QStringLiteral("&Datei"));
  window_.reset();
  // The uppercase word "CESKY" is taken and overrides the stored language.
  Make({"CESKY"});
  EXPECT_EQ(text::CurrentLanguage(), text::kCzech);
  EXPECT_EQ(Find<QMenu>("MenuFile")->title(), QStringLiteral("&Soubor"));
  window_.reset();
  // "nopatchcheck" is taken as a switch of its own.
  TMainForm& w = Make({"nopatchcheck"});
  EXPECT_TRUE(w.NoPatchCheck());
}

TEST_F(MainFormTest, DroppedSettingsFileWithCapitalExtensionIsLoaded) {
  TMainForm& w = Make();
  settings::SettingsImage img = w.Image();
  const int limiter = img.b(settings::AdrbLimiter);
  img.setB(settings::AdrbLimiter, limiter + 3);
  const fs::path ign = dir_ / "ROAD.IGN";
  ASSERT_TRUE(files::WriteIgnFile(ign.string(), img, files::DefaultWriteInfo()));
  const fs::path txt = dir_ / "notes.txt";
  // The text file is dropped together with the settings file and must be skipped, not loaded.
  std::ofstream(txt) << "not settings\n";

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(txt.string())),
                QUrl::fromLocalFile(QString::fromStdString(ign.string()))});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // A drop reaches the window that took the drag's entry.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // The drop is only handled after the window has accepted the drag's entry, so the entry event is
  // sent first.
  QApplication::sendEvent(&w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QApplication::sendEvent(&w, &drop);
  EXPECT_TRUE(drop.isAccepted());

  // The file's uppercase extension is recognised, and its limiter (+3) is now in the image.
  EXPECT_EQ(w.Image().b(settings::AdrbLimiter), limiter + 3);
  EXPECT_EQ(w.CurrentFileName(), ign.string());
  EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdString(ign.string())));
  EXPECT_EQ(w.Recent().Entries().front(), ign.string());
  EXPECT_FALSE(w.FirstStart());
  // The load is an undo step: one Undo restores the limiter and the title loses the file's path.
  EXPECT_TRUE(Find<QAction>("MenuZpet")->isEnabled());  // the load can be undone
  commands::Undo(w);
  EXPECT_EQ(w.Image().b(settings::AdrbLimiter), limiter);
  EXPECT_FALSE(w.windowTitle().endsWith(QString::fromStdString(ign.string())));
}

TEST_F(MainFormTest, MissingDroppedFileTellsTheUserAndLeavesTheImage) {
  TMainForm& w = Make();
  const settings::SettingsImage before = w.Image();
  // A file that does not exist is reported once with a message box, and the image is left
  // untouched.
  EXPECT_FALSE(commands::DropFiles(w, {(dir_ / "gone.ign").string()}));
  EXPECT_EQ(w.Image(), before);
  const auto boxes = text::RecordedMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Open file error!");
  EXPECT_FALSE(commands::DropFiles(w, {(dir_ / "notes.txt").string()}));
  EXPECT_EQ(text::RecordedMessages().size(), 1u);  // not a settings file: ignored quietly
}

TEST_F(MainFormTest, ClosingWritesTheApplicationSettingsThatTheNextStartReads) {
  TMainForm& w = Make();
  Find<QAction>("MenuCzech")->trigger();
  Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
  // Closing stores the language and the current page in the ini file, and also writes the file
  // that lastPath names.
  w.close();
  const auto& paths = w.AppFilePaths();
  ASSERT_TRUE(fs::exists(paths.iniPath));
  ASSERT_TRUE(fs::exists(paths.lastPath));
  std::ifstream in(paths.iniPath);
  const std::string ini((std::istreambuf_iterator<char>(in)), {});
  // After Czech was chosen the file must hold Language=3; NEWINSTAL=1 shows the first start has
  // not yet ended.
  EXPECT_NE(ini.find("Language=3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("NEWINSTAL=1"), std::string::npos) << ini;
  window_.reset();
  // Resetting the global language proves that the Czech seen below comes from the stored file.
  text::SetCurrentLanguage(text::kEnglish);
  Make();
  EXPECT_EQ(text::CurrentLanguage(), text::kCzech);
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 3);
}

// Pipes in place of the program's own files neither stop the start nor are
// replaced at close.
TEST_F(MainFormTest, PipesInPlaceOfTheApplicationFilesAreLeftAlone) {
  fs::create_directories(dir_ / "data");
  // Named pipes stand in the place of both data files; if the window opened them for reading or
  // writing, the start or the close could block.
  for (const char* name : {"application.ini", "default.ini"})
    ASSERT_EQ(::mkfifo((dir_ / "data" / name).c_str(), 0600), 0);
  TMainForm& w = Make();
  w.close();
  for (const char* name : {"application.ini", "default.ini"}) {
    struct stat st {};
    // lstat checks the pipe itself, and it must still be a FIFO after the close, not a newly
    // written file.
    ASSERT_EQ(::lstat((dir_ / "data" / name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
  }
}

TEST_F(MainFormTest, ResetIsRequestedWithoutAUnitAndAboutShowsTheVersion) {
  TMainForm& w = Make();
  // Without a unit, Read leaves the request at 0.
  commands::Read(w);  // no unit: nothing asked of the sequencer
  EXPECT_EQ(w.UnitRequest(), 0);
  // Reset sets its request even without a unit.
  commands::Reset(w);
  EXPECT_EQ(w.UnitRequest(), link::REQUEST_RESET);
  std::unique_ptr<QDialog> about(CreateAboutBox(&w));
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About RAVSET2"));
  EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("LabelRsKey"))->text(),
            QStringLiteral("Version - 105.0"));
  // The date has the form "Mmm dd yyyy", with a space in place of a leading zero in the day.
  EXPECT_TRUE(about->findChild<QLabel*>(QStringLiteral("LabelDate"))
                  ->text()
                  .contains(QRegularExpression(R"(^[A-Z][a-z]{2} [ \d]\d \d{4}$)")));
}

TEST_F(MainFormTest, FirstUnitReadStoresTheEndOfTheNewInstallationAtOnce) {
  TMainForm& w = Make();
  ASSERT_TRUE(w.FirstStart());
  const std::string ini = w.AppFilePaths().iniPath;
  // The ini file is removed, so if it exists afterwards, the read itself must have written it.
  fs::remove(ini);
  // The unit held exactly the window's image: the edit history sees no change.
  w.UnitSettingsRead();
  EXPECT_FALSE(w.FirstStart());
  files::IniFile stored;
  ASSERT_TRUE(stored.Load(ini)) << "written at once, not only when the window closes";
  files::AppState fallback;
  // The fallback holds 1, so a 0 can only have come from the stored file.
  fallback.newInstal = 1;
  EXPECT_EQ(files::LoadAppState(stored, fallback).newInstal, 0);
}

TEST_F(MainFormTest, ProgressColoursAreTheWindowsNormalOnes) {
  TMainForm& w = Make();
  auto* result = Find<QLabel>("LabelResult");
  // Explicit black on red paints the label red.
  w.ShowMessage(2, "###Read error !##Lesefehler !##Chyba čtení !", -1, link::kBlack, link::kRed,
                10);
  EXPECT_EQ(result->palette().color(QPalette::Window), QColor(Qt::red));
  w.ShowMessage(2, "###Read:##Lesen:##Čtení:", -1, link::kNormalColour, link::kNormalColour, 10);
  // kNormalColour gives the application palette's own colours for this label, which are not plain
  // white.
  EXPECT_EQ(result->palette().color(QPalette::Window),
            QApplication::palette(result).color(QPalette::Window));
  EXPECT_NE(result->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(result->palette().color(QPalette::WindowText),
            QApplication::palette(result).color(QPalette::WindowText));
}

// A part registered with the fan-out hears every working tick and every live block.
TEST_F(MainFormTest, TicksAndLiveBlocksReachTheRegisteredParts) {
  // Keeps every tick number and the last live-block pointer it is given.
  struct Listener : link::LiveListener {
    std::vector<int32_t> ticks;
    const uint8_t* live = nullptr;
    void Tick(int32_t t) override { ticks.push_back(t); }
    void TakeLive(const uint8_t* b) override { live = b; }
  } listener;
  TMainForm& w = Make({}, false);
  // The pages are registered as listeners before the test adds its own.
  EXPECT_GE(w.FanOut().Count(), std::size_t{kPageCount}) << "every page is registered";
  w.FanOut().Add(&listener);
  w.Tick();  // before start-up: the link clock only
  w.Startup();
  w.Tick();
  w.Tick();
  // The tick before Startup is not passed on, so the listener gets the second and third ticks,
  // numbered 2 and 3.
  EXPECT_EQ(listener.ticks, (std::vector<int32_t>{2, 3}));
  const uint8_t block[151] = {};
  w.Link().View()->LiveBlockTaken(block);
  // The listener gets the very block the link received, not a copy.
  EXPECT_EQ(listener.live, block);
  w.FanOut().Remove(&listener);
}

TEST_F(MainFormTest, EveryVisibleControlHasAnAccessibleName) {
  for (int language : {text::kEnglish, text::kGerman, text::kCzech}) {
    // Each language gets a fresh window, and window_ is reset at the end of the loop.
    TMainForm& w = Make();
    w.SetLanguage(language);
    w.show();
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    int walked = 0;
    // Every page in turn, so the controls of the map pages and the Test page are walked too.
    for (int page = 0; page < pages->count(); ++page) {
      if (!pages->isTabVisible(page)) continue;
      // A page's controls are only walked while that page is the current one.
      pages->setCurrentIndex(page);
      QCoreApplication::processEvents();
      EXPECT_EQ(UnnamedControls(w, walked), std::vector<std::string>{})
          << "page " << page << " language " << language;
    }
    // At least 60 controls over all pages, so a walk that missed the pages would fail.
    EXPECT_GE(walked, 60) << "the tool bar and the controls of every page were walked";
    window_.reset();
  }
}

TEST_F(MainFormTest, ComMenuFollowsThePortsAndTheChoice) {
  // Adds one serial line before the window is built, so the port scan finds it.
  ports_->Line("/dev/ttyUSB0");
  TMainForm& w = Make();
  // The port list is taken on the sequencer's ticks.
  for (int i = 0; i < 40 && !Find<QAction>("MenuComItem3")->isVisible(); ++i) w.Tick();
  QAction* offline = Find<QAction>("MenuComItem0");
  QAction* automatic = Find<QAction>("MenuComItem1");
  QAction* port = Find<QAction>("MenuComItem3");
  EXPECT_EQ(offline->text(), QStringLiteral("COM &offline"));
  EXPECT_TRUE(automatic->isChecked());
  EXPECT_TRUE(port->isVisible());
  // The added line shows as port 33, and the next item stays hidden because only one port exists.
  EXPECT_TRUE(port->text().startsWith(QStringLiteral("COM&33"))) << port->text().toStdString();
  EXPECT_FALSE(Find<QAction>("MenuComItem4")->isVisible());
  // Automatic mode: the ports are radio items, none checked before a unit answers.
  ASSERT_NE(port->actionGroup(), nullptr);
  EXPECT_TRUE(port->actionGroup()->isExclusive());
  EXPECT_FALSE(port->isChecked());
  offline->trigger();
  // Going offline sets the choice to -1 and clears the automatic item.
  EXPECT_EQ(w.Link().PortChoice, -1);
  EXPECT_TRUE(offline->isChecked());
  EXPECT_FALSE(automatic->isChecked());
  port->trigger();
  EXPECT_EQ(w.Link().PortChoice, 33);
  EXPECT_TRUE(Find<QAction>("MenuComItem3")->isChecked());
  // Once a fixed port is chosen, its item leaves the exclusive group and stays checked on its own.
  EXPECT_EQ(Find<QAction>("MenuComItem3")->actionGroup(), nullptr)
      << "a fixed port is a check item";
}

// Waits for a reply line on the socket while the window's events run.
QByteArray Reply(QLocalSocket& s) {
  // Waits up to 5 s in 20 ms steps, running the event loop each time, because the window's server
  // answers from the same thread.
  QElapsedTimer t;
  t.start();
  while (!s.canReadLine() && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    s.waitForReadyRead(20);
  }
  return s.readLine();
}

TEST_F(MainFormTest, HandOverSocketIsPrivateAndAnswersEachLine) {
  TMainForm& w = Make();
  ASSERT_EQ(w.HandOverPath(), QString::fromStdString((dir_ / "handover").string()));
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "handover").c_str(), &st), 0);
  // No permission bits for group or others may be set on the socket.
  EXPECT_EQ(st.st_mode & 077, 0u) << std::oct << st.st_mode;

  QLocalSocket s;
  s.connectToServer(w.HandOverPath());
  ASSERT_TRUE(s.waitForConnected(2000));
  s.write("3 0x7FFFFFA1\n");
  EXPECT_EQ(Reply(s), QByteArray("OK\n"));
  // The server refuses this line with ERROR and the connection stays usable for the next line.
  s.write("999 1\n");
  EXPECT_EQ(Reply(s), QByteArray("ERROR\n"));
  s.write("3 2147483556\n");
  EXPECT_EQ(Reply(s), QByteArray("OK\n"));
  s.write(QByteArray(200, '7'));
  // 200 digits with no line break still draw an ERROR, so an overlong line is refused before its
  // end arrives.
  EXPECT_EQ(Reply(s), QByteArray("ERROR\n"));
}

TEST_F(MainFormTest, WindowPicture) {
  TMainForm& w = Make();
  w.resize(1280, 800);
  w.show();
  w.Tick();
  w.Tick();  // one sequencer step: the port label
  QCoreApplication::processEvents();
  const QImage img = w.grab().toImage();
  // The grabbed picture has exactly the size given to resize.
  EXPECT_EQ(img.size(), QSize(1280, 800));
  const QString out = QStringLiteral(RAVSET2_BIN_DIR "/../shell_window.png");
  EXPECT_TRUE(img.save(out));
}

}  // namespace
}  // namespace ravset::shell
