#pragma once
// A serial line in memory: the near end is opened through the backend like a device, the far
// end is driven by the caller (a test, or a simulated unit pumped from a thread).

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "link/SerialBackend.h"

namespace ravset::link {

class MemoryLine {
 public:
  // Far end.
  void FarWrite(std::span<const uint8_t> bytes);
  std::vector<uint8_t> FarRead();                 // everything the near end has written so far
  std::vector<std::vector<uint8_t>> FarWrites();  // the same, one entry per write call
  size_t FarWriteCount();                         // number of write calls of the near end

  // Line faults and state.
  void SetOpenError(SerialError e) { open_error_ = e; }
  void SetOpenHeld(bool held) { open_held_ = held; }  // open() waits until released
  void HangUp() { hung_up_ = true; }
  bool IsOpen() const { return open_; }
  int32_t Baud() const { return baud_; }
  int32_t Opens() const { return opens_; }
  size_t NearWaiting();  // bytes written by the far end and not yet read

 private:
  friend class MemoryBackend;
  friend class MemoryPort;
  std::mutex mutex_;
  std::deque<uint8_t> to_near_;
  std::vector<uint8_t> to_far_;
  std::vector<std::vector<uint8_t>> writes_;
  std::atomic<SerialError> open_error_{SerialError::None};
  std::atomic<bool> open_held_{false};
  std::atomic<bool> hung_up_{false};
  std::atomic<bool> open_{false};
  std::atomic<int32_t> baud_{0};
  std::atomic<int32_t> opens_{0};
};

class MemoryBackend final : public SerialBackend {
 public:
  // Makes (or returns) the line served under this device path.
  std::shared_ptr<MemoryLine> Line(const std::string& path);
  void Remove(const std::string& path);
  void SetListFails(bool fails) { list_fails_ = fails; }
  // Names reported by list() in addition to the lines (names of devices that do not open).
  void SetExtraNames(std::vector<std::string> names);

  bool list(std::vector<std::string>& paths) override;
  bool exists(const std::string& path) override;
  bool changed() override { return changed_.exchange(false); }
  std::unique_ptr<SerialPort> open(const std::string& path, int32_t baud,
                                   SerialError* error) override;

 private:
  std::atomic<bool> changed_{false};
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<MemoryLine>> lines_;
  std::vector<std::string> extra_names_;
  std::atomic<bool> list_fails_{false};
};

}  // namespace ravset::link
