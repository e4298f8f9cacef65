#pragma once
// Serial ports as the link sees them: list the machine's devices, open one by path at a baud
// rate (8 data bits, no parity, 1 stop bit), move bytes without ever blocking on a read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ravset::link {

enum class SerialError : uint8_t {
  None = 0,
  NotFound,    // no such device
  Permission,  // no rights on the device (on Linux: the user is not in the dialout group)
  Busy,        // held by another program
  BadBaud,     // the device does not take this baud rate
  Io,          // any other fault of the platform
  HangUp,      // the line went away (adapter unplugged, far end closed)
  NotSerial,   // the path is something else: a file, a pipe, a device that is no terminal
};

// Short English name of an error kind, for traces and logs (user texts are built by the caller).
const char* SerialErrorName(SerialError e);

// One open port. Every call returns at once; only the port worker calls them.
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Bytes waiting in the input queue; -1 once the line has gone away and nothing waits.
  virtual int32_t waiting() = 0;
  // Reads up to n waiting bytes; returns the count (0 when none), -1 on a fault.
  virtual int32_t read(uint8_t* data, int32_t n) = 0;
  // Writes n bytes, waiting at most the write time-out; returns the count written, -1 on a fault.
  virtual int32_t write(const uint8_t* data, int32_t n) = 0;
  // Waits up to `ms` milliseconds for input or a signal on `wake_fd` (an eventfd, or -1);
  // false when no input came. Ports that cannot wait on events sleep 1 ms and return true.
  virtual bool wait(int32_t ms, int wake_fd);
  // Discards both queues.
  virtual void purge() = 0;
  // Releases the device; safe to call twice.
  virtual void close() = 0;
};

class SerialBackend {
 public:
  virtual ~SerialBackend() = default;
  // Device paths of the serial ports present now; false when the device list cannot be read.
  virtual bool list(std::vector<std::string>& paths) = 0;
  // True when the device node exists (extra ports given by path).
  virtual bool exists(const std::string& path) = 0;
  // True when the device list may have changed since the last call (a node appeared or went),
  // so the caller lists again at once. Never blocks; false when the backend cannot tell.
  virtual bool changed() { return false; }
  // `news` is called, on any thread, as soon as changed() has something to tell, so the caller
  // can look at once; empty: no more calls (none runs after return). Backends that cannot tell
  // ignore it.
  virtual void setNews(std::function<void()> news) { (void)news; }
  // Opens the device for exclusive use; nullptr and the reason on failure.
  virtual std::unique_ptr<SerialPort> open(const std::string& path, int32_t baud,
                                           SerialError* error) = 0;
};

}  // namespace ravset::link
