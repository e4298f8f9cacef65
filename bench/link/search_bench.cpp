// Connect-and-check, a unit plugged in later, Read and Program against the wire-time minimum at the
// unit's baud rate, on the simulated clock (in-memory line) and on the real clock
// (pseudo-terminal), and the program cycles through a faulty line. Prints ratios and counts.

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "FaultRun.h"
#include "VirtualBench.h"
#include "link/CCOMCOM.h"
#include "link/PosixSerial.h"
#include "link/Sequencer.h"
#include "link/StepWait.h"
#include "sim/PtyServer.h"

namespace {

using namespace ravset;
using namespace ravset::link;
using link::testing::RecordingView;
using link::testing::VirtualBench;

// Seconds on the line for `frames` request/answer pairs of 152 bytes each way at 57600 baud.
double WireSeconds(int frames) {
  return frames * 304 * 10 / 57600.0;
}
// Identification, two information reads, one live poll, two whole reads of seven blocks.
constexpr int kCheckFrames = 1 + 2 + 1 + 14;
constexpr int kReadFrames = 14;
// Two information reads, seven blocks written and read back.
constexpr int kProgramFrames = 2 + 7 + 7;

struct Figures {
  double start = -1;    // unit present at start: seconds to "Checking: OK"
  double plugged = -1;  // unit plugged in later: seconds from the node to "Checking: OK"
  double read = -1;     // Read: seconds to "Verify: OK"
  double program = -1;  // Program (all): seconds to the read-back's "Verify: OK"
};

void Print(const char* title, const Figures& f) {
  std::printf("%s\n", title);
  std::printf("  present at start: checked %.3f s, wire %.3f s, ratio %.2f (target 1.30)\n",
              f.start, WireSeconds(kCheckFrames), f.start / WireSeconds(kCheckFrames));
  std::printf("  plugged in later: checked %.3f s after the node appeared (target 1.5 s)\n",
              f.plugged);
  std::printf("  Read %.3f s, wire %.3f s, ratio %.2f (target 1.15)\n", f.read,
              WireSeconds(kReadFrames), f.read / WireSeconds(kReadFrames));
  std::printf("  Program (all) %.3f s, wire %.3f s, ratio %.2f (target 1.20)\n", f.program,
              WireSeconds(kProgramFrames), f.program / WireSeconds(kProgramFrames));
}

// Seconds from `from` (TMR) to when `text` was first shown; the clock runs 1.1 ms per TMR.
double Since(const VirtualBench& b, int32_t from, const char* text) {
  const int32_t at = b.view.When(text);
  return at < 0 ? -1 : (at - from) * 0.0011;
}

// On the simulated clock. `close`: as the window runs the link now (device watch, remembered
// port and row, a step when a job ends); otherwise the periodic listing and the ticks only.
Figures Virtual(bool close) {
  Figures f;
  sim::SimConfig config;
  config.protocol = "ign150";
  {
    VirtualBench bench;
    bench.CloseToTheWire(close);
    bench.SetClockStep(5);
    if (close) bench.link().RememberFirstTry(33, kPreferredRow);
    bench.AddUnit("/dev/ttyUSB0", config);
    if (!bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); })) return f;
    f.start = Since(bench, 0, "Checking: OK");
    bench.TickUntil(
        [&] { return bench.seq().SeqState == SEQ_IDLE && bench.link().Job.load() == 0; });
    int32_t t0 = bench.Tmr();
    bench.view.Clear();
    bench.seq().RequestRead();
    bench.TickUntil([&] { return bench.view.Saw("Verify: OK"); });
    f.read = Since(bench, t0, "Verify: OK");
    bench.TickUntil(
        [&] { return bench.seq().SeqState == SEQ_IDLE && bench.link().Job.load() == 0; });
    t0 = bench.Tmr();
    bench.view.Clear();
    bench.seq().RequestProgram(true);
    bench.TickUntil([&] { return bench.view.Saw("Verify: OK"); });
    f.program = Since(bench, t0, "Verify: OK");
  }
  VirtualBench late;
  late.CloseToTheWire(close);
  late.SetClockStep(5);
  for (int i = 0; i < 7; ++i) late.Tick();
  const int32_t plugged = late.Tmr();
  late.AddUnit("/dev/ttyUSB0", config);
  late.TickUntil([&] { return late.view.Saw("Checking: OK"); });
  f.plugged = Since(late, plugged, "Checking: OK");
  return f;
}

