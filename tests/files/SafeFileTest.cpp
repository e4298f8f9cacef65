/*
 * Exercises the file-saving layer. SaveFile is expected to write through a temporary name beside
 * the target, ending in a suffix and ".tmp", and to leave none behind. It must keep the target's
 * mode and any link, refuse special files, and keep the old contents when writing fails.
 * SafeWriter does the same in pieces that stay invisible until Commit. OpenForAppend and
 * ReadFileBounded are checked for refusing non-regular files. TestIo overrides FileIo's Write and
 * TempSuffix so a test can run out of space or choose the temporary names.
 */
#include "files/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>

#include "TestSupport.h"

namespace ravset::files {
namespace {

namespace fs = std::filesystem;

// Counting a folder's entries is how the tests prove that no temporary file was left behind.
std::size_t Entries(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

// lstat reports a link's own type rather than its target's. On failure the test is marked failed
// and the zeroed mode is returned.
mode_t ModeOf(const std::string& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode;
}

// A disk that fills up after `room` bytes, and temporary names chosen by the test.
class TestIo : public FileIo {
 public:
  // Hands at most `room` bytes to the real write, then fails with ENOSPC. With room 3 and a
  // 24-byte write, the first call writes 3 bytes and the next one fails.
  ssize_t Write(int fd, const void* data, std::size_t n) override {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const std::size_t take = std::min(n, room);
    room -= take;
    return FileIo::Write(fd, data, take);
  }
  // Queued suffixes are used first, in order, and the real suffix generator takes over once the
  // queue is empty.
  std::string TempSuffix() override {
    if (suffixes.empty()) return FileIo::TempSuffix();
    std::string s = suffixes.front();
    suffixes.pop_front();
    return s;
  }
  // SIZE_MAX means the disk never fills unless a test lowers it.
  std::size_t room = SIZE_MAX;
  std::deque<std::string> suffixes;
};

TEST(SafeFile, ReplacesTheFileKeepingItsMode) {
  test::TempDir dir;
  const std::string p = dir / "a.ign";
  test::Spit(p, "old contents");
  ::chmod(p.c_str(), 0640);
  ASSERT_TRUE(SaveFile(p, "new"));
  EXPECT_EQ(test::Slurp(p), "new");
  // The existing 0640 survives the replacement even though the new file is written under another
  // name first.
  EXPECT_EQ(ModeOf(p) & 0777, 0640u);
  EXPECT_EQ(Entries(dir.path()), 1u);  // no temporary file left
  // A new file gets 0666 less the umask.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(SaveFile(dir / "fresh", "x"));
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir / "fresh") & 0777, 0644u);
}

TEST(SafeFile, ALinkStaysALinkAndItsTargetIsReplaced) {
  test::TempDir dir;
  fs::create_directory(dir / "real");
  test::Spit(dir / "real/target.ign", "old");
  ::chmod((dir / "real/target.ign").c_str(), 0600);
  // The link target is relative, so it resolves from the link's folder.
  fs::create_symlink("real/target.ign", dir / "link.ign");
  ASSERT_TRUE(SaveFile(dir / "link.ign", "new"));
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.ign")));
  EXPECT_EQ(test::Slurp(dir / "real/target.ign"), "new");
  EXPECT_EQ(ModeOf(dir / "real/target.ign") & 0777, 0600u);
  // The temporary file goes next to the link's target, not next to the link, and is gone
  // afterwards.
  EXPECT_EQ(Entries(dir / "real"), 1u);

  // A dangling link: the file it names is created.
  fs::create_symlink("real/later.ign", dir / "dangling.ign");
  ASSERT_TRUE(SaveFile(dir / "dangling.ign", "born"));
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "dangling.ign")));
  EXPECT_EQ(test::Slurp(dir / "real/later.ign"), "born");
}

