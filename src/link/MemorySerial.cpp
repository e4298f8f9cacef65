/*
 * Serial lines held in memory. MemoryBackend maps device paths to shared MemoryLine objects, and
 * open() hands out a MemoryPort that reads what the far end queued and records what the near end
 * writes. The backend and each port share the same line through a shared_ptr, so a line that is
 * removed from the map stays usable by a port that still holds it. The byte buffers are guarded by
 * the line's mutex, while the fault flags are atomics so a test thread can change them during
 * open() or write(). A line admits one open port at a time: open() claims open_, and close()
 * releases it.
 */
#include "link/MemorySerial.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ravset::link {

// Bytes are appended at the back of to_near_ and read() takes them from the front, so the near end
// receives them in the order they were written.
void MemoryLine::FarWrite(std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  to_near_.insert(to_near_.end(), bytes.begin(), bytes.end());
}

// Returns a copy taken under the lock. to_far_ is never cleared, so it holds the writes of every
// port opened on this line.
std::vector<uint8_t> MemoryLine::FarRead() {
  std::lock_guard<std::mutex> lock(mutex_);
  return to_far_;
}

std::vector<std::vector<uint8_t>> MemoryLine::FarWrites() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}

size_t MemoryLine::FarWriteCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_.size();
}

size_t MemoryLine::NearWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return to_near_.size();
}

class MemoryPort final : public SerialPort {
 public:
  explicit MemoryPort(std::shared_ptr<MemoryLine> line) : line_(std::move(line)) {}
  ~MemoryPort() override { close(); }

  // A hung-up line reports -1 only once its queue is empty, so bytes queued before HangUp can
  // still be read. Example: 3 bytes queued and then HangUp gives 3, and after those are read it
  // gives -1.
  int32_t waiting() override {
    if (!line_) return -1;
    std::lock_guard<std::mutex> lock(line_->mutex_);
    if (line_->to_near_.empty() && line_->hung_up_) return -1;
    return static_cast<int32_t>(line_->to_near_.size());
  }
  // Takes at most n bytes, and a non-positive n takes none. Example: with 5 queued and n = 3, it
  // returns 3 and leaves 2. An empty queue gives 0, even on a hung-up line.
  int32_t read(uint8_t* data, int32_t n) override {
    if (!line_) return -1;
    std::lock_guard<std::mutex> lock(line_->mutex_);
    auto& q = line_->to_near_;
    int32_t got = static_cast<int32_t>(std::min<size_t>(q.size(), n > 0 ? size_t(n) : 0));
    std::copy_n(q.begin(), got, data);
    q.erase(q.begin(), q.begin() + got);
    return got;
  }
  // Each call adds to the flat stream and also adds one chunk to writes_. A zero-length write
  // still counts as one chunk.
  int32_t write(const uint8_t* data, int32_t n) override {
    if (!line_ || line_->hung_up_) return -1;
    std::lock_guard<std::mutex> lock(line_->mutex_);
    line_->to_far_.insert(line_->to_far_.end(), data, data + n);
    line_->writes_.emplace_back(data, data + n);
    return n;
  }
  void purge() override {
    if (!line_) return;
    std::lock_guard<std::mutex> lock(line_->mutex_);
    line_->to_near_.clear();
  }
  // Clearing open_ lets the backend open the line again. Dropping line_ makes every later call on
  // this port return -1. The destructor runs this too.
  void close() override {
    if (!line_) return;
    line_->open_ = false;
    line_.reset();
  }

 private:
  std::shared_ptr<MemoryLine> line_;
};

// operator[] inserts an empty entry the first time a path is seen. changed_ is set only when a new
// line is made, so repeated calls for the same path return the same line and report no change.
std::shared_ptr<MemoryLine> MemoryBackend::Line(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& line = lines_[path];
  if (!line) {
    line = std::make_shared<MemoryLine>();
    changed_ = true;
  }
  return line;
}

void MemoryBackend::Remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lines_.erase(path)) changed_ = true;
}

void MemoryBackend::SetExtraNames(std::vector<std::string> names) {
  std::lock_guard<std::mutex> lock(mutex_);
  extra_names_ = std::move(names);
}

// paths is cleared even when the listing is made to fail. The lines come in the map's sorted
// order, and the extra names follow them.
bool MemoryBackend::list(std::vector<std::string>& paths) {
  paths.clear();
  if (list_fails_) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [path, line] : lines_) paths.push_back(path);
  paths.insert(paths.end(), extra_names_.begin(), extra_names_.end());
  return true;
}

bool MemoryBackend::exists(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_.count(path) != 0;
}

// The order of steps matters. The line is looked up under the backend lock. The hold is waited out
// after that lock is released, so other backend calls are not blocked. An injected open error is
// checked before the busy test, so it wins even when a port already holds the line.
std::unique_ptr<SerialPort> MemoryBackend::open(const std::string& path, int32_t baud,
                                                SerialError* error) {
  SerialError dummy;
  if (!error) error = &dummy;
  std::shared_ptr<MemoryLine> line;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lines_.find(path);
    if (it != lines_.end()) line = it->second;
  }
  if (!line) {
    *error = SerialError::NotFound;
    return nullptr;
  }
  while (line->open_held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (line->open_error_ != SerialError::None) {
    *error = line->open_error_;
    return nullptr;
  }
  // exchange sets the flag and returns its old value, so a second open while a port holds the line
  // gets Busy.
  if (line->open_.exchange(true)) {
    *error = SerialError::Busy;
    return nullptr;
  }
  line->baud_ = baud;
  ++line->opens_;
  // Reopening clears a hang-up from an earlier session.
  line->hung_up_ = false;
  *error = SerialError::None;
  return std::make_unique<MemoryPort>(line);
}

}  // namespace ravset::link
