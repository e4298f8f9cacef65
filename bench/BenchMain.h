// The main() of the benchmarks: Google Benchmark over the benchmarks registered in the program.
#pragma once

#include <benchmark/benchmark.h>

namespace ravset::bench {

inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace ravset::bench
