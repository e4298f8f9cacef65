// The main commands on the real window: New, Open, Save and their variants, the quick-save
// versions, the recent files, the unit commands' questions, the map editor keys, the player
// box, the web pages, service mode and the application settings between two runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "TestPaths.h"
#include "WindowFixture.h"
#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "files/IgnWriter.h"
#include "files/IniFile.h"
#include "link/CCOMCOM.h"
#include "link/Sequencer.h"
#include "mapeditor/widget/TTab.h"
#include "settings/Layout.h"
#include "shell/MapEditorKeys.h"
#include "shell/MapKeyRouter.h"
#include "shell/commands/BackupCommands.h"
#include "shell/commands/FileCommands.h"
#include "shell/commands/ToolCommands.h"
#include "shell/commands/UnitCommands.h"
#include "shell/pages/PageRegistry.h"
#include "text/Messages.h"

namespace ravset::shell {
namespace {

using settings::AdrbBike;
using settings::AdrbLimiter;

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Window tests with helpers for three jobs: writing settings files, answering message boxes while
// keeping each request, and reading the recent-file menu entries by number.
class CommandsTest : public WindowTest {
 protected:
  // A settings file whose limiter differs from the window's by `delta`.
  fs::path WriteSettings(const std::string& name, int delta) {
    // Starts from the window's current image, so only the limiter differs. A failed write fails
    // the test but still returns the path.
    settings::SettingsImage img = window_->Image();
    img.setB(AdrbLimiter, img.b(AdrbLimiter) + delta);
    const fs::path p = dir_ / name;
    EXPECT_TRUE(files::WriteIgnFile(p.string(), img, files::DefaultWriteInfo()));
    return p;
  }
  void Answer(text::MsgResult r) {
    // The handler stays in place for the rest of the test. It keeps each request and its text in
    // order, then answers every box with r.
    text::SetMessageBoxHandler([this, r](const text::MessageBoxRequest& q) {
      asked_.push_back(q);
      askedText_.emplace_back(q.text);
      return r;
    });
  }
  QString Caption(int i) {
    // Menu entry i is the action MenuHistory<i>. As the tests show, entry 1 holds the second
    // recent-file entry, because the first is the file now open.
    return Find<QAction>(("MenuHistory" + std::to_string(i)).c_str())->text();
  }
  bool Listed(int i) {
    return Find<QAction>(("MenuHistory" + std::to_string(i)).c_str())->isVisible();
  }
  // The window as if a unit were connected and idle: the unit commands take requests.
  void Connect(TMainForm& w) {
    // Marks the link connected and the sequencer idle without any port; the assert stops the test
    // if that is not enough to enable unit commands.
    w.Link().Connected = 1;
    w.Seq().SeqState = link::SEQ_IDLE;
    ASSERT_TRUE(w.Seq().CommandsEnabled());
  }
  std::vector<text::MessageBoxRequest> asked_;
  std::vector<std::string> askedText_;
};

TEST_F(CommandsTest, NewAnsweredNoOrCancelChangesNothingAndYesLeavesThePreviousFileAsEntryOne) {
  TMainForm& w = Make();
  // A loaded file with limiter +4 gives New something to reset and a recent-file list to compare
  // against.
  const fs::path road = WriteSettings("road.ign", 4);
  ASSERT_TRUE(commands::LoadSettingsFile(w, road.string()));
  const settings::SettingsImage loaded = w.Image();
  const std::vector<std::string> recent = w.Recent().Entries();
  for (text::MsgResult answer : {text::MsgResult::No, text::MsgResult::Cancel}) {
    // No and Cancel are each expected to leave the image, the file name and the recent files as
    // they were.
    Answer(answer);
    Find<QAction>("MenuNew")->trigger();
    EXPECT_EQ(w.Image(), loaded);
    EXPECT_EQ(w.CurrentFileName(), road.string());
    EXPECT_EQ(w.Recent().Entries(), recent);
  }
  // Each refusal came from one question, asked with Yes, No and Cancel.
  ASSERT_EQ(askedText_.size(), 2u);
  EXPECT_EQ(askedText_[0], "Do you want default setting?");
  EXPECT_EQ(asked_[0].buttons, text::MsgButtons::YesNoCancel);

  Answer(text::MsgResult::Yes);
  // Yes resets the image to defaults and leaves the file unnamed. The empty name takes the first
  // recent entry, which pushes road into menu entry 1, shown without its folder or extension.
  Find<QAction>("MenuNew")->trigger();
  EXPECT_NE(w.Image().b(AdrbLimiter), loaded.b(AdrbLimiter));
  EXPECT_EQ(w.CurrentFileName(), "");
  EXPECT_EQ(w.Recent().Entries().front(), "");
  EXPECT_TRUE(Listed(1));
  EXPECT_EQ(Caption(1), QStringLiteral("1 road"));
  EXPECT_TRUE(Find<QAction>("MenuZpet")->isEnabled()) << "New can be undone";
}

TEST_F(CommandsTest, NewForTheActivePageResetsOnlyItsGroup) {
  TMainForm& w = Make();
  // The file's limiter is 4 above the window's, so a reset of the Miscellaneous group shows as
  // limiter − 4, while New for the Advance page leaves it alone.
  ASSERT_TRUE(commands::LoadSettingsFile(w, WriteSettings("road.ign", 4).string()));
  const int limiter = w.Image().b(AdrbLimiter);  // a Miscellaneous field
  Answer(text::MsgResult::Yes);
  w.Pages().SetActive(kPageAdvance);
  Find<QAction>("MenuNewPage")->trigger();
  EXPECT_EQ(w.Image().b(AdrbLimiter), limiter);
  w.Pages().SetActive(kPageMiscellaneous);
  Find<QAction>("MenuNewPage")->trigger();
  EXPECT_EQ(w.Image().b(AdrbLimiter), limiter - 4);
}

TEST_F(CommandsTest, VanishedRecentFileIsToldAndLeavesTheMenu) {
  TMainForm& w = Make();
  const fs::path a = WriteSettings("a.ign", 1);
  const fs::path b = WriteSettings("b.ign", 2);
  ASSERT_TRUE(commands::LoadSettingsFile(w, a.string()));
  ASSERT_TRUE(commands::LoadSettingsFile(w, b.string()));
  ASSERT_EQ(Caption(1), QStringLiteral("1 a"));
  // The file vanishes after it has been listed, so picking it from the menu fails at open time.
  fs::remove(a);
  const settings::SettingsImage before = w.Image();
  Find<QAction>("MenuHistory1")->trigger();
  // Exactly one error box appears. The image stays, and only the missing file leaves the list,
  // which hides entry 1 and the end separator.
  const auto boxes = text::RecordedMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Open file error!");
  EXPECT_EQ(w.Image(), before);
  EXPECT_EQ(w.Recent().Entries(), (std::vector<std::string>{b.string()}));
  EXPECT_FALSE(Listed(1));
  EXPECT_FALSE(Find<QAction>("MenuHistoryEnd")->isVisible());
}

TEST_F(CommandsTest, KnownFileMovesToTheTopAndTheOthersKeepTheirOrder) {
  TMainForm& w = Make();
  std::vector<fs::path> files;
  // Four files loaded in turn make the list d c b a: d is open, and c, b and a sit on menu entries
  // 1 to 3.
  for (const char* n : {"a.ign", "b.ign", "c.ign", "d.ign"}) {
    files.push_back(WriteSettings(n, 1));
    ASSERT_TRUE(commands::LoadSettingsFile(w, files.back().string()));
  }
  // d c b a -> b d c a
  Find<QAction>("MenuHistory2")->trigger();
  // Entry 2 is b, so b opens and moves to the top; the others keep their order, and nothing
  // remains for entry 4.
  EXPECT_EQ(w.CurrentFileName(), files[1].string());
  EXPECT_EQ(Caption(1), QStringLiteral("1 d"));
  EXPECT_EQ(Caption(2), QStringLiteral("2 c"));
  EXPECT_EQ(Caption(3), QStringLiteral("3 a"));
  EXPECT_FALSE(Listed(4));
}

TEST_F(CommandsTest, RefusedFileVersionChangesNeitherFileNameNorRecentFiles) {
  TMainForm& w = Make();
  const fs::path good = WriteSettings("good.ign", 1);
  ASSERT_TRUE(commands::LoadSettingsFile(w, good.string()));
  // A settings file whose key line carries version 97, which Open is expected to refuse.
  const fs::path old = dir_ / "v97.ign";
  std::ofstream(old, std::ios::binary) << "VELMOTRA_KEY 97\r\nBIKE 7\r\n";
  const auto recent = w.Recent().Entries();
  // The next file dialog returns this path.
  dialogs_->answers = {old.string()};
  Find<QAction>("MenuOpen")->trigger();
  // The refused open changes neither the current file name nor the recent list, and the last
  // message names the version mismatch.
  EXPECT_EQ(w.CurrentFileName(), good.string());
  EXPECT_EQ(w.Recent().Entries(), recent);
  ASSERT_FALSE(text::RecordedMessages().empty());
  EXPECT_EQ(text::RecordedMessages().back().text, "Unmatched version of *.ign file!");
}

TEST_F(CommandsTest, QuicksaveNumbersFromTheHighestVersion) {
  struct Case {
    std::vector<const char*> present;
    const char* expected;
  };
  // Versions are numbered one past the highest suffix sharing the stem and extension. So road_002
  // and road_010 give road_011, while other_050 and road_7.txt do not count. With no versions
  // present, numbering starts at road_001.
  const Case cases[] = {
      {{"road_002.ign", "road_010.ign", "other_050.ign", "road_7.txt"}, "road_011.ign"},
      {{}, "road_001.ign"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh window and an empty folder v.
    TMainForm& w = Make();
    fs::remove_all(dir_ / "v");
    fs::create_directories(dir_ / "v");
    for (const char* p : c.present) std::ofstream(dir_ / "v" / p) << "x";
    const fs::path road = dir_ / "v" / "road.ign";
    dialogs_->answers = {road.string()};
    // The first Save asks for a name through the dialog and then allows quick-saving.
    Find<QAction>("MenuSave")->trigger();
    ASSERT_TRUE(fs::exists(road));
    ASSERT_TRUE(Find<QAction>("MenuSaveVersion")->isEnabled());
    const auto recent = w.Recent().Entries();
    // The limiter is changed after the save so that the version file can be told apart from
    // road.ign.
    w.Image().setB(AdrbLimiter, w.Image().b(AdrbLimiter) + 1);
    w.LoadActivePage();
    // Shift on the Save tool button.
    commands::SaveButton(w, Qt::ShiftModifier);
    // Shift on the Save button has just written the version file without a dialog.
    const fs::path version = dir_ / "v" / c.expected;
    ASSERT_TRUE(fs::exists(version)) << c.expected;
    EXPECT_EQ(dialogs_->asked, 1) << "no dialog for a version";
    settings::SettingsImage back;
    files::IgnReadOptions o;
    files::LoadIgnFile(back, version.string(), -1, o);
    // The version holds the changed image, yet the current file and the recent list stay on
    // road.ign. Only the title names the version, and only until RefreshTitle.
    EXPECT_EQ(back.b(AdrbLimiter), w.Image().b(AdrbLimiter));
    EXPECT_EQ(w.CurrentFileName(), road.string());
    EXPECT_EQ(w.Recent().Entries(), recent);
    EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdString(version.string())));
    w.RefreshTitle();
    EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdString(road.string())));
    // The counter and the window are cleared so that the next case starts as the first did.
    dialogs_->asked = 0;
    window_.reset();
  }
}

