// The file commands of ravset2-cli, run as the built executable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TestPaths.h"
#include "TestSupport.h"
#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "files/IgnWriter.h"

namespace ravset::files {
namespace {

using namespace settings;

struct CliRun {
  // The child's exit code, or -1 when it did not exit normally, for example when killed by a
  // signal.
  int status = -1;
  std::string out, err;
};

CliRun Cli(const test::TempDir& dir, const std::string& args) {
  // The arguments go into a shell command unchanged, so callers quote paths with Q. Output goes to
  // files in the test folder and is read back after the command exits.
  const std::string out = dir / "stdout", err = dir / "stderr";
  const std::string cmd =
      std::string(RAVSET2_BIN_DIR) + "/ravset2-cli " + args + " >'" + out + "' 2>'" + err + "'";
  const int rc = std::system(cmd.c_str());
  CliRun r;
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = test::Slurp(out);
  r.err = test::Slurp(err);
  return r;
}

std::string Q(const std::string& p) {
  return "'" + p + "'";
}

// The test runs the executable, reads its file back and checks both the version and the model's
// defaults, comparing only fields the file carries.
TEST(CliFiles, DefaultsWritesAVersion105FileOfTheModel) {
  test::TempDir dir;
  const CliRun r = Cli(dir, "defaults --model 41 " + Q(dir / "d.ign"));
  ASSERT_EQ(r.status, 0) << r.err;
  SettingsImage im;
  IgnReadOptions o;
  EXPECT_EQ(ReadIgnFile(im, dir / "d.ign", o).version, 105);
  const SettingsImage want = test::DefaultImage(41);
  for (const FieldDef& f : kFields) {
    if (!test::CarriedByFile(f)) continue;
    for (int i = 0; i < f.size(); ++i)
      EXPECT_EQ(im.b(f.offset + i), want.b(f.offset + i)) << f.name;
  }
  // Model 300, a non-number or missing arguments are usage errors: exit code 2, with a message on
  // stderr.
  for (const char* bad : {"defaults --model 300 x.ign", "defaults --model x x.ign", "defaults"}) {
    const CliRun b = Cli(dir, bad);
    EXPECT_EQ(b.status, 2) << bad;
    EXPECT_FALSE(b.err.empty()) << bad;
  }
}

TEST(CliFiles, ConvertOlderFileAndItsExitCodes) {
  test::TempDir dir;
  const std::string in = std::string(RAVSET2_TEST_DATA) + "/older_v91.ign";
  // An older file converts with exit code 0 and a warning on stderr. The output is written as
  // version 105.
  CliRun r = Cli(dir, "convert " + Q(in) + " " + Q(dir / "out.ign"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Older or another version of *.ign file!"), std::string::npos);
  const std::string out = test::Slurp(dir / "out.ign");
  EXPECT_EQ(out.rfind("VELMOTRA_KEY     105 RAVSET2/RAVSET2\r\n", 0), 0u);
  SettingsImage im;
  IgnReadOptions o;
  ReadIgnFile(im, dir / "out.ign", o);
  EXPECT_EQ(im.b(AdrbStartLimiter), 100);
  EXPECT_EQ(im.b(AdrbLimiter), 110);
  EXPECT_EQ(im.b(AdrbBike), 28);

  test::Spit(dir / "v97.ign", "VELMOTRA_KEY 97\r\nBIKE 7\r\n");
  // An unmatched version is refused with exit code 2, and no output file is created.
  r = Cli(dir, "convert " + Q(dir / "v97.ign") + " " + Q(dir / "x.ign"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Unmatched version of *.ign file!"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.ign"));

  const std::string family = std::string(RAVSET2_TEST_DATA) + "/family_1ch.ign";
  // This file is refused by default and accepted only with --service.
  EXPECT_EQ(Cli(dir, "convert " + Q(family) + " " + Q(dir / "f.ign")).status, 2);
  EXPECT_EQ(Cli(dir, "convert --service " + Q(family) + " " + Q(dir / "f.ign")).status, 0);

  // An input that cannot be read, or that is not an .ign file, exits with 1. A missing output
  // argument exits with 2.
  r = Cli(dir, "convert " + Q(dir / "missing.ign") + " " + Q(dir / "x.ign"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot be read"), std::string::npos);
  test::Spit(dir / "junk.ign", "hello");
  EXPECT_EQ(Cli(dir, "convert " + Q(dir / "junk.ign") + " " + Q(dir / "x.ign")).status, 1);
  EXPECT_EQ(Cli(dir, "convert " + Q(in)).status, 2);
}

TEST(CliFiles, ImagePrintsTheLastSettingsText) {
  test::TempDir dir;
  const SettingsImage src = test::DefaultImage(30);
  ASSERT_TRUE(WriteIgnFile(dir / "a.ign", src, DefaultWriteInfo()));
  const CliRun r = Cli(dir, "image " + Q(dir / "a.ign"));
  ASSERT_EQ(r.status, 0) << r.err;
  SettingsImage back;
  // The printed text parses back to all values and prints again identically, so it uses exactly
  // the LastSettingsText layout.
  EXPECT_EQ(ReadLastSettingsText(back, r.out), RS_LEN_EXE);
  EXPECT_EQ(r.out, LastSettingsText(back));
  EXPECT_EQ(back.b(AdrbBike), 30);
  EXPECT_EQ(back.b(AdrbLimiter), src.b(AdrbLimiter));
}

TEST(CliFiles, FieldsAndDiff) {
  test::TempDir dir;
  SettingsImage a = test::DefaultImage(7);
  SettingsImage b = a;
  b.setB(AdrbLimiter, 120);
  // The map cell at row 2 and column 4 is shown as "3/5" below, so rows and columns are printed
  // counting from one.
  b.setB(MapCell(MapId::Advance1, 2, 4), 130);  // 30 degrees
  b.setB(AdrbTestRpm, 60);                      // not in the file: same after loading
  ASSERT_TRUE(WriteIgnFile(dir / "a.ign", a, DefaultWriteInfo()));
  ASSERT_TRUE(WriteIgnFile(dir / "b.ign", b, DefaultWriteInfo()));

  CliRun r = Cli(dir, "fields " + Q(dir / "b.ign"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Each line holds the keyword, its offset and the shown value. The limiter byte 120 of b is
  // shown as 12000.
  EXPECT_NE(r.out.find("LIMITER(1.1)                  172  12000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("test_rpm                      386  5000\n"), std::string::npos);
  EXPECT_NE(r.out.find("RPM(1.2)"), std::string::npos);

  // Exit code 1 means the files differ, 0 means they are equal with nothing printed, and 2 means a
  // file is missing.
  r = Cli(dir, "diff --by-keyword " + Q(dir / "a.ign") + " " + Q(dir / "b.ign"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "LIMITER(1.1) 172: 11000 -> 12000\nADVANCE(3.5) 634: 20 -> 30\n");
  // By page, with the pages' captions and units; a map cell by row and column with its
  // difference.
  r = Cli(dir, "diff " + Q(dir / "a.ign") + " " + Q(dir / "b.ign"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("\nMiscellaneous\n  Limiter [rpm]: 11000 -> 12000\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nAdvance Map\n  Advance 1 [°]: 1 of 150 values differ\n"
                       "    3/5: 20 -> 30 (+10)\n"),
            std::string::npos)
      << r.out;
  r = Cli(dir, "diff " + Q(dir / "a.ign") + " " + Q(dir / "a.ign"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  r = Cli(dir, "diff --by-keyword " + Q(dir / "a.ign") + " " + Q(dir / "a.ign"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Cli(dir, "diff " + Q(dir / "a.ign") + " " + Q(dir / "none.ign")).status, 2);
}

// Pipes are refused at once as inputs; pipes and devices are left alone as
// outputs; a link stays a link; write protection holds.
TEST(CliFiles, SpecialInputsAndOutputs) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string good = dir / "good.ign";
  ASSERT_TRUE(WriteIgnFile(good, test::DefaultImage(7), DefaultWriteInfo()));
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  // A FIFO given as input must be refused at once with exit code 1, not opened and waited on.
  for (const char* cmd : {"image ", "fields ", "convert "}) {
    const CliRun r = Cli(dir, cmd + Q(fifo) + (std::string(cmd) == "convert " ? " x.ign" : ""));
    EXPECT_EQ(r.status, 1) << cmd;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << cmd << r.err;
  }
  EXPECT_EQ(Cli(dir, "diff " + Q(fifo) + " " + Q(good)).status, 2);

  // A device node of our own where we may make one, else a link to the
  // system's null device (a plain user cannot replace that anyway).
  const std::string device = dir / "device";
  // If creating the node fails, a symlink to /dev/null takes its place. stat follows the link, so
  // the character-device check holds either way.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    if (::geteuid() == 0) GTEST_FAIL() << "root cannot make a device node";
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
  }
  // A FIFO or device as output is refused with exit code 1 and is still the same kind of file
  // afterwards.
  for (const std::string& out : {fifo, device}) {
    const CliRun r = Cli(dir, "convert " + Q(good) + " " + Q(out));
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
  }
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::stat(device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // The relative link points at good.ign. Writing through it must update good.ign and leave the
  // link a link.
  std::filesystem::create_symlink("good.ign", dir / "link.ign");
  ASSERT_EQ(Cli(dir, "defaults --model 41 " + Q(dir / "link.ign")).status, 0);
  ASSERT_EQ(::lstat((dir / "link.ign").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  SettingsImage im;
  EXPECT_EQ(ReadIgnFile(im, good, IgnReadOptions{}).version, 105);
  EXPECT_EQ(im.b(AdrbBike), 41);

  const std::string readOnly = dir / "out.ign";
  ASSERT_TRUE(WriteIgnFile(readOnly, test::DefaultImage(7), DefaultWriteInfo()));
  ::chmod(readOnly.c_str(), 0444);
  const std::string before = test::Slurp(readOnly);
  // These files were created by the current user. Removing them lets the ordinary user create its
  // own instead of failing to open them.
  std::filesystem::remove(dir / "stdout");
  std::filesystem::remove(dir / "stderr");
  // The write runs as an ordinary user, because root could write the 0444 file regardless of its
  // mode.
  const int status = test::AsOrdinaryUser([&] {
    const CliRun r = Cli(dir, "defaults --model 41 " + Q(readOnly));
    return r.status == 1 && r.err.find("cannot open for writing") != std::string::npos ? 0 : 1;
  });
  if (status < 0) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::Slurp(readOnly), before);
}

}  // namespace
}  // namespace ravset::files
