// The player box and the log viewer on the offscreen platform, against the real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "PlayerFixture.h"
#include "TestPaths.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "monitor/widget/LogPlotWidget.h"
#include "monitor/widget/LogViewer.h"
#include "settings/Defaults.h"
#include "settings/LiveLayout.h"
#include "text/MessageBox.h"

namespace ravset::monitor::testing {
namespace {

// Screenshots of the widgets are saved in the folder above the build's binary folder.
const QString kPictures = QStringLiteral(RAVSET2_BIN_DIR "/..");

struct Box {
  TempDir dir;
  FakeHost host;
  HandClock clock;
  GroupBoxPlayer box{host, IdentText("2026_12_12"), &clock};
  template <typename T>
  T* Find(const char* name) {
    return box.findChild<T*>(name);
  }
};

// Records the whole limit: 6000 records, the snapshot and 5996 live ones.
std::string RecordFullRide(Box& b) {
  // The image is reset to defaults and given one setting before recording starts, so the opening
  // snapshot carries them.
  settings::DefaultsContext ctx;
  settings::ResetToDefaults(b.host.image, -1, ctx);
  b.host.image.setB(settings::AdrbAdvMap, 1);
  const std::string path = b.dir.File("ride.ignlog");
  EXPECT_TRUE(b.box.RecordTo(QString::fromStdString(path)));
  uint8_t live[151];
  // The loop has no count of its own: it runs until the player stops recording on reaching its
  // limit, each block 385 ms after the last.
  for (int i = 0; b.box.player().Recording(); ++i) {
    b.clock.now += 385;
    RideBlock(live, i);
    b.box.player().RecordLive(live);
  }
  return path;
}

TEST(PlayerBox, ButtonsFollowThePlayer) {
  Box b;
  auto* rec = b.Find<QToolButton>("SpeedButtonPlay1");
  auto* play = b.Find<QToolButton>("SpeedButtonPlay2");
  auto* pause = b.Find<QToolButton>("SpeedButtonPlay3");
  auto* stop = b.Find<QToolButton>("SpeedButtonPlay4");
  auto* bar = b.Find<QScrollBar>("ScrollBarPlay");
  auto* pos = b.Find<QLabel>("LabelPlayPos");
  // All six named children must exist before any of them is used.
  ASSERT_TRUE(rec && play && pause && stop && bar && pos && b.Find<QLabel>("LabelPlayFile"));
  EXPECT_EQ(rec->toolTip(), "Record");
  EXPECT_EQ(rec->statusTip(), "Start to record all events and monitor");
  // When idle, record and play are enabled, pause and stop are not, and the bar and position label
  // are hidden.
  EXPECT_TRUE(rec->isEnabled() && play->isEnabled() && !pause->isEnabled() && !stop->isEnabled());
  EXPECT_TRUE(bar->isHidden() && pos->isHidden());

  const std::string path = b.dir.File("box.ignlog");
  ASSERT_TRUE(b.box.RecordTo(QString::fromStdString(path)));
  uint8_t live[151];
  for (int i = 0; i < 20; ++i) {
    b.clock.now += 385;
    RideBlock(live, i);
    b.box.player().RecordLive(live);
  }
  // 20 blocks at 385 ms make 7700 ms, shown as 7 seconds; the count of 24 is the 20 live records
  // plus the four recorded at the start.
  EXPECT_EQ(pos->text(), "Recording (24) 7 seconds");
  EXPECT_TRUE(!rec->isEnabled() && pause->isEnabled() && stop->isEnabled());
  QTest::mouseClick(pause, Qt::LeftButton);
  EXPECT_EQ(b.box.player().State(), PLAYER_RECORDING_PAUSED);
  // Pausing a recording enables the record button again, so it can resume.
  EXPECT_TRUE(rec->isEnabled()) << "record resumes";
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_EQ(b.box.player().State(), PLAYER_IDLE);

  ASSERT_TRUE(b.box.PlayFrom(QString::fromStdString(path)));
  EXPECT_FALSE(bar->isHidden());
  // The bar's range ends at 20, the number of live blocks recorded; position 12 shows RideBlock
  // 11.
  EXPECT_EQ(bar->maximum(), 20);
  bar->setValue(12);
  EXPECT_EQ(b.box.player().Position(), 12);
  uint8_t want[151];
  RideBlock(want, 11);
  EXPECT_EQ(b.host.played.back(), Decoded(want));
  // 100 s is far past the 7.7 s ride, so one tick reaches the end.
  b.clock.now += 100'000;
  b.box.Tick();
  EXPECT_EQ(bar->value(), 20) << "the bar follows playback";
  EXPECT_TRUE(play->isEnabled() && !pause->isEnabled()) << "the end pauses";
  // At least 520 px wide for the screenshot.
  b.box.resize(b.box.sizeHint().expandedTo(QSize(520, 0)));
  EXPECT_TRUE(b.box.grab().save(kPictures + "/monitor-player-box.png"));
}

TEST(PlayerBox, ClosingTheWindowWritesTheRecording) {
  Box b;
  const std::string path = b.dir.File("closing.ignlog");
  ASSERT_TRUE(b.box.RecordTo(QString::fromStdString(path)));
  uint8_t live[151];
  RideBlock(live, 3);
  b.box.player().RecordLive(live);
  // The file appears only when the window closes; its length of 2 is the one live record plus the
  // opening position.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << "nothing is written before";
  b.box.WindowClosing();
  EXPECT_EQ(b.box.player().State(), PLAYER_IDLE);
  ASSERT_TRUE(b.box.PlayFrom(QString::fromStdString(path)));
  EXPECT_EQ(b.box.player().Length(), 2);
}

TEST(LogViewer, PlotsAFullRecordingExportsItAndFollowsPlayback) {
  Box b;
  // Emptying the message log first means the limit's box is the only message expected.
  text::ClearRecordedMessages();
  const std::string path = RecordFullRide(b);
  const auto boxes = text::RecordedMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("limit of 6000 records"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].icon, text::MsgIcon::Error);
  LogViewer* v = b.box.OpenViewer(QString::fromStdString(path));
  ASSERT_TRUE(v && v->HasRecording());
  // The series holds the live records only: 6000 less the snapshot's four.
  EXPECT_EQ(v->Series().Count(), 5996);

