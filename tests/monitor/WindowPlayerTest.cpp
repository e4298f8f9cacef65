// The player box in the main window: shown by "Monitor Player", recording from the live fan-out
// and the page control, written when the window closes, playing back into the image, the pages
// and the fan-out.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>

#include "PlayerFixture.h"
#include "TestPaths.h"
#include "VirtualBench.h"
#include "WindowFixture.h"
#include "mapeditor/widget/TTab.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "monitor/widget/LivePanel.h"
#include "monitor/widget/LogViewer.h"
#include "shell/MainPageHost.h"
#include "shell/pages/Controls.h"
#include "shell/pages/PageRegistry.h"

namespace ravset::shell {
namespace {

class Catcher : public link::LiveListener {
 public:
  void TakeLive(const uint8_t* live) override {
    if (live) rpm.push_back(live[2] | live[3] << 8);
  }
  std::vector<int> rpm;
};

class WindowPlayerTest : public WindowTest {};

TEST_F(WindowPlayerTest, RecordsFromTheWindowAndPlaysBackIntoIt) {
  const std::string path = (dir_ / "ride.ignlog").string();
  {
    TMainForm& w = Make();
    auto* box = Find<monitor::GroupBoxPlayer>("GroupBoxPlayer");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isHidden());
    Find<QAction>("MenuMonitorPlayer")->trigger();
    EXPECT_FALSE(box->isHidden());
    ASSERT_TRUE(box->RecordTo(QString::fromStdString(path)));
    uint8_t live[151] = {};
    for (int rpm : {1200, 3400}) {
      live[2] = static_cast<uint8_t>(rpm);
      live[3] = static_cast<uint8_t>(rpm >> 8);
      w.FanOut().Live(live);
    }
    w.Image().setB(settings::AdrbBaseAdvance, 13);
    Find<QTabWidget>("PageControl1")->setCurrentIndex(kPageAdvance);
    EXPECT_EQ(box->player().RecordCount(), 3 + 2 + 1)
        << "snapshot without unit copy, two live, one view";
    w.close();  // writes the recording
  }
  window_.reset();
  TMainForm& w = Make();
  Catcher catcher;
  w.FanOut().Add(&catcher);
  Find<QTabWidget>("PageControl1")->setCurrentIndex(kPageTest);
  ASSERT_TRUE(w.Player().PlayFrom(QString::fromStdString(path)));
  EXPECT_NE(w.Image().b(settings::AdrbBaseAdvance), 13) << "the snapshot's image";
  w.Player().player().SetPosition(w.Player().player().Length() - 1);
  EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), kPageAdvance);
  w.Player().player().SetPosition(2);
  ASSERT_FALSE(catcher.rpm.empty());
  EXPECT_EQ(catcher.rpm.back(), 3400);
  w.FanOut().Remove(&catcher);
}

// The window's player on a clock moved by hand, fed live blocks through the fan-out.
class WindowRecordingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    adjust_ = [this](ShellOptions& o) { o.playerClock = clock_; };
  }
  // One live block 55 ms after the last, as the unit's poll delivers it.
  void Live(TMainForm& w, int n) {
    uint8_t live[151];
    monitor::testing::MakeLive(live, n);
    clock_->now += 55;
    w.FanOut().Live(live);
  }
  // Playback to its end, one window tick per 55 ms.
  void PlayToTheEnd(TMainForm& w) {
    for (int i = 0; i < 5000 && w.Player().player().State() == monitor::PLAYER_PLAYING; ++i) {
      clock_->now += 55;
      w.Tick();
    }
    ASSERT_EQ(w.Player().player().State(), monitor::PLAYER_PLAYING_PAUSED);
  }
  std::string Path() const { return (dir_ / "ride.ignlog").string(); }

  std::shared_ptr<monitor::testing::HandClock> clock_ =
      std::make_shared<monitor::testing::HandClock>();
};

