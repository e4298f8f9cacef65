// The window against the simulated unit on a pseudo-terminal, on its real
// 55 ms timer: connect, check, read, program, unplug and the port hand-over.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "TestPaths.h"
#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "link/CCOMCOM.h"
#include "link/PortMenu.h"
#include "link/Sequencer.h"
#include "mapeditor/widget/TTab.h"
#include "monitor/widget/TFormMon.h"
#include "settings/FieldCatalog.h"
#include "settings/Layout.h"
#include "shell/MainForm.h"
#include "shell/ShellTexts.h"
#include "shell/commands/BackupCommands.h"
#include "shell/commands/FileCommands.h"
#include "shell/commands/UnitCommands.h"
#include "shell/commands/UnprogrammedChanges.h"
#include "shell/pages/PageIndex.h"
#include "sim/PtyServer.h"
#include "text/LangText.h"

namespace ravset::shell {
namespace {

namespace fs = std::filesystem;

class SimulatedUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ravset2-shell-e2e-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("RAVSET2_DATA_DIR", (dir_ / "data/").c_str(), 1);
    std::string error;
    ASSERT_TRUE(sim_.Start(sim::SimConfig{}, &error)) << error;
    ShellOptions o;
    o.extraPorts = {sim_.Path()};
    o.handOverPath = (dir_ / "handover").string();
    o.startTimer = startTimer_;
    window_ = std::make_unique<TMainForm>(o);
    window_->Startup();
    // Only the simulated unit's port, so the search does not wait on the
    // machine's own serial ports.
    port_ = window_->Link().PortNumber(sim_.Path());
    ASSERT_GT(port_, 0);
    window_->Link().PortChoice = port_;
  }
  void TearDown() override {
    window_.reset();
    sim_.Stop();
    unsetenv("RAVSET2_DATA_DIR");
    fs::remove_all(dir_);
  }

  QString LineText(const char* label) {
    auto* l = window_->findChild<QLabel*>(QString::fromLatin1(label));
    return l && l->isVisibleTo(window_.get()) ? l->text() : QString();
  }
  // Runs the window until the condition holds; every text the three message
  // labels showed on the way is kept in seen_.
  bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      for (const char* l : {"LabelConnection", "LabelResult", "LabelCongruence"})
        if (!LineText(l).isEmpty()) seen_.insert(LineText(l));
      if (done()) return true;
      ::usleep(2000);
    }
    return false;
  }
  bool Shown(const char* text) { return seen_.count(QString::fromUtf8(text)) != 0; }
  bool ReadEnabled() {
    return window_->findChild<QPushButton*>(QStringLiteral("ButtonRead"))->isEnabled();
  }
  bool Connect() {
    return WaitFor([&] { return ReadEnabled() && Shown("Checking: OK"); });
  }
  // Connected, read, and the limiter lowered by one step as an edit; returns the unit's value
  // (-1 when a step failed).
  int ReadAndEditLimiter() {
    if (!Connect()) return -1;
    commands::Read(*window_);
    if (!WaitFor([&] { return Shown("Verify: OK"); })) return -1;
    const int limiter = window_->Image().b(settings::AdrbLimiter);
    window_->Image().setB(settings::AdrbLimiter, limiter - 1);
    window_->History().Commit();
    if (!WaitFor([&] { return window_->UnitRequest() == 0; })) return -1;
    return limiter;
  }

  bool startTimer_ = true;
  fs::path dir_;
  sim::PtyServer sim_;
  std::unique_ptr<TMainForm> window_;
  int port_ = 0;
  std::set<QString> seen_;
};

