/*
 * Opens and drives serial devices through termios and describes why a device cannot be used. The
 * backend lists character devices under /dev, checks paths while registering them with the device
 * watch, and opens ports in raw 8N1 with an flock and the exclusive mark held. The resulting port
 * object owns the descriptor; reads never block, writes give up after 100 ms, and wait lets the
 * worker sleep until data or a wake-up arrives. CheckSerialPort and SerialPortHolder inspect a
 * path without keeping it open.
 */
#include "link/PosixSerial.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "link/PortDiagnostics.h"

namespace ravset::link {

bool SerialPort::wait(int32_t, int) {
  // Fallback for a port without a descriptor: it sleeps 1 ms and reports true, so the caller
  // simply looks again.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

const char* SerialErrorName(SerialError e) {
  switch (e) {
    case SerialError::None:
      return "no fault";
    case SerialError::NotFound:
      return "no such device";
    case SerialError::Permission:
      return "permission denied";
    case SerialError::Busy:
      return "device busy";
    case SerialError::BadBaud:
      return "baud rate not supported";
    case SerialError::Io:
      return "input/output error";
    case SerialError::HangUp:
      return "line hung up";
    case SerialError::NotSerial:
      return "not a serial device";
  }
  return "unknown";
}

bool PosixSpeed(int32_t baud, unsigned* speed) {
  struct Rate {
    int32_t baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
      {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
      {230400, B230400}, {460800, B460800}, {921600, B921600},
  };
  // Only the listed rates are accepted; for example, 14400 finds no row and open reports BadBaud.
  for (const Rate& r : kRates) {
    if (r.baud == baud) {
      *speed = r.speed;
      return true;
    }
  }
  return false;
}

namespace {

SerialError FromErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:
      return SerialError::NotFound;
    case EACCES:
    case EPERM:
      return SerialError::Permission;
    case EBUSY:
    // EWOULDBLOCK comes from a non-blocking flock held by another process, so it is reported as
    // busy.
    case EWOULDBLOCK:
      return SerialError::Busy;
    default:
      return SerialError::Io;
  }
}

// The write time-out of an open port, in milliseconds.
constexpr int kWriteTimeoutMs = 100;

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  ~PosixSerialPort() override { close(); }

  // Returns the byte count when FIONREAD reports any bytes, -1 for a hung-up, failed or invalid
  // line, and 0 otherwise.
  int32_t waiting() override {
    if (fd_ < 0) return -1;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) == 0 && n > 0) return n;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return -1;
    return 0;
  }

  int32_t read(uint8_t* data, int32_t n) override {
    if (fd_ < 0) return -1;
    if (n <= 0) return 0;
    ssize_t got = ::read(fd_, data, static_cast<size_t>(n));
    // EAGAIN and EINTR count as "nothing read" rather than as an error, because the descriptor is
    // non-blocking.
    if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return static_cast<int32_t>(got);
  }

  // The loop keeps writing the remainder until all n bytes are out or the shared 100 ms deadline
  // passes. It returns the count written so far, and returns -1 only when an error or hang-up
  // occurs before any byte went out.
  int32_t write(const uint8_t* data, int32_t n) override {
    if (fd_ < 0) return -1;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    int32_t done = 0;
    while (done < n) {
      ssize_t put = ::write(fd_, data + done, static_cast<size_t>(n - done));
      if (put > 0) {
        done += static_cast<int32_t>(put);
        continue;
      }
      if (put < 0 && errno != EAGAIN && errno != EINTR) return done > 0 ? done : -1;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLOUT, 0};
      // When the driver buffer is full, this waits for room for only the time left before the
      // deadline; a timeout ends the loop with a partial count.
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return done > 0 ? done : -1;
    }
    return done;
  }

  bool wait(int32_t ms, int wake_fd) override {
    if (fd_ < 0) return SerialPort::wait(ms, wake_fd);
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}};
    // The wake descriptor is polled only when one is given, so a negative wake_fd watches the line
    // alone.
    const int r = poll(p, wake_fd >= 0 ? 2 : 1, ms);
    if (r <= 0) return false;
    if (wake_fd >= 0 && (p[1].revents & POLLIN)) {
      uint64_t count;
      // Reading the 8-byte counter drains the wake descriptor, so the next poll does not return at
      // once.
      if (::read(wake_fd, &count, sizeof count) < 0) {
        // Nothing to take: another wake-up was taken already.
      }
    }
    if (p[0].revents & POLLIN) return true;
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // A line that went away reports at once; sleep so the worker does not spin on it.
      SerialPort::wait(ms, -1);
      return true;
    }
    return false;
  }

  void purge() override {
    if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
  }

  // fd_ is set to -1 last, so a second close or the destructor after close does nothing.
  void close() override {
    if (fd_ < 0) return;
    // A pseudo-terminal keeps the exclusive mark after close; clear it so a reopen by this user
    // works.
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

}  // namespace

