#include "files/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace ravset::files {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  if (this != &o) reset(o.release());
  return *this;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

// ---- Reading -----------------------------------------------------------------------

const char* ReadStatusText(ReadStatus s) {
  switch (s) {
    case ReadStatus::Ok:
      return "read";
    case ReadStatus::CannotOpen:
      return "cannot be read";
    case ReadStatus::TooLarge:
      return "is larger than the limit for this kind of file";
    case ReadStatus::NotRegular:
      return "is not a regular file (a pipe, device, socket or folder) and is not read";
  }
  return "cannot be opened";
}

ReadStatus OpenForReading(const std::string& path, UniqueFd& fd) {
  fd.reset();
  if (path.empty()) return ReadStatus::CannotOpen;
  // O_NONBLOCK: opening a pipe without a writer or a modem line returns at once.
  UniqueFd f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!f) {
    // A socket cannot be opened at all; say what it is rather than "cannot open".
    const bool special = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    return special ? ReadStatus::NotRegular : ReadStatus::CannotOpen;
  }
  if (::fstat(f.get(), &st) != 0) return ReadStatus::CannotOpen;
  if (!S_ISREG(st.st_mode)) return ReadStatus::NotRegular;
  const int flags = ::fcntl(f.get(), F_GETFL);
  if (flags >= 0) ::fcntl(f.get(), F_SETFL, flags & ~O_NONBLOCK);
  fd = std::move(f);
  return ReadStatus::Ok;
}

ReadStatus ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string& out) {
  out.clear();
  UniqueFd fd;
  if (const ReadStatus s = OpenForReading(path, fd); s != ReadStatus::Ok) return s;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return ReadStatus::CannotOpen;
  if (st.st_size > 0 && std::size_t(st.st_size) > maxBytes) return ReadStatus::TooLarge;
  // Keep the bound while reading: the file may grow meanwhile.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      out.clear();
      return ReadStatus::CannotOpen;
    }
    if (n == 0) break;
    if (out.size() + std::size_t(n) > maxBytes) {
      out.clear();
      return ReadStatus::TooLarge;
    }
    out.append(buf, std::size_t(n));
  }
  return ReadStatus::Ok;
}

std::FILE* OpenForAppend(const std::string& path) {
  if (path.empty()) return nullptr;
  UniqueFd fd(::open(path.c_str(),
                     O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd.get(), "a");
  if (f) fd.release();
  return f;
}

// ---- Writing -----------------------------------------------------------------------

std::string SaveErrorText(const SaveResult& r) {
  std::string t;
  switch (r.error) {
    case SaveError::None:
      return "saved";
    case SaveError::NotRegular:
      return "is not a regular file (a pipe, device, socket or folder) and was left alone";
    case SaveError::CannotOpenForWriting:
      t = "cannot open for writing";
      break;
    case SaveError::WriteFailed:
      t = "cannot be written, the old file is kept";
      break;
  }
  if (r.sysError != 0) {
    t += ": ";
    t += std::strerror(r.sysError);
  }
  return t;
}

ssize_t FileIo::Write(int fd, const void* data, std::size_t n) {
  return ::write(fd, data, n);
}

int FileIo::Sync(int fd) {
  return ::fsync(fd);
}

int FileIo::Rename(const char* from, const char* to) {
  return ::rename(from, to);
}

std::string FileIo::TempSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char r[8] = {};
  if (::getrandom(r, sizeof r, 0) != ssize_t(sizeof r)) {
    // No entropy source: the exclusive create still keeps us safe, only
    // collisions become likelier.
    const unsigned long v = (unsigned long)::getpid() ^ (unsigned long)&r;
    std::memcpy(r, &v, std::min(sizeof v, sizeof r));
  }
  std::string s;
  for (unsigned char c : r) s += kChars[c % (sizeof kChars - 1)];
  return s;
}

FileIo& FileIo::System() {
  static FileIo io;
  return io;
}