TEST_F(SimulatedUnitTest, ConnectsChecksAndEnablesTheUnitCommands) {
  ASSERT_TRUE(Connect());
  for (const char* name : {"MenuRead", "MenuVerify", "MenuProgram", "MenuReset"})
    EXPECT_TRUE(window_->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
  // The check read the information block: the unit panel shows the identification texts.
  const std::string name(
      window_->Link().Link.UnitName,
      strnlen(window_->Link().Link.UnitName, sizeof window_->Link().Link.UnitName));
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(window_->StatusPanelText(4).toStdString(),
            "Unit = --   " + name + "   Date = --   --:--");

  // A picture of the connected window at the size the program is laid out for,
  // kept in the build folder for a look by eye (not compared).
  // The README's pictures come from here too (scripts/update-screenshots).
  window_->resize(1280, 800);
  window_->show();
  auto* pages = window_->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  ASSERT_NE(pages, nullptr);
  const auto shot = [&](int page, const char* file) {
    pages->setCurrentIndex(page);
    QCoreApplication::processEvents();
    const QImage img = window_->grab().toImage();
    EXPECT_EQ(img.size(), QSize(1280, 800));
    EXPECT_TRUE(img.save(QStringLiteral(RAVSET2_BIN_DIR "/../") + QLatin1String(file))) << file;
  };
  shot(kPageMiscellaneous, "shell_window_connected.png");
  shot(kPageBike, "shell_window_page.png");
  auto* advance = window_->findChild<mapeditor::TTab*>(QStringLiteral("TabAdvance"));
  ASSERT_NE(advance, nullptr);
  advance->Command(7);   // surface
  advance->Command(17);  // first isometric view
  shot(kPageAdvance, "shell_window_map3d.png");
}

// The window's timer stopped: only the link's news moves the sequencer on.
class SimulatedUnitNoTimer : public SimulatedUnitTest {
 protected:
  SimulatedUnitNoTimer() { startTimer_ = false; }
};

// Between ticks the window steps on the link's news (port open, answer in, job ended): after the
// one tick that starts the search, the unit is found, checked and read without another tick.
TEST_F(SimulatedUnitNoTimer, StepsOnTheLinksNewsBetweenTicks) {
  window_->Tick();
  window_->Tick();  // the sequencer's first step: the listing, a probe on the unit's port
  const int32_t ticks = window_->TickCounter();
  ASSERT_TRUE(WaitFor([&] { return Shown("Checking: OK"); }, 10000));
  ASSERT_TRUE(WaitFor([&] { return window_->Seq().SeqState == link::SEQ_IDLE; }, 5000));
  commands::Read(*window_);
  ASSERT_TRUE(WaitFor([&] { return Shown("Verify: OK"); }, 10000));
  EXPECT_EQ(window_->Image().bytes(), sim_.Settings());
  EXPECT_EQ(window_->TickCounter(), ticks) << "no tick was needed";
}

TEST_F(SimulatedUnitTest, PickupMonitorShowsTheUnitsCapturesAndDamagedOnesSlowThePolls) {
  ASSERT_TRUE(Connect());
  window_->findChild<QAction*>(QStringLiteral("MenuMonPu"))->trigger();
  monitor::PickupMonitor& pickup = window_->Pickup();
  ASSERT_TRUE(pickup.IsShown());
  EXPECT_TRUE(pickup.WantsStream());
  ASSERT_TRUE(WaitFor(
      [&] { return pickup.Monitor()->Synchronized() && pickup.Monitor()->EventCount() > 10; }));
  EXPECT_GT(pickup.Monitor()->Rpm(), 100);
  EXPECT_EQ(window_->DividerMask(), 1u);
  pickup.Window()->resize(900, 620);
  QCoreApplication::processEvents();
  EXPECT_TRUE(pickup.Window()->ExportPng(QStringLiteral(RAVSET2_BIN_DIR "/../shell_pickup.png")));

  // Every stream damaged on the way: the sequencer steps every 4th, then every 8th tick.
  sim_.SetFault(sim::FaultKind::Capture, 1.0);
  ASSERT_TRUE(WaitFor([&] { return window_->DividerMask() == 3u; }));
  ASSERT_TRUE(WaitFor([&] { return window_->DividerMask() == 7u; }));
  // Paused: no more streams are asked for, and the divider comes back to 1.
  pickup.Window()->findChild<QPushButton*>(QStringLiteral("ButtonPause"))->click();
  EXPECT_FALSE(pickup.WantsStream());
  EXPECT_TRUE(WaitFor([&] { return window_->DividerMask() == 1u; }, 3000));
}

TEST_F(SimulatedUnitTest, ReadVerifiesAndReportsIdenticalSettings) {
  ASSERT_TRUE(Connect());
  window_->findChild<QPushButton*>(QStringLiteral("ButtonRead"))->click();
  ASSERT_TRUE(WaitFor([&] {
    return Shown("Verify: OK") &&
           LineText("LabelCongruence") == QStringLiteral("Unit and PC settings are identical");
  }));
  EXPECT_EQ(window_->Image().bytes(), sim_.Settings());
  EXPECT_FALSE(window_->FirstStart());  // a read clears the new-installation flag
  EXPECT_FALSE(commands::HasUnprogrammedChanges(*window_)) << "nothing edited: no question";
}

TEST_F(SimulatedUnitTest, AutomaticPortMenuShowsRadioItemsWithTheConnectedOneChecked) {
  window_->Link().PortChoice = 0;
  ASSERT_TRUE(Connect());
  int checked = 0;
  int radios = 0;
  for (int i = 3; i < link::kPortMenuItems; ++i) {
    auto* a = window_->findChild<QAction*>(QStringLiteral("MenuComItem%1").arg(i));
    if (!a->isVisible()) continue;
    ++radios;
    EXPECT_TRUE(a->actionGroup() && a->actionGroup()->isExclusive()) << a->text().toStdString();
    if (a->isChecked()) {
      ++checked;
      EXPECT_TRUE(a->text().startsWith(QStringLiteral("COM&%1").arg(port_)));
    }
  }
  EXPECT_GT(radios, 0);
  EXPECT_EQ(checked, 1);
}

TEST_F(SimulatedUnitTest, ProgramAfterAnEditSavesIntoTheUnit) {
  const int limiter = ReadAndEditLimiter();
  ASSERT_GE(limiter, 0);
  seen_.clear();
  window_->findChild<QPushButton*>(QStringLiteral("ButtonProgram"))->click();
  ASSERT_TRUE(WaitFor([&] { return Shown("Program device: OK"); }, 40000));
  EXPECT_TRUE(Shown("Saving:"));
  EXPECT_EQ(sim_.Settings()[settings::AdrbLimiter], limiter - 1);
}

TEST_F(SimulatedUnitTest, UnpluggingDropsTheConnectionAndTheSearchGoesOn) {
  ASSERT_TRUE(Connect());
  sim_.Unplug();
  ASSERT_TRUE(WaitFor([&] { return !ReadEnabled(); }));
  EXPECT_EQ(window_->Link().Connected.load(), 0);
  EXPECT_TRUE(WaitFor(
      [&] { return LineText("LabelConnection") == QStringLiteral("No connection with PC..."); }));
  EXPECT_EQ(window_->StatusPanelText(4), QStringLiteral("not connected"));
}

TEST_F(SimulatedUnitTest, HandOverReleasesAndRetakesThePort) {
  ASSERT_TRUE(Connect());
  window_->HandOverMessage(port_, kHandOverRelease);
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("(Disconnected by bootloader)")))
      << window_->windowTitle().toStdString();
  ASSERT_TRUE(WaitFor([&] { return !ReadEnabled(); }));
  EXPECT_EQ(window_->Link().Enabled.load(), 0);
  // A retake for a port that was not released changes nothing.
  window_->HandOverMessage(port_ + 1, kHandOverRetake);
  EXPECT_EQ(window_->Link().Enabled.load(), 0);
  seen_.clear();
  window_->HandOverMessage(port_, kHandOverRetake);
  EXPECT_FALSE(window_->windowTitle().contains(QStringLiteral("bootloader")));
  EXPECT_TRUE(Connect());
}

