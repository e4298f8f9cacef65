// The one way this program reads an untrusted path and the one way it writes a
// file. Reading never blocks and takes only regular files. Writing goes to a
// new temporary file beside the target, which is flushed to disk and renamed
// over the target, so the target is at every moment either the old file or
// the new one, whatever happens to the disk or the process.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace ravset::files {

// A file descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// ---- Reading -----------------------------------------------------------------------

enum class ReadStatus {
  Ok,
  CannotOpen,  // missing, no rights, or a read error
  TooLarge,
  NotRegular,  // a pipe, device, socket or folder: refused without touching it
};

// "cannot be read", "is larger than the limit", "is not a regular file ...".
const char* ReadStatusText(ReadStatus s);

// Opens an untrusted path for reading without ever waiting (a pipe without a
// writer, a device) and refuses everything but a regular file. Links are
// followed. On Ok `fd` holds the open file in blocking mode.
ReadStatus OpenForReading(const std::string& path, UniqueFd& fd);

// Reads the whole file if it is at most maxBytes long (opened as above).
ReadStatus ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string& out);
inline bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  return ReadFileBounded(path, maxBytes, out) == ReadStatus::Ok;
}

// Opens a log for appending (created when missing) without ever waiting;
// anything but a regular file is refused. nullptr on failure.
std::FILE* OpenForAppend(const std::string& path);

// ---- Writing -----------------------------------------------------------------------

enum class SaveError {
  None,
  NotRegular,            // the target is a pipe, device, socket or folder: left alone
  CannotOpenForWriting,  // no right to write the target or to create in its folder
  WriteFailed,           // writing, flushing or renaming failed (a full disk): old file kept
};

struct SaveResult {
  SaveError error = SaveError::None;
  int sysError = 0;  // errno of the failing call, 0 when none
  bool ok() const { return error == SaveError::None; }
  explicit operator bool() const { return ok(); }
};

// One line for the user, e.g. "cannot open for writing: Permission denied".
std::string SaveErrorText(const SaveResult& r);

// The calls through which the writer touches the disk. Tests derive from it to
// make a write fail (a full disk) or to stop the process at a chosen point.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual ssize_t Write(int fd, const void* data, std::size_t n);
  virtual int Sync(int fd);
  virtual int Rename(const char* from, const char* to);
  // Random text that makes a temporary name; [A-Za-z0-9] only.
  virtual std::string TempSuffix();
  // The real calls.
  static FileIo& System();
};

// Writes one file. Begin checks the target and creates the temporary file;
// Write appends (after a failure further writes are ignored and Commit
// reports it); Commit flushes, renames over the target and flushes the
// folder. An object destroyed without a successful Commit removes its
// temporary file and leaves the target as it was.
//
// The target: a symbolic link stays a link and the file it leads to is
// replaced; an existing target that is not a regular file is refused; so is
// one this user may not write. A new file gets the mode 0666 less the umask,
// a replaced one keeps its mode (and owner, where the system lets us).
class SafeWriter {
 public:
  explicit SafeWriter(FileIo& io = FileIo::System()) : io_(io) {}
  ~SafeWriter() { Abandon(); }
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  SaveResult Begin(const std::string& target);
  bool Write(const void* data, std::size_t n);
  bool Write(std::string_view s) { return Write(s.data(), s.size()); }
  SaveResult Commit();
  // Drops the temporary file; the target stays as it was.
  void Abandon();

  // The temporary file, open for reading and writing (e.g. to lock it before
  // it takes the target's place); -1 outside Begin..Commit.
  int TempFd() const { return fd_.get(); }
  // The file that is replaced: the target with its links followed.
  const std::string& ResolvedTarget() const { return final_; }

 private:
  FileIo& io_;
  UniqueFd fd_;
  std::string final_, temp_;
  SaveResult state_;
};

// Writes `data` as the whole new content of `path` through a SafeWriter.
SaveResult SaveFile(const std::string& path, std::string_view data, FileIo& io = FileIo::System());
inline bool WriteFileSafely(const std::string& path, std::string_view data) {
  return SaveFile(path, data).ok();
}

}  // namespace ravset::files
