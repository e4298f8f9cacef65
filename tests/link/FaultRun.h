#pragma once
// Program cycles against a simulated unit that drops, corrupts and delays bytes: every cycle must
// end in "Program device: OK" with the unit holding what was programmed, or in an error message;
// never in success with a differing unit.

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "VirtualBench.h"

namespace ravset::link::testing {

struct FaultRunCounts {
  int cycles = 0;
  int ok = 0;
  int verify_errors = 0;
  int check_errors = 0;
  int dropped = 0;        // the unit was lost and found again
  int stuck = 0;          // no end within the limit (a defect)
  int false_success = 0;  // "Program device: OK" with a differing unit (a defect)
};

inline FaultRunCounts RunFaultCycles(int cycles, double rate, uint32_t seed) {
  FaultRunCounts counts;
  VirtualBench bench;
  sim::SimConfig config;
  config.protocol = "ign150";
  config.seed = seed;
  auto line = bench.AddUnit("/dev/ttyUSB0", config);
  auto checked = [&] { return bench.seq().UnitCopyValid() && bench.seq().SeqState != SEQ_NO_UNIT; };
  if (!bench.TickUntil(checked, 400)) {
    counts.stuck = cycles;
    return counts;
  }
  bench.image.bytes() = line->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
  line->WithUnit([&](sim::SimUnit& u) {
    u.SetFault(sim::FaultKind::Drop, rate);
    u.SetFault(sim::FaultKind::Corrupt, rate);
    u.SetFault(sim::FaultKind::Delay, rate);
    return 0;
  });
  std::mt19937 dice(seed);
  for (int c = 0; c < cycles; ++c) {
    ++counts.cycles;
    // Back on the line and idle before the next command.
    if (!bench.TickUntil(
            [&] { return bench.seq().SeqState == SEQ_IDLE || bench.seq().SeqState == SEQ_POLL; },
            600)) {
      ++counts.stuck;
      continue;
    }
    const bool all = c % 2 == 0;
    for (int k = 0; k < 6; ++k) {
      const int at = static_cast<int>(dice() % 1050);
      bench.image.bytes()[at] = static_cast<uint8_t>(dice());
      bench.seq().MarkChanged(at);
    }
    std::array<uint8_t, 1050> flags{};
    std::copy_n(bench.seq().ChangedFlags(), 1050, flags.begin());
    bench.view.Clear();
    bench.seq().RequestProgram(all);
    int result = 0;  // 1 ok, 2 verify error, 3 check error, 4 lost
    bench.TickUntil(
        [&] {
          if (bench.view.Saw("Program device: OK")) result = 1;
          if (bench.view.Saw("Verify error !")) result = 2;
          if (bench.view.Saw("Checking error !")) result = 3;
          if (bench.link().Connected.load() == 0) result = 4;
          return result != 0;
        },
        600);
    const auto unit = line->WithUnit([](sim::SimUnit& u) { return u.Settings(); });
    switch (result) {
      case 1: {
        bool same = true;
        for (int a = 0; a < 1050; ++a) {
          if ((all || flags[a]) && unit[a] != bench.image.bytes()[a]) same = false;
        }
        if (same) {
          ++counts.ok;
        } else {
          ++counts.false_success;
        }
        break;
      }
      case 2:
        ++counts.verify_errors;
        break;
      case 3:
        ++counts.check_errors;
        break;
      case 4:
        ++counts.dropped;
        break;
      default:
        ++counts.stuck;
        break;
    }
  }
  return counts;
}

inline std::string Describe(const FaultRunCounts& c) {
  return std::to_string(c.cycles) + " cycles: " + std::to_string(c.ok) + " ok, " +
         std::to_string(c.verify_errors) + " verify errors, " + std::to_string(c.check_errors) +
         " check errors, " + std::to_string(c.dropped) + " connections lost, " +
         std::to_string(c.stuck) + " without end, " + std::to_string(c.false_success) +
         " false successes";
}

}  // namespace ravset::link::testing
