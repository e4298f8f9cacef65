// The 55 ms tick as the link sees it: the tick counter, the link clock (TMR) and the sequencer
// step on the ticks the divider lets through. Every caller (window, command-line tool, benches,
// tests) drives the link through this one class; what else a tick does stays with the caller.
#pragma once

#include <cstdint>
#include <functional>

namespace ravset::link {

class CCOMCOM;
class Sequencer;

// Length of a tick on the real clock.
inline constexpr int32_t kTickMs = 55;
// Link clock units per tick (the clock runs slightly slow on purpose: 50 TMR per 55 ms).
inline constexpr int32_t kTmrPerTick = 50;
// The sequencer runs on ticks whose count ANDed with this mask is 0.
inline constexpr uint32_t kDefaultDividerMask = 1;

class TickDriver {
 public:
  // Moves the link clock from `from` to `to` TMR. The default sets it in one step; a test
  // harness may walk it in smaller steps and let the threads settle between them.
  using ClockStep = std::function<void(int32_t from, int32_t to)>;

  TickDriver(CCOMCOM& link, Sequencer& seq, ClockStep clockStep = {});

  // One tick: count, set the link clock, then the sequencer step when `working` and the divider
  // lets this tick through. True when the sequencer ran.
  bool Tick(bool working = true);
  // An extra sequencer step between ticks, run when the link has news (a job ended, a probe's
  // answer came) so the next job or probe step starts at once. The tick count and the link clock
  // stay, so time-outs (in TMR) and the live poll cadence (in ticks) are unchanged. Not while the
  // divider is widened. True when it ran.
  bool StepNow(bool working = true);

  int32_t Count() const { return count_; }
  int32_t Tmr() const { return count_ * kTmrPerTick; }
  uint32_t DividerMask = kDefaultDividerMask;

 private:
  CCOMCOM& link_;
  Sequencer& seq_;
  ClockStep clockStep_;
  int32_t count_ = 0;
};

}  // namespace ravset::link
