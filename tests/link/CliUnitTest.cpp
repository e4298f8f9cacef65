// The unit commands of ravset2-cli against ravset2-sim on a pseudo-terminal, for a unit of the
// block family and one of the addressed family.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "SimProcess.h"

namespace {

using namespace ravset::testing;

// Names live in the test framework's temporary folder, prefixed so the two families and tests do
// not clash.
std::string Temp(const std::string& name) {
  return ::testing::TempDir() + "cli-unit-" + name;
}

// The port comes before the subcommand on every unit command.
std::string Cli(const std::string& port, const std::string& args) {
  return kBin + "/ravset2-cli --port " + port + " " + args;
}

// The simulator's protocol and speed for one unit family.
struct Family {
  const char* protocol;
  const char* baud;
};

// Lets test output show a parameter by its protocol name.
void PrintTo(const Family& f, std::ostream* os) {
  *os << f.protocol;
}

class CliUnit : public ::testing::TestWithParam<Family> {};

TEST_P(CliUnit, ReadProgramVerifyInfoAndLive) {
  const Family f = GetParam();
  const std::string a = Temp(std::string(f.protocol) + "-a.ign");
  const std::string b = Temp(std::string(f.protocol) + "-b.ign");
  const std::string out = Temp(std::string(f.protocol) + "-out.ign");
  // Two default files for different models give two tunes known to differ; diff exits nonzero when
  // they do.
  ASSERT_EQ(Shell(kBin + "/ravset2-cli defaults --model 3 " + a).status, 0);
  ASSERT_EQ(Shell(kBin + "/ravset2-cli defaults --model 5 " + b).status, 0);
  ASSERT_NE(Shell(kBin + "/ravset2-cli diff " + a + " " + b).status, 0) << "two different tunes";

  // Backups go into a data folder of this test, never the user's.
  const std::string data = Temp(std::string(f.protocol) + "-data/");
  // Emptying the data folder makes the backup count start at zero on each run.
  std::filesystem::remove_all(data);
  ::setenv("RAVSET2_DATA_DIR", data.c_str(), 1);
  // A missing backups folder yields an empty list through the error code, not an exception.
  // Sorting keeps the order stable between calls.
  auto backups = [&] {
    std::vector<std::string> paths;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data + "backups", ec))
      paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
  };

  // The simulator starts holding image A. An empty path means it did not come up.
  SimProcess sim({"--protocol", f.protocol, "--baud", f.baud, "--image", a});
  ASSERT_FALSE(sim.Path().empty());

  Result r = Shell(Cli(sim.Path(), "info"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Checking: OK"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("type: 105.00"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("connected"), std::string::npos) << r.out;

  r = Shell(Cli(sim.Path(), "read " + out));
  ASSERT_EQ(r.status, 0) << r.out;
  // A read is expected to verify itself straight afterwards.
  EXPECT_NE(r.out.find("Read:\nVerify:\nVerify: OK"), std::string::npos) << r.out;
  EXPECT_EQ(Shell(kBin + "/ravset2-cli diff " + a + " " + out).status, 0) << "the unit held A";

  r = Shell(Cli(sim.Path(), "verify " + b));
  // A verify mismatch exits 1, not 2, which the usage errors below use.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Verify error !"), std::string::npos) << r.out;

  r = Shell(Cli(sim.Path(), "program " + b));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Program device: OK"), std::string::npos) << r.out;
  // One backup, holding what the unit held before: A.
  ASSERT_EQ(backups().size(), 1u) << r.out;
  EXPECT_NE(r.out.find("backup: " + backups()[0]), std::string::npos) << r.out;
  EXPECT_EQ(Shell(kBin + "/ravset2-cli diff " + a + " " + backups()[0]).status, 0);
  r = Shell(kBin + "/ravset2-cli backups");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(backups()[0]), std::string::npos) << r.out;
  r = Shell(Cli(sim.Path(), "verify " + b));
  EXPECT_EQ(r.status, 0) << r.out;
  r = Shell(Cli(sim.Path(), "read " + out));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Shell(kBin + "/ravset2-cli diff " + b + " " + out).status, 0) << "the unit holds B";

  // Back to A with only the differing bytes.
  r = Shell(Cli(sim.Path(), "program --changed-only " + a));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(" bytes differ"), std::string::npos) << r.out;
  // " bytes differ" always appears, so the newline anchors the check to a line start. "10 bytes
  // differ" would still pass, while a count of 0 would fail.
  EXPECT_EQ(r.out.find("\n0 bytes differ"), std::string::npos) << r.out;
  EXPECT_EQ(Shell(Cli(sim.Path(), "verify " + a)).status, 0);
  ASSERT_EQ(backups().size(), 2u);
  // The unit already holds A, so nothing differs and no new backup is made.
  r = Shell(Cli(sim.Path(), "program --changed-only --no-backup " + a));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("0 bytes differ"), std::string::npos) << r.out;
  EXPECT_EQ(backups().size(), 2u) << "--no-backup";

  // Progress on stderr is discarded so that only CSV lines are parsed.
  r = Shell(Cli(sim.Path(), "live --count 3 --csv") + " 2>/dev/null");
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream lines(r.out);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  // rfind from position 0 tests that the line starts with these columns.
  EXPECT_EQ(line.rfind("time_s,rpm,advance1_deg,advance2_deg,", 0), 0u) << line;
  const auto columns = std::count(line.begin(), line.end(), ',');
  int rows = 0;
  while (std::getline(lines, line)) {
    // Every row has the same number of commas as the header.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
    const size_t first = line.find(',');
    ASSERT_NE(first, std::string::npos);
    // rpm is the second column, right after the time.
    const int rpm = std::atoi(line.c_str() + first + 1);
    EXPECT_GE(rpm, 0);
    EXPECT_LE(rpm, 20000);
    ++rows;
  }
  EXPECT_EQ(rows, 3);

  r = Shell(Cli(sim.Path(), "reset"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Reset: OK"), std::string::npos) << r.out;
}

// Instances are named by protocol, so a failure names its family.
INSTANTIATE_TEST_SUITE_P(Families, CliUnit,
                         ::testing::Values(Family{"ign150", "57600"}, Family{"wcom", "57600"}),
                         [](const auto& p) { return std::string(p.param.protocol); });

TEST(CliUnitErrors, NoUnitAndBadArguments) {
  // The connect wait is cut to 2 s and reported in the message. Runtime failures exit 1, and the
  // usage errors that follow exit 2.
  Result r = Shell("RAVSET2_CONNECT_SECONDS=2 " + Cli(Temp("no-such-device"), "info"));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("no unit found within 2 s"), std::string::npos) << r.out;
  EXPECT_EQ(Shell(Cli("COM999", "info")).status, 2);
  EXPECT_EQ(Shell(kBin + "/ravset2-cli read").status, 2);
  EXPECT_EQ(Shell(kBin + "/ravset2-cli live --count x").status, 2);
  // A missing file to verify against is a runtime failure, status 1.
  EXPECT_EQ(Shell(kBin + "/ravset2-cli verify " + Temp("missing.ign")).status, 1);
  EXPECT_EQ(Shell(kBin + "/ravset2-cli program --all x.ign").status, 2);
  // A device given as a recording is refused unread, not called a damaged recording.
  r = Shell(kBin + "/ravset2-cli log /dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
}

// A path that is no serial device is said to be one at once; a port another
// program holds is busy, and /proc names the holder.
TEST(CliUnitErrors, NotASerialDeviceAndBusy) {
  const std::string file = Temp("plain-file");
  if (FILE* f = std::fopen(file.c_str(), "w")) std::fclose(f);
  // Both a plain file and a character device that is no serial port are refused at once with
  // status 2.
  for (const std::string& path : {file, std::string("/dev/null")}) {
    const Result r = Shell(Cli(path, "info"));
    EXPECT_EQ(r.status, 2) << path;
    EXPECT_NE(r.out.find("not a serial device"), std::string::npos) << r.out;
  }

  // A pseudo-terminal pair. The slave side's name serves as a port that another process can hold.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string port = ::ptsname(master);
  // The pipe lets the parent wait until the child holds the lock.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY);
    // The child opens the port, takes an exclusive lock, signals readiness and then sleeps until
    // it is killed.
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(ready[1], "x", 1) == 1) ::pause();
    ::_exit(1);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The command runs only after the lock is held, so it must find the port busy.
  const Result r = Shell(Cli(port, "info"));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(master);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(r.status, 1);
  // The holder's process id must appear in the message.
  EXPECT_NE(r.out.find(port + ": busy, held by process " + std::to_string(holder)),
            std::string::npos)
      << r.out;
}

}  // namespace
