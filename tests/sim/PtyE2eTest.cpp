// The unit served on a real pseudo-terminal, opened like a serial port.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "SimTestUtil.h"
#include "settings/Layout.h"
#include "sim/PtyServer.h"
#if RAVSET2_SIM_WITH_IGN
#include "TestPaths.h"
#include "files/IgnWriter.h"
#endif

namespace ravset::sim {
namespace {

using namespace ravset::sim::testing;
using Clock = std::chrono::steady_clock;

// O_NONBLOCK keeps open from waiting on the line, and raw mode stops the terminal layer from
// changing any byte. The speed set here is what the server tells apart in the reopen test. Returns
// -1 only when open fails; the termios calls' results are not checked.
int OpenPort(const std::string& path, speed_t speed) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  cfsetspeed(&tio, speed);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

// Reads until want bytes came or the deadline passed.
std::vector<uint8_t> ReadFor(int fd, size_t want, int ms) {
  // Polls in 5 ms slices and appends whatever each read returns. It can return more than want when
  // one read brings extra bytes, and fewer when the deadline passes.
  std::vector<uint8_t> got;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  uint8_t buf[2048];
  while (got.size() < want && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) got.insert(got.end(), buf, buf + n);
    }
  }
  return got;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  // A single write call; a short write counts as failure, since nothing retries the rest.
  return write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// Identification with key 105 gives 152 bytes, code 0xB0, and 105 at byte 150.
TEST(SimPty, ServesIdentificationReadsAndWritesAtTheLineRate) {
  PtyServer server;
  std::string error;
  ASSERT_TRUE(server.Start(Config("ign150"), &error)) << error;
  const int fd = OpenPort(server.Path(), B57600);
  ASSERT_GE(fd, 0) << server.Path();

  ASSERT_TRUE(WriteAll(fd, Block(150, 0x30, {}, 105)));
  const auto id = ReadFor(fd, 152, 2000);
  ASSERT_EQ(id.size(), 152u);
  EXPECT_EQ(id[0], 0xB0);
  EXPECT_EQ(id[150], 105);

  // Seven blocks of the image: on the wire for at least 7 x 304 byte times.
  const auto t0 = Clock::now();
  std::vector<uint8_t> image;
  for (int n = 0; n < 7; ++n) {
    ASSERT_TRUE(WriteAll(fd, Block(150, static_cast<uint8_t>(0x41 + n))));
    const auto a = ReadFor(fd, 152, 2000);
    ASSERT_EQ(a.size(), 152u) << n;
    ASSERT_EQ(a[0], 0xC1 + n);
    // Keeps the 150 data bytes, dropping the answer code in front and the check byte at the end.
    image.insert(image.end(), a.begin() + 1, a.end() - 1);
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  EXPECT_GE(secs, 7 * 304 * 10.0 / 57600);
  const auto want = *Config("ign150").settings;
  // Only the first 1050 bytes are compared; the rest of block 6 lies past the image.
  EXPECT_TRUE(std::equal(want.begin(), want.end(), image.begin()));

  std::vector<uint8_t> data(150, 0x5A);
  // Command 0x03 writes block 2 (0x01 + n), so addresses 300 to 449 take 0x5A; both ends of that
  // range are checked.
  ASSERT_TRUE(WriteAll(fd, Block(150, 0x03, data)));
  ASSERT_EQ(ReadFor(fd, 152, 2000).size(), 152u);
  EXPECT_EQ(server.Settings()[300], 0x5A);
  EXPECT_EQ(server.Settings()[449], 0x5A);
  close(fd);
  server.Stop();
}

// A port reopened at another speed gets no answer, and its bytes are counted as foreign. A third
// open at the right speed is answered again and counted as a reopen.
TEST(SimPty, ReopenAtAnotherBaudRateIsNotUnderstood) {
  PtyServer server;
  std::string error;
  ASSERT_TRUE(server.Start(Config("wcom"), &error)) << error;
  // The answer to this identification is 35 bytes: 16 frame bytes plus 19 data bytes (a
  // 12-character name, its zero and three words).
  const auto req = Addressed(false, 0xFEEE, 0);

  int fd = OpenPort(server.Path(), B57600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, req));
  EXPECT_TRUE(ParseAddressed(ReadFor(fd, 35, 2000)).ok);
  close(fd);
  const auto end = Clock::now() + std::chrono::seconds(2);
  // Waits until the server has seen the slave close, so the next open counts as a new one.
  while (server.SlaveOpen() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(server.SlaveOpen());

  fd = OpenPort(server.Path(), B115200);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, req));
  // 300 ms of silence stands for no answer; the server must still report at least the request's
  // bytes as foreign-speed bytes.
  EXPECT_TRUE(ReadFor(fd, 1, 300).empty());
  EXPECT_GE(server.ForeignBaudBytes(), req.size());
  close(fd);

