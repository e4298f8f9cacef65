#include "link/DeviceWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace ravset::link {

namespace {

constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB;

}  // namespace

bool IsSerialDeviceName(const char* name) {
  static const char* const kPrefixes[] = {"ttyS", "ttyUSB", "ttyACM", "rfcomm"};
  for (const char* p : kPrefixes) {
    const size_t len = std::strlen(p);
    if (std::strncmp(name, p, len) == 0 && name[len] >= '0' && name[len] <= '9') return true;
  }
  return false;
}

DeviceWatch::DeviceWatch() {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  const int wd = inotify_add_watch(fd_, "/dev", kEvents);
  if (wd < 0) return;
  entries_[used_++] = Entry{wd, "/dev", {}};
}

DeviceWatch::~DeviceWatch() {
  if (news_thread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(news_mutex_);
      stopping_ = true;
    }
    taken_.notify_all();
    const uint64_t one = 1;
    if (::write(stop_fd_, &one, sizeof one) < 0) {
      // The counter cannot be full: it is written once.
    }
    news_thread_.join();
  }
  if (stop_fd_ >= 0) ::close(stop_fd_);
  if (fd_ >= 0) ::close(fd_);
}

void DeviceWatch::SetNews(std::function<void()> news) {
  {
    std::lock_guard<std::mutex> lock(news_mutex_);
    news_ = std::move(news);
  }
  if (!news_thread_.joinable() && fd_ >= 0) {
    std::lock_guard<std::mutex> lock(news_mutex_);
    if (!news_) return;
    stop_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (stop_fd_ < 0) return;
    news_thread_ = std::thread([this] { NewsLoop(); });
  }
}

void DeviceWatch::NewsLoop() {
  for (;;) {
    pollfd p[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (poll(p, 2, -1) <= 0) continue;
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    std::unique_lock<std::mutex> lock(news_mutex_);
    if (stopping_) return;
    taken_flag_ = false;
    if (news_) news_();
    // The events stay readable until Changed() takes them; a bound keeps a watch whose owner
    // never looks from spinning.
    taken_.wait_for(lock, std::chrono::milliseconds(200),
                    [this] { return taken_flag_ || stopping_; });
    if (stopping_) return;
  }
}

void DeviceWatch::Follow(const std::string& path) {
  if (fd_ < 0 || path.empty()) return;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The /dev watch covers serial names only: another name there (ttyAMA0, a udev alias) needs
  // its own entry.
  for (int i = 0; i < used_; ++i) {
    const Entry& e = entries_[i];
    if (e.folder == folder && (e.name.empty() ? IsSerialDeviceName(name.c_str()) : e.name == name))
      return;
  }
  if (used_ == kMaxEntries) return;
  // One folder may be followed for several names; inotify hands back the same watch.
  const int wd = inotify_add_watch(fd_, folder.c_str(), kEvents);
  if (wd < 0) return;
  entries_[used_++] = Entry{wd, folder, name};
}

bool DeviceWatch::Matches(int wd, const char* name) const {
  for (int i = 0; i < used_; ++i) {
    const Entry& e = entries_[i];
    if (e.wd != wd) continue;
    if (e.name.empty() ? IsSerialDeviceName(name) : e.name == name) return true;
  }
  return false;
}

bool DeviceWatch::Changed() {
  if (fd_ < 0) return false;
  bool changed = false;
  struct Taken {
    DeviceWatch& w;
    ~Taken() {
      {
        std::lock_guard<std::mutex> lock(w.news_mutex_);
        w.taken_flag_ = true;
      }
      w.taken_.notify_all();
    }
  } taken{*this};
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
    if (n <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      inotify_event ev;
      std::memcpy(&ev, buffer_ + at, sizeof ev);
      const ssize_t next = at + static_cast<ssize_t>(sizeof ev) + ev.len;
      if (next > n) break;
      // The name is NUL-padded inside its length; an event without a name (the folder itself
      // went) counts as a change.
      const char* name = buffer_ + at + sizeof ev;
      if (ev.len == 0 || strnlen(name, ev.len) == ev.len ||
          (ev.mask & (IN_IGNORED | IN_Q_OVERFLOW)) || Matches(ev.wd, name))
        changed = true;
      at = next;
    }
  }
  return changed;
}

}  // namespace ravset::link
