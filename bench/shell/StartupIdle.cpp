// Prints how long the window takes from construction to its first paint, and
// how much CPU the idle window uses while its 55 ms tick runs.
//   bench_shell [idle seconds, default 10]
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "link/CCOMCOM.h"
#include "link/Sequencer.h"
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

// Starts ravset2-sim as its own process, so its CPU is not counted here, and
// returns the device path it prints first.
std::string StartSimulator(pid_t* pid) {
  int out[2];
  if (pipe(out) != 0) return {};
  *pid = fork();
  if (*pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    execl(RAVSET2_SIM, RAVSET2_SIM, "--protocol", "ign150", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string path;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') path += c;
  close(out[0]);
  return path;
}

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
  pid_t sim = -1;
  const std::string simPath = StartSimulator(&sim);
  ravset::shell::ShellOptions options;
  if (!simPath.empty()) options.extraPorts.push_back(simPath);
  ravset::shell::TMainForm window(options);
  window.installEventFilter(&probe);
  window.Startup();
  window.show();
  QElapsedTimer wait;
  wait.start();
  while (!probe.painted && wait.elapsed() < 5000) QCoreApplication::processEvents();
  std::printf("startup to first paint: %.1f ms (target < 300 ms)\n", probe.ms);

  // The idle window connected to a unit (live polls every 7 ticks), as the
  // user gets it with no unit (the port search running over the machine's
  // ports), and with the port search switched off (COM offline).
  // Runs the event loop for ms without spinning (processEvents with a time
  // limit returns at once when nothing waits).
  auto run = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  auto measure = [&](const char* what) {
    run(500);
    const double cpu0 = CpuSeconds();
    const int32_t ticks0 = window.TickCounter();
    QElapsedTimer wall;
    wall.start();
    // A local loop: quitting the application would close the window.
    run(idleSeconds * 1000);
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    const int32_t ticks = window.TickCounter() - ticks0;
    std::printf(
        "idle window, %s: %.2f %% of one core over %.1f s (target < 2 %%), "
        "%d ticks, %.3f ms CPU per tick\n",
        what, 100.0 * cpu / seconds, seconds, ticks, ticks ? 1000.0 * cpu / ticks : 0.0);
  };
  if (!simPath.empty()) {
    window.Link().PortChoice = window.Link().PortNumber(simPath);
    QElapsedTimer connect;
    connect.start();
    while (window.Link().Connected.load() == 0 && connect.elapsed() < 20000) run(50);
    if (window.Link().Connected.load() != 0)
      measure("connected to the simulated unit");
    else
      std::printf("the simulated unit at %s was not found\n", simPath.c_str());
    window.Link().PortChoice = 0;
    window.Seq().DropConnection();
  }
  kill(sim, SIGTERM);
  waitpid(sim, nullptr, 0);
  measure("port search on, no unit");
  window.Link().PortChoice = -1;
  measure("COM offline");
  window.close();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