// Pipes, devices, sockets and folders are neither read nor replaced.
TEST(SafeFile, SpecialFilesAreRefusedAndLeftAlone) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> make;
  };
  const Case cases[] = {
      {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
      {"socket",
       [](const std::string& p) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         // A temporary path too long for sun_path fails this case with a report instead of
         // overflowing the buffer.
         if (p.size() >= sizeof a.sun_path) return false;
         std::strcpy(a.sun_path, p.c_str());
         const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
         ::close(s);
         return ok;
       }},
      // A device node of our own needs root; otherwise a link to the system's
      // null device, which a plain user cannot replace anyway.
      {"device",
       [](const std::string& p) {
         // The node 1,3 is made only when mknod succeeds, which needs root. As root the /dev/null
         // link is not tried.
         if (::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return true;
         return ::geteuid() != 0 && ::symlink("/dev/null", p.c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = dir / c.name;
    if (!c.make(p)) {
      ADD_FAILURE() << "cannot make " << c.name;
      continue;
    }
    // stat follows links, so for the device case the node compared is the link's target.
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);

    const SaveResult r = SaveFile(p, "data");
    EXPECT_EQ(r.error, SaveError::NotRegular);
    EXPECT_NE(SaveErrorText(r).find("not a regular file"), std::string::npos);
    std::string out;
    EXPECT_EQ(ReadFileBounded(p, 100, out), ReadStatus::NotRegular);  // and no hang

    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
  // One entry per case; any temporary file would raise the count.
  EXPECT_EQ(Entries(dir.path()), std::size(cases));  // no temporary file left
}

TEST(SafeFile, WriteProtectionIsRespected) {
  test::TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  const std::string p = dir / "out.ign";
  test::Spit(p, "keep");
  ::chmod(p.c_str(), 0444);
  fs::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0555);
  // Bit n of the result: check n failed.
  const int failed = test::AsOrdinaryUser([&] {
    const SaveResult r = SaveFile(p, "new");
    const SaveResult inLocked = SaveFile(dir / "locked/new.ign", "new");
    // Each failed check sets its own bit. For example, a wrong error text alone gives 2, and any
    // nonzero value fails the test below.
    return (r.error != SaveError::CannotOpenForWriting ? 1 : 0) |
           (SaveErrorText(r) != "cannot open for writing: Permission denied" ? 2 : 0) |
           (inLocked.error != SaveError::CannotOpenForWriting ? 4 : 0);
  });
  if (failed < 0) GTEST_SKIP() << "no ordinary user to run as";
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(test::Slurp(p), "keep");
  EXPECT_EQ(ModeOf(p) & 0777, 0444u);
  EXPECT_EQ(Entries(dir / "locked"), 0u);
  // A missing folder and an empty path are both reported as an open failure.
  EXPECT_EQ(SaveFile(dir / "no/such/folder.ign", "x").error, SaveError::CannotOpenForWriting);
  EXPECT_EQ(SaveFile("", "x").error, SaveError::CannotOpenForWriting);
}

TEST(SafeFile, AFullDiskKeepsTheOldFile) {
  test::TempDir dir;
  const std::string p = dir / "a.ign";
  test::Spit(p, "old contents");
  // Room 0 fails on the first write. Room 3 fails after a partial write, which must not reach the
  // target either.
  for (std::size_t room : {std::size_t{0}, std::size_t{3}}) {
    TestIo io;
    io.room = room;
    const SaveResult r = SaveFile(p, "much longer new contents", io);
    EXPECT_EQ(r.error, SaveError::WriteFailed);
    // sysError carries the errno of the failed write.
    EXPECT_EQ(r.sysError, ENOSPC);
    EXPECT_EQ(test::Slurp(p), "old contents");
    EXPECT_EQ(Entries(dir.path()), 1u);
  }
}

// A link planted at the temporary name is neither followed nor replaced.
TEST(SafeFile, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
  test::TempDir dir;
  fs::create_directory(dir / "host");
  test::Spit(dir / "victim.txt", "victim");
  ::chmod((dir / "victim.txt").c_str(), 0600);
  test::Spit(dir / "host/host.bin", "host");
  // The link sits exactly at the name the first suffix produces, so the save must notice it and
  // use the second suffix, BBBBBB.
  fs::create_symlink("../victim.txt", dir / "host/host.bin.AAAAAA.tmp");
  TestIo io;
  io.suffixes = {"AAAAAA", "BBBBBB"};
  ASSERT_TRUE(SaveFile(dir / "host/host.bin", "new host", io));
  EXPECT_EQ(test::Slurp(dir / "victim.txt"), "victim");
  EXPECT_EQ(ModeOf(dir / "victim.txt") & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(ModeOf(dir / "host/host.bin")));
  EXPECT_EQ(test::Slurp(dir / "host/host.bin"), "new host");
  // The planted link is left untouched, not removed.
  EXPECT_TRUE(S_ISLNK(ModeOf(dir / "host/host.bin.AAAAAA.tmp")));
}

// A save killed half way leaves its temporary file; the next save of that file clears those
// an hour old and leaves everything else alone.
TEST(SafeFile, AbandonedTemporaryFilesGoWithTheNextSave) {
  test::TempDir dir;
  const std::string p = dir / "road.ign";
  // Writes a file and sets its modification time back by `seconds`.
  const auto aged = [](const std::string& f, int seconds) {
    test::Spit(f, "part");
    const auto t = fs::last_write_time(f) - std::chrono::seconds(seconds);
    fs::last_write_time(f, t);
  };
  const struct {
    const char* name;
    int age;
    bool removed;
  } cases[] = {
      {"road.ign.Ab3dEf7h.tmp", 7200, true},    // abandoned
      {"road.ign.Xy9kLm2n.tmp", 60, false},     // perhaps another save under way
      {"road.ign.AbCdEf.tmp", 7200, false},     // not our pattern
      {"road.ign.Ab3d-f7h.tmp", 7200, false},   // not our pattern
      {"other.ign.Ab3dEf7h.tmp", 7200, false},  // another file's
  };
  for (const auto& c : cases) aged(dir / c.name, c.age);
  // A link that matches the pattern must survive the clean-up.
  fs::create_symlink("road.ign", dir / "road.ign.Lnk0Lnk0.tmp");  // a link is never ours
  ASSERT_TRUE(SaveFile(p, "saved"));
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(dir / "road.ign.Lnk0Lnk0.tmp"));
  EXPECT_EQ(test::Slurp(p), "saved");
}

TEST(SafeFile, StreamingWriterLeavesTheTargetUntilCommit) {
  test::TempDir dir;
  const std::string p = dir / "rec";
  test::Spit(p, "old");
  {
    // Destroying a SafeWriter without Commit discards its temporary file and leaves the target
    // unchanged.
    SafeWriter w;
    ASSERT_TRUE(w.Begin(p));
    ASSERT_GE(w.TempFd(), 0);
    EXPECT_TRUE(w.Write("part one, "));
    EXPECT_EQ(test::Slurp(p), "old");
  }  // dropped without Commit
  EXPECT_EQ(test::Slurp(p), "old");
  EXPECT_EQ(Entries(dir.path()), 1u);
  SafeWriter w;
  ASSERT_TRUE(w.Begin(p));
  w.Write("one, ");
  // Pieces accumulate in order in the temporary file. The return values are not checked here;
  // Commit reports the outcome.
  w.Write("two");
  ASSERT_TRUE(w.Commit());
  EXPECT_EQ(test::Slurp(p), "one, two");
}

TEST(SafeFile, LogsAppendToRegularFilesOnly) {
  test::TempDir dir;
  for (int i = 0; i < 2; ++i) {
    // The first pass creates the log and the second appends to it, giving two lines.
    std::FILE* f = OpenForAppend(dir / "trace.log");
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    std::fclose(f);
  }
  EXPECT_EQ(test::Slurp(dir / "trace.log"), "line\nline\n");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A FIFO must be refused rather than opened, which could block until a reader appears.
  EXPECT_EQ(OpenForAppend(dir / "fifo"), nullptr);  // and no wait for a reader
  // A folder is refused as well.
  EXPECT_EQ(OpenForAppend(dir.path().string()), nullptr);
}

TEST(SafeFile, BoundedRead) {
  test::TempDir dir;
  std::string out;
  EXPECT_EQ(ReadFileBounded(dir / "none", 10, out), ReadStatus::CannotOpen);
  EXPECT_EQ(ReadFileBounded(dir.path().string(), 10, out), ReadStatus::NotRegular);
  test::Spit(dir / "f", "0123456789");
  // A file exactly at the limit is accepted.
  EXPECT_EQ(ReadFileBounded(dir / "f", 10, out), ReadStatus::Ok);
  EXPECT_EQ(out, "0123456789");
  // One byte over the limit gives TooLarge and leaves `out` empty, not holding a partial read.
  EXPECT_EQ(ReadFileBounded(dir / "f", 9, out), ReadStatus::TooLarge);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ravset::files