TEST_F(CommandsTest, QuicksaveBeforeAnyOpenOrSaveAsksLikeSave) {
  TMainForm& w = Make();
  // Before any file has been opened or saved, quick-save is disabled, and calling it anyway asks
  // for a name once, as Save does.
  EXPECT_FALSE(Find<QAction>("MenuSaveVersion")->isEnabled());
  commands::SaveVersion(w);
  EXPECT_EQ(dialogs_->asked, 1);
}

TEST_F(CommandsTest, ToolButtonsWithCtrlStartAtTheExeDirFile) {
  TMainForm& w = Make();
  const std::string exe = w.ExeDirSettingsPath();
  // The exe-dir file is data.ign in the application folder.
  EXPECT_EQ(exe, w.AppFilePaths().folder + "data.ign");
  for (const char* button : {"SpeedButtonOpen", "SpeedButtonSave"}) {
    // The remembered dialog name is pointed elsewhere first, so a start at exe shows that the Ctrl
    // path was taken.
    w.SetDialogFileName("/elsewhere/x.ign");
    dialogs_->starts.clear();
    QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(dialogs_->starts.size(), 1u) << button;
    EXPECT_EQ(dialogs_->starts[0], exe) << button;
    dialogs_->starts.clear();
    // A plain click afterwards also starts at exe, because the Ctrl click changed the remembered
    // name.
    QTest::mouseClick(Find<QToolButton>(button), Qt::LeftButton);
    ASSERT_EQ(dialogs_->starts.size(), 1u) << button;
    EXPECT_EQ(dialogs_->starts[0], exe) << button << ": the dialogs keep the last name";
  }
  // Saving to the exe dir and opening from it again.
  dialogs_->answers = {exe};
  // Save and Open for the exe dir each take their path from the queued dialog answer, so the file
  // is written and then opened again.
  Find<QAction>("MenuSaveExeDir")->trigger();
  EXPECT_TRUE(fs::exists(exe));
  dialogs_->answers = {exe};
  Find<QAction>("MenuOpenExeDir")->trigger();
  EXPECT_EQ(w.CurrentFileName(), exe);
}