  fd = OpenPort(server.Path(), B57600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, req));
  EXPECT_TRUE(ParseAddressed(ReadFor(fd, 35, 2000)).ok);
  EXPECT_GE(server.Reopens(), 1u);
  close(fd);
}

// After Unplug the open port sees POLLHUP or POLLERR within 2 s, and a read gives 0 or -1 instead
// of data.
TEST(SimPty, UnplugClosesTheLine) {
  PtyServer server;
  std::string error;
  ASSERT_TRUE(server.Start(Config("ign150"), &error)) << error;
  const int fd = OpenPort(server.Path(), B57600);
  ASSERT_GE(fd, 0);
  server.Unplug();
  bool hangup = false;
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (!hangup && Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    hangup = poll(&p, 1, 10) > 0 && (p.revents & (POLLHUP | POLLERR));
  }
  EXPECT_TRUE(hangup);
  EXPECT_TRUE(server.LineClosed());
  uint8_t b;
  EXPECT_LE(read(fd, &b, 1), 0);
  close(fd);

  // Plugged in again on a new device, the unit still holds what it held.
  server.SetSettings([&] {
    auto s = server.Settings();
    s[450] = 0x3C;
    return s;
  }());
  ASSERT_TRUE(server.Replug(&error)) << error;
  EXPECT_FALSE(server.LineClosed());
  const int fd2 = OpenPort(server.Path(), B57600);
  ASSERT_GE(fd2, 0) << server.Path();
  // Block 3 (0x44) starts at address 450, so a[1] is the 0x3C set above.
  ASSERT_TRUE(WriteAll(fd2, Block(150, 0x44)));
  const auto a = ReadFor(fd2, 152, 2000);
  ASSERT_EQ(a.size(), 152u);
  EXPECT_EQ(a[1], 0x3C);
  close(fd2);
}

TEST(SimPty, FaultsSetFromAnotherThreadTakeEffect) {
  PtyServer server;
  std::string error;
  ASSERT_TRUE(server.Start(Config("ign150"), &error)) << error;
  const int fd = OpenPort(server.Path(), B57600);
  ASSERT_GE(fd, 0);
  // SetFault is called from the test's thread while the server runs its own. Echo at 1.0 sends the
  // request back byte for byte, and 0.0 restores the normal 0xC1 answer.
  server.SetFault(FaultKind::Echo, 1.0);
  const auto req = Block(150, 0x41);
  ASSERT_TRUE(WriteAll(fd, req));
  EXPECT_EQ(ReadFor(fd, 152, 2000), req);
  server.SetFault(FaultKind::Echo, 0.0);
  ASSERT_TRUE(WriteAll(fd, req));
  const auto a = ReadFor(fd, 152, 2000);
  ASSERT_EQ(a.size(), 152u);
  EXPECT_EQ(a[0], 0xC1);
  close(fd);
}

// The executable running in its own process, its standard output on a pipe.
struct Tool {
  // pid and out stay -1 when the pipe could not be made; the test checks pid.
  pid_t pid = -1;
  int out = -1;
};

