// The player box in the main window: shown by "Monitor Player", recording from the live fan-out
// and the page control, written when the window closes, playing back into the image, the pages
// and the fan-out.
#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>
#include <QTest>

#include "WindowFixture.h"
#include "monitor/widget/GroupBoxPlayer.h"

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

}  // namespace
}  // namespace ravset::shell
