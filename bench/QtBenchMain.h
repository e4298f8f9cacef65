// The main() of the benchmarks that draw: inside a Qt application, on the offscreen platform
// unless another one was asked for, so figures do not depend on a display.
#pragma once

#include <QApplication>
#include <cstdlib>

#include "BenchMain.h"

namespace ravset::bench {

inline int RunBenchmarksWithQt(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  return RunBenchmarks(argc, argv);
}

}  // namespace ravset::bench