// Calls `f` with each live block that reaches the fan-out.
class OnLive : public link::LiveListener {
 public:
  explicit OnLive(std::function<void(const uint8_t*)> f) : f_(std::move(f)) {}
  void TakeLive(const uint8_t* live) override {
    if (live) f_(live);
  }

 private:
  std::function<void(const uint8_t*)> f_;
};

TEST_F(WindowRecordingTest, AnEditDuringTheRideIsPlayedBackWhereItHappened) {
  TMainForm& w = Make();
  w.Pages().SetActive(kPageMiscellaneous);
  auto* limiter = Find<SpinField>("UpDownLimiter");
  ASSERT_TRUE(limiter);
  const int before = limiter->value();
  const int after = before == 12000 ? 13000 : 12000;
  ASSERT_TRUE(w.Player().RecordTo(QString::fromStdString(Path())));
  for (int n = 0; n < 3; ++n) Live(w, 1000 + n);
  const int settingsRecords = w.Player().player().RecordCount();
  limiter->setFocus();
  limiter->Edit()->selectAll();
  QTest::keyClicks(limiter->Edit(), QString::number(after));
  QTest::keyClick(limiter->Edit(), Qt::Key_Return);
  w.Tick();  // the pages apply a change on the tick
  ASSERT_EQ(w.Image().b(settings::AdrbLimiter), after / 100);
  EXPECT_EQ(w.Player().player().RecordCount(), settingsRecords + 1) << "one settings record";
  for (int n = 3; n < 6; ++n) Live(w, 1000 + n);
  Find<QAction>("MenuZpet")->trigger();  // undo
  ASSERT_EQ(w.Image().b(settings::AdrbLimiter), before / 100);
  for (int n = 6; n < 8; ++n) Live(w, 1000 + n);
  ASSERT_TRUE(w.Player().player().Stop());

  // Played back in a window that starts with the new value: each block shows the value of
  // its moment.
  limiter->setValue(after);
  std::vector<int> shown;
  OnLive spy([&](const uint8_t*) { shown.push_back(limiter->value()); });
  w.FanOut().Add(&spy);
  ASSERT_TRUE(w.Player().PlayFrom(QString::fromStdString(Path())));
  EXPECT_EQ(limiter->value(), before) << "the opening snapshot";
  PlayToTheEnd(w);
  w.FanOut().Remove(&spy);
  EXPECT_EQ(shown, std::vector<int>({before, before, before, after, after, after, before, before}));
}

TEST_F(WindowRecordingTest, TheSheetShownInAMapEditorIsRecordedAndRestored) {
  TMainForm& w = Make();
  w.Pages().SetActive(kPageAdvance);
  auto* editor = Find<QWidget>("TabSheetAdvance")->findChild<mapeditor::TTab*>();
  ASSERT_TRUE(editor);
  ASSERT_GE(editor->Model().SheetCount(), 2);
  editor->ShowSheet(0);
  ASSERT_TRUE(w.Player().RecordTo(QString::fromStdString(Path())));
  const int opening = w.Player().player().RecordCount();
  Live(w, 1000);
  ASSERT_TRUE(editor->HandleKey(Qt::Key_Tab, Qt::NoModifier));  // the next sheet
  ASSERT_EQ(editor->Model().CurrentIndex(), 1);
  Live(w, 1001);
  Live(w, 1002);  // an unchanged view is not recorded again
  EXPECT_EQ(w.Player().player().RecordCount(), opening + 1 + 1 + 2);
  ASSERT_TRUE(w.Player().player().Stop());

  ASSERT_TRUE(w.Player().PlayFrom(QString::fromStdString(Path())));
  EXPECT_EQ(editor->Model().CurrentIndex(), 0) << "the opening snapshot's view";
  monitor::Player& p = w.Player().player();
  p.SetPosition(2);  // the view record
  EXPECT_EQ(editor->Model().CurrentIndex(), 1);
  p.SetPosition(0);
  EXPECT_EQ(editor->Model().CurrentIndex(), 0);
}

