// Time per operation of loading (read twice, defaults, value rules) and
// writing a full settings file.
#include <benchmark/benchmark.h>

#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "files/IgnWriter.h"
#include "settings/Defaults.h"
#include "settings/ValueRules.h"

using namespace ravset;
using namespace ravset::settings;

namespace {
// Builds the starting image: AdrbBike is written before ResetToDefaults and ApplyValueRules run on
// the same image, so every benchmark starts from a defaulted image with the value rules already
// applied.
SettingsImage Defaults() {
  SettingsImage im;
  im.setB(AdrbBike, 41);
  DefaultsContext ctx;
  ResetToDefaults(im, -1, ctx);
  ApplyValueRules(im);
  return im;
}

void BM_WriteIgn(benchmark::State& state) {
  const SettingsImage im = Defaults();
  const files::IgnWriteInfo info = files::DefaultWriteInfo();
  // The image and write info are built once outside the loop, so only WriteIgnText is timed.
  for (auto _ : state) benchmark::DoNotOptimize(files::WriteIgnText(im, info));
}
BENCHMARK(BM_WriteIgn);

void BM_ReadIgn(benchmark::State& state) {
  // The text is written once before the loop, so only parsing is timed; the same image is read
  // into on every pass.
  const std::string text = files::WriteIgnText(Defaults(), files::DefaultWriteInfo());
  SettingsImage im;
  files::IgnReadOptions opts;
  for (auto _ : state) benchmark::DoNotOptimize(files::ReadIgnText(im, text, opts));
}
BENCHMARK(BM_ReadIgn);

// What Open and then Save do with a full file.
void BM_LoadRulesWrite(benchmark::State& state) {
  const std::string text = files::WriteIgnText(Defaults(), files::DefaultWriteInfo());
  const files::IgnWriteInfo info = files::DefaultWriteInfo();
  SettingsImage im = Defaults();
  files::IgnReadOptions opts;
  // A do-nothing message callback, so any message raised while loading costs nothing inside the
  // timed loop.
  opts.showMessage = [](int) {};
  for (auto _ : state) {
    // Each pass reloads into the image left by the previous pass, then applies the rules and
    // writes, as Open followed by Save would.
    files::LoadIgnText(im, text, -1, opts);
    ApplyValueRules(im);
    benchmark::DoNotOptimize(files::WriteIgnText(im, info));
  }
  // Only the input text counts as processed bytes, so the reported rate is per byte of file read,
  // not written.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadRulesWrite);

void BM_LastSettingsRoundTrip(benchmark::State& state) {
  SettingsImage im = Defaults();
  for (auto _ : state) {
    // Writes the image to text and reads it back into the same image on every pass.
    const std::string t = files::LastSettingsText(im);
    benchmark::DoNotOptimize(files::ReadLastSettingsText(im, t));
  }
}
BENCHMARK(BM_LastSettingsRoundTrip);
}  // namespace

BENCHMARK_MAIN();