  const QString csv = QString::fromStdString(b.dir.File("ride.csv"));
  ASSERT_TRUE(v->ExportCsv(csv));
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  ASSERT_EQ(lines.size(), 1 + 5996 + 1) << "header, one row per live record, final line end";
  EXPECT_TRUE(lines[0].startsWith("time_s,rpm,"));
  // The clock and the recording both start at 0, so the first live record, 385 ms later, is at
  // 0.385 s.
  EXPECT_TRUE(lines[1].startsWith("0.385,"));

  // Failures are told through the program's box: an unwritable CSV, a damaged recording.
  text::ClearRecordedMessages();
  EXPECT_FALSE(v->ExportCsv(QStringLiteral("/nonexistent-dir/ride.csv")));
  const std::string damaged = b.dir.File("damaged.ignlog");
  {
    QFile d(QString::fromStdString(damaged));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    // A file of 40 filler bytes that the viewer must refuse as a recording.
    d.write(QByteArray(40, '\x7f'));
  }
  EXPECT_FALSE(v->Open(QString::fromStdString(damaged)));
  // A failed open leaves the recording already shown in place.
  EXPECT_EQ(v->Series().Count(), 5996) << "the shown recording stays";
  const auto errors = text::RecordedMessages();
  // One box for each failure, in the order they happened.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].text.find("/nonexistent-dir/ride.csv cannot be written."), std::string::npos)
      << errors[0].text;
  EXPECT_EQ(errors[1].icon, text::MsgIcon::Error);
  // The damaged file's message opens with its path and a newline.
  EXPECT_EQ(errors[1].text.rfind(damaged + "\n", 0), 0u) << errors[1].text;

  // Without the window's map editor the viewer shows the plots alone.
  EXPECT_EQ(v->HitMap(), nullptr);
  EXPECT_TRUE(v->findChild<QComboBox*>("ComboBoxHitMap")->isHidden());

  // Playback moves the viewer's cursor; the viewer's cursor moves playback.
  ASSERT_TRUE(b.box.PlayFrom(QString::fromStdString(path)));
  b.box.OpenViewer();
  b.box.player().SetPosition(1000);
  // The plot's cursor sample is the player position less one: position 1000 puts it on sample 999.
  EXPECT_EQ(v->Plot()->CursorSample(), 999);
  v->show();
  v->Plot()->setFocus();
  // The Right key moves playback forward by one, from 1000 to 1001.
  QTest::keyClick(v->Plot(), Qt::Key_Right);
  EXPECT_EQ(b.box.player().Position(), 1001);
  // A click 12 px from the right edge of the plot lands near the last records.
  QTest::mouseClick(v->Plot(), Qt::LeftButton, {}, QPoint(v->Plot()->width() - 12, 60));
  EXPECT_GT(b.box.player().Position(), 5900) << "a click near the end of the time axis";

  v->Plot()->ZoomBy(0.25);
  // Zooming by 0.25 leaves a quarter of the ride's 5996 × 385 ms, about 577 115 ms, within 400 ms.
  EXPECT_NEAR(v->Plot()->View().Span(), 5996 * 385 / 4.0, 400);
  v->Plot()->ShowAll();
  b.box.player().SetPosition(2300);
  v->ChooseMap(0);
  v->resize(1280, 720);
  EXPECT_TRUE(v->grab().save(kPictures + "/monitor-log-viewer.png"));
  b.box.player().SetPosition(2300);
  v->Plot()->ZoomBy(0.05);
  EXPECT_TRUE(v->grab().save(kPictures + "/monitor-log-viewer-zoomed.png"));
  // Czech captions at the smallest window size the program promises.
  text::SetCurrentLanguage(2);
  // Captions change only after Retranslate, which is why it runs before the combo's text is read.
  b.box.Retranslate();
  EXPECT_EQ(v->findChild<QComboBox*>("ComboBoxHitMap")->currentText(), "Mapa předstihu 1");
  v->resize(1280, 800);
  v->ChooseMap(1);
  EXPECT_TRUE(v->grab().save(kPictures + "/monitor-log-viewer-cs.png"));
  b.box.resize(b.box.sizeHint());
  EXPECT_TRUE(b.box.grab().save(kPictures + "/monitor-player-box-cs.png"));
  // Language 0 is restored before the viewer is closed.
  text::SetCurrentLanguage(0);
  v->close();
}

}  // namespace
}  // namespace ravset::monitor::testing
