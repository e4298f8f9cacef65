// Frames of the drawing control: a full render of each view, and one live update.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchMap.h"
#include "QtBenchMain.h"
#include "mapeditor/widget/TTab.h"

using namespace ravset::mapeditor;

namespace {

std::unique_ptr<TTab> MakeTab(int nx, int ny,
                              uint32_t options = OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D |
                                                 OPT_GRAPH3D) {
  auto tab = std::make_unique<TTab>(options);
  TTabModel& m = tab->Model();
  bench::SetUpMap(m, nx, ny);
  m.SelectSheet(0);
  m.visibleColumns = 15;
  m.visibleRows = 10;
  tab->resize(960, 560);
  tab->Reload();
  return tab;
}

void Frames(benchmark::State& state, TTab& tab) {
  for (auto _ : state) {
    tab.Render();
    benchmark::DoNotOptimize(tab.Picture().constBits());
  }
}

void BM_Table15x10(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(5);
  Frames(state, *tab);
}
BENCHMARK(BM_Table15x10)->Unit(benchmark::kMillisecond);

void BM_Graph2D15x10(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(6);
  Frames(state, *tab);
}
BENCHMARK(BM_Graph2D15x10)->Unit(benchmark::kMillisecond);

// The advance page's 2D graph: the other map drawn behind the active curve.
void BM_Graph2D15x10Ghost(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  CSheet& s = *tab->Model().Sheet(0);
  static CSheet other;
  other = s;
  for (int i = 0; i < MAX_CELLS; ++i) other.data.values[i] -= 3;
  s.x.companionValues = other.x.values;
  s.x.companionCount = other.x.count;
  s.y.companionValues = other.y.values;
  s.y.companionCount = other.y.count;
  s.data.companionValues = other.data.values;
  s.data.companionCount = MAX_CELLS;
  tab->Command(6);
  Frames(state, *tab);
}
BENCHMARK(BM_Graph2D15x10Ghost)->Unit(benchmark::kMillisecond);

void BM_Graph3D15x10(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(7);
  Frames(state, *tab);
}
BENCHMARK(BM_Graph3D15x10)->Unit(benchmark::kMillisecond);

void BM_Graph3D50x30Grain3(benchmark::State& state) {
  auto tab = MakeTab(50, 30);
  tab->Command(7);
  // Grain 3 is the last colour mode: five Ctrl+wheel steps from the wire model.
  while (tab->ColourMode() < 5) {
    QWheelEvent e(QPointF(tab->GraphRect().center()), QPointF(), QPoint(), QPoint(0, 120),
                  Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tab.get(), &e);
  }
  Frames(state, *tab);
}
BENCHMARK(BM_Graph3D50x30Grain3)->Unit(benchmark::kMillisecond);

void BM_OnOff(benchmark::State& state) {
  auto tab = MakeTab(12, 8, OPT_TABLE | OPT_COMPACT);
  Frames(state, *tab);
}
BENCHMARK(BM_OnOff)->Unit(benchmark::kMillisecond);

// The power-output grid with its hysteresis hatched left of every speed boundary.
void BM_OnOffHysteresis(benchmark::State& state) {
  auto tab = MakeTab(12, 8, OPT_TABLE | OPT_COMPACT);
  tab->Model().onOffHysteresis = 500;
  Frames(state, *tab);
}
BENCHMARK(BM_OnOffHysteresis)->Unit(benchmark::kMillisecond);

// One new operating point per tick, the trail on, in the table view: what the page pays
// per live block when the actual cell does not change.
void BM_LiveUpdate(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(5);
  tab->SetTrailEnabled(true);
  int k = 0;
  for (auto _ : state) {
    LiveInputs in;
    in.rpm = 4000 + (k++ & 7);  // stays in one cell
    in.tp = 30;
    tab->SetLive(in);
    tab->Tick();
  }
}
BENCHMARK(BM_LiveUpdate)->Unit(benchmark::kMicrosecond);

// The same when every point lands in another cell: the picture is drawn again.
void BM_LiveUpdateNewCell(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(5);
  tab->SetTrailEnabled(true);
  int k = 0;
  for (auto _ : state) {
    LiveInputs in;
    in.rpm = (k++ & 1) ? 3000 : 9000;
    in.tp = 30;
    tab->SetLive(in);
    tab->Model().UpdateActualPosition();
    tab->Tick();
  }
}
BENCHMARK(BM_LiveUpdateNewCell)->Unit(benchmark::kMicrosecond);

// The 2D graph with a new RPM in the same cell: the live RPM line moves over the kept picture.
void BM_LiveUpdate2D(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(6);
  int k = 0;
  for (auto _ : state) {
    LiveInputs in;
    in.rpm = 4000 + 10 * (k++ & 7);
    in.tp = 30;
    tab->SetLive(in);
    tab->Tick();
  }
}
BENCHMARK(BM_LiveUpdate2D)->Unit(benchmark::kMicrosecond);

// The table with a recording's hit counts over every cell (the log viewer's map).
void BM_TableWithHitCounts(benchmark::State& state) {
  auto tab = MakeTab(15, 10);
  tab->Command(5);
  std::vector<int> counts(150);
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = static_cast<int>(1 + i * 37 % 400);
  tab->SetCellOverlay(counts, 15);
  Frames(state, *tab);
}
BENCHMARK(BM_TableWithHitCounts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ravset::bench::RunBenchmarksWithQt(argc, argv);
}
