#pragma once
// termios serial ports: raw 8N1, exclusive use, lock taken so other programs see the port busy.
// Works on USB adapters, on-board UARTs and pseudo-terminals.

#include <string>

#include "link/DeviceWatch.h"
#include "link/SerialBackend.h"

namespace ravset::link {

class PosixSerialBackend final : public SerialBackend {
 public:
  bool list(std::vector<std::string>& paths) override;
  bool exists(const std::string& path) override;
  bool changed() override { return watch_.Changed(); }
  void setNews(std::function<void()> news) override { watch_.SetNews(std::move(news)); }
  std::unique_ptr<SerialPort> open(const std::string& path, int32_t baud,
                                   SerialError* error) override;

 private:
  DeviceWatch watch_;
};

// Looks at a device path without keeping it: NotFound, NotSerial, Permission,
// Busy (another program holds it) or None when it could be opened now.
SerialError CheckSerialPort(const std::string& path);

// Which other process holds the device open, as "process 1234 (minicom)";
// empty when /proc does not tell (another user's processes, or nobody).
std::string SerialPortHolder(const std::string& path);

// Maps a baud rate to its termios speed constant; false for a rate termios cannot set.
bool PosixSpeed(int32_t baud, unsigned* speed);

}  // namespace ravset::link
