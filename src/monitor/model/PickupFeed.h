// The main window's share of the pick-up monitor in the tick: completed captures go into the
// ring, every 16th tick the ring is analysed (or, while the window is paused, the sequencer
// divider that damaged captures widened returns to 1), and the divider the tick asks for.
#pragma once

#include <cstdint>

#include "link/Frames.h"
#include "monitor/model/CMonPickup.h"

namespace ravset::monitor {

inline constexpr int kAnalyseEveryTicks = 16;

class PickupFeed {
 public:
  explicit PickupFeed(link::CaptureBox& box) : box_(box) {}

  // A new live block (151 bytes, byte 0 unused): when it announces a pick-up stream (mode not
  // 0), the capture is armed for its bytes and checks. False when nothing was armed.
  bool TakeLive(const uint8_t* live151);

  // One tick: a completed capture into the ring, the monitor tick, and every 16th tick the
  // analysis (or, paused, the divider back to 1). `mon` is null until the monitor is first
  // opened; captures are collected anyway.
  void Tick(int32_t tick, CMonPickup* mon, bool paused, bool window_asks_redraw = false);
  // The sequencer runs on ticks whose count ANDed with this mask is 0: 1, or 3 and then 7
  // after damaged captures.
  uint32_t DividerMask() const { return static_cast<uint32_t>(box_.Divider.load()); }
  PickupRing& Ring() { return ring_; }
  bool Synchronized() const { return synchronized_; }

 private:
  link::CaptureBox& box_;
  PickupRing ring_;
  link::PickupRecord record_;
  bool synchronized_ = true;
};

}  // namespace ravset::monitor
