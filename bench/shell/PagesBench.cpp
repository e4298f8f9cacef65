// Costs of the parameter pages per operation: a full reload after a read from
// the unit, and one spin field edit through apply, rules, reload and commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include "PagesHarness.h"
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