TEST_F(CommandsTest, SaveThatCannotWriteIsToldAndKeepsTheFileName) {
  TMainForm& w = Make();
  // A path inside a folder that does not exist makes the write fail.
  dialogs_->answers = {(dir_ / "missing" / "x.ign").string()};
  Find<QAction>("MenuSave")->trigger();
  // The failure is reported with the open-error text. No file name is taken, and quick-save stays
  // disabled.
  ASSERT_EQ(text::RecordedMessages().size(), 1u);
  EXPECT_EQ(text::RecordedMessages()[0].text, "Open file error!");
  EXPECT_EQ(w.CurrentFileName(), "");
  EXPECT_FALSE(Find<QAction>("MenuSaveVersion")->isEnabled());
}

TEST_F(CommandsTest, ProgramIsRefusedOnANewInstallationAndAsksBeforeAnotherModel) {
  TMainForm& w = Make();
  // Connected and idle, so Program could reach the unit; FirstStart is true on this fresh setup.
  Connect(w);
  ASSERT_TRUE(w.FirstStart());
  // On a first start, Program is refused with an Attention box, and no request is made.
  Find<QAction>("MenuProgram")->trigger();
  EXPECT_EQ(w.UnitRequest(), 0) << "never reaches the unit";
  ASSERT_EQ(text::RecordedMessages().size(), 1u);
  EXPECT_EQ(text::RecordedMessages()[0].title, "Attention");
  EXPECT_NE(text::RecordedMessages()[0].text.find("This is a new installation"), std::string::npos);

  // The unit holds model 7; the window now another.
  w.UnitSettingsRead();
  // Reading the unit's settings ends the first-start state. The window's model is then set to 28
  // while the unit holds 7.
  ASSERT_FALSE(w.FirstStart());
  w.Image().setB(AdrbBike, 28);
  w.LoadActivePage();
  text::ClearRecordedMessages();
  Find<QAction>("MenuProgram")->trigger();  // unattended: the default button answers
  // The model mismatch gives one Warning with OK and Cancel. Cancel was its answer, so no request
  // was made.
  ASSERT_EQ(text::RecordedMessages().size(), 1u);
  EXPECT_EQ(text::RecordedMessages()[0].title, "Warning");
  EXPECT_EQ(text::RecordedMessages()[0].buttons, text::MsgButtons::OkCancel);
  EXPECT_EQ(text::RecordedMessages()[0].answer, text::MsgResult::Cancel);
  EXPECT_EQ(w.UnitRequest(), 0);

  // Answering OK sends the program request; the box is system modal, with Cancel as its default.
  Answer(text::MsgResult::Ok);
  Find<QAction>("MenuProgram")->trigger();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_TRUE(asked_[0].system_modal);
  EXPECT_EQ(asked_[0].default_button, text::MsgResult::Cancel);
  EXPECT_EQ(w.UnitRequest(), link::REQUEST_PROGRAM);
}

