// Programming after change: a page edit reaches the simulated unit through
// the real sequencer, which writes only the changed byte.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "PagesHarness.h"
#include "VirtualBench.h"
#include "settings/Layout.h"
#include "settings/ValueRules.h"

namespace ravset::shell {
namespace {

using namespace settings;

TEST(PagesProgramTest, LimiterChangeProgramsOnlyTheChangedByte) {
  testing::PagesHarness h;
  link::testing::VirtualBench bench(&h.image, &h.history);
  sim::SimConfig unit;
  unit.protocol = "ign150";
  unit.seed = 5;
  auto line = bench.AddUnit("/dev/ttyUSB0", unit);
  const auto idle = [&] {
    return bench.seq().SeqState == link::SEQ_IDLE && bench.link().Job.load() == 0;
  };
  ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); }));
  ASSERT_TRUE(bench.TickUntil(idle, 20));
  // The unit holds settings the rules and the pages leave as they are (the
  // first apply after a read would otherwise also program their corrections).
  SettingsImage clean = h.image;
  clean.setB(AdrbDwell(0), 10);
  ApplyValueRules(clean);
  line->WithUnit([&](sim::SimUnit& u) {
    u.SetSettings(clean.bytes());
    return 0;
  });
  // Read the unit as the Read command does, and show it.
  bench.seq().RequestRead();
  ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Verify: OK"); }));
  ASSERT_TRUE(bench.TickUntil(idle, 40));
  h.pages.Reload(true);
  h.history.Commit();
  h.history.ClearChangedFlags();
  const auto unitBefore = line->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
  ASSERT_EQ(unitBefore, h.image.bytes());

  h.onProgramChanged = [&] { bench.seq().RequestProgram(false); };
  h.progHned->setChecked(true);
  h.Show(0);
  auto* lim = h.window.findChild<SpinField*>(QStringLiteral("UpDownLimiter"));
  const int target = lim->value() == 12000 ? 13000 : 12000;
  bench.view.Clear();
  lim->setFocus();
  lim->Edit()->selectAll();
  QTest::keyClicks(lim->Edit(), QString::number(target));
  QTest::keyClick(lim->Edit(), Qt::Key_Return);
  ASSERT_EQ(h.programRequests, 1);
  const auto& changed = h.history.ChangedFlags();
  EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 1);

  ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Program device: OK"); }));
  const auto unitAfter = line->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
  for (int a = 0; a < RS_LEN_EXE; ++a) {
    if (a == AdrbLimiter)
      EXPECT_EQ(unitAfter[a], target / 100);
    else
      EXPECT_EQ(unitAfter[a], unitBefore[a]) << a;
  }
  EXPECT_EQ(std::count(changed.begin(), changed.end(), 1), 0);  // the unit matches again
  EXPECT_FALSE(bench.view.Saw("Verify error !"));
}

}  // namespace
}  // namespace ravset::shell
