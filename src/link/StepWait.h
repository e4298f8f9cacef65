#pragma once
// Sleeps until a time or until the link has news (a job ended, a probe's port opened or its
// answer came), whichever comes first, so headless tools take the next sequencer step at once,
// as the window does.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "link/CCOMIOSYS.h"

namespace ravset::link {

class StepWait final : public StepSink {
 public:
  void StepSoon() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ended_ = true;
    }
    wake_.notify_one();
  }

  // True when news came before `until` (it is taken), false when `until` came first.
  bool WaitUntil(std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wake_.wait_until(lock, until, [this] { return ended_; })) return false;
    ended_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
};

}  // namespace ravset::link
