// Prints how long the window takes from construction to its first paint, and
// how much CPU the idle window uses while its 55 ms tick runs.
//   bench_shell [idle seconds, default 10]
#include <stdlib.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "link/CCOMCOM.h"
#include "shell/MainForm.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !painted) {
      painted = true;
      ms = timer.nsecsElapsed() / 1e6;
    }
    return QObject::eventFilter(o, e);
  }
  QElapsedTimer timer;
  bool painted = false;
  double ms = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Keep the user's data folder out of it.
  char tmpl[] = "/tmp/ravset2-bench-XXXXXX";
  const char* root = mkdtemp(tmpl);
  if (!root) return 2;
  setenv("RAVSET2_DATA_DIR", (std::string(root) + "/data/").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", root, 1);

  QApplication app(argc, argv);
  FirstPaint probe;
  probe.timer.start();
  ravset::shell::ShellOptions options;
  ravset::shell::TMainForm window(options);
  window.installEventFilter(&probe);
  window.Startup();
  window.show();
  QElapsedTimer wait;
  wait.start();
  while (!probe.painted && wait.elapsed() < 5000) QCoreApplication::processEvents();
  std::printf("startup to first paint: %.1f ms (target < 300 ms)\n", probe.ms);

  // The idle window as the user gets it (the port search running over the
  // machine's ports), then with the port search switched off (COM offline).
  auto measure = [&](const char* what) {
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double cpu0 = CpuSeconds();
    const int32_t ticks0 = window.TickCounter();
    QElapsedTimer wall;
    wall.start();
    // A local loop: quitting the application would close the window.
    QEventLoop loop;
    QTimer::singleShot(idleSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    const int32_t ticks = window.TickCounter() - ticks0;
    std::printf(
        "idle window, %s: %.2f %% of one core over %.1f s (target < 2 %%), "
        "%d ticks, %.3f ms CPU per tick\n",
        what, 100.0 * cpu / seconds, seconds, ticks, ticks ? 1000.0 * cpu / ticks : 0.0);
  };
  measure("port search on");
  window.Link().PortChoice = -1;
  measure("COM offline");
  window.close();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
