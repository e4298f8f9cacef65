// The Test page's live values and the self-test against the simulated unit on a
// pseudo-terminal, through the real window on its 55 ms timer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "Pictures.h"
#include "link/CCOMCOM.h"
#include "monitor/model/LiveDecoder.h"
#include "shell/MainForm.h"
#include "shell/MainPageHost.h"
#include "shell/pages/PageRegistry.h"
#include "sim/PtyServer.h"
#include "text/LangText.h"

namespace ravset::shell {
namespace {

namespace fs = std::filesystem;
constexpr int kTestPage = 9;

class LiveWindowTest : public ::testing::Test {
 protected:
  void Start(const sim::SimConfig& config, bool service = false) {
    text::SetCurrentLanguage(text::kEnglish);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ravset2-live-e2e-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("RAVSET2_DATA_DIR", (dir_ / "data/").c_str(), 1);
    std::string error;
    ASSERT_TRUE(sim_.Start(config, &error)) << error;
    ShellOptions o;
    o.extraPorts = {sim_.Path()};
    o.handOverPath = (dir_ / "handover").string();
    o.startTimer = true;
    if (service) o.args = {"--service"};
    window_ = std::make_unique<TMainForm>(o);
    window_->Startup();
    const int port = window_->Link().PortNumber(sim_.Path());
    ASSERT_GT(port, 0);
    window_->Link().PortChoice = port;
    window_->resize(1280, 800);
    window_->show();
    window_->Pages().SetActive(kTestPage);
  }
  void TearDown() override {
    window_.reset();
    sim_.Stop();
    unsetenv("RAVSET2_DATA_DIR");
    fs::remove_all(dir_);
  }
  bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (done()) return true;
      ::usleep(2000);
    }
    return false;
  }
  QString Text(const char* name) {
    auto* l = window_->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
  }
  QString Report() {
    auto* m = window_->findChild<QPlainTextEdit*>(QStringLiteral("MemoSelftest"));
    return m ? m->toPlainText() : QString();
  }
  bool Connected() { return window_->Link().Connected.load() != 0; }
  // Connects, waits for live data, starts the self-test and waits for its result, which
  // LabelSelftest shows; MemoSelftest holds the report lines.
  bool RunSelftest() {
    if (!WaitFor([&] { return Connected() && window_->PageHostPart().Monitor().HaveData(); },
                 30000))
      return false;
    window_->findChild<QAbstractButton*>(QStringLiteral("ButtonSelftest"))->click();
    return WaitFor([&] { return Text("LabelSelftest").startsWith(QStringLiteral("Result ")); },
                   30000);
  }
  QColor SelftestBackground() {
    return window_->findChild<QLabel*>(QStringLiteral("LabelSelftest"))
        ->palette()
        .color(QPalette::Window);
  }
  // The report's lines: time stamp, the status bar's unit text, then the numbered checks.
  QStringList ReportLines() {
    QStringList lines = Report().split(QLatin1Char('\n'));
    if (lines.size() < 6) return lines;
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral(R"(^Selftest: \d\d\.\d\d\.\d{4}-\d\d:\d\d:\d\d$)"))
            .match(lines[0])
            .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], window_->StatusPanelText(4));
    return lines;
  }

  fs::path dir_;
  sim::PtyServer sim_;
  std::unique_ptr<TMainForm> window_;
};

