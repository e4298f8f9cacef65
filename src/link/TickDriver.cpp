/*
 * Counts ticks and moves the link clock on every call, but runs the sequencer step only on ticks
 * the divider mask lets through, or on request between ticks through StepNow.
 */
#include "link/TickDriver.h"

#include "link/CCOMCOM.h"
#include "link/Sequencer.h"

namespace ravset::link {

TickDriver::TickDriver(CCOMCOM& link, Sequencer& seq, ClockStep clockStep)
    : link_(link), seq_(seq), clockStep_(std::move(clockStep)) {}

bool TickDriver::Tick(bool working) {
  const int32_t from = Tmr();
  ++count_;
  if (clockStep_)
    clockStep_(from, Tmr());
  else
    link_.SetTmr(Tmr());
  // The clock is set even when not working. With the default mask 1 only even counts step the
  // sequencer: count 2 gives 2 & 1 = 0 and runs, count 3 does not.
  if (!working || (static_cast<uint32_t>(count_) & DividerMask) != 0) return false;
  seq_.SequencerTick(count_);
  return true;
}

bool TickDriver::StepNow(bool working) {
  // A count of 0 means no tick has set the link clock yet, so there is nothing to step.
  if (!working || DividerMask != kDefaultDividerMask || count_ == 0) return false;
  seq_.SequencerTick(count_);
  return true;
}

}  // namespace ravset::link
