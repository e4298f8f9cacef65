// Job times of the link against the simulated unit (a separate ravset2-sim process on a
// pseudo-terminal), as ratios to the time the bytes need on the wire, and the CPU time the
// link takes while it sits idle with a port open.

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "link/CCOMCOM.h"
#include "link/TickDriver.h"

using namespace ravset::link;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the executable at RAVSET2_SIM as a child process and takes the pseudo-terminal path from
// the first line the child prints on its standard output.
struct Sim {
  pid_t pid = -1;
  std::string path;
  bool Start(const char* protocol, int baud) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // If fork fails, pid is -1: the child branch is skipped and the parent's read sees the pipe
    // closed with nothing in it, so Start returns false.
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const std::string b = std::to_string(baud);
      execl(RAVSET2_SIM, RAVSET2_SIM, "--protocol", protocol, "--baud", b.c_str(),
            static_cast<char*>(nullptr));
      // Reached only when execl fails; exiting here keeps the child from running the parent's
      // code.
      _exit(127);
    }
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') path += c;
    close(fds[0]);
    return !path.empty();
  }
  ~Sim() {
    // Only a child that was forked is stopped and reaped; Link is declared after Sim in main, so
    // it is destroyed before the child is killed.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

class Link {
 public:
  // Opens the port, waits for IO_OPEN, connects, then waits for LINK_READY; && stops at the first
  // step that fails or times out, leaving ok_ false.
  explicit Link(int32_t protocol, int32_t baud, const std::string& path) : protocol_(protocol) {
    port_ = com_.AddExtraPort(path);
    com_.RequestOpen(port_, baud);
    ok_ = Until([&] { return com_.Port(port_).IoState.load() == IO_OPEN; }) &&
          com_.Connect(MakeLinkRecord(port_, protocol)) &&
          Until([&] { return com_.LinkState.load() == LINK_READY; });
  }
  bool ok() const { return ok_; }
  CCOMCOM& com() { return com_; }

  // Seconds from SubmitJob to the result; negative when the job failed.
  double Job(int32_t job, int32_t flags) {
    // SubmitJob is retried until the link accepts it, and the clock starts only after that, so
    // time spent waiting for acceptance is not counted.
    if (!Until([&] { return com_.SubmitJob(job, 0, 1050, flags); })) return -1;
    const auto t0 = Clock::now();
    int32_t result = 0;
    Until([&] {
      result = com_.Job.load();
      return result == JOB_DONE || result == JOB_FAILED;
    });
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    // Clearing Job keeps the next job's wait from seeing this job's JOB_DONE or JOB_FAILED.
    com_.Job.store(0);
    return result == JOB_DONE ? s : -1;
  }

  // The main thread's part: the 55 ms tick, and a close watch on the condition.
  template <typename F>
  bool Until(F done, double limit_s = 20, int poll_us = 100) {
    const auto t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < limit_s) {
      // Tick runs on every poll, so the link is only ticked while some wait is in progress.
      Tick();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(poll_us));
    }
    return false;
  }
  void Tick() {
    const auto now = Clock::now();
    // A late tick is not caught up: the next one is scheduled kTickMs after now, not after the
    // missed time.
    if (now < next_tick_) return;
    next_tick_ = now + std::chrono::milliseconds(kTickMs);
    ++ticks_;
    com_.SetTmr(ticks_ * kTmrPerTick);
    com_.TickLink();
  }

 private:
  int32_t protocol_;
  CCOMCOM com_;
  int port_ = 0;
  bool ok_ = false;
  int32_t ticks_ = 0;
  Clock::time_point next_tick_ = Clock::now();
};

// Bytes on the line, both ways, for a job over the whole settings image.
int WireBytes(int32_t protocol, int32_t job) {
  if (IsBlockProtocol(protocol)) {
    const int d = BlockSize(protocol);
    // Rounds up to whole blocks, each sent once each way with two extra bytes; with d = 150, 7
    // blocks give 7 * 2 * 152 = 2128 bytes.
    const int blocks = (1050 + d - 1) / d;
    return blocks * 2 * (d + 2);
  }
  int total = 0;
  for (int at = 0; at < 1050; at += kAddressedMaxData) {
    const int n = std::min(kAddressedMaxData, 1050 - at);
    // A read costs an 18-byte request and a reply of 16 bytes plus the data; a write costs 16
    // bytes plus the data, then a 16-byte reply.
    total += job == JOB_READ ? (16 + 2) + (16 + n) : (16 + n) + 16;
  }
  return total;
}

