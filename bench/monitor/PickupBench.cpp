// Per capture: ring append and edge analysis; per picture: the geometry of a full picture.
// The window's paint is in PickupWindowBench.cpp. Reported in ms per operation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "FullCapture.h"
#include "monitor/model/CMonPickup.h"
#include "monitor/model/MonPicture.h"

#ifdef RAVSET2_BENCH_WINDOW
#include "QtBenchMain.h"
#else
#include "BenchMain.h"
#endif

using namespace ravset::monitor;

namespace {

// The ring and the monitor are made once and reused by every iteration, so the timed loop holds
// only the append of the whole capture and its analysis.
void BM_AnalyseFullCapture(benchmark::State& state) {
  const auto bytes = bench::FullCapture();
  auto ring = std::make_unique<PickupRing>();
  auto mon = std::make_unique<CMonPickup>();
  for (auto _ : state) {
    ring->Append(bytes.data(), static_cast<int>(bytes.size()), 0);
    // An analysis that returns false marks the run as an error with the text "no events".
    if (!mon->Analyse(*ring)) state.SkipWithError("no events");
    benchmark::DoNotOptimize(mon->EventCount());
  }
}
BENCHMARK(BM_AnalyseFullCapture)->Unit(benchmark::kMillisecond);

void BM_PictureGeometry(benchmark::State& state) {
  // The analysed capture with its ten dimensions and the 1600 by 900 view are set up once outside
  // the timed loop; each iteration rebuilds the picture into the same Picture object.
  const auto mon = bench::AnalysedFullCapture();
  MonView view;
  ResizeView(view, 1600, 900);
  auto pic = std::make_unique<Picture>();
  const FixedWidthText font;
  const MouseState mouse;
  for (auto _ : state) {
    BuildPicture(*mon, view, mouse, font, *pic);
    benchmark::DoNotOptimize(pic->lineCount);
  }
  // These counters come from the last picture built, so the time per picture can be read against
  // how many lines and texts it holds.
  state.counters["lines"] = pic->lineCount;
  state.counters["texts"] = pic->textCount;
}
BENCHMARK(BM_PictureGeometry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
#ifdef RAVSET2_BENCH_WINDOW
  return ravset::bench::RunBenchmarksWithQt(argc, argv);
#else
  return ravset::bench::RunBenchmarks(argc, argv);
#endif
}
