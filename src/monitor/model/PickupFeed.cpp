#include "monitor/model/PickupFeed.h"

namespace ravset::monitor {

void PickupFeed::Tick(int32_t tick, CMonPickup* mon, bool paused, bool window_asks_redraw) {
  if (box_.Take(record_)) {
    ring_.Append(record_.Data, record_.Count, record_.SpanCode);
    if (record_.Mode == 1) synchronized_ = true;
    if (record_.Mode == 2) synchronized_ = false;
  }
  if (!mon) return;
  mon->SetSynchronized(synchronized_);
  // The monitor tick before the analysis: a mode switch clears the old mode's events, not the
  // new capture's.
  mon->MonitorTick(window_asks_redraw);
  if (tick % kAnalyseEveryTicks != 0) return;
  if (paused)
    box_.Divider.store(1);
  else
    mon->Analyse(ring_);
}

}  // namespace ravset::monitor
