// Connect-and-check and Read against the wire-time minimum at the unit's baud rate, on the
// simulated clock (in-memory line) and on the real clock (pseudo-terminal), and the program
// cycles through a faulty line. Prints ratios and counts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "FaultRun.h"
#include "VirtualBench.h"
#include "link/CCOMCOM.h"
#include "link/Sequencer.h"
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

void Virtual() {
  VirtualBench bench;
  sim::SimConfig config;
  config.protocol = "ign150";
  bench.AddUnit("/dev/ttyUSB0", config);
  if (!bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); })) {
    std::printf("virtual: no check\n");
    return;
  }
  const double check_s = bench.Tmr() * 0.0011;
  bench.TickUntil([&] { return bench.seq().SeqState == SEQ_IDLE && bench.link().Job.load() == 0; });
  const int32_t t0 = bench.Tmr();
  bench.view.Clear();
  bench.seq().RequestRead();
  bench.TickUntil([&] { return bench.view.Saw("Verify: OK"); });
  const double read_s = (bench.Tmr() - t0) * 0.0011;
  std::printf("simulated clock, ign150 57600 baud, unit present at start:\n");
  std::printf("  connect and check %.3f s, wire minimum %.3f s, ratio %.2f (target: within 2 s)\n",
              check_s, WireSeconds(kCheckFrames), check_s / WireSeconds(kCheckFrames));
  std::printf("  Read %.3f s, wire minimum %.3f s, ratio %.2f (target: at most 1.40)\n", read_s,
              WireSeconds(kReadFrames), read_s / WireSeconds(kReadFrames));

  // A unit plugged in later waits for the next port listing (every 1000 TMR) as well.
  VirtualBench late;
  for (int i = 0; i < 7; ++i) late.Tick();
  const int32_t plugged = late.Tmr();
  late.AddUnit("/dev/ttyUSB0", config);
  late.TickUntil([&] { return late.view.Saw("Checking: OK"); });
  std::printf("  unit plugged in 0.77 s after start: checked %.3f s later\n",
              (late.Tmr() - plugged) * 0.0011);
}

void Real() {
  sim::PtyServer server;
  sim::SimConfig config;
  config.protocol = "ign150";
  std::string error;
  if (!server.Start(config, &error)) {
    std::printf("real clock: %s\n", error.c_str());
    return;
  }
  CCOMCOM com;
  RecordingView view;
  settings::SettingsImage image;
  Sequencer seq(com, view, image);
  com.PortChoice = com.AddExtraPort(server.Path());
  const auto start = std::chrono::steady_clock::now();
  TickDriver ticks(com, seq);
  auto until = [&](auto done) {
    while (!done() && ticks.Count() < 2000) {
      std::this_thread::sleep_until(start +
                                    std::chrono::milliseconds(kTickMs * (ticks.Count() + 1)));
      ticks.Tick();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const double check_s = until([&] { return view.Saw("Checking: OK"); });
  until([&] { return seq.SeqState == SEQ_IDLE && com.Job.load() == 0; });
  const double t0 = until([] { return true; });
  view.Clear();
  seq.RequestRead();
  const double read_s = until([&] { return view.Saw("Verify: OK"); }) - t0;
  std::printf("real clock, pseudo-terminal, ign150 57600 baud:\n");
  std::printf("  connect and check %.3f s, ratio %.2f; Read %.3f s, ratio %.2f\n", check_s,
              check_s / WireSeconds(kCheckFrames), read_s, read_s / WireSeconds(kReadFrames));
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
  Virtual();
  Real();
  Faults(cycles > 0 ? cycles : 200);
  return 0;
}
