// The data archive: a tree of folders and files kept inside one host file,
// usually appended behind other data such as the program file itself.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/SafeFile.h"

namespace ravset::archive {

inline constexpr int VIZIZ_RECORD_SIZE = 79;
inline constexpr int VIZIZ_NAME_SIZE = 53;  // 52 characters and the terminator
inline constexpr int VIZIZ_NAME_MAX = 52;
inline constexpr int VIZIZ_MAX_ENTRIES = 4095;  // 12-bit count in the flags
inline constexpr int VIZIZ_TABLE_STEP = 20;     // entries a folder table grows by
inline constexpr uint16_t VIZIZ_FOLDER = 0x8000;
inline constexpr uint16_t VIZIZ_COUNT_MASK = 0x0FFF;
inline constexpr int32_t VIZIZ_MAX_MEMBER = 0x500000;  // 5 MiB
inline constexpr int32_t VIZIZ_RAW_LIMIT = 100;        // members up to this are never packed
// Deepest folder nesting below the root; bounds recursion on load and edit.
inline constexpr int VIZIZ_MAX_DEPTH = 64;
inline constexpr int ARCHIVE_MARKER_SIZE = 32;
inline constexpr int64_t ARCHIVE_ALIGN = 256;
inline constexpr int64_t ARCHIVE_CHUNK = 0x40000;
inline constexpr int64_t ARCHIVE_COPY_BLOCK = 0x4000;

// The 32 bytes that open an archive. Built at run time so that the program
// file, which may carry an archive behind it, never holds it by accident.
std::array<uint8_t, ARCHIVE_MARKER_SIZE> ArchiveMarker();

// One archive entry. On disk it is a 79-byte little-endian record; in memory
// a folder owns its entry table and a file its stored (maybe packed) bytes.
struct VIZIZ_FILE {
  std::string name;                 // at most 52 bytes, no terminator
  int32_t position = 0;             // data or table position from the root record (set when saving)
  int32_t size = 0;                 // file: content length; folder: table capacity in bytes
  int32_t packed = 0;               // length of the zlib stream; 0 = stored as it is
  uint64_t time = 0;                // FILETIME (100 ns since 1601-01-01 UTC)
  uint16_t flags = 0;               // bit 15: folder; folders: bits 0..11 = entry count
  std::vector<uint8_t> data;        // file: stored bytes
  std::vector<VIZIZ_FILE> entries;  // folder: entry table

  bool IsFolder() const { return (flags & VIZIZ_FOLDER) != 0; }
  int32_t StoredSize() const { return packed != 0 ? packed : size; }
};

// Field-by-field record coding. DecodeRecord fails on a name without terminator.
void EncodeRecord(const VIZIZ_FILE& rec, std::span<uint8_t, VIZIZ_RECORD_SIZE> out);
bool DecodeRecord(std::span<const uint8_t, VIZIZ_RECORD_SIZE> in, VIZIZ_FILE& rec);

// Load results.
inline constexpr int VIZIZ_LOADED = 0;
inline constexpr int VIZIZ_CANNOT_OPEN = 1;
inline constexpr int VIZIZ_NO_ARCHIVE = 2;
inline constexpr int VIZIZ_BROKEN = 3;
inline constexpr int VIZIZ_BUSY = 4;  // another program held the host's lock too long

// How long Load and Save wait for another program's lock on the host.
inline constexpr int VIZIZ_LOCK_WAIT_MS = 30000;

enum class ExportResult { Written, Failed, NotAFile };

// Time helpers (FILETIME).
uint64_t FileTimeNow();
uint64_t FileTimeOf(const std::filesystem::path& p);

// Names compare without regard to (ASCII) case.
bool SameName(std::string_view a, std::string_view b);
// A name an entry may be given: 1..52 bytes, no separator, not "." or "..".
bool ValidEntryName(std::string_view name);

// An archive path split at its last backslash; a trailing "." of the name is dropped.
struct ArchivePath {
  std::string folder;
  std::string name;
};
ArchivePath SplitArchivePath(std::string_view path);

class CViziz {
 public:
  CViziz();