// A map editor as the window sees it: a focusable widget with a key handler and a step.
struct FakeEditor : MapKeyTarget {
  // Every key offered, in order, and every step delta.
  std::vector<int> keys;
  std::vector<int> steps;
  // Returning false for Space tells the router the key was not used.
  bool OfferKey(int key, Qt::KeyboardModifiers) override {
    keys.push_back(key);
    return key != Qt::Key_Space;  // uses everything but Space
  }
  void StepSelection(int delta) override { steps.push_back(delta); }
};

TEST_F(CommandsTest, KeysAndAdvanceStepsGoToTheFocusedMapEditor) {
  TMainForm& w = Make();
  w.show();
  QApplication::setActiveWindow(&w);
  // The pointer is null when the Advance page has no parent widget, and the assert turns that into
  // a failure.
  auto* page = w.Pages().At(kPageAdvance).parentWidget() ? &w.Pages().At(kPageAdvance) : nullptr;
  ASSERT_NE(page, nullptr);
  w.Pages().SetActive(kPageAdvance);
  // Two focusable widgets sit on the page, and only editor is registered with the key router.
  auto* editor = new QWidget(page);
  editor->setFocusPolicy(Qt::StrongFocus);
  editor->show();
  auto* other = new QWidget(page);
  other->setFocusPolicy(Qt::StrongFocus);
  other->show();
  FakeEditor fake;
  w.MapKeys().Add(editor, &fake);

  other->setFocus();
  // With the unregistered widget focused, the step reaches no editor.
  Find<QAction>("MenuAdvancePlus")->trigger();
  EXPECT_TRUE(fake.steps.empty()) << "no map editor has the focus";

  editor->setFocus();
  ASSERT_TRUE(editor->hasFocus());
  Find<QAction>("MenuAdvancePlus")->trigger();
  Find<QAction>("MenuAdvanceMinus")->trigger();
  EXPECT_EQ(fake.steps, (std::vector<int>{1, -1}));
  // Tab is a routed key and fake uses it, so the usual focus move does not happen.
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_TRUE(editor->hasFocus()) << "the editor used Tab; the focus stays";
  QTest::keyClick(editor, Qt::Key_Right);
  QTest::keyClick(editor, Qt::Key_A);  // not one of the routed keys
  // Only Tab and Right were offered; A is not a routed key.
  EXPECT_EQ(fake.keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Right}));
  // After removal, the advance step no longer reaches fake, so the count stays at 2.
  w.MapKeys().Remove(editor);
  Find<QAction>("MenuAdvancePlus")->trigger();
  EXPECT_EQ(fake.steps.size(), 2u);
}

