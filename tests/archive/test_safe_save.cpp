// Saving an archive never loses its host: a full disk, a kill at any moment,
// a link planted at a temporary name and a second writer at the same time all
// leave the host exactly as before or exactly as after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

#include "ArchiveTestUtil.h"
#include "TestPaths.h"
#include "archive/Viziz.h"

namespace ravset::archive::testing {
namespace {

// The disk as a test wants it: full after some bytes, or the process killed
// at a chosen point of the save.
class TestIo : public files::FileIo {
 public:
  int64_t roomLeft = -1;   // bytes until the disk is full (-1: never)
  int64_t killAfter = -1;  // bytes after which the process dies (-1: never)
  bool failSync = false, killAtSync = false, killAfterRename = false;
  std::deque<std::string> suffixes;

  ssize_t Write(int fd, const void* data, size_t n) override {
    if (roomLeft >= 0) {
      if (roomLeft == 0) {
        errno = ENOSPC;
        return -1;
      }
      n = std::min<size_t>(n, static_cast<size_t>(roomLeft));
      roomLeft -= static_cast<int64_t>(n);
    }
    if (killAfter >= 0 && written_ + static_cast<int64_t>(n) >= killAfter) {
      FileIo::Write(fd, data, static_cast<size_t>(killAfter - written_));
      ::raise(SIGKILL);
    }
    written_ += static_cast<int64_t>(n);
    return FileIo::Write(fd, data, n);
  }
  int Sync(int fd) override {
    if (killAtSync) ::raise(SIGKILL);
    if (failSync) {
      errno = ENOSPC;
      return -1;
    }
    return FileIo::Sync(fd);
  }
  int Rename(const char* from, const char* to) override {
    const int r = FileIo::Rename(from, to);
    if (killAfterRename) ::raise(SIGKILL);
    return r;
  }
  std::string TempSuffix() override {
    if (suffixes.empty()) return FileIo::TempSuffix();
    std::string s = suffixes.front();
    suffixes.pop_front();
    return s;
  }