TEST_F(WindowRecordingTest, TheLimitEndsTheRecordingWithAMessageAndAFileThatPlays) {
  TMainForm& w = Make();
  ASSERT_TRUE(w.Player().RecordTo(QString::fromStdString(Path())));
  const int opening = w.Player().player().RecordCount();
  text::ClearRecordedMessages();
  for (int n = 0; n < monitor::kLogMaxRecords + 5; ++n) Live(w, n);
  EXPECT_EQ(w.Player().player().State(), monitor::PLAYER_IDLE);
  const auto boxes = text::RecordedMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("limit of 6000 records"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("ride.ignlog"), std::string::npos) << boxes[0].text;

  ASSERT_TRUE(w.Player().PlayFrom(QString::fromStdString(Path())));
  EXPECT_EQ(w.Player().player().Length(), monitor::kLogMaxRecords - opening + 1);
  std::vector<int> rpm;
  OnLive spy([&](const uint8_t* live) { rpm.push_back(live[2] | live[3] << 8); });
  w.FanOut().Add(&spy);
  w.Player().player().SetPosition(w.Player().player().Length() - 1);
  w.FanOut().Remove(&spy);
  EXPECT_EQ(rpm, std::vector<int>({monitor::kLogMaxRecords - opening - 1})) << "the last block";
}

// A ride whose folder went away while recording: the close asks for another file, and without
// one keeps the window open unless the user agrees to lose the recording.
TEST_F(WindowRecordingTest, ARecordingThatCannotBeWrittenIsNeverLostToAClose) {
  TMainForm& w = Make();
  const fs::path gone = dir_ / "gone";
  fs::create_directory(gone);
  ASSERT_TRUE(w.Player().RecordTo(QString::fromStdString((gone / "ride.ignlog").string())));
  for (int n = 0; n < 3; ++n) Live(w, 1000 + n);
  fs::remove_all(gone);
  w.show();
  std::vector<std::string> questions;
  text::MsgResult answer = text::MsgResult::No;
  text::SetMessageBoxHandler([&](const text::MessageBoxRequest& r) {
    if (r.buttons != text::MsgButtons::YesNo) return text::FirstButton(r.buttons);
    questions.emplace_back(r.text);
    return answer;
  });
  QString chosen;  // the file dialog's answer, empty: cancelled
  int asked = 0;
  auto answerWith = [&](QWidget*, const QString&, bool save) {
    EXPECT_TRUE(save);
    ++asked;
    return chosen;
  };
  w.Player().SetAskFile(answerWith);

  EXPECT_FALSE(w.close());
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "The recording could not be saved. Close and lose it?");
  EXPECT_TRUE(w.Player().player().Recording());

  const fs::path kept = dir_ / "kept.ignlog";
  chosen = QString::fromStdString(kept.string());
  EXPECT_TRUE(w.close());
  EXPECT_EQ(questions.size(), 1u) << "saved: nothing to ask";
  std::ifstream in(kept, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  monitor::LogFile log;
  ASSERT_TRUE(log.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}).ok());
  EXPECT_EQ(log.Count() - log.SnapshotCount(), 3) << "the three live records";
  window_.reset();

  // Agreeing to lose it closes the window.
  TMainForm& again = Make();
  fs::create_directory(gone);
  ASSERT_TRUE(again.Player().RecordTo(QString::fromStdString((gone / "ride.ignlog").string())));
  Live(again, 1000);
  fs::remove_all(gone);
  again.show();
  again.Player().SetAskFile(answerWith);
  chosen.clear();
  answer = text::MsgResult::Yes;
  EXPECT_TRUE(again.close());
  EXPECT_EQ(questions.size(), 2u);
  text::SetMessageBoxHandler({});
}