// CPU seconds of each thread of this process, by name.
std::vector<std::pair<std::string, double>> ThreadCpu() {
  std::vector<std::pair<std::string, double>> out;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return out;
  // utime and stime in /proc are counted in clock ticks; this converts them to seconds.
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string base = std::string("/proc/self/task/") + e->d_name;
    char name[64] = {};
    if (FILE* f = std::fopen((base + "/comm").c_str(), "r")) {
      if (std::fgets(name, sizeof name, f)) name[std::strcspn(name, "\n")] = 0;
      std::fclose(f);
    }
    unsigned long ut = 0, st = 0;
    if (FILE* f = std::fopen((base + "/stat").c_str(), "r")) {
      char buf[1024] = {};
      if (std::fgets(buf, sizeof buf, f)) {
        // The thread name may contain spaces or parentheses, so fields are parsed after the last
        // ')'; the format skips state and ten numeric fields to reach utime and stime.
        const char* p = std::strrchr(buf, ')');
        if (p) std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st);
      }
      std::fclose(f);
    }
    // A file that cannot be read gives an empty name or zero seconds instead of dropping the
    // thread.
    out.emplace_back(name, static_cast<double>(ut + st) / tick);
  }
  closedir(dir);
  return out;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // User plus system time of the whole process, with seconds and microseconds summed separately.
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Rounds come from the first argument, at least 1; a non-numeric argument gives 0 from atoi and
  // so becomes 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  struct Row {
    const char* name;
    int32_t protocol;
    int32_t baud;
  };
  const Row rows[] = {{"ign150", PROT_IGN150, 57600}, {"wcom", PROT_WCOM, 115200}};
  bool all_ok = true;
  for (const Row& row : rows) {
    Sim sim;
    if (!sim.Start(row.name, row.baud)) {
      std::printf("%s: the simulated unit did not start\n", row.name);
      return 1;
    }
    Link link(row.protocol, row.baud, sim.path);
    if (!link.ok()) {
      std::printf("%s: no link on %s\n", row.name, sim.path.c_str());
      return 1;
    }
    for (int32_t job : {JOB_READ, JOB_WRITE}) {
      std::vector<double> times;
      for (int i = 0; i < rounds; ++i) {
        if (job == JOB_WRITE) {
          // The fill depends on i, so each round writes different data from the round before.
          for (int a = 0; a < 1050; ++a) link.com().TxImage[a] = static_cast<uint8_t>(a + i);
        }
        const double s = link.Job(job, job == JOB_READ ? JOBF_PENDING | JOBF_CLEAR : JOBF_PENDING);
        if (s < 0) {
          std::printf("%s %s: job failed\n", row.name, job == JOB_READ ? "read" : "write");
          all_ok = false;
          // The first failure ends the rounds for this job; any times already collected are still
          // printed.
          break;
        }
        times.push_back(s);
      }
      if (times.empty()) continue;
      std::sort(times.begin(), times.end());
      // For an even count this takes the upper of the two middle values; with 5 rounds it is index
      // 2.
      const double median = times[times.size() / 2];
      // Ten bit times per byte at the row's baud rate give the minimum time on the line.
      const double wire = WireBytes(row.protocol, job) * 10.0 / row.baud;
      std::printf(
          "%-6s %6i baud %-5s 1050 bytes: median %7.1f ms, wire %7.1f ms, ratio %.3f "
          "(best %.3f, %zu runs)\n",
          row.name, row.baud, job == JOB_READ ? "read" : "write", median * 1e3, wire * 1e3,
          median / wire, times.front() / wire, times.size());
    }
    if (row.protocol == PROT_IGN150) {
      // Idle: the port open, the link ready, the 55 ms tick running; nothing to do.
      const double seconds = 10;
      const auto threads0 = ThreadCpu();
      const double cpu0 = CpuSeconds();
      const auto t0 = Clock::now();
      // The condition is never true, so this runs the full 10 s, polling every 55 ms while ticks
      // keep firing.
      link.Until([&] { return false; }, seconds, 55000);  // as the window's timer would
      const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
      std::printf("idle with port open: %.2f%% of one core over %.1f s\n",
                  100.0 * (CpuSeconds() - cpu0) / wall, wall);
      for (const auto& [name, cpu] : ThreadCpu()) {
        double before = 0;
        for (const auto& t : threads0) {
          // A thread missing from the first snapshot counts from zero; for duplicate names the
          // last match wins.
          if (t.first == name) before = t.second;
        }
        std::printf("  thread %-16s %.2f%%\n", name.c_str(), 100.0 * (cpu - before) / wall);
      }
    }
  }
  // Exits 1 if any job failed; a failed start or link has already returned 1.
  return all_ok ? 0 : 1;
}
