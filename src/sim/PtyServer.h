// Serves one simulated unit on a pseudo-terminal from its own thread: the PC
// side opens the slave device like a serial port. The thread moves bytes
// between the master and the unit every millisecond, with steady-clock times.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/SimUnit.h"

namespace ravset::sim {

class PtyServer {
 public:
  PtyServer() = default;
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  bool Start(const SimConfig& config,
             std::string* error);              // opens the pty master, starts the thread
  std::string Path() const;                    // the slave device path, e.g. /dev/pts/7
  void Stop();                                 // joins; also done by the destructor
  void SetFault(FaultKind kind, double rate);  // thread-safe
  void Unplug();                               // closes the line in the middle of anything
  // Plugs the unit in again after an unplug (or at any time) on a new
  // pseudo-terminal; its settings and state carry on. Path() then names the
  // new device. Call from the thread that started the server.
  bool Replug(std::string* error);
  std::array<uint8_t, 1050> Settings() const;  // thread-safe snapshot
  void SetSettings(const std::array<uint8_t, 1050>& settings);

  bool Running() const { return running_.load(); }
  // The line was closed by an unplug; the slave device is gone.
  bool LineClosed() const { return line_closed_.load(); }
  // Times the PC side opened the slave again after closing it, and bytes it sent at a baud rate
  // other than the unit's (which the unit cannot understand and ignores).
  uint32_t Reopens() const { return opens_.load(); }
  uint32_t ForeignBaudBytes() const { return foreign_baud_bytes_.load(); }
  uint32_t RequestsSeen() const;
  // The PC side holds the slave open (as far as the last round saw).
  bool SlaveOpen() const { return slave_open_.load(); }

 private:
  void Loop();
  bool OpenLine(std::string* error);
  bool SlaveSpeedMatches() const;

  mutable std::mutex mutex_;  // guards unit_
  std::unique_ptr<SimUnit> unit_;
  int master_ = -1;
  unsigned baud_code_ = 0;  // termios speed of the unit's baud rate, 0 when it has none
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> line_closed_{false};
  std::atomic<uint32_t> opens_{0};
  std::atomic<bool> slave_open_{true};
  std::atomic<uint32_t> foreign_baud_bytes_{0};
};

}  // namespace ravset::sim
