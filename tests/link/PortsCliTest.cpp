// `ravset2-cli ports` run as an ordinary user on a device of mode 0660 root:dialout.
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include "TestPaths.h"

namespace {

// Directory of the built programs, given by the RAVSET2_BIN_DIR macro.
const std::string kBin = RAVSET2_BIN_DIR;

// Runs the program as user and group 65534 with no other groups; returns its output.
std::string RunAsNobody(const std::string& device, int* status) {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    // stderr goes to the same pipe, so error messages land in the returned text.
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    // Groups and gid must be dropped before the uid, since after setuid the child can no longer
    // change them. Exit 99 marks that failure, 98 a failed exec.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
    const std::string cli = kBin + "/ravset2-cli";
    execl(cli.c_str(), cli.c_str(), "--port", device.c_str(), "ports", static_cast<char*>(nullptr));
    _exit(98);
  }
  // The parent closes its write end so that read sees end-of-file once the child exits.
  close(out[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  // The output is drained before waiting, so the child cannot block on a full pipe.
  waitpid(pid, status, 0);
  return text;
}

TEST(PortsCommand, OrdinaryUserIsToldToJoinTheGroup) {
  const group* dialout = getgrnam("dialout");
  // Root is needed both to chown the node to root:dialout and to drop the child to 65534.
  if (geteuid() != 0 || !dialout)
    GTEST_SKIP() << "needs root and a dialout group to set up the device";
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  ASSERT_EQ(chown(path.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(path.c_str(), 0660), 0);
  int status = -1;
  const std::string out = RunAsNobody(path, &status);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  // Exit status 0 is expected even though the port cannot be opened.
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  for (const char* part : {"COM128 (", "crw-rw---- root dialout", "can be opened: no",
                           "not in the group \"dialout\"", "fix: sudo usermod -aG dialout"})
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  EXPECT_NE(out.find(path), std::string::npos) << out;
}

}  // namespace