namespace {

std::string DirOf(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string BaseOf(const std::string& p) {
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The start of the temporary names of a target: its name, cut so that ".XXXXXXXX.tmp" still
// fits within the longest name a folder takes.
std::string TempBase(const std::string& target) {
  std::string base = BaseOf(target);
  if (base.size() > NAME_MAX - 16) base.resize(NAME_MAX - 16);
  return base;
}

constexpr std::size_t kSuffixLength = 8;
constexpr time_t kAbandonedAfterSeconds = 3600;

// A save cut off by a crash or a kill leaves its temporary file behind. The next save of the
// same target removes those that are clearly abandoned: regular files of ours with exactly our
// name pattern, untouched for an hour (no save takes that long).
void RemoveAbandonedTemps(const std::string& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const time_t now = ::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.size() != base.size() + 1 + kSuffixLength + 4 || name.substr(0, base.size()) != base ||
        name[base.size()] != '.' || name.substr(name.size() - 4) != ".tmp")
      continue;
    const std::string_view suffix = name.substr(base.size() + 1, kSuffixLength);
    if (!std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || now - st.st_mtime < kAbandonedAfterSeconds)
      continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

// Follows symbolic links to the path that is finally replaced; a dangling
// link leads to the file it names (created by the save).
bool FollowLinks(std::string path, std::string& out, int& err) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = std::move(path);
      return true;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || std::size_t(n) >= sizeof buf) {
      // A full buffer may hold a cut link: never follow it to a wrong file.
      err = n <= 0 ? errno : ENAMETOOLONG;
      return false;
    }
    std::string link(buf, std::size_t(n));
    path = link.front() == '/' ? link : DirOf(path) + "/" + link;
  }
  err = ELOOP;
  return false;
}

SaveResult Failed(SaveError e, int sysError) {
  return SaveResult{e, sysError};
}

// The target (after links) as it is now: refused when it exists and is not a
// regular file, or may not be written by us.
SaveResult CheckTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return Failed(SaveError::CannotOpenForWriting, errno);
  }
  if (!S_ISREG(st.st_mode)) return Failed(SaveError::NotRegular, 0);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return Failed(SaveError::CannotOpenForWriting, errno);
  return {};
}

}  // namespace

SaveResult SafeWriter::Begin(const std::string& target) {
  Abandon();
  state_ = {};
  if (target.empty()) return state_ = Failed(SaveError::CannotOpenForWriting, ENOENT);
  int err = 0;
  if (!FollowLinks(target, final_, err))
    return state_ = Failed(SaveError::CannotOpenForWriting, err);
  if (SaveResult r = CheckTarget(final_); !r) return state_ = r;

  struct stat old {};
  const bool replacing = ::stat(final_.c_str(), &old) == 0;
  const std::string dir = DirOf(final_);
  const std::string base = TempBase(final_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = dir + "/" + base + "." + io_.TempSuffix() + ".tmp";
    // Exclusive and never through a link: a name planted by someone else is
    // skipped, not written through.
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          replacing ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST || errno == ELOOP) continue;
      return state_ = Failed(SaveError::CannotOpenForWriting, errno);
    }
    fd_.reset(fd);
    temp_ = std::move(temp);
    break;
  }
  if (!fd_) return state_ = Failed(SaveError::CannotOpenForWriting, EEXIST);
  if (replacing) {
    // Owner first: a change of owner clears the set-id bits the mode may carry.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      if (::fchown(fd_.get(), old.st_uid, old.st_gid) != 0) {
        // Not ours to give away: the new file belongs to us, as any new file would.
      }
    }
    if (::fchmod(fd_.get(), old.st_mode & 07777) != 0) {
      state_ = Failed(SaveError::CannotOpenForWriting, errno);
      Abandon();
      return state_;
    }
  }
  return state_;
}

bool SafeWriter::Write(const void* data, std::size_t n) {
  if (!state_.ok() || !fd_) return false;
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = io_.Write(fd_.get(), p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      state_ = Failed(SaveError::WriteFailed, errno);
      return false;
    }
    if (w == 0) {
      state_ = Failed(SaveError::WriteFailed, ENOSPC);
      return false;
    }
    p += w;
    n -= std::size_t(w);
  }
  return true;
}

SaveResult SafeWriter::Commit() {
  if (!fd_ && state_.ok()) state_ = Failed(SaveError::WriteFailed, EBADF);
  if (state_.ok() && io_.Sync(fd_.get()) != 0) state_ = Failed(SaveError::WriteFailed, errno);
  if (state_.ok() && ::close(fd_.release()) != 0) state_ = Failed(SaveError::WriteFailed, errno);
  // The target may have been swapped for a special file while we wrote.
  if (state_.ok()) {
    if (SaveResult r = CheckTarget(final_); !r) state_ = r;
  }
  if (state_.ok() && io_.Rename(temp_.c_str(), final_.c_str()) != 0)
    state_ = Failed(SaveError::WriteFailed, errno);
  if (!state_.ok()) {
    const SaveResult r = state_;
    Abandon();
    return r;
  }
  temp_.clear();
  // Make the rename itself durable; the new file is in place whatever this says.
  UniqueFd dir(::open(DirOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) io_.Sync(dir.get());
  RemoveAbandonedTemps(DirOf(final_), TempBase(final_));
  return state_;
}

void SafeWriter::Abandon() {
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

SaveResult SaveFile(const std::string& path, std::string_view data, FileIo& io) {
  SafeWriter w(io);
  if (SaveResult r = w.Begin(path); !r) return r;
  w.Write(data);
  return w.Commit();
}

}  // namespace ravset::files