TEST_F(CommandsTest, AdvanceStepsARealMapEditor) {
  TMainForm& w = Make();
  w.show();
  QApplication::setActiveWindow(&w);
  w.Pages().SetActive(kPageAdvance);
  // A real table editor on the Advance page. It has one sheet whose three cells in row 0 all hold
  // 100, and its axis setups give a maximum of 1000.
  auto* tab = new mapeditor::TTab(mapeditor::OPT_TABLE, 0, &w.Pages().At(kPageAdvance));
  mapeditor::TTabModel& m = tab->Model();
  m.AddSheet("Table", "X", "Y", "D", 3, 1, 0);
  mapeditor::AxisSetup x;
  x.name = "X";
  x.maximum = 1000;
  m.SetAxis(0, 1, x);
  mapeditor::AxisSetup d;
  d.name = "D";
  d.maximum = 1000;
  m.SetAxis(0, 4, d);
  for (int c = 0; c < 3; ++c) m.Sheet(0)->Cell(c, 0) = 100;
  m.SelectSheet(0);
  tab->resize(400, 200);
  tab->show();
  tab->Reload();
  // TTabKeys connects the editor to the router, in the role FakeEditor played above.
  TTabKeys keys(*tab);
  w.MapKeys().Add(tab, &keys);
  tab->setFocus();
  ASSERT_TRUE(tab->hasFocus());
  // Only the middle cell is selected, so each step moves the sum by one: 301 after plus, then 299
  // after two minuses.
  m.SelectCells(1, 0, 1, 0);
  auto sum = [&] {
    int32_t t = 0;
    for (int c = 0; c < 3; ++c) t += m.Sheet(0)->Cell(c, 0);
    return t;
  };
  Find<QAction>("MenuAdvancePlus")->trigger();
  EXPECT_EQ(sum(), 301);
  Find<QAction>("MenuAdvanceMinus")->trigger();
  Find<QAction>("MenuAdvanceMinus")->trigger();
  EXPECT_EQ(sum(), 299);
  w.MapKeys().Remove(tab);
}