// The log viewer counts the ride's live records on the Advance page's own map editor: a cell's
// count is where the editor's live marker stood.
TEST_F(WindowRecordingTest, TheLogViewerShowsTheHitsOnTheAdvanceMapEditor) {
  TMainForm& w = Make();
  w.Image().setB(settings::AdrbLoadSensor, 1);  // throttle: the fixed load points
  w.Image().setB(settings::Map(settings::MapId::Advance1).rowsByte, 1);
  const int col = 4;
  const int rpm = w.Image().b(settings::MapRpm(settings::MapId::Advance1, col)) * 100;
  ASSERT_TRUE(w.Player().RecordTo(QString::fromStdString(Path())));
  uint8_t live[151];
  for (int load : {40, 40, 100}) {  // throttle points 6 and 9
    monitor::testing::MakeLive(live, rpm);
    live[2 * settings::MonwLoad] = static_cast<uint8_t>(load);
    live[2 * settings::MonwLoad + 1] = 0;
    clock_->now += 55;
    w.FanOut().Live(live);
  }
  ASSERT_TRUE(w.Player().player().Stop());
  monitor::LogViewer* v = w.Player().OpenViewer(QString::fromStdString(Path()));
  ASSERT_TRUE(v && v->HitMap());
  const std::vector<int>& shown = v->HitMap()->CellOverlay();
  const int cols = settings::kMapCols;
  ASSERT_EQ(shown.size(), static_cast<size_t>(10 * cols));
  std::vector<int> expected(shown.size());
  expected[6 * cols + col] = 2;
  expected[9 * cols + col] = 1;
  EXPECT_EQ(shown, expected);
  // A screen reader hears the figure printed in the cell.
  EXPECT_TRUE(v->HitMap()->AccessibleValue(col, 6).endsWith(", hit count 2"))
      << v->HitMap()->AccessibleValue(col, 6).toStdString();
  v->ChooseMap(1);
  EXPECT_EQ(v->HitMap()->Model().CurrentIndex(), 1) << "the editor shows the chosen map";

  // A longer ride, for a look.
  ASSERT_TRUE(w.Player().RecordTo(QString::fromStdString(Path())));
  for (int i = 0; i < 1200; ++i) {
    monitor::testing::RideBlock(live, i);
    clock_->now += 385;
    w.FanOut().Live(live);
  }
  ASSERT_TRUE(w.Player().player().Stop());
  ASSERT_TRUE(w.Player().PlayFrom(QString::fromStdString(Path())));
  v = w.Player().OpenViewer();
  v->ChooseMap(0);
  w.Player().player().SetPosition(700);
  int running = 0;
  for (float r : v->Series().values[monitor::SerRpm]) running += r > 0;
  const std::vector<int>& hits = v->HitMap()->CellOverlay();
  EXPECT_EQ(std::accumulate(hits.begin(), hits.end(), 0), running);
  v->resize(1280, 720);
  v->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(v->grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../monitor-log-viewer-hits.png")));
  // The editor speaks the window's language.
  text::SetCurrentLanguage(text::kGerman);
  w.Player().Retranslate();
  EXPECT_EQ(v->HitMap()->SheetTitle(), QStringLiteral("Vorzündung 1"));
  v->resize(1280, 800);
  QCoreApplication::processEvents();
  EXPECT_TRUE(v->grab().save(QStringLiteral(RAVSET2_BIN_DIR "/../monitor-log-viewer-hits-de.png")));
  v->close();
}

// The simulated unit behind the window's own link. The link clock walks in small steps with the
// link's threads settling between them, and the player's clock moves 55 ms per tick, so a ride
// takes as many ticks as it would on the real timer but no real time.
class WindowRideTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sim::SimConfig unit;
    unit.seed = 9;
    unitLine_ = sim_->Add("/dev/ttyUSB0", &unit);
    adjust_ = [this](ShellOptions& o) {
      o.backend = sim_;
      o.playerClock = clock_;
      o.linkClock = [this](link::CCOMCOM& l, int32_t from, int32_t to) {
        if (!settler_ || settledLink_ != &l) {
          settler_ = std::make_unique<link::testing::LinkSettler>(l, *sim_);
          settledLink_ = &l;
        }
        for (int32_t t = from; t < to;) {
          t = std::min(t + 25, to);
          l.SetTmr(t);
          sim_->clock_us_.store(static_cast<uint64_t>(t) * 1100);
          settler_->Settle();
        }
      };
    };
  }
  void TearDown() override {
    window_.reset();
    settler_.reset();
    WindowTest::TearDown();
  }
  TMainForm& Connect() {
    TMainForm& w = Make();
    w.Link().PortChoice = w.Link().PortNumber("/dev/ttyUSB0");
    w.Pages().SetActive(kPageTest);
    Find<QAction>("MenuMonitorPlayer")->trigger();
    EXPECT_TRUE(TickUntil([&] { return w.PageHostPart().Monitor().HaveData(); }, 3000))
        << "no live data from the simulated unit";
    return w;
  }
  // One tick of the window's timer, and what it queued.
  void Tick() {
    clock_->now += 55;
    window_->Tick();
    QCoreApplication::processEvents();
  }
  template <typename F>
  bool TickUntil(F done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Tick();
    return done();
  }
  monitor::GroupBoxPlayer& Box() { return *Find<monitor::GroupBoxPlayer>("GroupBoxPlayer"); }
  void Click(const char* button) { Find<QToolButton>(button)->click(); }

  std::shared_ptr<link::testing::SimBackend> sim_ = std::make_shared<link::testing::SimBackend>();
  std::shared_ptr<link::testing::SimLine> unitLine_;
  std::shared_ptr<monitor::testing::HandClock> clock_ =
      std::make_shared<monitor::testing::HandClock>();
  std::unique_ptr<link::testing::LinkSettler> settler_;
  const link::CCOMCOM* settledLink_ = nullptr;
};

