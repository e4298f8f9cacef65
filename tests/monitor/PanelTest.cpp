// The live panel and the self-test view on the offscreen platform: labels found by their
// control names, texts, colours, accessible names; against the simulated unit through the real
// link on the virtual clock; pictures for a look.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>
#include <string>

#include "LiveFixture.h"
#include "TestPaths.h"
#include "link/VirtualBench.h"
#include "monitor/model/LiveMonitor.h"
#include "monitor/widget/LivePanel.h"
#include "monitor/widget/SelftestView.h"
#include "settings/Colours.h"
#include "settings/Layout.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {

namespace st = ravset::settings;
using link::testing::VirtualBench;
using testing::Block;

QColor Back(const QLabel* l) {
  return l->palette().color(QPalette::Window);
}

void Save(QWidget& w, const char* name) {
  QApplication::processEvents();  // the layouts follow the new texts first
  const QString path = QString(RAVSET2_BIN_DIR) + "/../" + name;
  EXPECT_TRUE(w.grab().toImage().save(path)) << path.toStdString();
}

// The Test page's part that this library builds: values beside the self-test.
struct Page {
  explicit Page(LiveMonitor& m) : panel(new LivePanel(m)), selftest(new SelftestView(m)) {
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(panel);
    layout->addWidget(selftest);
    host.resize(1000, 760);
  }
  template <typename T = QLabel>
  T* Find(const char* name) {
    T* w = host.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Refresh() {
    panel->Refresh();
    selftest->Refresh();
  }
  QWidget host;
  LivePanel* panel;
  SelftestView* selftest;
};

TEST(LivePanel, ShowsTheDecodedTextsColoursAndStates) {
  text::SetCurrentLanguage(text::kEnglish);
  LiveMonitor m;
  Page page(m);
  st::SettingsImage image;
  image.setB(st::AdrbLimiter, 110);
  Block b;
  b.W(st::MonwRpm, 11000).B(st::MonbStatus, 0x01).W(st::MonwSupply, 6500);
  b.B(st::MonbErrors, 0x01).B(st::MonbFunctionsEnabled, 0x01).B(st::MonbChannels, 2);
  m.ShowLive(b.data(), image);
  page.Refresh();
  page.host.show();
  QLabel* rpm = page.Find("LabelRpm");
  ASSERT_NE(rpm, nullptr);
  EXPECT_EQ(rpm->text(), "RPM = 11000");
  EXPECT_EQ(rpm->accessibleName(), "Engine speed");
  EXPECT_EQ(Back(rpm), QColor(255, 0, 0));
  EXPECT_EQ(page.Find("LabelNapeti")->text(), "U = 6.5 [V]");
  EXPECT_EQ(page.Find<QProgressBar>("CGaugeRpm")->value(), 100);
  EXPECT_TRUE(page.Find("LabelEeDataErr")->isVisible());
  EXPECT_FALSE(page.Find("LabelAdvance3")->isVisible());
  EXPECT_FALSE(page.Find("LabelBlocking")->isEnabled());
  // Greyed out also after a signal colour came and went.
  m.ShowLive(Block().B(st::MonbFunctionsEnabled, 0x02).B(st::MonbFunctionsActive, 0x02).data(),
             image);
  page.Refresh();
  m.ShowLive(b.data(), image);
  page.Refresh();
  QLabel* blocking = page.Find("LabelBlocking");
  EXPECT_EQ(blocking->palette().color(QPalette::Disabled, QPalette::WindowText),
            QApplication::palette(blocking).color(QPalette::Disabled, QPalette::WindowText));
  EXPECT_TRUE(page.Find("LabelKillSwitch")->isEnabled());
  // Without live data the labels fall back to their dash forms and the face colour.
  m.ShowLive(nullptr, image);
  page.Refresh();
  EXPECT_EQ(rpm->text(), "RPM = ---");
  EXPECT_EQ(Back(rpm), QApplication::palette(rpm).color(QPalette::Window));
  EXPECT_FALSE(page.Find("LabelEeDataErr")->isVisible());
  // Every value label has its caption as accessible name, also in German.
  text::SetCurrentLanguage(text::kGerman);
  page.panel->Retranslate();
  for (int id = 0; id < LiveLabelCount; ++id) {
    const QLabel* l = page.host.findChild<QLabel*>(QString::fromLatin1(
        LabelObjectName(id).data(), static_cast<qsizetype>(LabelObjectName(id).size())));
    ASSERT_NE(l, nullptr) << LabelObjectName(id);
    EXPECT_FALSE(l->accessibleName().isEmpty()) << LabelObjectName(id);
  }
  EXPECT_EQ(rpm->accessibleName(), "Drehzahl");
  text::SetCurrentLanguage(text::kEnglish);
}

TEST(LivePanel, SignedCheckBoxAsksForTheBlockAgain) {
  LiveMonitor m;
  Page page(m);
  st::SettingsImage image;
  m.Options().propSigned = {};
  page.panel->SetServiceMode(true);
  Block b;
  b.W(st::MonwTestFirst + 5, 0xFFFF);
  int reshows = 0;
  QObject::connect(page.panel, &LivePanel::reshowRequested, [&] {
    ++reshows;
    m.ShowLive(b.data(), image);
    page.Refresh();
  });
  m.ShowLive(b.data(), image);
  page.Refresh();
  EXPECT_EQ(page.Find("LabelTest6")->text(), "Prop1 = 65535 ");
  page.Find<QAbstractButton>("CheckBoxPropMon1")->click();
  EXPECT_EQ(reshows, 1);
  EXPECT_EQ(page.Find("LabelTest6")->text(), "Prop1 = -1 ");
}

TEST(LivePanel, HostedWithoutTheControlsAPageKeepsItself) {
  LiveMonitor m;
  QWidget host;
  new LivePanel(m, &host, /*signedBoxes=*/false);
  new SelftestView(m, &host, /*ownButton=*/false);
  EXPECT_EQ(host.findChild<QWidget*>("ButtonSelftest"), nullptr);
  EXPECT_EQ(host.findChild<QWidget*>("CheckBoxPropMon1"), nullptr);
  EXPECT_NE(host.findChild<QWidget*>("LabelSelftest"), nullptr);
  EXPECT_NE(host.findChild<QWidget*>("LabelTest6"), nullptr);
}

// The panel and the self-test view behind the real link, the sequencer and the simulated unit,
// on the virtual clock.
class PanelOnUnit : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    sim::SimConfig config;
    config.seed = 9;
    line = bench.AddUnit("/dev/ttyUSB0", config);
    bench.view.build_request = [this](uint8_t* r) { mon.PollLive(r); };
    bench.view.live_taken = [this](const uint8_t* b) {
      mon.ShowLive(b, bench.image, &bench.link().Capture);
      page.Refresh();
    };
    // The host's part of the start button: start, and restart a turning unit first.
    QObject::connect(page.selftest, &SelftestView::startRequested, [this] {
      if (mon.StartSelftest()) bench.seq().RequestReset();
      page.Refresh();
    });
    ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); }));
    bench.image.bytes() = line->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
    mon.SetUnitStatus("Velmotra VDI-12   240614B+");
    page.selftest->SetConnected(true);
    page.host.show();
  }
  void Step() {
    bench.Tick();
    mon.Tick();
    mon.Tick();
    page.selftest->Refresh();
  }
  // Clicks the start button of a running unit, which restarts it first; runs to the result and
  // returns the report as the view shows it.
  QString ClickSelftestAndWait() {
    EXPECT_TRUE(bench.TickUntil([&] { return mon.Display().values.rpm > 0; }, 100));
    QPushButton* button = page.Find<QPushButton>("ButtonSelftest");
    if (!button) return {};
    button->click();
    EXPECT_EQ(page.Find("LabelSelftest")->text(), "Restarting unit (60)...");
    for (int i = 0; i < 400 && mon.SelfTest().State() != SelftestResult; ++i) Step();
    return page.Find<QPlainTextEdit>("MemoSelftest")->toPlainText();
  }
  VirtualBench bench;
  std::shared_ptr<link::testing::SimLine> line;
  LiveMonitor mon;
  Page page{mon};
};