TEST_F(CommandsTest, MonitorPlayerTogglesTheBoxAndIsStoredAtOnce) {
  TMainForm& w = Make();
  // A plain widget serves as the player box; it starts hidden.
  auto* box = new QWidget(&w);
  w.SetPlayerBox(box);
  w.show();
  EXPECT_FALSE(box->isVisible());
  Find<QAction>("MenuMonitorPlayer")->trigger();
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(Find<QAction>("MenuMonitorPlayer")->isChecked());
  // The choice is already in the application ini right after the toggle, without closing the
  // window.
  files::IniFile ini;
  ASSERT_TRUE(ini.Load(w.AppFilePaths().iniPath));
  EXPECT_EQ(ini.ReadInteger(files::APP_SECTION, "MONITORPLAYER", -1), 1);
  Find<QAction>("MenuMonitorPlayer")->trigger();
  EXPECT_FALSE(box->isVisible());
}

// Catches the URLs QDesktopServices would open; setUrlHandler calls the named slot with each one.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  std::vector<QUrl> urls;
 public slots:
  void open(const QUrl& u) { urls.push_back(u); }
};

TEST_F(CommandsTest, UpdateAndContentsOpenTheConfiguredWebPagesOnly) {
  UrlCatcher catcher;
  // URL handlers are process-wide, so https and file are routed here and removed at the end of the
  // test.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  fs::create_directories(dir_ / "data");
  // The ini gives the English and Czech manual pages, plus a file: address as the download page.
  std::ofstream(dir_ / "data" / "application.ini")
      << "[FORM_HLAV]\nNEWINSTAL=1\nManualURL=https://manual.test/en\n"
         "ManualURLCz=https://manual.test/cz\nDownloadURL=file:///etc/passwd\n";
  Make();
  // Contents in English and in German both open the English manual, while in Czech it opens the
  // Czech one.
  Find<QAction>("MenuContens")->trigger();
  Find<QAction>("MenuGerman")->trigger();
  Find<QAction>("MenuContens")->trigger();
  Find<QAction>("MenuCzech")->trigger();
  Find<QAction>("MenuContens")->trigger();
  ASSERT_EQ(catcher.urls.size(), 3u);
  EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://manual.test/en")));
  EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("https://manual.test/en")));
  EXPECT_EQ(catcher.urls[2], QUrl(QStringLiteral("https://manual.test/cz")));
  Find<QAction>("MenuEnglish")->trigger();
  // Update with a file: address opens nothing and reports the address in an error box.
  Find<QAction>("MenuUpdate")->trigger();
  EXPECT_EQ(catcher.urls.size(), 3u) << "a file address is never opened";
  ASSERT_EQ(text::RecordedMessages().size(), 1u);
  EXPECT_EQ(text::RecordedMessages()[0].text, "Error by opening www link file:///etc/passwd !");
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

// The compare window and the backup list look at a file as Open would, service mode included.
TEST_F(CommandsTest, ALookAtAFileAcceptsWhatOpenAcceptsInServiceMode) {
  TMainForm& plain = Make();
  // The window's own image is written as .ign text, and the first 105 after the key line is
  // changed to 104.
  std::string text = files::WriteIgnText(plain.Image(), files::DefaultWriteInfo());
  const std::size_t version = text.find("105", text.find("VELMOTRA_KEY"));
  ASSERT_NE(version, std::string::npos);
  text.replace(version, 3, "104");  // a related family's file
  const fs::path path = dir_ / "family.ign";
  std::ofstream(path, std::ios::binary) << text;
  settings::SettingsImage im;
  // A plain window refuses the changed version, while one started with --service=5 accepts it.
  EXPECT_FALSE(commands::LoadAsOpenWould(plain, path.string(), im));
  window_.reset();
  TMainForm& service = Make({"--service=5"});
  EXPECT_TRUE(commands::LoadAsOpenWould(service, path.string(), im));
}