  // Binds the archive to `host` and reads it: VIZIZ_LOADED, VIZIZ_CANNOT_OPEN
  // (also for anything but a regular file), VIZIZ_NO_ARCHIVE (empty archive,
  // offset = host length), VIZIZ_BROKEN or VIZIZ_BUSY. The host stays locked
  // against other archives (also in this process) until the end of the next
  // Save, Unlock or this object's end, so a second writer waits for it.
  int Load(const std::filesystem::path& host);
  // Writes the whole new host (its own data, then the archive) to a new file
  // that takes the host's place in one step, so the host is always either the
  // old or the new one. Ends the lock. A Save without the lock locks again and
  // fails when the host was changed since it was loaded or last saved.
  // 0 on success, 1 on any failure (`error` says why).
  int Save();
  // Lets other programs at the host (for a reader that will not save).
  void Unlock() { host_.reset(); }

  void Clear();
  // Bytes and items below the root, as SAVE reports them.
  void Count(int64_t& bytes, int64_t& items) const;

  // Folder by archive path (empty = root); nullptr when missing or a file.
  VIZIZ_FILE* FindFolder(std::string_view path, int* depth = nullptr);
  static int IndexOf(const VIZIZ_FILE& folder, std::string_view name);

  // MKDIR: creates `name` in `folder`; an existing folder of that name is kept.
  bool MakeFolder(std::string_view folderPath, std::string_view name, uint64_t time,
                  bool* created = nullptr);
  // Adds or replaces a file from disk; counter + 1 on success.
  bool AddFile(std::string_view folderPath, const std::filesystem::path& diskFile,
               std::string_view name);
  // Imports a disk folder as a new sub-folder of `folderPath`; false when any
  // entry failed. The counter is not reset here.
  bool ImportFolder(const std::filesystem::path& diskFolder, std::string_view folderPath);
  ExportResult ExportFile(std::string_view archivePath, const std::filesystem::path& diskFolder);
  bool SetText(std::string_view archivePath, std::span<const uint8_t> content);
  bool Delete(std::string_view archivePath);
  bool Rename(std::string_view oldPath, std::string_view newPath);

  // Stores a file's content, packed when that helps (members over 100 bytes).
  static bool Pack(std::span<const uint8_t> content, VIZIZ_FILE& file);
  // The file's original content; false on a broken stream.
  static bool Unpack(const VIZIZ_FILE& file, std::vector<uint8_t>& content);

  std::filesystem::path fileName;
  int64_t archiveOffset = 0;
  int counter = 0;
  VIZIZ_FILE root;
  // Why the last Load or Save failed, for the user; empty after success.
  std::string error;
  // Longest wait for another program's lock on the host.
  int lockWaitMs = VIZIZ_LOCK_WAIT_MS;
  // The disk calls of Save; the real ones when null.
  files::FileIo* io = nullptr;

 private:
  bool ImportFolderAt(const std::filesystem::path& diskFolder, std::vector<int>& chain, int depth,
                      std::vector<std::filesystem::path>& stack);
  bool AddFileTo(VIZIZ_FILE& folder, const std::filesystem::path& diskFile, std::string_view name);
  VIZIZ_FILE* Walk(const std::vector<int>& chain);
  VIZIZ_FILE* FindFolderChain(std::string_view path, std::vector<int>& chain);
  bool AppendEntry(VIZIZ_FILE& folder, VIZIZ_FILE&& entry);
  int LockHost();
  struct HostIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = -1, mtimeNs = 0;
    bool operator==(const HostIdentity&) const = default;
  };
  static HostIdentity Identity(const struct stat& st);
  int SaveLocked();

  files::UniqueFd host_;   // open and locked from Load to the end of Save
  HostIdentity identity_;  // the host as loaded or last saved
};

}  // namespace ravset::archive
