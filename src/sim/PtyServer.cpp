#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace ravset::sim {

namespace {

struct BaudCode {
  uint32_t baud;
  speed_t code;
};
constexpr BaudCode kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

speed_t SpeedCode(uint32_t baud) {
  for (const auto& b : kBauds)
    if (b.baud == baud) return b.code;
  return 0;
}

uint64_t NowUs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

}  // namespace

PtyServer::~PtyServer() {
  Stop();
}

bool PtyServer::OpenLine(std::string* error) {
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
    if (error) *error = std::string("cannot prepare the pseudo-terminal: ") + std::strerror(errno);
    close(fd);
    return false;
  }
  // Raw 8N1 at the unit's rate: no echo or line editing before the PC sets
  // its own mode, and the PC reads back the rate the unit listens at.
  struct termios tio;
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    if (baud_code_ != 0) cfsetspeed(&tio, baud_code_);
    tcsetattr(fd, TCSANOW, &tio);
  }
  master_ = fd;
  path_ = name;
  line_closed_ = false;
  opens_ = 0;
  foreign_baud_bytes_ = 0;
  slave_open_ = true;
  return true;
}

bool PtyServer::Start(const SimConfig& config, std::string* error) {
  if (running_.load()) {
    if (error) *error = "already serving " + path_;
    return false;
  }
  if (!ValidateConfig(config, error)) return false;
  auto unit = std::make_unique<SimUnit>(config);
  baud_code_ = SpeedCode(unit->Baud());
  if (!OpenLine(error)) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    unit_ = std::move(unit);
  }
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

bool PtyServer::Replug(std::string* error) {
  if (!running_.load()) {
    if (error) *error = "not serving";
    return false;
  }
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    unit_->PlugIn();
  }
  const bool ok = OpenLine(error);
  stop_ = false;
  // The thread also runs without a line, so that Stop() stays the one way out.
  thread_ = std::thread([this] { Loop(); });
  return ok;
}

std::string PtyServer::Path() const {
  return path_;
}

void PtyServer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) {
    close(master_);
    master_ = -1;
  }
  running_ = false;
}

void PtyServer::SetFault(FaultKind kind, double rate) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (unit_) unit_->SetFault(kind, rate);
}

void PtyServer::Unplug() {
  SetFault(FaultKind::Unplug, 1.0);
}

std::array<uint8_t, 1050> PtyServer::Settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unit_ ? unit_->Settings() : std::array<uint8_t, 1050>{};
}

void PtyServer::SetSettings(const std::array<uint8_t, 1050>& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (unit_) unit_->SetSettings(settings);
}

uint32_t PtyServer::RequestsSeen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return unit_ ? unit_->RequestsSeen() : 0;
}

bool PtyServer::SlaveSpeedMatches() const {
  // The master reads the terminal settings the PC side made on the slave. A
  // rate without a termios code cannot be told apart: take the bytes.
  if (baud_code_ == 0) return true;
  struct termios tio;
  if (tcgetattr(master_, &tio) != 0) return true;
  return cfgetospeed(&tio) == baud_code_;
}

void PtyServer::Loop() {
  std::array<uint8_t, 4096> in{};
  std::array<uint8_t, 4096> out{};
  size_t out_len = 0, out_pos = 0;
  bool slave_open = true;  // until the first hang-up: nobody has closed it yet
  bool quiet = true;       // nothing under way: wait longer, input still wakes us at once
  while (!stop_.load()) {
    if (master_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    struct pollfd pfd = {master_, POLLIN, 0};
    const int pr = poll(&pfd, 1, quiet ? 10 : 1);
    const bool hangup = pr > 0 && (pfd.revents & (POLLHUP | POLLERR)) != 0;
    const uint64_t now = NowUs();
    if (hangup) {
      if (slave_open) {
        // The PC closed the port: whatever was on the line is lost.
        slave_open = false;
        slave_open_ = false;
        out_len = out_pos = 0;
        std::lock_guard<std::mutex> lock(mutex_);
        unit_->LineReset();
      }
      // Poll does not wait while the far end is closed.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else {
      if (!slave_open) {
        slave_open = true;
        slave_open_ = true;
        opens_.fetch_add(1);
      }
      if (pr > 0 && (pfd.revents & POLLIN)) {
        const ssize_t n = read(master_, in.data(), in.size());
        if (n > 0) {
          if (SlaveSpeedMatches()) {
            std::lock_guard<std::mutex> lock(mutex_);
            unit_->Receive(std::span<const uint8_t>(in.data(), static_cast<size_t>(n)), now);
          } else {
            foreign_baud_bytes_.fetch_add(static_cast<uint32_t>(n));
          }
        }
      }
    }

    bool unplugged;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (out_pos == out_len) {
        out_pos = 0;
        out_len = unit_->Transmit(out, now);
        if (!slave_open) out_len = 0;  // nobody listens: the bytes fall off the line
      }
      unplugged = unit_->Unplugged();
      quiet = unit_->Idle() && out_pos == out_len;
    }
    while (out_pos < out_len) {
      const ssize_t w = write(master_, out.data() + out_pos, out_len - out_pos);
      if (w <= 0) break;  // full or gone: try again on the next round
      out_pos += static_cast<size_t>(w);
    }
    if (unplugged) {
      line_closed_ = true;  // told before the far end can see the hang-up
      close(master_);
      master_ = -1;
    }
  }
}

}  // namespace ravset::sim