TEST_F(CommandsTest, ServiceModeShowsTheServiceMenuAndTakesItsPort) {
  TMainForm& plain = Make();
  // Without --service, the service menu and the self-test button are hidden. isVisibleTo judges
  // against the window, which is not shown here.
  EXPECT_FALSE(Find<QMenu>("MenuServis")->menuAction()->isVisible());
  EXPECT_FALSE(plain.ServiceMode());
  EXPECT_FALSE(Find<QWidget>("ButtonSelftest")->isVisibleTo(&plain));
  window_.reset();
  TMainForm& w = Make({"--service=5"});
  EXPECT_TRUE(w.ServiceMode());
  EXPECT_TRUE(Find<QMenu>("MenuServis")->menuAction()->isVisible());
  EXPECT_TRUE(Find<QAction>("MenuSaveAllNew")->isEnabled());
  // The number after --service becomes the link's port choice.
  EXPECT_EQ(w.Link().PortChoice, 5);
  EXPECT_TRUE(Find<QWidget>("ButtonSelftest")->isVisibleTo(&w));
}

TEST_F(CommandsTest, SettingsFileOnTheCommandLineIsShownAndSavedUnchanged) {
  Make();
  const fs::path some = WriteSettings("some.ign", 5);
  settings::SettingsImage expected;
  {
    files::IgnReadOptions o;
    // The expected image is read with the window's defaults, as the window reads files.
    o.defaults = &window_->Defaults();
    files::LoadIgnFile(expected, some.string(), -1, o);
  }
  window_.reset();
  // DEUTSCH comes first, then two paths. Only the first path is opened, so the missing second.ign
  // gives no error box.
  TMainForm& w = Make({"DEUTSCH", some.string(), (dir_ / "second.ign").string()});
  EXPECT_EQ(w.Image().b(AdrbLimiter), expected.b(AdrbLimiter));
  EXPECT_EQ(w.CurrentFileName(), some.string());
  EXPECT_EQ(w.Recent().Entries().front(), some.string());
  EXPECT_TRUE(w.windowTitle().endsWith(QString::fromStdString(some.string())));
  EXPECT_TRUE(text::RecordedMessages().empty()) << "only the first path is opened";

  const fs::path out = dir_ / "out.ign";
  dialogs_->answers = {out.string()};
  Find<QAction>("MenuSave")->trigger();
  ASSERT_TRUE(fs::exists(out));
  // The saved out.ign is compared with some.ign by the command-line diff tool, with its output
  // discarded, and exit status 0 is expected.
  const std::string cli = std::string(RAVSET2_BIN_DIR) + "/ravset2-cli diff '" + some.string() +
                          "' '" + out.string() + "' > /dev/null";
  EXPECT_EQ(std::system(cli.c_str()), 0) << cli;
}

TEST_F(CommandsTest, UnreadableFileOnTheCommandLineStartsWithWhatTheProgramHad) {
  // A missing file on the command line gives one open error and leaves no file name, and start-up
  // still completes.
  TMainForm& w = Make({(dir_ / "gone.ign").string()});
  ASSERT_EQ(text::RecordedMessages().size(), 1u);
  EXPECT_EQ(text::RecordedMessages()[0].text, "Open file error!");
  EXPECT_EQ(w.CurrentFileName(), "");
  EXPECT_TRUE(w.StartupComplete());
}

TEST_F(CommandsTest, SettingsComeBackOnTheNextStart) {
  // One serial line is offered so that a port item appears in the menu.
  ports_->Line("/dev/ttyUSB0");
  TMainForm& w = Make();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  w.setGeometry(screen.x() + 40, screen.y() + 30, 600, 400);
  Find<QAction>("MenuGerman")->trigger();
  // Ticks the window up to 40 times, until the third port item becomes visible.
  for (int i = 0; i < 40 && !Find<QAction>("MenuComItem3")->isVisible(); ++i) w.Tick();
  Find<QAction>("MenuComItem3")->trigger();
  ASSERT_EQ(w.Link().PortChoice, 33);
  const fs::path a = WriteSettings("a.ign", 1);
  const fs::path b = WriteSettings("b.ign", 2);
  // Two opens in turn, a then b, make b current and a the second entry.
  dialogs_->answers = {a.string(), b.string()};
  Find<QAction>("MenuOpen")->trigger();
  Find<QAction>("MenuOpen")->trigger();
  const settings::SettingsImage image = w.Image();
  w.close();
  window_.reset();
  // The language is set back to English, so German on the next start can only come from the stored
  // settings.
  text::SetCurrentLanguage(text::kEnglish);

  TMainForm& again = Make();
  // Geometry, language, port choice, current and dialog file names, recent list and image all come
  // back, and the first-start state is over.
  EXPECT_EQ(again.geometry(), QRect(screen.x() + 40, screen.y() + 30, 600, 400));
  EXPECT_EQ(text::CurrentLanguage(), text::kGerman);
  EXPECT_EQ(again.Link().PortChoice, 33);
  EXPECT_EQ(again.CurrentFileName(), b.string());
  EXPECT_EQ(again.DialogFileName(), b.string());
  EXPECT_EQ(again.Recent().Entries(), (std::vector<std::string>{b.string(), a.string()}));
  EXPECT_EQ(Caption(1), QStringLiteral("1 a"));
  EXPECT_EQ(again.Image(), image);
  EXPECT_FALSE(again.FirstStart());
}