 private:
  int64_t written_ = 0;
};

using Members = std::map<std::string, std::vector<uint8_t>>;

void Collect(const VIZIZ_FILE& folder, const std::string& path, Members& out) {
  for (const auto& e : folder.entries) {
    if (e.IsFolder()) {
      Collect(e, path + e.name + "\\", out);
    } else {
      std::vector<uint8_t> content;
      EXPECT_TRUE(CViziz::Unpack(e, content)) << e.name;
      out[path + e.name] = std::move(content);
    }
  }
}

// Every member of the host's archive with its content, as EXPORT gives it.
Members Exported(const fs::path& host) {
  CViziz a;
  const int r = a.Load(host);
  EXPECT_TRUE(r == VIZIZ_LOADED || r == VIZIZ_NO_ARCHIVE) << r;
  Members m;
  Collect(a.root, "", m);
  return m;
}

// A disk folder `name` of three incompressible members.
Members MakeDiskFolder(const fs::path& base, const std::string& name, size_t size, uint32_t seed) {
  fs::create_directories(base / name);
  Members m;
  for (const char* file : {"a.bin", "b.bin", "c.bin"}) {
    const auto bytes = NoiseBytes(size, seed++);
    WriteBytes(base / name / file, bytes);
    m[name + "\\" + file] = bytes;
  }
  return m;
}

size_t FileCount(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

// A host of 1000 bytes of its own with an archive holding folder `old`.
struct Fixture {
  TempDir dir;
  fs::path host = dir / "host" / "host.bin";
  fs::path disk = dir / "disk";
  Members oldMembers, newMembers;
  std::vector<uint8_t> oldBytes;

  explicit Fixture(size_t oldSize = 900 * 1024, size_t newSize = 700 * 1024) {
    fs::create_directories(host.parent_path());
    WriteBytes(host, NoiseBytes(1000, 99));
    oldMembers = MakeDiskFolder(disk, "old", oldSize, 1);
    newMembers = MakeDiskFolder(disk, "new", newSize, 10);
    CViziz a;
    a.Load(host);
    EXPECT_TRUE(a.ImportFolder(disk / "old", ""));
    EXPECT_EQ(a.Save(), 0) << a.error;
    oldBytes = ReadBytes(host);
  }
  // DELETE old, IMPORT new, SAVE through `io`.
  int Replace(files::FileIo* io, std::string* error = nullptr) {
    CViziz a;
    a.Load(host);
    a.io = io;
    EXPECT_TRUE(a.Delete("old"));
    EXPECT_TRUE(a.ImportFolder(disk / "new", ""));
    const int r = a.Save();
    if (error) *error = a.error;
    return r;
  }
};

TEST(ArchiveSafeSave, AFullDiskLeavesTheHostAsItWas) {
  Fixture f(200 * 1024, 300 * 1024);  // the new archive is the larger
  struct Case {
    const char* what;
    int64_t room;
    bool failSync;
  };
  for (const Case& c :
       {Case{"no room at all", 0, false}, Case{"room for the host data", 1000, false},
        Case{"half", 400 * 1024, false}, Case{"all but the flush", -1, true}}) {
    SCOPED_TRACE(c.what);
    TestIo io;
    io.roomLeft = c.room;
    io.failSync = c.failSync;
    std::string error;
    EXPECT_EQ(f.Replace(&io, &error), 1);
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(f.host), f.oldBytes);
    EXPECT_EQ(FileCount(f.host.parent_path()), 1u) << "no temporary file left";
  }
  EXPECT_EQ(Exported(f.host), f.oldMembers);

  // The command reports it as any failed SAVE.
  Session s;
  s.Run("OPEN " + f.host.string());
  TestIo full;
  full.roomLeft = 10;
  s.archive->io = &full;
  s.Run("SET more \"text\"");
  EXPECT_EQ(s.Run("SAVE"), " (error)\n");
  EXPECT_EQ(ReadBytes(f.host), f.oldBytes);
}

// A child process is killed at points of the save; the host then exports
// every old member or every new member, byte for byte, never a mixture.
TEST(ArchiveSafeSave, AKillAtAnyPointLeavesTheOldOrTheNewHost) {
  Fixture f;
  struct Case {
    const char* what;
    int64_t killAfter;
    bool atSync, afterRename;
    bool expectNew;
  };
  const Case cases[] = {
      {"before any byte", 0, false, false, false},
      {"after 0.4 MB", 400 * 1024, false, false, false},
      {"after 1.5 MB", 1536 * 1024, false, false, false},
      {"after all but the last byte", 3 * 700 * 1024 + 1000, false, false, false},
      {"before the flush", -1, true, false, false},
      {"right after the rename", -1, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TestIo io;
      io.killAfter = c.killAfter;
      io.killAtSync = c.atSync;
      io.killAfterRename = c.afterRename;
      ::_exit(f.Replace(&io) == 0 ? 0 : 1);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "the child was not killed";
    EXPECT_EQ(Exported(f.host), c.expectNew ? f.newMembers : f.oldMembers);
    if (!c.expectNew) {
      EXPECT_EQ(ReadBytes(f.host), f.oldBytes);
    }
    if (c.expectNew) {
      // Back to the old state for the next case.
      WriteBytes(f.host, f.oldBytes);
    }
  }
  EXPECT_EQ(f.Replace(nullptr), 0);
  EXPECT_EQ(Exported(f.host), f.newMembers);
}

// The temporary file is made exclusively: neither the fixed name an older
// version used nor a random name someone guessed leads the save elsewhere.
TEST(ArchiveSafeSave, LinksPlantedAtTemporaryNamesAreNotFollowed) {
  Fixture f(2000, 1000);  // the new archive is the smaller
  const auto victim = f.dir / "victim.txt";
  WriteText(victim, "victim");
  ::chmod(victim.c_str(), 0600);
  fs::create_symlink("../victim.txt", f.host.string() + ".tmp");
  fs::create_symlink("../victim.txt", f.host.string() + ".AAAAAAAA.tmp");
  TestIo io;
  io.suffixes = {"AAAAAAAA", "BBBBBBBB"};
  ASSERT_EQ(f.Replace(&io), 0);

  EXPECT_EQ(ReadBytes(victim), std::vector<uint8_t>({'v', 'i', 'c', 't', 'i', 'm'}));
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat(f.host.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << "the host is not turned into a link";
  EXPECT_EQ(Exported(f.host), f.newMembers);
}

TEST(ArchiveSafeSave, AHostBehindALinkStaysALink) {
  Fixture f(2000, 1000);
  const auto link = f.dir / "link.bin";
  fs::create_symlink(f.host, link);
  CViziz a;
  ASSERT_EQ(a.Load(link), VIZIZ_LOADED);
  ASSERT_TRUE(a.Delete("old"));
  ASSERT_EQ(a.Save(), 0) << a.error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(Exported(f.host).empty());
}

// Special files are neither hosts nor import sources, and nothing waits on them.
TEST(ArchiveSafeSave, PipesAreNeitherHostsNorSources) {
  TempDir dir;
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Session s;
  EXPECT_EQ(s.Run("OPEN " + fifo.string()), " (error)\n");
  WriteBytes(dir / "host.bin", {});
  s.Run("OPEN " + (dir / "host.bin").string());
  EXPECT_EQ(s.Run("IMPORT " + fifo.string() + " \"\""), " (error)\n");
  fs::create_directory(dir / "set");
  ASSERT_EQ(::mkfifo((dir / "set" / "pipe").c_str(), 0600), 0);
  WriteText(dir / "set" / "ok.txt", "ok");
  EXPECT_EQ(s.Run("IMPORT " + (dir / "set").string() + " \"\""), " (error)\n");
  EXPECT_EQ(Names(s.archive->root.entries[0]), std::vector<std::string>{"ok.txt"});
}

TEST(ArchiveSafeSave, ASecondWriterWaitsOrIsToldTheHostIsBusy) {
  Fixture f(1000, 1000);
  files::UniqueFd holder(::open(f.host.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  CViziz a;
  a.lockWaitMs = 100;
  EXPECT_EQ(a.Load(f.host), VIZIZ_BUSY);
  EXPECT_NE(a.error.find("busy"), std::string::npos);
  holder.reset();
  EXPECT_EQ(a.Load(f.host), VIZIZ_LOADED);
}

// A save after the lock ended refuses to overwrite what another program saved.
TEST(ArchiveSafeSave, ASaveNeverOverwritesAnotherProgramsSave) {
  Fixture f(1000, 1000);
  CViziz a, b;
  ASSERT_EQ(a.Load(f.host), VIZIZ_LOADED);
  ASSERT_TRUE(a.SetText("x", {}));
  ASSERT_EQ(a.Save(), 0);
  ASSERT_EQ(b.Load(f.host), VIZIZ_LOADED);
  ASSERT_TRUE(b.SetText("y", {}));
  ASSERT_EQ(b.Save(), 0);
  ASSERT_TRUE(a.SetText("z", {}));
  EXPECT_EQ(a.Save(), 1);
  EXPECT_NE(a.error.find("changed by another program"), std::string::npos) << a.error;
  const Members m = Exported(f.host);
  EXPECT_TRUE(m.count("x") && m.count("y") && !m.count("z"));
  // Saving again without anyone in between is fine.
  ASSERT_EQ(b.Load(f.host), VIZIZ_LOADED);
  ASSERT_TRUE(b.SetText("z", {}));
  ASSERT_EQ(b.Save(), 0);
  ASSERT_TRUE(b.SetText("w", {}));
  EXPECT_EQ(b.Save(), 0) << b.error;
}

// Starts ravset2-cli with `args`; its output goes nowhere.
pid_t StartCli(const std::vector<std::string>& args) {
  const std::string exe = std::string(RAVSET2_BIN_DIR) + "/ravset2-cli";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("archive")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

bool HoldsOpen(pid_t pid, const fs::path& file) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (fs::read_symlink(e.path(), ec) == file) return true;
  }
  return false;
}

// Two IMPORT ... SAVE runs started together: both imports are kept.
TEST(ArchiveSafeSave, TwoParallelSavesKeepBothImports) {
  Fixture f(1000, 1000);
  WriteText(f.disk / "one.txt", "one");
  WriteText(f.disk / "two.txt", "two");
  // Both runs open the host while we hold it, so they are sure to meet.
  files::UniqueFd holder(::open(f.host.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
  const pid_t p1 =
      StartCli({f.host.string(), "IMPORT " + (f.disk / "one.txt").string() + " \"\"", "SAVE"});
  const pid_t p2 =
      StartCli({f.host.string(), "IMPORT " + (f.disk / "two.txt").string() + " \"\"", "SAVE"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(HoldsOpen(p1, f.host) && HoldsOpen(p2, f.host)) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  holder.reset();
  for (pid_t p : {p1, p2}) {
    int st = 0;
    ASSERT_EQ(::waitpid(p, &st, 0), p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  const Members m = Exported(f.host);
  EXPECT_EQ(m.count("one.txt"), 1u);
  EXPECT_EQ(m.count("two.txt"), 1u);
  EXPECT_EQ(m.count("old\\a.bin"), 1u);
}

}  // namespace
}  // namespace ravset::archive::testing
