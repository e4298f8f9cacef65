// A recording at its limit of 6000 records: reading and loading the file, loading it for the
// log viewer, one playback step on the tick, and one frame of the viewer's plots.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstring>
#include <string>

#include "QtBenchMain.h"
#include "files/SafeFile.h"
#include "monitor/model/LogPlot.h"
#include "monitor/model/Player.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "monitor/widget/LogPlotWidget.h"

namespace {

using namespace ravset::monitor;

class Clock final : public PlayerClock {
 public:
  int64_t NowMs() override { return now; }
  int64_t UnixSeconds() override { return 1'700'000'000; }
  int64_t now = 0;
};

// Takes the live blocks and nothing else, as a monitor that only decodes.
class Host final : public PlayerHost {
 public:
  const ravset::settings::SettingsImage& Settings() override { return image; }
  bool UnitCopyValid() override { return true; }
  const ravset::settings::SettingsImage& UnitCopy() override { return image; }
  int StatusPort() override { return 1; }
  std::string_view StatusText() override { return "bench"; }
  ViewState CurrentView() override { return {}; }
  void ApplySettings(std::span<const uint8_t> im) override {
    std::memcpy(image.bytes().data(), im.data(), im.size());
  }
  void ApplyUnitCopy(std::span<const uint8_t>) override {}
  void ApplyLive(const uint8_t* live) override { std::memcpy(block + 0, live, 150); }
  void ApplyView(const ViewState&) override {}
  void PlayerChanged() override { benchmark::DoNotOptimize(block[2]); }
  void ShowError(std::string_view, std::string_view) override {}
  ravset::settings::SettingsImage image;
  uint8_t block[151] = {};
};

// Writes a recording of 6000 records (snapshot and 5996 live blocks, 385 ms apart) once.
const std::string& FullRecording() {
  static const std::string path = [] {
    char dir[] = "/tmp/ravset2-bench-monitor-XXXXXX";
    std::string p = std::string(mkdtemp(dir)) + "/full.ignlog";
    Host host;
    Clock clock;
    Player player(host, clock, IdentText("bench"));
    player.StartRecording(p);
    uint8_t live[151] = {};
    for (int i = 0; player.Recording(); ++i) {
      clock.now += 385;
      const int rpm = static_cast<int>(5000 + 4000 * std::sin(i / 90.0));
      live[2] = static_cast<uint8_t>(rpm);
      live[3] = static_cast<uint8_t>(rpm >> 8);
      live[6] = static_cast<uint8_t>(40 + i % 50);
      live[105] = static_cast<uint8_t>(110 + rpm / 500);
      live[109] = static_cast<uint8_t>(i / 100 & 15);
      player.RecordLive(live);
    }
    return p;
  }();
  return path;
}

LogFile LoadFull() {
  std::string bytes;
  ravset::files::ReadFileBounded(FullRecording(), kLogMaxFile, bytes);
  LogFile f;
  f.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  return f;
}

void BM_LoadRecording6000(benchmark::State& state) {
  for (auto _ : state) {
    std::string bytes;
    ravset::files::ReadFileBounded(FullRecording(), kLogMaxFile, bytes);
    LogFile f;
    const LoadResult r = f.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!r.ok() || f.Count() != kLogMaxRecords) state.SkipWithError("recording not loaded");
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_LoadRecording6000)->Unit(benchmark::kMillisecond);

void BM_LoadRecording6000ForViewer(benchmark::State& state) {
  for (auto _ : state) {
    LogFile f = LoadFull();
    LogSeries s = ExtractSeries(f);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_LoadRecording6000ForViewer)->Unit(benchmark::kMillisecond);

// One tick: arg 55 ms as in real time (about every seventh applies a live block), arg 385 ms
// applies one on every tick. Arg 1 of the second pair: the player box refreshes its buttons,
// bar and labels as in the window.
void BM_PlaybackStep(benchmark::State& state) {
  const LogFile f = LoadFull();
  Host host;
  Clock clock;
  GroupBoxPlayer box(host, "", &clock);
  Player own(host, clock, "");
  Player& player = state.range(1) ? box.player() : own;
  player.StartPlayback(f, "full");
  for (auto _ : state) {
    clock.now += state.range(0);
    player.Tick();
    if (player.State() != PLAYER_PLAYING) player.Resume();  // from the end: again from the start
  }
}
BENCHMARK(BM_PlaybackStep)
    ->Args({55, 0})
    ->Args({385, 0})
    ->Args({385, 1})
    ->Unit(benchmark::kMicrosecond);

// One frame of all plot strips over the whole recording, and zoomed to a tenth.
void BM_DrawPlots6000(benchmark::State& state) {
  const LogFile f = LoadFull();
  const LogSeries s = ExtractSeries(f);
  LogPlotWidget w;
  w.resize(1280, 720);
  w.SetSeries(&s);
  if (state.range(0) == 1) w.ZoomBy(0.1);
  w.SetCursorSample(s.Count() / 2);
  QImage frame(w.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    w.render(&frame);
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_DrawPlots6000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int rc = ravset::bench::RunBenchmarksWithQt(argc, argv);
  unlink(FullRecording().c_str());
  return rc;
}