TEST_F(CommandsTest, WindowSavedOnAScreenThatIsGoneComesBackOnAPresentOne) {
  fs::create_directories(dir_ / "data");
  std::ofstream(dir_ / "data" / "application.ini")
      << "[FORM_HLAV]\nLeft=9000\nTop=7000\nWidth=5000\nHeight=700\n";
  TMainForm& w = Make();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(w.geometry())) << w.geometry().x() << "," << w.geometry().y();
  EXPECT_EQ(w.width(), screen.width()) << "shrunk to the screen";
}

TEST_F(CommandsTest, DamagedSettingsStayUntilSomethingChangesAndAreKeptAsBad) {
  fs::create_directories(dir_ / "data");
  const fs::path ini = dir_ / "data" / "application.ini";
  // Bytes that do not parse as ini, with a NUL in the middle.
  static constexpr char kGarbage[] = "\x01\x02garbage\0[[[\nno=section\n";
  // sizeof counts the terminating NUL, so one is subtracted; the inner NUL stays because the
  // length is given.
  const std::string garbage(kGarbage, sizeof kGarbage - 1);  // the NUL inside counts
  std::ofstream(ini, std::ios::binary) << garbage;
  TMainForm& w = Make();
  // Unreadable settings count as a first start.
  EXPECT_TRUE(w.FirstStart());
  w.close();
  window_.reset();
  // Closing without a change leaves the damaged file byte for byte and makes no .bad copy.
  EXPECT_EQ(Slurp(ini), garbage) << "nothing changed: the file stays";
  EXPECT_FALSE(fs::exists(dir_ / "data" / "application.ini.bad"));

  Make();
  // Changing the language forces a write on close. The damaged content ends up in
  // application.ini.bad, and the new file holds Language 3.
  Find<QAction>("MenuCzech")->trigger();
  window_->close();
  window_.reset();
  EXPECT_EQ(Slurp(dir_ / "data" / "application.ini.bad"), garbage);
  files::IniFile stored;
  ASSERT_TRUE(stored.Load(ini.string()));
  EXPECT_EQ(stored.ReadInteger(files::APP_SECTION, "Language", -1), 3);
}

// Pictures of the File menu with recent files and of the service menu, in all three languages.
TEST_F(CommandsTest, FileMenuPictures) {
  // One pass per language builds a service-mode window with three recent files, one name with a
  // space and one with non-ASCII letters. Quick-save is allowed so that its entry shows enabled.
  for (int language : {text::kEnglish, text::kGerman, text::kCzech}) {
    TMainForm& w = Make({"--service"});
    w.SetLanguage(language);
    for (const char* n : {"road.ign", "track day.ign", "řízení_002.ign"})
      ASSERT_TRUE(commands::LoadSettingsFile(w, WriteSettings(n, 1).string()));
    w.AllowSaveVersion();
    w.show();
    for (const char* name : {"MenuFile", "MenuServis"}) {
      QMenu* m = Find<QMenu>(name);
      // Each menu is popped up, its events are processed so it is laid out, and it is grabbed as
      // an image. The image is saved beside the bin folder, named by menu and language number.
      m->popup(w.mapToGlobal(QPoint(10, 10)));
      QCoreApplication::processEvents();
      const QImage img = m->grab().toImage();
      EXPECT_GT(img.width(), 100);
      const QString out = QStringLiteral(RAVSET2_BIN_DIR "/../shell_%1_%2.png")
                              .arg(QString::fromLatin1(name))
                              .arg(language);
      EXPECT_TRUE(img.save(out));
      m->hide();
    }
    // Each language gets its own window.
    window_.reset();
  }
}

}  // namespace
}  // namespace ravset::shell

#include "CommandsTest.moc"
