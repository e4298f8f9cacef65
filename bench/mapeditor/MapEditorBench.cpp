// Costs of the editor's work between two frames, per operation; a frame is 16 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BenchMap.h"
#include "mapeditor/model/FormatValue.h"
#include "mapeditor/model/TTabModel.h"
#include "mapeditor/model/TabGraph.h"

using namespace ravset::mapeditor;

namespace {

class NullHost : public ITabHost {
 public:
  void OnSpecialValues(TTabModel&, int32_t, int32_t, int32_t) override {}
  void OnTableChanged(TTabModel&, uint32_t) override {}
  void ShowMessage(TTabModel&, const char*) override {}
};

std::unique_ptr<TTabModel> MakeMap(NullHost& host, int nx, int ny) {
  auto tab = std::make_unique<TTabModel>(&host, 0, 0x0071);
  bench::SetUpMap(*tab, nx, ny);
  return tab;
}

// A step on an RPM point, its normalisation, the graph ranges and the texts and point
// places the next frame shows.
void BM_StepNormaliseRender15x10(benchmark::State& state) {
  NullHost host;
  auto tab = MakeMap(host, 15, 10);
  CSheet& s = *tab->Sheet(0);
  char text[64];
  int delta = 1;
  for (auto _ : state) {
    tab->StepActive(5, -1, delta);
    delta = -delta;
    tab->NotifyChange(0, 0);
    const GraphRanges g = ComputeGraphRanges(*tab, true);
    const Plot2D p = Make2DPlot(GraphRect{0, 0, 800, 400}, g);
    int64_t sum = 0;
    for (int r = 0; r < s.y.count; ++r)
      for (int c = 0; c < s.x.count; ++c) {
        sum += FormatValue(text, sizeof text, s.Cell(c, r), s.data.scale);
        const ScreenPoint pt = PlacePoint(p, s.x.values[c], s.Cell(c, r), r);
        sum += pt.x + pt.y;
      }
    for (int c = 0; c < s.x.count; ++c) sum += FormatValue(text, sizeof text, s.x.values[c], 100);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_StepNormaliseRender15x10);

struct CountingSink : TriangleSink {
  int64_t n = 0;
  uint32_t mix = 0;
  void Add(const SurfaceTriangle& t) override {
    ++n;
    mix ^= t.fill;
  }
};

// The 3D surface of a full 50 x 30 sheet in height colours at grain 3.
void BM_Surface50x30Grain3(benchmark::State& state) {
  NullHost host;
  auto tab = MakeMap(host, 50, 30);
  auto w = std::make_unique<SurfaceWorkspace>();
  CountingSink sink;
  int64_t triangles = 0;
  for (auto _ : state) {
    const GraphRanges g = ComputeGraphRanges(*tab, false);
    const Projection3D p = Make3DProjection(GraphRect{0, 0, 900, 600}, 140, VIEW_ISO1,
                                            g.hMax - g.hMin, g.dMax - g.dMin, g.vMax - g.vMin);
    triangles = BuildSurface(*tab->Sheet(0), g, p, 5, *w, sink);
    benchmark::DoNotOptimize(sink.mix);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_Surface50x30Grain3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
