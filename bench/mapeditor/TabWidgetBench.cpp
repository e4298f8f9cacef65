// Frames of the drawing control: a full render of each view, and one live update.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "mapeditor/widget/TTab.h"

using namespace ravset::mapeditor;

namespace {

const ScaleStep kRpmSteps[] = {
    {4000, 2000, 1000, 200, 1000}, {10000, 2000, 1000, 500, 1000}, {25000, 2000, 1000, 1000, 2000}};
const ScaleStep kAdvSteps[] = {{10, 5, 1, 1, 2}, {30, 5, 5, 5, 5}};

std::unique_ptr<TTab> MakeTab(int nx, int ny,
                              uint32_t options = OPT_TOOLBAR | OPT_TABLE | OPT_GRAPH2D |
                                                 OPT_GRAPH3D) {
  auto tab = std::make_unique<TTab>(options);
  TTabModel& m = tab->Model();
  m.AddSheet("Advance 1", "RPM", "TP", "ADV", nx, ny, 0x0701);
  AxisSetup rpm;
  rpm.name = "RPM";
  rpm.minimum = 3;
  rpm.maximum = 250;
  rpm.scale = 100;
  rpm.scaleSteps = kRpmSteps;
  rpm.scaleStepCount = 3;
  rpm.flags = 1;
  m.SetAxis(0, 1, rpm);
  AxisSetup tp;
  tp.name = "TP";
  tp.maximum = 100;
  tp.flags = 1;
  m.SetAxis(0, 2, tp);
  AxisSetup adv;
  adv.name = "ADV";
  adv.minimum = -30;
  adv.maximum = 60;
  adv.scaleSteps = kAdvSteps;
  adv.scaleStepCount = 2;
  m.SetAxis(0, 4, adv);
  CSheet& s = *m.Sheet(0);
  for (int c = 0; c < nx; ++c) s.x.values[c] = 5 + c * 240 / nx;
  for (int r = 0; r < ny; ++r) s.y.values[r] = r * 100 / ny;
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c)
      s.Cell(c, r) = static_cast<int32_t>(20 * std::sin(c * 0.3) + 15 * std::cos(r * 0.4) + 10);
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

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
