#pragma once
// Tells at once when a serial device node appears or goes, so the port list is read again
// without waiting for the periodic listing: inotify on /dev (tty and rfcomm names) and on the
// folders of device paths given by the user (only those names).

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ravset::link {

class DeviceWatch {
 public:
  DeviceWatch();
  ~DeviceWatch();
  DeviceWatch(const DeviceWatch&) = delete;
  DeviceWatch& operator=(const DeviceWatch&) = delete;

  // Also watches the node at `path` (its folder, filtered to its name). Bounded: paths beyond
  // the table are left to the periodic listing.
  void Follow(const std::string& path);
  // True when a watched node appeared, went or changed since the last call. Never blocks.
  bool Changed();
  // False when the system offers no watch (the periodic listing then does all the work).
  bool Active() const { return fd_ >= 0; }
  // `news` is called, on a thread of the watch's own, as soon as an event waits, so the owner
  // can look at Changed() at once instead of at its next periodic look. Told once until
  // Changed() has taken the events. An empty function stops the calls (none runs after return).
  void SetNews(std::function<void()> news);

 private:
  struct Entry {
    int wd = -1;
    std::string folder;
    std::string name;  // empty: serial device names in /dev
  };
  bool Matches(int wd, const char* name) const;
  void NewsLoop();

  static constexpr int kMaxEntries = 16;
  int fd_ = -1;
  int used_ = 0;
  std::array<Entry, kMaxEntries> entries_{};
  alignas(8) char buffer_[4096];

  int stop_fd_ = -1;
  std::thread news_thread_;
  std::mutex news_mutex_;
  std::condition_variable taken_;
  std::function<void()> news_;
  bool taken_flag_ = false;
  bool stopping_ = false;
};

// Serial device names as /dev lists them (ttyS0, ttyUSB3, ttyACM0, rfcomm1 ...).
bool IsSerialDeviceName(const char* name);

}  // namespace ravset::link
