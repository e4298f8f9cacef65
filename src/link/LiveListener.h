// The one fan-out of the tick and of the live blocks: pages, monitors and the recorder register
// once and hear every tick and every new live block, in the order they registered. The window
// only feeds the fan-out; it keeps no per-part hooks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ravset::link {

class LiveListener {
 public:
  virtual ~LiveListener() = default;
  // A new live block (151 bytes, byte 0 unused); nullptr when live data ended.
  virtual void TakeLive(const uint8_t* live151) { (void)live151; }
  // One tick of the 55 ms timer, after the sequencer step.
  virtual void Tick(int32_t tick) { (void)tick; }
};

class LiveFanOut {
 public:
  // Registering twice is ignored; a listener must remove itself before it is destroyed.
  void Add(LiveListener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
      listeners_.push_back(l);
  }
  void Remove(LiveListener* l) { std::erase(listeners_, l); }

  void Live(const uint8_t* live151) const {
    for (LiveListener* l : listeners_) l->TakeLive(live151);
  }
  void Tick(int32_t tick) const {
    for (LiveListener* l : listeners_) l->Tick(tick);
  }
  std::size_t Count() const { return listeners_.size(); }

 private:
  std::vector<LiveListener*> listeners_;
};

}  // namespace ravset::link
