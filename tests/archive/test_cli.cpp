// ravset2-cli archive, run as the built program on real host files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "ArchiveTestUtil.h"
#include "TestPaths.h"

namespace ravset::archive::testing {
namespace {

// exitCode stays -1 when the program could not be started or did not exit normally.
struct Outcome {
  int exitCode;
  std::string out;
};

// Wraps the argument in single quotes for the shell; an embedded quote becomes '\''. Example: a'b
// gives 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

Outcome Cli(const std::vector<std::string>& args) {
  std::string cmd = Quote(std::string(RAVSET2_BIN_DIR) + "/ravset2-cli") + " archive";
  for (const auto& a : args) cmd += " " + Quote(a);
  // Only stdout is collected; stderr is discarded so it cannot mix into the compared output.
  cmd += " 2>/dev/null";
  Outcome o{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
  const int st = pclose(p);
  o.exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}

TEST(ArchiveCli, RunsCommandsOnAHostFileAndStopsAtTheFirstFailure) {
  TempDir dir;
  const auto host = dir / "ravset2";
  const auto hostData = NoiseBytes(500);
  WriteBytes(host, hostData);
  const auto maps = fs::path(RAVSET2_TEST_DATA) / "VIZIZ" / "NEW_105";

  // The program echoes an implicit OPEN line first. The output is compared only up to " (stored"
  // because the SAVE result text after that point is not fixed by this test.
  Outcome o = Cli({host.string(), "IMPORT " + maps.string() + " \"\"", "SAVE"});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out.substr(0, o.out.find(" (stored")), "OPEN \"" + host.string() +
                                                         "\"\n (opened)\nIMPORT " + maps.string() +
                                                         " \"\"\n (5 files added)\nSAVE\n");
  const auto saved = ReadBytes(host);
  ASSERT_GT(saved.size(), 512u);
  // The saved file is larger than the input and begins with the original host bytes unchanged.
  EXPECT_TRUE(std::equal(hostData.begin(), hostData.end(), saved.begin()));

  const auto out = dir / "out";
  fs::create_directory(out);
  // Paths inside the archive use backslash separators.
  o = Cli({host.string(), "EXPORT NEW_105\\sub\\model.txt " + out.string()});
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(ReadBytes(out / "model.txt"), ReadBytes(maps / "sub" / "model.txt"));

  // A failing command ends the run: the SAVE after it never happens.
  o = Cli({host.string(), "DELETE NEW_105", "DELETE NEW_105", "SAVE"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out.substr(o.out.find("DELETE")),
            "DELETE NEW_105\n (1 files deleted)\nDELETE NEW_105\n (error)\n");
  // The host file is byte-identical to the last save, which shows that the first DELETE was never
  // written.
  EXPECT_EQ(ReadBytes(host), saved);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{host.string(), "LIST"},
        std::vector<std::string>{host.string(), "EXPORT NEW_105 " + out.string()},
        std::vector<std::string>{(dir / "missing").string(), "SAVE"}}) {
    // Each of these runs must end with exit code 1; bad.back() names the failing case.
    EXPECT_EQ(Cli(bad).exitCode, 1) << bad.back();
  }
  // With no arguments at all the exit code is 2, distinct from a failing command.
  EXPECT_EQ(Cli({}).exitCode, 2);
}

}  // namespace
}  // namespace ravset::archive::testing
