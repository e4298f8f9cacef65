// The PDF export of all pages: preparation, one drawing per visible tab, undo and the PDF
// bytes written through the safe writer, per export.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>

#include "QtBenchMain.h"
#include "link/MemorySerial.h"
#include "shell/MainForm.h"
#include "shell/print/PrintJob.h"

namespace {

namespace fs = std::filesystem;

// Everything before the loop (scratch folder named by the process id, data folder inside it, a
// window with no timer over an in-memory backend) is set up once, so only the export is timed.
void BM_ExportAllPagesPdf(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("ravset2-print-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Set before the window is built, so the setting is already in place when the window starts up.
  setenv("RAVSET2_DATA_DIR", (dir / "data/").c_str(), 1);
  ravset::shell::ShellOptions o;
  o.startTimer = false;
  o.handOverPath = (dir / "handover").string();
  o.backend = std::make_shared<ravset::link::MemoryBackend>();
  auto w = std::make_unique<ravset::shell::TMainForm>(o);
  w->Startup();
  const std::string out = (dir / "all.pdf").string();
  std::string error;
  for (auto _ : state) {
    // Every iteration writes to the same path; a failed export marks the run as an error with its
    // message.
    if (!ravset::shell::print::ExportAllPagesPdf(*w, out, &error))
      state.SkipWithError(error.c_str());
  }
  // The size of the last PDF written is read before the window is destroyed and the folder
  // removed.
  state.counters["bytes"] = static_cast<double>(fs::file_size(out));
  w.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_ExportAllPagesPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return ravset::bench::RunBenchmarksWithQt(argc, argv);
}