TEST_F(SimulatedUnitTest, ProgramBacksUpTheUnitFirstAndTheBackupOpensAgain) {
  const int limiter = ReadAndEditLimiter();
  ASSERT_GE(limiter, 0);
  const auto before = sim_.Settings();
  seen_.clear();
  window_->findChild<QPushButton*>(QStringLiteral("ButtonProgram"))->click();
  ASSERT_TRUE(WaitFor([&] { return Shown("Program device: OK"); }, 40000));

  const auto rows = commands::BackupRows(*window_);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].differingFields, 1) << "the limiter";
  settings::SettingsImage backup;
  ASSERT_EQ(files::LoadIgnFile(backup, rows[0].entry.path, -1, {}).status,
            files::IgnLoadStatus::Loaded);
  for (const settings::FieldDef& f : settings::kFields) {
    if (!f.inFile() || f.fileReadOnly()) continue;
    for (int i = f.offset; i < f.end(); ++i)
      ASSERT_EQ(backup.b(i), before[static_cast<std::size_t>(i)]) << f.name;
  }
  // Opened as Open does: the unit's earlier limiter is back in the program.
  ASSERT_TRUE(commands::LoadSettingsFile(*window_, rows[0].entry.path));
  EXPECT_EQ(window_->Image().b(settings::AdrbLimiter), limiter);
}