// The child sends its standard output into the pipe and runs ravset2-sim, exiting with 127 if
// execv fails. The parent closes the write end, so reads see end of file once the child exits.
Tool StartTool(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    std::vector<char*> argv;
    std::string exe = RAVSET2_BIN_DIR "/ravset2-sim";
    argv.push_back(exe.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  return {pid, out[0]};
}

// Reads one byte at a time, so later lines stay in the pipe for the next call. Stops at newline,
// end of file or error; the newline is dropped.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Starts the executable with args; returns its pid and the path it printed.
pid_t StartTool(const std::vector<std::string>& args, std::string* path) {
  // Only the first line (the device path) is read before the pipe is closed.
  const Tool t = StartTool(args);
  if (t.pid < 0) return -1;
  *path = ReadLine(t.out);
  close(t.out);
  return t.pid;
}

// Ends the tool as a terminal's close would; true when it went with exit status 0.
bool StopTool(pid_t pid) {
  // Sends SIGTERM and waits; true only for a normal exit with status 0.
  kill(pid, SIGTERM);
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tool must print its /dev/pts path as its first line and point the --link symlink at it. The
// othertype fault puts kOtherUnitCode at byte 50 of the 50-byte identification, and SIGTERM must
// remove the link.
TEST(SimTool, PrintsThePathMakesTheLinkAndEndsOnTerm) {
  const std::string link = ::testing::TempDir() + "ravset2-sim-link-" + std::to_string(getpid());
  // Removes a link left by an earlier run with the same pid.
  unlink(link.c_str());
  const Tool tool = StartTool({"--protocol", "ign50", "--link", link, "--fault", "othertype:1"});
  ASSERT_GE(tool.pid, 0);
  const pid_t pid = tool.pid;
  const std::string first = ReadLine(tool.out);
  ASSERT_EQ(first.rfind("/dev/pts/", 0), 0u) << first;
  char target[256] = {};
  // readlink does not end the text with a zero; the zeroed buffer and size - 1 keep one.
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(first, target);

  const int fd = OpenPort(link, B57600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, Block(50, 0x30, {}, 105)));
  const auto id = ReadFor(fd, 52, 2000);
  ASSERT_EQ(id.size(), 52u);
  EXPECT_EQ(id[50], kOtherUnitCode);
  close(fd);

  EXPECT_TRUE(StopTool(pid));
  struct stat st;
  EXPECT_NE(lstat(link.c_str(), &st), 0);
  close(tool.out);
}

// Reads the unit's whole image over the addressed family.
std::vector<uint8_t> ReadImage(int fd) {
  // Reads with command 0x7010 at addresses 0, 512 and 1024, with lengths 512, 512 and 26. Each
  // answer is 16 + n bytes. Any failure stops the loop, so a short image shows where it failed.
  std::vector<uint8_t> image;
  for (int addr = 0; addr < 1050; addr += 512) {
    const uint16_t n = static_cast<uint16_t>(std::min(512, 1050 - addr));
    if (!WriteAll(fd, Addressed(false, 0x7010, static_cast<uint16_t>(addr), LengthData(n)))) break;
    const auto a = ParseAddressed(ReadFor(fd, 16u + n, 3000));
    if (!a.ok) break;
    image.insert(image.end(), a.data.begin(), a.data.end());
  }
  return image;
}

// The tool must load an image from a text of numbers; byte i holds (i*31+7)%256, so byte 9 is
// 286%256 = 30.
TEST(SimTool, ImageFromTheNumbersOfTheLastSettingsText) {
  const std::string file = ::testing::TempDir() + "ravset2-sim-image-" + std::to_string(getpid());
  {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 1050; ++i)
      std::fprintf(f, "%5u %s", (i * 31 + 7) % 256, i % 10 == 9 ? "\n" : "");
    std::fclose(f);
  }
  std::string path;
  const pid_t pid = StartTool({"--protocol", "wcom", "--image", file}, &path);
  ASSERT_GT(pid, 0);
  const int fd = OpenPort(path, B57600);
  ASSERT_GE(fd, 0) << path;
  const auto image = ReadImage(fd);
  ASSERT_EQ(image.size(), 1050u);
  for (int i = 0; i < 1050; ++i) ASSERT_EQ(image[static_cast<size_t>(i)], (i * 31 + 7) % 256) << i;
  close(fd);
  EXPECT_TRUE(StopTool(pid));
  unlink(file.c_str());
}