// A time-stamped account of one run on the real clock: the sequencer's steps (on a tick or on
// the link's news), the messages, and every write and read on the port, to see where the time
// goes between the bytes on the wire.
class Timeline {
 public:
  Timeline() { events_.reserve(20000); }
  void Note(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    Event e;
    e.t = Now();
    va_list args;
    va_start(args, format);
    std::vsnprintf(e.what, sizeof e.what, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.size() < events_.capacity()) events_.push_back(e);
  }
  // Reads come in small batches at the line rate: a run of them between two writes is one line.
  void Print() const {
    std::lock_guard<std::mutex> lock(mutex_);
    double rx_first = -1, rx_last = -1;
    int rx_bytes = 0, rx_reads = 0;
    auto flush = [&] {
      if (rx_reads == 0) return;
      std::printf("  %8.1f ms  rx %i bytes in %i reads, last at %.1f ms\n", rx_first * 1e3,
                  rx_bytes, rx_reads, rx_last * 1e3);
      rx_reads = rx_bytes = 0;
    };
    for (const Event& e : events_) {
      int n = 0;
      if (std::sscanf(e.what, "rx %i", &n) == 1) {
        if (rx_reads == 0) rx_first = e.t;
        rx_last = e.t;
        rx_bytes += n;
        ++rx_reads;
        continue;
      }
      flush();
      std::printf("  %8.1f ms  %s\n", e.t * 1e3, e.what);
    }
    flush();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    start_ = std::chrono::steady_clock::now();
  }

 private:
  struct Event {
    double t;
    char what[72];
  };
  double Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class TracedPort final : public SerialPort {
 public:
  TracedPort(std::unique_ptr<SerialPort> port, Timeline& timeline)
      : port_(std::move(port)), timeline_(timeline) {}
  int32_t waiting() override { return port_->waiting(); }
  int32_t read(uint8_t* data, int32_t n) override {
    const int32_t got = port_->read(data, n);
    if (got > 0) timeline_.Note("rx %i", got);
    return got;
  }
  int32_t write(const uint8_t* data, int32_t n) override {
    timeline_.Note("tx %i bytes [0x%02x]", n, n > 0 ? data[0] : 0);
    return port_->write(data, n);
  }
  // A worker kept from running shows as a wait that took far longer than asked, or as a long
  // time between waits.
  bool wait(int32_t ms, int wake_fd) override {
    using std::chrono::steady_clock;
    const auto entered = steady_clock::now();
    if (left_ != steady_clock::time_point{} && entered - left_ > std::chrono::milliseconds(20))
      timeline_.Note("worker away from its wait %.1f ms", Ms(entered - left_));
    const bool input = port_->wait(ms, wake_fd);
    left_ = steady_clock::now();
    if (left_ - entered > std::chrono::milliseconds(ms + 10))
      timeline_.Note("worker wait of %i ms took %.1f ms", ms, Ms(left_ - entered));
    return input;
  }
  void purge() override { port_->purge(); }
  void close() override { port_->close(); }

 private:
  static double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  }
  std::unique_ptr<SerialPort> port_;
  Timeline& timeline_;
  std::chrono::steady_clock::time_point left_{};
};

class TracedBackend final : public SerialBackend {
 public:
  explicit TracedBackend(Timeline& timeline) : timeline_(timeline) {}
  bool list(std::vector<std::string>& paths) override { return posix_.list(paths); }
  bool exists(const std::string& path) override { return posix_.exists(path); }
  bool changed() override { return posix_.changed(); }
  void setNews(std::function<void()> news) override { posix_.setNews(std::move(news)); }
  std::unique_ptr<SerialPort> open(const std::string& path, int32_t baud,
                                   SerialError* error) override {
    timeline_.Note("open %s", path.c_str());
    auto port = posix_.open(path, baud, error);
    timeline_.Note("opened: %s", port ? "yes" : "no");
    return port ? std::make_unique<TracedPort>(std::move(port), timeline_) : nullptr;
  }

 private:
  PosixSerialBackend posix_;
  Timeline& timeline_;
};

// Notes the moment each message is shown: the figures end there, not when the loop next looks.
class TimedView final : public RecordingView {
 public:
  explicit TimedView(Timeline* timeline) : timeline_(timeline) {}
  void ShowMessage(int line, std::string_view langText, int32_t duration, uint32_t text,
                   uint32_t back, int priority) override {
    RecordingView::ShowMessage(line, langText, duration, text, back, priority);
    if (langText.empty()) return;
    const std::string_view en = text::ResolveLangText(langText, 0);
    shown_.emplace_back(std::string(en), std::chrono::steady_clock::now());
    if (timeline_)
      timeline_->Note("message %i \"%.*s\"", line, static_cast<int>(en.size()), en.data());
  }
  // When `text` was last shown; the epoch when it was not.
  std::chrono::steady_clock::time_point When(const std::string& text) const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
      if (it->first == text) return it->second;
    return {};
  }

 private:
  Timeline* timeline_;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> shown_;
};