// Answers the next modal question by the objectName of its button.
void AnswerQuestion(const char* button, bool dontAskAgain = false) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, button, dontAskAgain] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll->stop();
    poll->deleteLater();
    if (dontAskAgain) box->checkBox()->setChecked(true);
    box->findChild<QPushButton*>(QString::fromLatin1(button))->click();
  });
  poll->start(10);
}

TEST_F(SimulatedUnitTest, ClosingWithUnprogrammedChangesAsksAndProgramNowClosesAfterwards) {
  const int limiter = ReadAndEditLimiter();
  ASSERT_GE(limiter, 0);
  EXPECT_TRUE(commands::HasUnprogrammedChanges(*window_));
  window_->show();

  AnswerQuestion("ButtonCancel");
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());

  seen_.clear();
  AnswerQuestion("ButtonProgramNow");
  EXPECT_FALSE(window_->close()) << "programs first";
  const bool closed = WaitFor([&] { return !window_->isVisible(); }, 40000);
  std::string seen;
  for (const QString& t : seen_) seen += t.toStdString() + " | ";
  ASSERT_TRUE(closed) << seen << " request " << window_->UnitRequest() << " state "
                      << window_->Seq().SeqState << " changes "
                      << commands::HasUnprogrammedChanges(*window_) << " any "
                      << window_->History().AnyChanged();
  EXPECT_TRUE(Shown("Program device: OK"));
  EXPECT_EQ(sim_.Settings()[settings::AdrbLimiter], limiter - 1);
}

TEST_F(SimulatedUnitTest, ProgramNowFromThePortMenuProgramsBeforeThePortGoes) {
  const int limiter = ReadAndEditLimiter();
  ASSERT_GE(limiter, 0);
  seen_.clear();
  AnswerQuestion("ButtonProgramNow");
  window_->PortMenuClick(0);  // COM offline
  EXPECT_NE(window_->Link().Connected.load(), 0) << "programs first";
  // The moment the port goes, the unit must already hold the edit.
  bool programmedFirst = false;
  const bool offline = WaitFor(
      [&] {
        if (window_->Link().Connected.load() != 0) return false;
        programmedFirst =
            Shown("Program device: OK") && sim_.Settings()[settings::AdrbLimiter] == limiter - 1;
        return true;
      },
      40000);
  ASSERT_TRUE(offline) << "request " << window_->UnitRequest() << " state "
                       << window_->Seq().SeqState;
  EXPECT_TRUE(programmedFirst);
  EXPECT_FALSE(commands::HasUnprogrammedChanges(*window_));
}

TEST_F(SimulatedUnitTest, TheQuestionCanBeTurnedOffAndGoingOfflineAsksToo) {
  ASSERT_GE(ReadAndEditLimiter(), 0);
  AnswerQuestion("ButtonCancel");
  window_->PortMenuClick(0);  // COM offline
  EXPECT_NE(window_->Link().Connected.load(), 0) << "cancelled: still connected";

  AnswerQuestion("ButtonGoOnAnyway", true);
  window_->PortMenuClick(0);
  EXPECT_EQ(window_->Link().Connected.load(), 0);
  files::IniFile ini;
  ASSERT_TRUE(ini.Load(window_->AppFilePaths().iniPath));
  EXPECT_EQ(files::LoadAppState(ini, {}).askUnprogrammed, 0);
}

}  // namespace
}  // namespace ravset::shell
