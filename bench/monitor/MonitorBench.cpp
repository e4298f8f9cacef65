// One live block through the monitor: the decoder alone, and the decoder with the panel's
// refresh. The window polls every 7 ticks of 55 ms; a block should cost well under 200 µs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "monitor/model/LiveMonitor.h"
#include "sim/LiveModel.h"

#ifdef RAVSET2_BENCH_WIDGET

#include "monitor/widget/LivePanel.h"
#include "monitor/widget/SelftestView.h"
#endif

#ifdef RAVSET2_BENCH_WIDGET
#include "QtBenchMain.h"
#else
#include "BenchMain.h"
#endif

using namespace ravset;

namespace {

// Blocks of a ride of the simulated unit, one per live poll.
std::vector<sim::LiveBytes> Ride() {
  const sim::SettingsBytes settings = sim::DefaultUnitSettings();
  std::vector<sim::LiveBytes> blocks(64);
  for (size_t i = 0; i < blocks.size(); ++i) {
    sim::LiveInputs in;
    in.now_ns = 3'000'000'000ull + i * 385'000'000ull;
    in.running = true;
    in.run_ns = in.now_ns;
    in.settings = &settings;
    sim::BuildLiveBlock(in, &blocks[i]);
  }
  return blocks;
}

void BM_DecodeLiveBlock(benchmark::State& state) {
  const auto blocks = Ride();
  settings::SettingsImage image(sim::DefaultUnitSettings());
  monitor::LiveMonitor mon;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&mon.ShowLive(blocks[i++ % blocks.size()].data(), image));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeLiveBlock)->Unit(benchmark::kMicrosecond);

#ifdef RAVSET2_BENCH_WIDGET
void BM_DecodeAndShowLiveBlock(benchmark::State& state) {
  const auto blocks = Ride();
  settings::SettingsImage image(sim::DefaultUnitSettings());
  monitor::LiveMonitor mon;
  monitor::LivePanel panel(mon);
  monitor::SelftestView selftest(mon);
  panel.resize(1000, 560);
  panel.show();
  size_t i = 0;
  for (auto _ : state) {
    mon.ShowLive(blocks[i++ % blocks.size()].data(), image);
    panel.Refresh();
    selftest.Refresh();
    // The labels lay themselves out again as the window would before its next paint.
    QApplication::processEvents();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndShowLiveBlock)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef RAVSET2_BENCH_WIDGET
  return ravset::bench::RunBenchmarksWithQt(argc, argv);
#else
  return ravset::bench::RunBenchmarks(argc, argv);
#endif
}
