/*
 * Drives the pick-up monitor window with Qt. Rig builds the simulated unit's live block and
 * pick-up stream, arms a CaptureBox with the mode, count, checks and span the block announces, and
 * feeds it every byte. Tick then lets PickupMonitor turn the capture into CMonPickup events and
 * redraw the TFormMon bitmap. Each test constructs a Rig, which opens the monitor, then streams,
 * then ticks before it looks at events or pixels. The tests check pixels on the curve rows,
 * mouse-drawn dimensions, wheel zoom, PNG and CSV export, pause, the unsynchronized start and
 * control names.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "TestPaths.h"
#include "monitor/widget/TFormMon.h"
#include "settings/Layout.h"
#include "sim/LiveModel.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {

namespace st = ravset::settings;

// Creates the picture folder next to the binaries, so the PNG and CSV exports have somewhere to
// write.
QString PictureDir() {
  const QString dir = QStringLiteral(RAVSET2_BIN_DIR "/../pictures");
  QDir().mkpath(dir);
  return dir;
}

// The simulated unit's live block and the stream it announces, handed to the capture as the
// link does, then one tick.
struct Rig {
  // The click opens the monitor, which is what makes it want the stream.
  explicit Rig(sim::SettingsBytes settings = sim::DefaultUnitSettings()) : settings_(settings) {
    monitor.ButtonMonPuClick();
  }
  // Returns the capture's byte count.
  size_t Stream(double run_s, uint64_t now_ns = 123'456'789'000ull) {
    sim::LiveInputs in;
    // A fixed seed and clock make every run produce the same stream; run_s is how long the engine
    // has run, in nanoseconds.
    in.seed = 5;
    in.now_ns = now_ns;
    in.running = true;
    in.run_ns = static_cast<uint64_t>(run_s * 1e9);
    in.settings = &settings_;
    sim::LiveBytes lb{};
    sim::BuildLiveBlock(in, &lb);
    // The buffer is sized to the largest stream, then cut to the length BuildPickupStream returns.
    std::vector<uint8_t> bytes(sim::kPickupStreamMax);
    bytes.resize(sim::BuildPickupStream(in, lb, bytes));
    // Writes the stream's mode, count, xor, sum and span into the live block; Arm reads them back
    // from there, as the link would.
    sim::AnnouncePickupStream(bytes, sim::PickupStreamMode(in), &lb);
    EXPECT_TRUE(box->Arm(lb[sim::LivePickupMode], sim::LiveWordAt(lb, sim::LivePickupCount),
                         lb[sim::LivePickupXor], lb[sim::LivePickupSum], lb[sim::LivePickupSpan]));
    for (uint8_t b : bytes) box->Feed(b);
    rpm = sim::LiveWordAt(lb, sim::LiveRpm);
    return bytes.size();
  }
  // Each tick moves the clock on by 16.
  void Tick() { monitor.Tick(tick += 16); }
  TFormMon& Form() { return *monitor.Window(); }
  CMonPickup& Mon() { return *monitor.Monitor(); }

  sim::SettingsBytes settings_;
  // box is declared before monitor so that it is built first; monitor keeps a reference to it.
  std::unique_ptr<link::CaptureBox> box = std::make_unique<link::CaptureBox>();
  PickupMonitor monitor{*box};
  int32_t tick = 0;
  int rpm = 0;
};

int CountPixels(const QImage& img, int row, QRgb colour, int from, int to) {
  int n = 0;
  // Only the RGB bits are compared; the alpha byte is masked off.
  for (int x = from; x < to; ++x) n += (img.pixel(x, row) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST(FormMonTest, DrawsTheSimulatedUnitsCapture) {
  Rig rig;
  rig.Form().resize(900, 620);
  const size_t bytes = rig.Stream(10.0);
  ASSERT_GT(bytes, 40u);
  rig.Tick();
  ASSERT_GT(rig.Mon().EventCount(), 10);
  EXPECT_TRUE(rig.Mon().Synchronized());
  EXPECT_NEAR(rig.Mon().Rpm(), rig.rpm, rig.rpm * 0.05);  // the block's speed, give or take
  const QImage& img = rig.Form().Bitmap();
  ASSERT_FALSE(img.isNull());
  const int right = img.width() - 20;
  // Pick-up 1 (white) is drawn on its high or low row; pick-up 2 (yellow) on its rows.
  EXPECT_GT(CountPixels(img, kRowCurve1High, 0xFFFFFF, 20, right) +
                CountPixels(img, kRowCurve1Low, 0xFFFFFF, 20, right),
            100);
  EXPECT_GT(CountPixels(img, kRowCurve2High, 0xFFFF00, 20, right) +
                CountPixels(img, kRowCurve2Low, 0xFFFF00, 20, right),
            100);
  EXPECT_TRUE(rig.Form().ExportPng(PictureDir() + "/pickup-monitor.png"));

  // "(invisible)" hides curve 2: black on black.
  rig.Form().SetColour(RoleCurve2, 0x000000);
  EXPECT_EQ(rig.Form().findChild<QComboBox*>("ComboBoxColorB1")->currentText(), "(invisible)");
  EXPECT_EQ(CountPixels(rig.Form().Bitmap(), kRowCurve2High, 0xFFFF00, 20, right) +
                CountPixels(rig.Form().Bitmap(), kRowCurve2Low, 0xFFFF00, 20, right),
            0);
}

TEST(FormMonTest, MeasuresZoomsAndExports) {
  // A four-stroke twin on a 12-1 rotor with a camshaft pick-up, as the settings tell the unit.
  sim::SettingsBytes s = sim::DefaultUnitSettings();
  s[st::AdrbSyncMethod] = 3;
  s[st::AdrbLobeCount] = 11;
  s[st::AdrbOutputs] = 2;
  s[st::AdrbIgnitionsPerRev] = 0;
  Rig rig(s);
  rig.Form().resize(1000, 640);
  rig.Stream(12.0);
  rig.Tick();
  ASSERT_GT(rig.Mon().EventCount(), 40);

  QWidget* scope = rig.Form().findChild<QWidget*>("PickupScope");
  ASSERT_NE(scope, nullptr);
  const MonView& v = rig.Form().View();
  // XOf maps an angle to a pixel column in the current view, so the clicks land at the same angles
  // whatever the window size.
  const auto x = [&](double a) { return static_cast<int>(XOf(v, rig.Mon(), a)); };
  // Pick-up 1 reference rise to the next ignition, and the mark at 0 to a pick-up 2 change.
  QTest::mousePress(scope, Qt::LeftButton, {}, QPoint(x(2), 230));
  QTest::mouseMove(scope, QPoint(x(340), 150));
  QTest::mouseRelease(scope, Qt::LeftButton, {}, QPoint(x(340), 150));
  QTest::mousePress(scope, Qt::LeftButton, {}, QPoint(x(0), 130));
  QTest::mouseRelease(scope, Qt::LeftButton, {}, QPoint(x(300), 460));
  ASSERT_EQ(rig.Mon().DimensionCount(), 2);
  EXPECT_TRUE(rig.Form().ExportPng(PictureDir() + "/pickup-monitor-dimensions.png"));

  // One wheel notch (120) up over the angle 0 doubles the horizontal zoom.
  QWheelEvent wheel(QPointF(x(0), 250), scope->mapToGlobal(QPointF(x(0), 250)), {}, {0, 120},
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(scope, &wheel);
  EXPECT_EQ(rig.Form().View().zoomX, 2);
  EXPECT_TRUE(rig.Form().ExportPng(PictureDir() + "/pickup-monitor-zoom.png"));

  const QString csv = PictureDir() + "/pickup-capture.csv";
  QString error;
  ASSERT_TRUE(rig.Form().ExportCsv(csv, &error)) << error.toStdString();
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  EXPECT_EQ(lines[0], "time [ms],channel,level");
  EXPECT_GT(lines.size(), 40);
  EXPECT_TRUE(lines[1].endsWith(",pickup 1,0") || lines[1].endsWith(",pickup 1,1"));
  // A folder that does not exist makes the export fail and fill in the error text.
  EXPECT_FALSE(rig.Form().ExportCsv("/nonexistent-dir/x.csv", &error));
  EXPECT_FALSE(error.isEmpty());

  rig.Form().findChild<QPushButton*>("ButtonClearDim")->click();
  EXPECT_EQ(rig.Mon().DimensionCount(), 0);
}

TEST(FormMonTest, PauseStopsTheStreamAndResetsTheDivider) {
  Rig rig;
  EXPECT_TRUE(rig.monitor.IsShown());
  EXPECT_TRUE(rig.monitor.WantsStream());
  QPushButton* pause = rig.Form().findChild<QPushButton*>("ButtonPause");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->text(), "Pause");

  // A damaged capture widens the divider.
  ASSERT_TRUE(rig.box->Arm(1, 4, 0, 0, 1));
  for (uint8_t b : {1, 2, 3, 4}) rig.box->Feed(b);
  EXPECT_EQ(rig.monitor.DividerMask(), 3u);

  rig.Stream(10.0);
  // Pausing stops the stream request, and the next tick computes no events while the mask goes
  // back to 1.
  pause->click();
  EXPECT_EQ(pause->text(), "Continue");
  EXPECT_FALSE(rig.monitor.WantsStream());
  rig.Tick();
  EXPECT_EQ(rig.Mon().EventCount(), 0);  // paused: nothing new is computed
  EXPECT_EQ(rig.monitor.DividerMask(), 1u);

  rig.monitor.ButtonMonPuClick();  // hide
  EXPECT_FALSE(rig.monitor.IsShown());
  // Showing the window again clears the pause.
  rig.monitor.ButtonMonPuClick();  // shown again, running
  EXPECT_TRUE(rig.monitor.WantsStream());
  EXPECT_EQ(pause->text(), "Pause");
  rig.Tick();
  EXPECT_GT(rig.Mon().EventCount(), 0);
}

TEST(FormMonTest, JustAfterTheStartTimesInsteadOfAngles) {
  Rig rig;
  // After 0.5 s the unit has no reference yet, so the monitor shows times instead of angles and
  // paints red at the top left.
  rig.Stream(0.5);  // the unit has not found its reference yet
  rig.Tick();
  ASSERT_FALSE(rig.Mon().Synchronized());
  ASSERT_GT(rig.Mon().EventCount(), 10);
  EXPECT_EQ(rig.Form().Bitmap().pixel(0, 5) & 0xFFFFFF, 0xFF0000u);  // speed on red
  EXPECT_TRUE(rig.Form().ExportPng(PictureDir() + "/pickup-monitor-nosynchro.png"));
  rig.Stream(10.0);
  rig.Tick();  // synchronized again: the old events went at the switch, new ones came
  EXPECT_TRUE(rig.Mon().Synchronized());
  EXPECT_GT(rig.Mon().EventCount(), 10);
}

TEST(FormMonTest, ControlsHaveNamesAndLegends) {
  Rig rig;
  TFormMon& form = rig.Form();
  form.DrawPicture();
  EXPECT_TRUE(form.ExportPng(PictureDir() + "/pickup-monitor-empty.png"));
  // Switches to Czech and back to check that Retranslate renews the texts both ways.
  text::SetCurrentLanguage(text::kCzech);
  form.Retranslate();
  EXPECT_TRUE(form.findChild<QAction*>("MenuExportCsv")->text().startsWith("Exportovat"));
  text::SetCurrentLanguage(text::kEnglish);
  form.Retranslate();
  EXPECT_EQ(form.windowTitle(), "PickUp monitor");
  // Every colour list offers all VGA colours, carries its legend as the accessible name and starts
  // on its default colour.
  for (const ColourList& l : kColourLists) {
    auto* box = form.findChild<QComboBox*>(l.objectName);
    ASSERT_NE(box, nullptr) << l.objectName;
    EXPECT_EQ(box->count(), kVgaColourCount);
    EXPECT_EQ(box->accessibleName(), l.legend);
    EXPECT_EQ(ColourAt(box->currentIndex()), l.defaultRgb) << l.objectName;
  }
  EXPECT_EQ(form.Colour(RoleRise1), 0xFF0000u);
  EXPECT_FALSE(form.findChild<QPushButton*>("ButtonPause")->toolTip().isEmpty());
  EXPECT_GE(form.minimumWidth(), 300);
  EXPECT_GE(form.minimumHeight(), 200);
}

}  // namespace
}  // namespace ravset::monitor
