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

#include "files/IgnWriter.h"
#include "link/MemorySerial.h"
#include "settings/Layout.h"
#include "shell/MainForm.h"
#include "shell/MainPageHost.h"
#include "shell/commands/FileCommands.h"
#include "shell/pages/Controls.h"
#include "shell/pages/PageIndex.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {
namespace {

namespace fs = std::filesystem;
using namespace settings;

class PagesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    text::ClearRecordedMessages();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ravset2-pages-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("RAVSET2_DATA_DIR", (dir_ / "data/").c_str(), 1);
    ShellOptions o;
    o.startTimer = false;
    o.handOverPath = (dir_ / "handover").string();
    o.backend = std::make_shared<link::MemoryBackend>();
    w_ = std::make_unique<TMainForm>(o);
    w_->Startup();
    w_->resize(1280, 800);
    w_->show();
  }
  void TearDown() override {
    w_.reset();
    unsetenv("RAVSET2_DATA_DIR");
    text::SetCurrentLanguage(text::kEnglish);
    fs::remove_all(dir_);
  }
  SpinField* Spin(const char* name) { return w_->findChild<SpinField*>(QString::fromLatin1(name)); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) w_->Tick();
  }
  void Type(SpinField* s, const char* text) {
    s->setFocus();
    s->Edit()->selectAll();
    QTest::keyClicks(s->Edit(), QString::fromLatin1(text));
    QTest::keyClick(s->Edit(), Qt::Key_Return);
  }

  fs::path dir_;
  std::unique_ptr<TMainForm> w_;
};

TEST_F(PagesWindowTest, ThreeArrowClicksOnTheWindowTickApplyOnce) {
  w_->Pages().SetActive(kPageMiscellaneous);
  SpinField* lim = Spin("UpDownLimiter");
  ASSERT_NE(lim, nullptr);
  EXPECT_EQ(lim->Edit()->text(), QStringLiteral("11,000"));
  const int applies = w_->Params().ApplyCount();
  const int slot = w_->History().current();
  for (int i = 0; i < 3; ++i) {
    lim->stepUp();
    Ticks(1);
  }
  Ticks(3);
  EXPECT_EQ(w_->Params().ApplyCount(), applies);
  Ticks(1);
  EXPECT_EQ(w_->Params().ApplyCount(), applies + 1);
  EXPECT_EQ(w_->Image().b(AdrbLimiter), 113);
  EXPECT_EQ(w_->History().current(), (slot + 1) % kHistorySlots);
  EXPECT_TRUE(w_->findChild<QAction*>(QStringLiteral("MenuZpet"))->isEnabled());
}

TEST_F(PagesWindowTest, OpeningAFileReloadsThePagesWithoutAnApply) {
  SettingsImage img = w_->Image();
  img.setB(AdrbLimiter, 150);
  img.setB(AdrbTachoCorrection, 90);
  const std::string path = (dir_ / "x.ign").string();
  ASSERT_TRUE(files::WriteIgnFile(path, img, files::IgnWriteInfo{}));
  w_->Pages().SetActive(kPageMiscellaneous);
  const int applies = w_->Params().ApplyCount();
  ASSERT_TRUE(commands::LoadSettingsFile(*w_, path));
  Ticks(8);
  EXPECT_EQ(w_->Params().ApplyCount(), applies);
  EXPECT_EQ(Spin("UpDownLimiter")->value(), 15000);
  w_->Pages().SetActive(kPageBike);
  EXPECT_EQ(Spin("UpDownRpmKorekce")->value(), -10);
  EXPECT_EQ(w_->Params().ApplyCount(), applies);
}

TEST_F(PagesWindowTest, UndoAndRedoThroughTheMenuRestorePageAndImage) {
  w_->Pages().SetActive(kPageMiscellaneous);
  Type(Spin("UpDownLimiter"), "12000");
  EXPECT_EQ(w_->Image().b(AdrbLimiter), 120);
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

TEST_F(PagesWindowTest, TestButtonsReachTheNextPollOnce) {
  w_->Pages().SetActive(kPageTest);
  w_->findChild<QAbstractButton*>(QStringLiteral("ButtonTestIgn1"))->click();
  w_->findChild<QAbstractButton*>(QStringLiteral("ButtonTest02"))->click();
  uint8_t request[150] = {};
  w_->PageHostPart().TakeTestFlags(request);
  EXPECT_EQ(request[20], 1);
  EXPECT_EQ(request[21], 2);
  uint8_t again[150] = {};
  w_->PageHostPart().TakeTestFlags(again);
  EXPECT_EQ(again[20], 0);
  EXPECT_EQ(again[21], 0);
}

TEST_F(PagesWindowTest, PicturesOfThePagesInTheWindow) {
  const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../pictures/pages");
  QDir().mkpath(dir);
  for (int lang : {text::kEnglish, text::kCzech}) {
    w_->SetLanguage(lang);
    for (PageIndex p : {kPageMiscellaneous, kPageBike, kPageTest}) {
      w_->Pages().SetActive(p);
      QCoreApplication::processEvents();
      const QString file =
          dir +
          QStringLiteral("/window-%1-%2.png").arg(p).arg(lang == text::kEnglish ? "en" : "cs");
      EXPECT_TRUE(w_->grab().save(file));
    }
  }
}

}  // namespace
}  // namespace ravset::shell
