// The monitor on the window's fan-out: each live block is decoded against the settings image
// (arming the pick-up capture), each tick counts the self-test down, and the views hear of it.
#pragma once

#include <functional>

#include "link/LiveListener.h"
#include "monitor/model/LiveMonitor.h"

namespace ravset::monitor {

class MonitorListener final : public link::LiveListener {
 public:
  MonitorListener(LiveMonitor& monitor, const settings::SettingsImage& image,
                  link::CaptureBox* capture = nullptr)
      : monitor_(monitor), image_(image), capture_(capture) {}

  void TakeLive(const uint8_t* live151) override {
    monitor_.ShowLive(live151, image_, capture_);
    if (changed) changed();
  }
  void Tick(int32_t) override {
    monitor_.Tick();
    if (changed) changed();
  }

  // After each block and tick: the views refresh.
  std::function<void()> changed;

 private:
  LiveMonitor& monitor_;
  const settings::SettingsImage& image_;
  link::CaptureBox* capture_;
};

}  // namespace ravset::monitor