TEST_F(PanelOnUnit, LabelsFollowTheEngineSpeedTheUnitReports) {
  QLabel* rpm = page.Find("LabelRpm");
  ASSERT_NE(rpm, nullptr);
  std::set<QString> seen;
  // Eight seconds of the ride: start, idle, first gear.
  for (int i = 0; i < 75; ++i) {
    Step();
    if (mon.HaveData()) {
      EXPECT_EQ(rpm->text(), QString("RPM = %1").arg(mon.Display().values.rpm));
      seen.insert(rpm->text());
    }
  }
  EXPECT_GT(seen.size(), 10u);
  EXPECT_GT(mon.Display().values.rpm, 1500u);  // pulling through the first gear
  EXPECT_TRUE(page.Find("LabelMonSnimac1")->text().endsWith("is running, positive polarity"));
  EXPECT_EQ(Back(page.Find("LabelMonSnimac1")), QColor(0, 255, 0));
  EXPECT_EQ(page.Find("LabelMonPout1")->text(), "POUT1(Fuel pump) = YES");
  Save(page.host, "monitor-live-panel.png");
}

TEST_F(PanelOnUnit, LongestLanguageFitsWithoutClippingAt1280x800) {
  for (int lang : {text::kGerman, text::kCzech}) {
    text::SetCurrentLanguage(lang);
    page.panel->Retranslate();
    page.selftest->Retranslate();
    page.panel->SetServiceMode(false);
    for (int i = 0; i < 60; ++i) Step();  // up through the gears: long texts everywhere
    page.host.resize(1280, 800);
    QApplication::processEvents();
    EXPECT_LE(page.host.minimumSizeHint().width(), 1280);
    EXPECT_LE(page.host.minimumSizeHint().height(), 800);
    // The service values add rows; the page scrolls them, but never sideways.
    page.panel->SetServiceMode(true);
    QApplication::processEvents();
    EXPECT_LE(page.host.minimumSizeHint().width(), 1280);
    for (QLabel* l : page.host.findChildren<QLabel*>()) {
      if (!l->isVisible()) continue;
      EXPECT_GE(l->width(), l->minimumSizeHint().width())
          << lang << " " << l->objectName().toStdString() << ": " << l->text().toStdString();
    }
    Save(page.host,
         lang == text::kCzech ? "monitor-live-panel-cs.png" : "monitor-live-panel-de.png");
  }
  text::SetCurrentLanguage(text::kEnglish);
}