// On the real clock against a pseudo-terminal, stepping on the link's news as the window does,
// searching all ports. The unit's node is a link in a folder of its own that the program knows
// as an extra port. `later`: the node appears a moment after start (plugged in); otherwise it is
// there before start and remembered.
Figures Real(bool later, Timeline* timeline = nullptr) {
  Figures f;
  sim::SimConfig config;
  config.protocol = "ign150";
  char folder[] = "/tmp/ravset2-bench-XXXXXX";
  if (!mkdtemp(folder)) return f;
  const std::string node = std::string(folder) + "/unit";
  struct Cleanup {
    std::string node, folder;
    ~Cleanup() {
      ::unlink(node.c_str());
      ::rmdir(folder.c_str());
    }
  } cleanup{node, folder};
  sim::PtyServer server;
  std::string error;
  auto plugIn = [&] {
    if (!server.Start(config, &error) || ::symlink(server.Path().c_str(), node.c_str()) != 0) {
      std::printf("real clock: no unit: %s\n", error.c_str());
      return false;
    }
    if (timeline) timeline->Note("node %s -> %s appeared", node.c_str(), server.Path().c_str());
    return true;
  };
  if (!later && !plugIn()) return f;
  StepWait stepWait;
  CCOMCOM com(timeline ? std::make_shared<TracedBackend>(*timeline) : nullptr);
  com.SetStepSink(&stepWait);
  TimedView view(timeline);
  settings::SettingsImage image;
  Sequencer seq(com, view, image);
  TickDriver ticks(com, seq);
  const auto start = std::chrono::steady_clock::now();
  // Seconds since start; negative for a message never shown.
  auto seconds = [&](std::chrono::steady_clock::time_point t) {
    return t == std::chrono::steady_clock::time_point{}
               ? -1e9
               : std::chrono::duration<double>(t - start).count();
  };
  auto now = [&] { return seconds(std::chrono::steady_clock::now()); };
  auto until = [&](auto done) {
    const int32_t limit = ticks.Count() + 2000;
    while (!done() && ticks.Count() < limit) {
      const auto due = start + std::chrono::milliseconds(kTickMs * (ticks.Count() + 1));
      while (!done() && stepWait.WaitUntil(due)) {
        const int32_t was = seq.SeqState;
        ticks.StepNow();
        if (timeline)
          timeline->Note("step   state %i -> %i, job %i", was, seq.SeqState, com.Job.load());
      }
      if (done()) break;
      const int32_t was = seq.SeqState;
      if (ticks.Tick() && timeline)
        timeline->Note("tick %i state %i -> %i, job %i", ticks.Count(), was, seq.SeqState,
                       com.Job.load());
    }
    return now();
  };
  const int port = com.AddExtraPort(node);
  if (!later) com.RememberFirstTry(port, kPreferredRow);
  double appeared = 0;
  if (later) {
    until([&] { return ticks.Count() >= 7; });
    appeared = now();
    if (!plugIn()) return f;
  }
  until([&] { return view.Saw("Checking: OK"); });
  const double checked = seconds(view.When("Checking: OK"));
  (later ? f.plugged : f.start) = checked < 0 ? -1 : checked - appeared;
  until([&] { return seq.SeqState == SEQ_IDLE && com.Job.load() == 0; });
  double t0 = now();
  view.Clear();
  if (timeline) timeline->Note("Read");
  seq.RequestRead();
  until([&] { return view.Saw("Verify: OK"); });
  f.read = seconds(view.When("Verify: OK")) - t0;
  until([&] { return seq.SeqState == SEQ_IDLE && com.Job.load() == 0; });
  t0 = now();
  view.Clear();
  if (timeline) timeline->Note("Program (all)");
  seq.RequestProgram(true);
  until([&] { return view.Saw("Verify: OK"); });
  f.program = seconds(view.When("Verify: OK")) - t0;
  return f;
}

void Faults(int cycles) {
  for (double rate : {0.03, 0.10}) {
    const auto c = link::testing::RunFaultCycles(cycles, rate, 17);
    std::printf("faults drop+corrupt+delay at %.0f %% each: %s\n", rate * 100,
                link::testing::Describe(c).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--trace") == 0) {
    for (bool later : {false, true}) {
      Timeline timeline;
      const Figures f = Real(later, &timeline);
      std::printf("real clock, %s:\n", later ? "plugged in later" : "present at start, remembered");
      timeline.Print();
      Print("figures of this run:", f);
    }
    return 0;
  }
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
  Print(
      "simulated clock, ign150 57600 baud, without the device watch, the steps on the link's news "
      "and the remembered port (listing every 1000 TMR, steps on ticks only):",
      Virtual(false));
  Print(
      "simulated clock, close to the wire (device watch, remembered port and row, step on "
      "the link's news):",
      Virtual(true));
  Figures real = Real(false);
  real.plugged = Real(true).plugged;
  Print("real clock, pseudo-terminal, close to the wire:", real);
  Faults(cycles > 0 ? cycles : 200);
  return 0;
}
