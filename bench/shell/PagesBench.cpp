// Costs of the parameter pages per operation: a full reload after a read from
// the unit, and one spin field edit through apply, rules, reload and commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "PagesHarness.h"
#include "QtBenchMain.h"
#include "settings/Layout.h"

using namespace ravset;
using ravset::shell::testing::PagesHarness;

namespace {

PagesHarness& Harness() {
  static PagesHarness* h = [] {
    auto* p = new PagesHarness;
    p->Show(1);
    return p;
  }();
  return *h;
}

// Every page reloads from an image that differs in every page's fields.
void BM_ReloadAllPagesAfterRead(benchmark::State& state) {
  PagesHarness& h = Harness();
  settings::SettingsImage a = h.image;
  settings::SettingsImage b = a;
  b.setB(settings::AdrbLimiter, 123);
  b.setB(settings::AdrbTachoCorrection, 90);
  b.setB(settings::AdrbSyncMethod, 4);
  b.setB(settings::AdrbTestRpm, 70);
  b.setB(settings::MapCell(settings::MapId::Advance1, 3, 3), 125);
  b.setB(settings::MapCell(settings::MapId::Servo, 2, 2), 90);
  b.setB(settings::AdrbPowerOutFunction(0), settings::PofSpecial);
  b.setW(settings::AdrwTpsFull, 4000);
  bool flip = false;
  for (auto _ : state) {
    h.image = flip ? a : b;
    flip = !flip;
    h.pages.Reload(true);
  }
}
BENCHMARK(BM_ReloadAllPagesAfterRead)->Unit(benchmark::kMillisecond);

// The limiter changes on each edit, so every round commits a snapshot.
void BM_SpinEditApplyRulesReloadCommit(benchmark::State& state) {
  PagesHarness& h = Harness();
  h.tabs->setCurrentIndex(0);
  auto* lim = h.window.findChild<shell::SpinField*>(QStringLiteral("UpDownLimiter"));
  int v = 10000;
  for (auto _ : state) {
    v = v == 10000 ? 10100 : 10000;
    lim->WriteValue(v);
    h.pages.RequestApply(lim, shell::ApplyKind::Immediate);
  }
  if (h.image.b(settings::AdrbLimiter) != v / 100) state.SkipWithError("edit not applied");
}
BENCHMARK(BM_SpinEditApplyRulesReloadCommit)->Unit(benchmark::kMillisecond);

// One tick of every page with a live block: the map editors take the live
// inputs and follow the operating point.
void BM_TickWithLiveBlock(benchmark::State& state) {
  PagesHarness& h = Harness();
  h.tabs->setCurrentIndex(3);
  uint8_t live[151] = {};
  int rpm = 3000;
  for (auto _ : state) {
    rpm = rpm == 3000 ? 6000 : 3000;
    live[2] = rpm & 0xFF;
    live[3] = rpm >> 8;
    h.Live(live);
    h.Ticks(1);
  }
}
BENCHMARK(BM_TickWithLiveBlock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ravset::bench::RunBenchmarksWithQt(argc, argv);
}
