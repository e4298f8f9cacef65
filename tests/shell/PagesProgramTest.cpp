// Programming after change: a page edit reaches the simulated unit through
// the real sequencer, which writes only the changed bytes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>

#include "PagesHarness.h"
#include "VirtualBench.h"
#include "settings/Layout.h"
#include "settings/ValueRules.h"

namespace ravset::shell {
namespace {

using namespace settings;

// The pages and a simulated unit whose settings were read into them, with
// "Programming after change" ticked.
class PagesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bench_ = std::make_unique<link::testing::VirtualBench>(&h_.image, &h_.history);
    sim::SimConfig unit;
    unit.protocol = "ign150";
    unit.seed = 5;
    line_ = bench_->AddUnit("/dev/ttyUSB0", unit);
    ASSERT_TRUE(bench_->TickUntil([&] { return bench_->view.Saw("Checking: OK"); }));
    ASSERT_TRUE(bench_->TickUntil(Idle(), 20));
    // The unit holds settings the rules and the pages leave as they are (the
    // first apply after a read would otherwise also program their corrections).
    SettingsImage clean = h_.image;
    clean.setB(AdrbDwell(0), 10);
    clean.setB(AdrbLoadSensor, 1);
    clean.setB(AdrbAdvMap, 1);
    ApplyValueRules(clean);
    line_->WithUnit([&](sim::SimUnit& u) {
      u.SetSettings(clean.bytes());
      return 0;
    });
    // Read the unit as the Read command does, and show it.
    bench_->seq().RequestRead();
    ASSERT_TRUE(bench_->TickUntil([&] { return bench_->view.Saw("Verify: OK"); }));
    ASSERT_TRUE(bench_->TickUntil(Idle(), 40));
    h_.pages.Reload(true);
    h_.history.Commit();
    h_.history.ClearChangedFlags();
    before_ = UnitSettings();
    ASSERT_EQ(before_, h_.image.bytes());
    h_.onProgramChanged = [&] { bench_->seq().RequestProgram(false); };
    h_.progHned->setChecked(true);
    bench_->view.Clear();
  }
  std::function<bool()> Idle() {
    return [this] {
      return bench_->seq().SeqState == link::SEQ_IDLE && bench_->link().Job.load() == 0;
    };
  }
  std::array<uint8_t, RS_LEN_EXE> UnitSettings() {
    return line_->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
  }
  // After the programming: the unit differs from before only at `address`.
  void ExpectOnlyProgrammed(int address, int value) {
    ASSERT_EQ(h_.programRequests, 1);
    const auto& changed = h_.history.ChangedFlags();
    EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 1);
    ASSERT_TRUE(bench_->TickUntil([&] { return bench_->view.Saw("Program device: OK"); }));
    const auto after = UnitSettings();
    for (int a = 0; a < RS_LEN_EXE; ++a) {
      if (a == address)
        EXPECT_EQ(after[a], value);
      else
        EXPECT_EQ(after[a], before_[a]) << a;
    }
    EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 0);  // the unit matches again
    EXPECT_FALSE(bench_->view.Saw("Verify error !"));
  }

  testing::PagesHarness h_;
  std::unique_ptr<link::testing::VirtualBench> bench_;
  std::shared_ptr<link::testing::SimLine> line_;
  std::array<uint8_t, RS_LEN_EXE> before_{};
};

TEST_F(PagesProgramTest, LimiterChangeProgramsOnlyTheChangedByte) {
  h_.Show(0);
  auto* lim = h_.window.findChild<SpinField*>(QStringLiteral("UpDownLimiter"));
  const int target = lim->value() == 12000 ? 13000 : 12000;
  lim->setFocus();
  lim->Edit()->selectAll();
  QTest::keyClicks(lim->Edit(), QString::number(target));
  QTest::keyClick(lim->Edit(), Qt::Key_Return);
  ExpectOnlyProgrammed(AdrbLimiter, target / 100);
}

TEST_F(PagesProgramTest, AdvanceMapEditProgramsOnlyTheChangedCell) {
  h_.Show(3);
  h_.window.resize(1280, 800);
  mapeditor::TTab* tab = h_.advance->Editor();
  tab->Model().SelectSheet(0);
  tab->Reload();
  const int cell = MapCell(MapId::Advance1, 5, 7);
  const int target = h_.image.b(cell) - 100 == 30 ? 31 : 30;
  // Typed into the cell as a user does.
  tab->setFocus();
  tab->Model().SetCursor(7, 5);
  tab->Model().SelectCells(7, 5, 7, 5);
  QTest::keyClicks(tab, QString::number(target));
  QTest::keyClick(tab, Qt::Key_Return);
  h_.Ticks(8);
  ExpectOnlyProgrammed(cell, target + 100);
}

}  // namespace
}  // namespace ravset::shell
