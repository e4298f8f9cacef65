#pragma once
// Waiting on the link's threads: conditions with a generous deadline, never a fixed sleep.

#include <chrono>
#include <functional>
#include <thread>

namespace ravset::link::testing {

// Polls `done` (running `step` before each check) until it holds or 5 s have passed.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& step = {},
                    std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (step) step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace ravset::link::testing