// What the live labels show after each block that reaches the window's fan-out.
class LabelCatcher : public link::LiveListener {
 public:
  explicit LabelCatcher(TMainForm& w) : panel_(w.findChild<monitor::LivePanel*>()) {}
  void TakeLive(const uint8_t* live) override {
    if (!live || !panel_) return;
    QStringList row;
    for (int id = 0; id < monitor::LiveLabelCount; ++id)
      if (QLabel* l = panel_->Label(id)) row << l->objectName() + "=" + l->text();
    rows.push_back(row.join(QLatin1Char('|')));
  }
  std::vector<QString> rows;

 private:
  monitor::LivePanel* panel_;
};

TEST_F(WindowRideTest, PlaybackShowsTheLiveLabelsOfTheRideBlockByBlock) {
  TMainForm& w = Connect();
  LabelCatcher labels(w);
  w.FanOut().Add(&labels);
  const std::string path = (dir_ / "ride.ignlog").string();
  ASSERT_TRUE(Box().RecordTo(QString::fromStdString(path)));
  ASSERT_TRUE(TickUntil([&] { return labels.rows.size() >= 20; }, 2000));
  Click("SpeedButtonPlay4");
  ASSERT_EQ(Box().player().State(), monitor::PLAYER_IDLE);
  const std::vector<QString> ride = labels.rows;
  ASSERT_GT(std::set<QString>(ride.begin(), ride.end()).size(), 5u)
      << "the engine must move for the comparison to mean something";

  // The unit stays connected and polled: its blocks must not reach the labels meanwhile.
  labels.rows.clear();
  ASSERT_TRUE(Box().PlayFrom(QString::fromStdString(path)));
  ASSERT_TRUE(
      TickUntil([&] { return Box().player().State() == monitor::PLAYER_PLAYING_PAUSED; }, 2000));
  EXPECT_NE(w.Link().Connected.load(), 0);
  ASSERT_EQ(labels.rows.size(), ride.size());
  for (size_t i = 0; i < ride.size(); ++i)
    EXPECT_EQ(labels.rows[i].toStdString(), ride[i].toStdString()) << "record " << i;
  w.FanOut().Remove(&labels);
}

}  // namespace
}  // namespace ravset::shell