// Names are filtered by IsSerialDeviceName and sorted so the list order is stable from one scan to
// the next; the result is false only when /dev cannot be opened.
bool PosixSerialBackend::list(std::vector<std::string>& paths) {
  paths.clear();
  DIR* dir = opendir("/dev");
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    if (IsSerialDeviceName(e->d_name)) paths.push_back(std::string("/dev/") + e->d_name);
  }
  closedir(dir);
  std::sort(paths.begin(), paths.end());
  return true;
}

bool PosixSerialBackend::exists(const std::string& path) {
  // The path is handed to the device watch before the stat, so a later appearance or removal can
  // be reported through changed().
  watch_.Follow(path);
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::unique_ptr<SerialPort> PosixSerialBackend::open(const std::string& path, int32_t baud,
                                                     SerialError* error) {
  SerialError dummy;
  if (!error) error = &dummy;
  *error = SerialError::None;
  speed_t speed = 0;
  {
    unsigned s = 0;
    if (!PosixSpeed(baud, &s)) {
      *error = SerialError::BadBaud;
      return nullptr;
    }
    speed = static_cast<speed_t>(s);
  }
  struct stat st {};
  // A failed stat falls through to open, whose errno is then mapped; only an existing
  // non-character file is refused here.
  if (::stat(path.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) {
    *error = SerialError::NotSerial;  // a file or pipe is not opened at all
    return nullptr;
  }
  // Opening non-blocking means a modem line without carrier does not hang the open, and O_NOCTTY
  // keeps the port from becoming the controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = FromErrno(errno);
    return nullptr;
  }
  // Each failure after open goes through this helper so the exclusive mark is cleared and the
  // descriptor closed before returning.
  auto fail = [&](SerialError e) -> std::unique_ptr<SerialPort> {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
    *error = e;
    return nullptr;
  };
  if (!isatty(fd)) return fail(SerialError::NotSerial);
  // The lock other serial programs look for; held until close.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(SerialError::Busy);
  // ENOTTY from TIOCEXCL is tolerated and the port is kept without the exclusive mark.
  if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY) return fail(FromErrno(errno));

  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return fail(FromErrno(errno));
  cfmakeraw(&tio);
  // The port is set to 8 data bits, no parity, one stop bit and no hardware or software flow
  // control; CLOCAL ignores the modem control lines.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // Reads never wait here: the worker asks first how many bytes wait. VTIME keeps the
  // 100 ms read limit should a read ever be asked for more.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 1;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return fail(FromErrno(errno));
  // Bytes received before the settings took effect are discarded.
  tcflush(fd, TCIOFLUSH);
  return std::make_unique<PosixSerialPort>(fd);
}

// This repeats open's checks without termios or the exclusive mark; the flock lapses when the
// descriptor is closed.
SerialError CheckSerialPort(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISCHR(st.st_mode)) return SerialError::NotSerial;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno);
  SerialError e = SerialError::None;
  if (!isatty(fd))
    e = SerialError::NotSerial;
  else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    e = SerialError::Busy;
  ::close(fd);
  return e;
}

std::string SerialPortHolder(const std::string& path) {
  struct stat dev {};
  if (::stat(path.c_str(), &dev) != 0 || !S_ISCHR(dev.st_mode)) return {};
  const std::vector<PortHolder> holders = PortHolders(DiagnosticRoots{}, path);
  if (holders.empty()) return {};
  // Only the first holder is named, for example "process 1234 (minicom)", or "process 1234" when
  // no command is known.
  const PortHolder& h = holders.front();
  return "process " + std::to_string(h.pid) + (h.command.empty() ? "" : " (" + h.command + ")");
}

}  // namespace ravset::link
