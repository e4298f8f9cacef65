// The window's redraw: picture geometry, painting into the off-screen image, as the tick asks.
#include <benchmark/benchmark.h>

#include <memory>

#include "FullCapture.h"
#include "monitor/widget/TFormMon.h"

using namespace ravset::monitor;

namespace {

void BM_RedrawWindow(benchmark::State& state) {
  const auto mon = bench::AnalysedFullCapture();
  TFormMon form(*mon);
  form.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  form.show();
  for (auto _ : state) {
    form.DrawPicture();
    benchmark::DoNotOptimize(form.Bitmap().constBits());
  }
}
BENCHMARK(BM_RedrawWindow)->Args({800, 600})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