#if RAVSET2_SIM_WITH_IGN
// The tool must also load a settings file written by WriteIgnFile; the limiter byte set to 87 must
// read back over the line.
TEST(SimTool, ImageFromASettingsFile) {
  const std::string file =
      ::testing::TempDir() + "ravset2-sim-" + std::to_string(getpid()) + ".ign";
  settings::SettingsImage img(DefaultUnitSettings());
  img.setB(settings::AdrbLimiter, 87);
  ASSERT_TRUE(files::WriteIgnFile(file, img, files::DefaultWriteInfo()));
  std::string path;
  const pid_t pid = StartTool({"--protocol", "wcom", "--image", file}, &path);
  ASSERT_GT(pid, 0);
  const int fd = OpenPort(path, B57600);
  ASSERT_GE(fd, 0) << path;
  const auto image = ReadImage(fd);
  ASSERT_EQ(image.size(), 1050u);
  EXPECT_EQ(image[settings::AdrbLimiter], 87);
  close(fd);
  EXPECT_TRUE(StopTool(pid));
  unlink(file.c_str());
}
#endif

// With unplug:1 and --replug the tool prints a second path after plugging in again. The link must
// then point at that second device, and requests through it must be answered.
TEST(SimTool, ReplugsOnANewDeviceAndTheLinkFollows) {
  const std::string link = ::testing::TempDir() + "ravset2-sim-replug-" + std::to_string(getpid());
  unlink(link.c_str());
  const Tool tool = StartTool({"--link", link, "--fault", "unplug:1", "--replug", "100"});
  ASSERT_GE(tool.pid, 0);
  const pid_t pid = tool.pid;
  const std::string lines[2] = {ReadLine(tool.out), ReadLine(tool.out)};
  EXPECT_EQ(lines[0].rfind("/dev/pts/", 0), 0u) << lines[0];
  ASSERT_EQ(lines[1].rfind("/dev/pts/", 0), 0u) << lines[1];
  char target[256] = {};
  ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(lines[1], target);
  const int fd = OpenPort(link, B57600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, Block(150, 0x41)));
  EXPECT_EQ(ReadFor(fd, 152, 2000).size(), 152u);
  close(fd);
  EXPECT_TRUE(StopTool(pid));
  close(tool.out);
}

// The speed test measures the test advance on both channels; a unit told to leave that out
// reports the advance it had.
TEST(SimTool, TakesASelftestFault) {
  // Runs the tool once without the fault and once with it, each a fresh process.
  for (const bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "selftest:advance" : "no fault");
    std::vector<std::string> args = {"--protocol", "wcom"};
    if (fault) args.insert(args.end(), {"--fault", "selftest:advance"});
    std::string path;
    const pid_t pid = StartTool(args, &path);
    ASSERT_GT(pid, 0);
    const int fd = OpenPort(path, B57600);
    ASSERT_GE(fd, 0) << path;
    // A 150-byte live request with the speed-test flag set and the live-request key in place, sent
    // as command 0x7050 at address 0.
    std::vector<uint8_t> request(150, 0);
    request[settings::ReqTestFlagsB] = 1 << settings::TfbRpm;
    request[settings::ReqKey] = settings::kLiveRequestKey;
    ASSERT_TRUE(WriteAll(fd, Addressed(false, 0x7050, 0, request)));
    const auto a = ParseAddressed(ReadFor(fd, 16 + 150, 3000));
    close(fd);
    EXPECT_TRUE(StopTool(pid));
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.data.size(), 150u);
    // The answer is the live block without its first byte.
    for (const int k : {settings::MonwAdvanceMax1, settings::MonwAdvanceMax2}) {
      // Live-block byte j is data[j-1], so word k is read low byte first from data[2k-1] and
      // data[2k].
      const int advance =
          a.data[static_cast<size_t>(2 * k - 1)] | a.data[static_cast<size_t>(2 * k)] << 8;
      // Without the fault the answer carries 188; with the selftest:advance fault it carries 36.
      EXPECT_EQ(advance, fault ? 36 : 188) << k;
    }
  }
}

// Each argument set runs through the shell with its output discarded. std::system returns a wait
// status, so the process must end normally with a nonzero exit code.
TEST(SimTool, RefusesBadArguments) {
  for (const char* args :
       {"--protocol ign75", "--fault drop", "--fault melt:0.5", "--fault drop:2", "--baud fast",
        "--image /nonexistent/x.img", "--image /nonexistent/x.ign", "--replug soon",
        "--fault selftest:melt", "--fault selftest:", "extra"}) {
    const std::string cmd =
        std::string(RAVSET2_BIN_DIR "/ravset2-sim ") + args + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_NE(WEXITSTATUS(rc), 0) << args;
  }
}

}  // namespace
}  // namespace ravset::sim