TEST_F(LiveWindowTest, TestPageLabelsFollowTheEngineSpeed) {
  Start(sim::SimConfig{});
  ASSERT_TRUE(window_->findChild<QLabel*>(QStringLiteral("LabelRpm")));
  const QString noData = Text("LabelRpm");
  EXPECT_TRUE(noData.contains(QStringLiteral("---"))) << noData.toStdString();
  std::set<QString> seen;
  ASSERT_TRUE(WaitFor(
      [&] {
        const QString t = Text("LabelRpm");
        if (!t.contains(QStringLiteral("---"))) seen.insert(t);
        return seen.size() >= 3;
      },
      40000))
      << "engine speed texts seen: " << seen.size();
  // With live values in every language: nothing cut off, and a picture to look at.
  auto* tabs = window_->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  ASSERT_NE(tabs, nullptr);
  QWidget* page = tabs->widget(kTestPage);
  for (int lang : {text::kEnglish, text::kGerman, text::kCzech}) {
    // The next block decodes in the new language.
    const QString before = Text("LabelAdvance1");
    window_->SetLanguage(lang);
    // The hour meter's caption is written over by its value again after the switch.
    const QRegularExpression hours(QStringLiteral(" = \\d+:\\d\\d "));
    EXPECT_TRUE(WaitFor(
        [&] {
          return (lang == text::kEnglish || Text("LabelAdvance1") != before) &&
                 Text("LabelHourMeter").contains(hours);
        },
        5000))
        << Text("LabelHourMeter").toStdString();
    // A screen reader names every live value by its caption in the window's language.
    for (int id = 0; id < monitor::LiveLabelCount; ++id) {
      const std::string_view name = monitor::LabelObjectName(id);
      auto* l = page->findChild<QLabel*>(
          QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
      ASSERT_NE(l, nullptr) << name;
      const std::string_view caption = text::ResolveLangText(monitor::LabelCaption(id), lang);
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(l);
      ASSERT_NE(a, nullptr) << name;
      EXPECT_EQ(a->text(QAccessible::Name).toStdString(), caption) << name << " " << lang;
    }
    const char* suffix = lang == text::kEnglish ? "en" : lang == text::kGerman ? "de" : "cs";
    for (const std::string& c : testing::Clipped(page)) ADD_FAILURE() << suffix << ": " << c;
    const QString file =
        testing::PictureDir(QStringLiteral("live")) +
        QStringLiteral("/test-page-%1%2.png").arg(QLatin1String(suffix), testing::ScaleSuffix());
    EXPECT_TRUE(window_->grab().save(file)) << file.toStdString();
  }
}

// The self-test through the window: the result label, its colour and the report's lines.
struct SelftestCase {
  const char* name;
  sim::SelftestFault fault;
  const char* result;
  QColor colour;
  const char* powerout1;  // the output-1 line, a pattern for the voltages
};

class LiveSelftestTest : public LiveWindowTest,
                         public ::testing::WithParamInterface<SelftestCase> {};

TEST_P(LiveSelftestTest, EndsWithTheResultAndTheReportLines) {
  const SelftestCase& c = GetParam();
  sim::SimConfig config;
  config.selftest_fault = c.fault;
  Start(config, /*service=*/true);
  ASSERT_TRUE(RunSelftest()) << Text("LabelSelftest").toStdString();
  // The self-test and the service values are shown in service mode.
  for (const char* shown : {"MemoSelftest", "LabelSelftest", "LabelTest1", "LabelTest6"})
    EXPECT_TRUE(window_->findChild<QWidget*>(QLatin1String(shown))->isVisible()) << shown;
  const QString file =
      testing::PictureDir(QStringLiteral("live")) +
      QStringLiteral("/selftest-%1%2.png").arg(QLatin1String(c.name), testing::ScaleSuffix());
  EXPECT_TRUE(window_->grab().save(file)) << file.toStdString();
  EXPECT_EQ(Text("LabelSelftest"), QLatin1String(c.result));
  EXPECT_EQ(SelftestBackground(), c.colour);
  const QStringList lines = ReportLines();
  ASSERT_EQ(lines.size(), 6) << Report().toStdString();
  EXPECT_EQ(lines[2], QStringLiteral("1) servo: OK"));
  EXPECT_EQ(lines[3], QStringLiteral("2) tacho: OK (5000=5000)      PickUp1: OK    PickUp2: OK"));
  EXPECT_TRUE(QRegularExpression(QLatin1String(c.powerout1)).match(lines[4]).hasMatch())
      << lines[4].toStdString();
  EXPECT_EQ(lines[5], QStringLiteral("4) Powerout2 - In0: OK        In1: OK"));
}

INSTANTIATE_TEST_SUITE_P(
    Unit, LiveSelftestTest,
    ::testing::Values(SelftestCase{"AllReactionsEndOk", sim::SelftestFault::None, "Result OK...",
                                   QColor(Qt::green),
                                   R"(^3\) Powerout1: OK \(4\.9\d\d->2\.[45]\d\d\)$)"},
                      // Output 1 never pulls the line down: start and end both near 5 V.
                      SelftestCase{"FailingOutputEndsInError", sim::SelftestFault::Powerout1,
                                   "Result ERROR...", QColor(Qt::red),
                                   R"(^3\) Powerout1: ERROR \(4\.9\d\d->4\.9\d\d\)$)"}),
    [](const ::testing::TestParamInfo<SelftestCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ravset::shell
