#include <gtest/gtest.h>

#include <atomic>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "TestWait.h"
#include "link/DeviceWatch.h"
#include "link/PosixSerial.h"

namespace ravset::link {
namespace {

// The far end of a pseudo-terminal; its slave is opened like a serial port.
struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
};

TEST(PosixSerial, OpenFailuresAreNamed) {
  PosixSerialBackend backend;
  const std::string file = ::testing::TempDir() + "not-a-port";
  if (FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
  struct Case {
    std::string path;
    int32_t baud;
    SerialError want;
  };
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  const Case cases[] = {{"/dev/ravset-no-such-port", 57600, SerialError::NotFound},
                        {file, 57600, SerialError::NotSerial},
                        {"/dev/null", 57600, SerialError::NotSerial},
                        {pty.path, 12345, SerialError::BadBaud}};
  for (const Case& c : cases) {
    SerialError error = SerialError::None;
    EXPECT_EQ(backend.open(c.path, c.baud, &error), nullptr) << c.path;
    EXPECT_EQ(error, c.want) << c.path;
  }
  EXPECT_TRUE(backend.exists(pty.path));
  EXPECT_FALSE(backend.exists(file));  // not a character device
}

TEST(PosixSerial, PseudoTerminalIsExclusiveRawAndReopens) {
  PosixSerialBackend backend;
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  SerialError error = SerialError::None;
  auto port = backend.open(pty.path, 57600, &error);
  ASSERT_NE(port, nullptr) << SerialErrorName(error);

  // Held: a second open is refused as busy.
  auto second = backend.open(pty.path, 57600, &error);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(error, SerialError::Busy);

  // Raw 8N1 at the asked rate: bytes pass unchanged both ways, 0x0D and 0x11 included.
  const uint8_t out[] = {0x0D, 0x0A, 0x11, 0x13, 0x00, 0xFF, 0x7F};
  EXPECT_EQ(port->write(out, sizeof out), static_cast<int32_t>(sizeof out));
  uint8_t got[16] = {};
  ssize_t n = 0;
  ASSERT_TRUE(testing::WaitFor([&] {
    ssize_t r = read(pty.master, got + n, sizeof got - static_cast<size_t>(n));
    if (r > 0) n += r;
    return n >= static_cast<ssize_t>(sizeof out);
  }));
  EXPECT_EQ(std::string(got, got + n), std::string(out, out + sizeof out));
  ASSERT_EQ(write(pty.master, out, sizeof out), static_cast<ssize_t>(sizeof out));
  ASSERT_TRUE(
      testing::WaitFor([&] { return port->waiting() == static_cast<int32_t>(sizeof out); }));
  uint8_t in[16] = {};
  EXPECT_EQ(port->read(in, sizeof in), static_cast<int32_t>(sizeof out));
  EXPECT_EQ(std::string(in, in + sizeof out), std::string(out, out + sizeof out));
  EXPECT_EQ(port->waiting(), 0);
  EXPECT_EQ(port->read(in, sizeof in), 0);  // never blocks

  // Released on close, so the search can reopen it at another rate.
  port->close();
  port = backend.open(pty.path, 115200, &error);
  ASSERT_NE(port, nullptr) << SerialErrorName(error);
  // The line settings as the far end sees them.
  termios tio{};
  ASSERT_EQ(tcgetattr(pty.master, &tio), 0);
  EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);

  // The far end going away shows as a lost line.
  close(pty.master);
  pty.master = -1;
  EXPECT_TRUE(testing::WaitFor([&] { return port->waiting() < 0; }));
}

}  // namespace
}  // namespace ravset::link

namespace ravset::link {
namespace {

// A followed device path: its own name appearing or going is news, other files beside it are not.
TEST(DeviceWatch, FollowedNodeAppearingOrGoingIsNewsOthersAreNot) {
  char tmpl[] = "/tmp/ravset2-watch-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  DeviceWatch watch;
  if (!watch.Active()) GTEST_SKIP() << "no inotify here";
  watch.Follow(dir + "/unit");
  EXPECT_FALSE(watch.Changed());
  auto touch = [](const std::string& p) { std::fclose(std::fopen(p.c_str(), "w")); };
  touch(dir + "/other");
  EXPECT_FALSE(watch.Changed());
  touch(dir + "/unit");
  EXPECT_TRUE(watch.Changed());
  EXPECT_FALSE(watch.Changed());  // told once
  ::unlink((dir + "/unit").c_str());
  EXPECT_TRUE(watch.Changed());
  ::unlink((dir + "/other").c_str());
  ::rmdir(dir.c_str());
}

// The watch tells at once, on its own thread, that a followed node appeared or went, and again
// for the next event once Changed() has taken the first.
TEST(DeviceWatch, NodeAppearingOrGoingIsToldAtOnce) {
  char tmpl[] = "/tmp/ravset2-news-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string node = dir + "/unit";
  std::atomic<int> told{0};
  {
    DeviceWatch watch;
    if (!watch.Active()) GTEST_SKIP() << "no inotify here";
    watch.Follow(node);
    watch.SetNews([&] { ++told; });
    std::fclose(std::fopen(node.c_str(), "w"));
    ASSERT_TRUE(testing::WaitFor([&] { return told.load() == 1; }));
    EXPECT_TRUE(watch.Changed());
    ::unlink(node.c_str());
    ASSERT_TRUE(testing::WaitFor([&] { return told.load() == 2; }));
    EXPECT_TRUE(watch.Changed());
    watch.SetNews({});
  }
  ::rmdir(dir.c_str());
}

}  // namespace
}  // namespace ravset::link
