// Time per call of the value rules on a full image: they run before every
// save, verify and program and after every file load.
#include <benchmark/benchmark.h>

#include "settings/Defaults.h"
#include "settings/ValueRules.h"

namespace {

using namespace ravset::settings;

SettingsImage Start() {
  SettingsImage img;
  img.setB(AdrbBike, 7);
  DefaultsContext ctx;
  ResetToDefaults(img, -1, ctx);
  return img;
}

// An image the rules already accept (the usual case).
void BM_ApplyValueRules_Settled(benchmark::State& state) {
  SettingsImage img = Start();
  for (auto _ : state) {
    ApplyValueRules(img);
    benchmark::DoNotOptimize(img.data().data());
  }
}
BENCHMARK(BM_ApplyValueRules_Settled);

// A noisy image copied in before each call, so every rule has work to do.
void BM_ApplyValueRules_Noisy(benchmark::State& state) {
  SettingsImage noisy;
  uint32_t seed = 99;
  for (int i = 0; i < RS_LEN_EXE; ++i) {
    seed = seed * 1103515245u + 12345u;
    noisy.setB(i, static_cast<int>(seed >> 24));
  }
  SettingsImage img;
  for (auto _ : state) {
    img = noisy;
    ApplyValueRules(img);
    benchmark::DoNotOptimize(img.data().data());
  }
}
BENCHMARK(BM_ApplyValueRules_Noisy);

void BM_ResetToDefaults(benchmark::State& state) {
  SettingsImage img = Start();
  DefaultsContext ctx;
  for (auto _ : state) {
    ResetToDefaults(img, -1, ctx);
    benchmark::DoNotOptimize(img.data().data());
  }
}
BENCHMARK(BM_ResetToDefaults);

}  // namespace

BENCHMARK_MAIN();
