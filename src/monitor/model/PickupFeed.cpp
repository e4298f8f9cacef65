#include "monitor/model/PickupFeed.h"

#include "settings/LiveLayout.h"

namespace ravset::monitor {

bool PickupFeed::TakeLive(const uint8_t* live151) {
  namespace st = ravset::settings;
  if (!live151 || live151[st::MonbStreamMode] == 0) return false;
  const int w = st::MonwPickupStreamCount;
  const auto count = static_cast<uint16_t>(live151[2 * w] | live151[2 * w + 1] << 8);
  // The capture itself refuses a count out of range and a second arming.
  return box_.Arm(live151[st::MonbStreamMode], count, live151[st::MonbStreamXor],
                  live151[st::MonbStreamSum], live151[st::MonbSpanCode]);
}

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
