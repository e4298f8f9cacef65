// Connect-and-check, a unit plugged in later, Read and Program against the wire-time minimum at the
// unit's baud rate, on the simulated clock (in-memory line) and on the real clock
// (pseudo-terminal), and the program cycles through a faulty line. Prints ratios and counts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FaultRun.h"
#include "VirtualBench.h"
#include "link/CCOMCOM.h"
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

// On the real clock against a pseudo-terminal, stepping on the link's news as the window does.
// `later`: the device appears a moment after start (plugged in); otherwise it is there at start
// and remembered.
Figures Real(bool later) {
  Figures f;
  sim::SimConfig config;
  config.protocol = "ign150";
  StepWait stepWait;
  CCOMCOM com;
  com.SetStepSink(&stepWait);
  RecordingView view;
  settings::SettingsImage image;
  Sequencer seq(com, view, image);
  TickDriver ticks(com, seq);
  const auto start = std::chrono::steady_clock::now();
  auto now = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  auto until = [&](auto done) {
    const int32_t limit = ticks.Count() + 2000;
    while (!done() && ticks.Count() < limit) {
      const auto due = start + std::chrono::milliseconds(kTickMs * (ticks.Count() + 1));
      while (stepWait.WaitUntil(due) && !done()) ticks.StepNow();
      if (!done()) ticks.Tick();
    }
    return now();
  };
  if (later) until([&] { return ticks.Count() >= 7; });
  sim::PtyServer server;
  std::string error;
  if (!server.Start(config, &error)) {
    std::printf("real clock: %s\n", error.c_str());
    return f;
  }
  const double appeared = now();
  com.PortChoice = com.AddExtraPort(server.Path());
  if (!later) com.RememberFirstTry(com.PortChoice, kPreferredRow);
  (later ? f.plugged : f.start) = until([&] { return view.Saw("Checking: OK"); }) - appeared;
  until([&] { return seq.SeqState == SEQ_IDLE && com.Job.load() == 0; });
  double t0 = now();
  view.Clear();
  seq.RequestRead();
  f.read = until([&] { return view.Saw("Verify: OK"); }) - t0;
  until([&] { return seq.SeqState == SEQ_IDLE && com.Job.load() == 0; });
  t0 = now();
  view.Clear();
  seq.RequestProgram(true);
  f.program = until([&] { return view.Saw("Verify: OK"); }) - t0;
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
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
  Print(
      "simulated clock, ign150 57600 baud, as the link ran before (listing every 1000 TMR, steps "
      "on ticks only, nothing remembered):",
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