TEST_F(PanelOnUnit, SelftestButtonRunsTheTestToResultOk) {
  const QString report = ClickSelftestAndWait();
  EXPECT_EQ(page.Find("LabelSelftest")->text(), "Result OK...");
  EXPECT_EQ(Back(page.Find("LabelSelftest")), QColor(0, 255, 0));
  EXPECT_TRUE(report.contains("\n1) servo: OK\n2) tacho: OK (5000=5000)")) << report.toStdString();
  EXPECT_TRUE(report.contains("4) Powerout2 - In0: OK        In1: OK")) << report.toStdString();
  Save(page.host, "monitor-selftest-ok.png");
}

TEST_F(PanelOnUnit, SelftestWithAFailingInputEndsInError) {
  line->WithUnit([](sim::SimUnit& u) {
    u.SetSelftestFault(sim::SelftestFault::Input1);
    return 0;
  });
  const QString report = ClickSelftestAndWait();
  EXPECT_EQ(page.Find("LabelSelftest")->text(), "Result ERROR...");
  EXPECT_EQ(Back(page.Find("LabelSelftest")), QColor(255, 0, 0));
  EXPECT_TRUE(report.contains("3) Powerout1: OK")) << report.toStdString();
  EXPECT_TRUE(report.endsWith("4) Powerout2 - In0: OK        In1: ERROR2")) << report.toStdString();
  Save(page.host, "monitor-selftest-error.png");
}

}  // namespace
}  // namespace ravset::monitor
