/*
 * Reads and writes an archive appended to a host file. The archive is a marker at an offset that
 * is a multiple of ARCHIVE_ALIGN, then the root record, then each folder's table of fixed-size
 * records followed, depth first, by the stored bytes of its members. Load takes an exclusive flock
 * on the host, searches for the marker, decodes the tree into VIZIZ_FILE nodes and keeps the lock.
 * Save rewrites the host through SafeWriter, copying the host bytes that come before the archive,
 * and then releases the lock. In between, path-based operations edit the tree in memory; paths are
 * separated by backslashes and names are compared without ASCII case, and each operation keeps the
 * per-folder entry limit and the depth limit. The host identity recorded after a load or a save
 * lets a later save without the lock detect that another program replaced the file.
 */
#include "archive/Viziz.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace ravset::archive {

namespace fs = std::filesystem;

namespace {

// FILETIME of 1970-01-01 (100 ns units since 1601).
constexpr int64_t kUnixEpochFileTime = 116444736000000000LL;
// Times applied to disk files are kept within 1980..2200 so the clock cannot overflow.
constexpr uint64_t kFileTime1980 = 119600064000000000ULL;
// SetFileTime skips any time outside this range.
constexpr uint64_t kFileTime2200 = 189025920000000000ULL;

// Reads exactly n bytes at pos; false on a short file or an error.
bool ReadAt(int fd, void* to, int64_t n, int64_t pos) {
  auto* p = static_cast<uint8_t*>(to);
  while (n > 0) {
    const ssize_t got = ::pread(fd, p, static_cast<size_t>(n), static_cast<off_t>(pos));
    // An interrupted read is retried; a zero return means the file ended before n bytes and counts
    // as failure.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    pos += got;
    n -= got;
  }
  return true;
}

// Returns -1 when fstat fails; both Load and SaveLocked then give up.
int64_t LengthOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Writes the n low bytes of v in little-endian order, so PutLe(p, 0x0102, 2) stores 02 then 01.
void PutLe(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Inverse of PutLe, building the value from the highest byte down.
uint64_t GetLe(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Folds ASCII letters only; every other byte, UTF-8 included, compares exactly.
char FoldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Sequential reader over the archive part of a host file; never reads past
// the length noted when the file was opened.
struct Reader {
  int fd;
  // Absolute file offset of the next read.
  int64_t pos;
  // Bytes left in the archive part; Read refuses larger requests, so no allocation driven by a
  // record can exceed what the file holds.
  int64_t remaining;
  bool Read(void* to, int64_t n) {
    if (n < 0 || n > remaining) return false;
    if (n == 0) return true;
    if (!ReadAt(fd, to, n, pos)) return false;
    pos += n;
    remaining -= n;
    return true;
  }
};

// Reads the folder's table, whose record count comes from the low flag bits already decoded, and
// then each entry in table order. A subfolder is read recursively, and a file's stored bytes are
// read in place, matching the order WriteTree uses. Every count and size is checked against
// remaining before anything is allocated.
bool LoadFolder(Reader& r, VIZIZ_FILE& folder, int depth) {
  const int count = folder.flags & VIZIZ_COUNT_MASK;
  const int64_t tableBytes = int64_t{count} * VIZIZ_RECORD_SIZE;
  if (tableBytes > r.remaining) return false;
  std::vector<uint8_t> table(static_cast<size_t>(tableBytes));
  if (!r.Read(table.data(), tableBytes)) return false;
  folder.entries.clear();
  folder.entries.resize(static_cast<size_t>(count));
  // size becomes the exact table size; AppendEntry later grows it in steps.
  folder.size = static_cast<int32_t>(tableBytes);
  for (int i = 0; i < count; ++i) {
    std::span<const uint8_t, VIZIZ_RECORD_SIZE> rec(table.data() + i * VIZIZ_RECORD_SIZE,
                                                    VIZIZ_RECORD_SIZE);
    if (!DecodeRecord(rec, folder.entries[i])) return false;
  }
  for (auto& e : folder.entries) {
    if (e.IsFolder()) {
      // Nesting deeper than VIZIZ_MAX_DEPTH fails the whole load as broken.
      if (depth + 1 > VIZIZ_MAX_DEPTH) return false;
      if (!LoadFolder(r, e, depth + 1)) return false;
      continue;
    }
    if (e.size < 0 || e.size > VIZIZ_MAX_MEMBER) return false;
    // A packed stream never outgrows its content: packing stops at that size.
    if (e.packed < 0 || e.packed > e.size) return false;
    const int64_t stored = e.StoredSize();
    if (stored > r.remaining) return false;
    e.data.resize(static_cast<size_t>(stored));
    if (!r.Read(e.data.data(), stored)) return false;
  }
  return true;
}

// Positions of tables and contents, counted from the root record.
bool Layout(VIZIZ_FILE& folder, int64_t& pos) {
  // Gives positions in the order WriteTree writes: a folder's table first, then each entry in
  // turn. Example: a root with files of stored sizes 10 and 20, entered with pos = R (one record
  // size), gets its table at R and the files at 3R and 3R+10. Fails when an offset would not fit
  // the 32-bit position fields.
  folder.position = static_cast<int32_t>(pos);
  pos += int64_t{VIZIZ_RECORD_SIZE} * static_cast<int64_t>(folder.entries.size());
  if (pos > INT32_MAX) return false;
  for (auto& e : folder.entries) {
    if (e.IsFolder()) {
      if (!Layout(e, pos)) return false;
    } else {
      e.position = static_cast<int32_t>(pos);
      pos += e.StoredSize();
      if (pos > INT32_MAX) return false;
    }
  }
  return true;
}

// The writer keeps the first failure; later writes are no-ops.
void WriteTree(files::SafeWriter& w, const VIZIZ_FILE& folder) {
  // EncodeRecord rebuilds each folder's count from its entries, so the table always matches the
  // data that follows it.
  std::vector<uint8_t> table(folder.entries.size() * VIZIZ_RECORD_SIZE);
  for (size_t i = 0; i < folder.entries.size(); ++i)
    EncodeRecord(folder.entries[i], std::span<uint8_t, VIZIZ_RECORD_SIZE>(
                                        table.data() + i * VIZIZ_RECORD_SIZE, VIZIZ_RECORD_SIZE));
  w.Write(table.data(), table.size());
  for (const auto& e : folder.entries) {
    if (e.IsFolder())
      WriteTree(w, e);
    else
      w.Write(e.data.data(), e.data.size());
  }
}

// Number of folder levels below this folder: 0 when it holds only files.
int Height(const VIZIZ_FILE& folder) {
  int h = 0;
  for (const auto& e : folder.entries)
    if (e.IsFolder()) h = std::max(h, 1 + Height(e));
  return h;
}

// Each entry adds one record plus, for a file, its stored bytes; the root's own record is not
// counted.
void CountTree(const VIZIZ_FILE& folder, int64_t& bytes, int64_t& items) {
  for (const auto& e : folder.entries) {
    ++items;
    bytes += VIZIZ_RECORD_SIZE;
    if (e.IsFolder())
      CountTree(e, bytes, items);
    else
      bytes += e.StoredSize();
  }
}

void SetFileTime(const fs::path& p, uint64_t ft) {
  if (ft < kFileTime1980 || ft > kFileTime2200) return;
  // FILETIME ticks are 100 ns long, so the offset from 1970 times 100 gives nanoseconds.
  const auto ns = std::chrono::nanoseconds((static_cast<int64_t>(ft) - kUnixEpochFileTime) * 100);
  const std::chrono::sys_time<std::chrono::nanoseconds> sys(ns);
  std::error_code ec;
  fs::last_write_time(p, std::chrono::file_clock::from_sys(sys), ec);
}

// The name a disk folder is imported under: its last part, also for "dir/" and ".".
std::string DiskFolderName(const fs::path& diskFolder) {
  std::error_code ec;
  // Normalising first lets "dir/" and "a/b/.." name their real last folder, and "." takes the
  // current folder's name.
  fs::path p = fs::absolute(diskFolder, ec).lexically_normal();
  if (ec) return {};
  if (p.filename().empty()) p = p.parent_path();
  return p.filename().string();
}

}  // namespace

// Builds two '#', the word, two '#', the bytes 33 through 46, then ':' and '>', which is 32 bytes;
// ARCHIVE_MARKER_SIZE must be at least that.
std::array<uint8_t, ARCHIVE_MARKER_SIZE> ArchiveMarker() {
  std::array<uint8_t, ARCHIVE_MARKER_SIZE> m{};
  const char* word = "VIZIZ_HEADER";
  size_t n = 0;
  m[n++] = '#';
  m[n++] = '#';
  for (const char* c = word; *c; ++c) m[n++] = static_cast<uint8_t>(*c);
  m[n++] = '#';
  m[n++] = '#';
  for (uint8_t v = 33; v <= 46; ++v) m[n++] = v;
  m[n++] = ':';
  m[n++] = '>';
  return m;
}

// The name starts at byte 0, zero-padded and cut to VIZIZ_NAME_MAX bytes. Little-endian position,
// size and packed follow at 53, 57 and 61, then the time at 65 and the flags at 73. A folder's
// flags are rebuilt from VIZIZ_FOLDER and its entry count, capped at VIZIZ_MAX_ENTRIES.
void EncodeRecord(const VIZIZ_FILE& rec, std::span<uint8_t, VIZIZ_RECORD_SIZE> out) {
  std::fill(out.begin(), out.end(), uint8_t{0});
  const size_t n = std::min(rec.name.size(), static_cast<size_t>(VIZIZ_NAME_MAX));
  std::memcpy(out.data(), rec.name.data(), n);
  PutLe(&out[53], static_cast<uint32_t>(rec.position), 4);
  PutLe(&out[57], static_cast<uint32_t>(rec.size), 4);
  PutLe(&out[61], static_cast<uint32_t>(rec.packed), 4);
  PutLe(&out[65], rec.time, 8);
  uint16_t flags = rec.flags;
  if (rec.IsFolder())
    flags = static_cast<uint16_t>(VIZIZ_FOLDER |
                                  std::min<size_t>(rec.entries.size(), VIZIZ_MAX_ENTRIES));
  PutLe(&out[73], flags, 2);
  // Bytes 75..78 hold a memory reference in the original layout; written as 0.
}

bool DecodeRecord(std::span<const uint8_t, VIZIZ_RECORD_SIZE> in, VIZIZ_FILE& rec) {
  // The name must end with a NUL within the first VIZIZ_NAME_SIZE bytes, else the record is
  // refused.
  const void* nul = std::memchr(in.data(), 0, VIZIZ_NAME_SIZE);
  if (!nul) return false;
  rec.name.assign(reinterpret_cast<const char*>(in.data()),
                  static_cast<const uint8_t*>(nul) - in.data());
  rec.position = static_cast<int32_t>(GetLe(&in[53], 4));
  rec.size = static_cast<int32_t>(GetLe(&in[57], 4));
  rec.packed = static_cast<int32_t>(GetLe(&in[61], 4));
  rec.time = GetLe(&in[65], 8);
  rec.flags = static_cast<uint16_t>(GetLe(&in[73], 2));
  rec.data.clear();
  rec.entries.clear();
  // packed has no meaning for a folder and is zeroed.
  if (rec.IsFolder()) rec.packed = 0;
  return true;
}

uint64_t FileTimeNow() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Unix nanoseconds divided by 100, plus the ticks from 1601 to 1970.
  return static_cast<uint64_t>(ns / 100 + kUnixEpochFileTime);
}

uint64_t FileTimeOf(const fs::path& p) {
  std::error_code ec;
  const auto ft = fs::last_write_time(p, ec);
  // A time that cannot be read counts as the present.
  if (ec) return FileTimeNow();
  const auto sys = std::chrono::file_clock::to_sys(ft);
  const int64_t ticks =
      std::chrono::duration_cast<std::chrono::nanoseconds>(sys.time_since_epoch()).count() / 100;
  const int64_t t = ticks + kUnixEpochFileTime;
  // Times before 1601 are clamped to 0.
  return t < 0 ? 0 : static_cast<uint64_t>(t);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

bool ValidEntryName(std::string_view name) {
  // Refuses empty and overlong names, "." and "..", and any name containing a backslash, slash or
  // NUL, so a name can never split into a path in the archive or on disk.
  if (name.empty() || name.size() > static_cast<size_t>(VIZIZ_NAME_MAX)) return false;
  if (name == "." || name == "..") return false;
  return name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
}

ArchivePath SplitArchivePath(std::string_view path) {
  ArchivePath r;
  // Only the last backslash splits, so "a\b\c.txt" gives folder "a\b" and name "c.txt". One
  // trailing dot is then dropped from the name, so "x." names "x".
  const size_t cut = path.rfind('\\');
  if (cut == std::string_view::npos) {
    r.name = path;
  } else {
    r.folder = path.substr(0, cut);
    r.name = path.substr(cut + 1);
  }
  if (!r.name.empty() && r.name.back() == '.') r.name.pop_back();
  return r;
}

// A new archive is an empty root folder.
CViziz::CViziz() {
  root.flags = VIZIZ_FOLDER;
}

void CViziz::Clear() {
  root.entries.clear();
  root.size = 0;
  root.flags = VIZIZ_FOLDER;
}

// Device, inode, size and nanosecond modification time together identify one version of the host.
CViziz::HostIdentity CViziz::Identity(const struct stat& st) {
  HostIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// Opens fileName and takes an exclusive flock, polling every 20 ms until lockWaitMs has passed.
// After locking it checks that the path still names the locked file. If another program replaced
// the host while holding the lock, the loop opens the new file and locks again. On success the
// descriptor, and with it the lock, stays in host_.
int CViziz::LockHost() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs);
  for (;;) {
    files::UniqueFd fd;
    // Only plain files: a device or pipe would never end the marker search.
    if (const auto st = files::OpenForReading(fileName.string(), fd); st != files::ReadStatus::Ok) {
      error = files::ReadStatusText(st);
      return VIZIZ_CANNOT_OPEN;
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == ENOLCK) break;  // a file system without locks: go on unlocked
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error = std::string("cannot be locked: ") + std::strerror(errno);
        return VIZIZ_CANNOT_OPEN;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        error = "busy: another program is working on this archive";
        return VIZIZ_BUSY;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The one who held the lock may have put a new host in place meanwhile:
    // then that one is ours to read.
    struct stat held {
    }, now{};
    if (::fstat(fd.get(), &held) == 0 && ::stat(fileName.c_str(), &now) == 0 &&
        held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
      host_ = std::move(fd);
      return VIZIZ_LOADED;
    }
  }
}

// Resets all state first, so any failure leaves an empty root folder.
int CViziz::Load(const fs::path& host) {
  Clear();
  root = VIZIZ_FILE{};
  root.flags = VIZIZ_FOLDER;
  fileName = host;
  archiveOffset = 0;
  counter = 0;
  error.clear();
  host_.reset();
  if (const int r = LockHost(); r != VIZIZ_LOADED) return r;
  const int fd = host_.get();
  struct stat st {};
  // Recorded now, so a later save without the lock can tell whether the file has changed since.
  if (::fstat(fd, &st) == 0) identity_ = Identity(st);
  const int64_t length = LengthOf(fd);
  if (length < 0) return VIZIZ_CANNOT_OPEN;

  const auto marker = ArchiveMarker();
  // Small hosts need no full chunk; the size stays a multiple of the step.
  const int64_t chunkSize = std::clamp<int64_t>(
      (length + ARCHIVE_ALIGN - 1) / ARCHIVE_ALIGN * ARCHIVE_ALIGN, ARCHIVE_ALIGN, ARCHIVE_CHUNK);
  // The buffer is length rounded up to a multiple of ARCHIVE_ALIGN, at least one step and at most
  // ARCHIVE_CHUNK; with a step of 256, a 1000-byte host gets a 1024-byte buffer.
  std::vector<uint8_t> chunk(static_cast<size_t>(chunkSize));
  int64_t pos = 0;
  int64_t found = -1;
  while (found < 0 && pos < length) {
    const int64_t want = std::min<int64_t>(chunkSize, length - pos);
    // Not "no archive": a save would then put a second one behind an unread first.
    if (!ReadAt(fd, chunk.data(), want, pos)) {
      host_.reset();
      error = files::ReadStatusText(files::ReadStatus::CannotOpen);
      return VIZIZ_CANNOT_OPEN;
    }
    const size_t got = static_cast<size_t>(want);
    // The marker is only tried at aligned offsets, where Save puts it, and only where a whole
    // marker fits in the bytes read.
    for (size_t k = 0; k < got; k += ARCHIVE_ALIGN) {
      if (got - k >= ARCHIVE_MARKER_SIZE &&
          std::memcmp(chunk.data() + k, marker.data(), ARCHIVE_MARKER_SIZE) == 0) {
        found = pos + static_cast<int64_t>(k);
        break;
      }
    }
    pos += want;
  }
  if (found < 0) {
    // Without a marker the archive offset is the end of the file, where a save appends.
    archiveOffset = length;
    return VIZIZ_NO_ARCHIVE;
  }
  archiveOffset = found;
  // The reader ends at the file length, so a table or member claiming more bytes than follow fails
  // the load as broken.
  Reader r{fd, found + ARCHIVE_MARKER_SIZE, length - found - ARCHIVE_MARKER_SIZE};
  uint8_t rec[VIZIZ_RECORD_SIZE];
  bool ok = r.Read(rec, VIZIZ_RECORD_SIZE) &&
            DecodeRecord(std::span<const uint8_t, VIZIZ_RECORD_SIZE>(rec), root) &&
            root.IsFolder() && LoadFolder(r, root, 0);
  if (!ok) {
    root = VIZIZ_FILE{};
    root.flags = VIZIZ_FOLDER;
    host_.reset();
    error = "the archive in this file is broken";
    return VIZIZ_BROKEN;
  }
  // The stored root name is dropped, because paths start from an unnamed root.
  root.name.clear();
  return VIZIZ_LOADED;
}

int CViziz::Save() {
  const int r = SaveLocked();
  host_.reset();  // the lock ends with the save, whatever came of it
  return r;
}

int CViziz::SaveLocked() {
  error.clear();
  // Without the lock, as after Unlock or an earlier Save, the host is locked again and must still
  // be the file seen at the last load or save. Otherwise the save would overwrite another
  // program's changes.
  if (!host_) {
    if (fileName.empty() || LockHost() != VIZIZ_LOADED) return 1;
    struct stat st {};
    if (::fstat(host_.get(), &st) != 0 || !(Identity(st) == identity_)) {
      host_.reset();
      error = "the file was changed by another program since it was opened; open it again";
      return 1;
    }
  }
  const int64_t length = LengthOf(host_.get());
  if (length < 0) return 1;
  // Positions count from the root record, which comes before the first table.
  int64_t total = VIZIZ_RECORD_SIZE;
  if (!Layout(root, total)) {
    error = "the archive has grown too large";
    return 1;
  }

  // An emptied archive leaves the host's own data; a full one goes at the next
  // multiple of 256 behind it, zeros in between.
  const bool empty = root.entries.empty();
  // An empty archive on a host that never had one needs no write, so the file stays untouched.
  if (empty && archiveOffset >= length) return 0;
  int64_t offset = archiveOffset;
  // Example with a step of 256: archiveOffset 1000 becomes 1024, and 24 zero bytes follow the
  // copied host data.
  if (!empty && offset % ARCHIVE_ALIGN != 0) offset += ARCHIVE_ALIGN - offset % ARCHIVE_ALIGN;

  files::SafeWriter w(io ? *io : files::FileIo::System());
  files::SaveResult result = w.Begin(fileName.string());
  // Only host bytes before the archive are copied, so an old archive is replaced, and an emptied
  // one is cut off.
  const int64_t keep = std::min(offset, length);
  std::vector<uint8_t> block(static_cast<size_t>(ARCHIVE_COPY_BLOCK));
  // The loop checks only Begin's result; the writer keeps any write failure and Commit reports it.
  for (int64_t at = 0; result && at < keep; at += ARCHIVE_COPY_BLOCK) {
    const int64_t step = std::min(keep - at, ARCHIVE_COPY_BLOCK);
    if (!ReadAt(host_.get(), block.data(), step, at)) {
      error = "the host file cannot be read";
      return 1;
    }
    w.Write(block.data(), static_cast<size_t>(step));
  }
  if (result && !empty) {
    const std::vector<uint8_t> zeros(static_cast<size_t>(offset - keep), 0);
    w.Write(zeros.data(), zeros.size());
    const auto marker = ArchiveMarker();
    w.Write(marker.data(), marker.size());
    // The root record carries the time of the save.
    root.time = FileTimeNow();
    uint8_t rec[VIZIZ_RECORD_SIZE];
    EncodeRecord(root, std::span<uint8_t, VIZIZ_RECORD_SIZE>(rec));
    w.Write(rec, sizeof rec);
    WriteTree(w, root);
  }
  // A later save locks again and first checks that nobody changed the host
  // in between: what it must find is this new file, known before it is seen.
  HostIdentity saved;
  if (result) {
    struct stat st {};
    if (::fstat(w.TempFd(), &st) == 0) saved = Identity(st);
    result = w.Commit();
  }
  if (!result) {
    error = files::SaveErrorText(result);
    return 1;
  }
  // Identity and offset are updated only after a committed save, so a failed save keeps what the
  // next save expects to find.
  identity_ = saved;
  archiveOffset = offset;
  return 0;
}

void CViziz::Count(int64_t& bytes, int64_t& items) const {
  bytes = 0;
  items = 0;
  CountTree(root, bytes, items);
}

// Returns the first case-insensitive match, or -1 when there is none.
int CViziz::IndexOf(const VIZIZ_FILE& folder, std::string_view name) {
  for (size_t i = 0; i < folder.entries.size(); ++i)
    if (SameName(folder.entries[i].name, name)) return static_cast<int>(i);
  return -1;
}

// chain holds entry indices from the root. Appending to a folder can move its entries in memory,
// so callers keep these indices and walk again instead of holding pointers. The indices must be
// valid for the current tree.
VIZIZ_FILE* CViziz::Walk(const std::vector<int>& chain) {
  VIZIZ_FILE* cur = &root;
  for (int i : chain) cur = &cur->entries[static_cast<size_t>(i)];
  return cur;
}

// Follows the backslash-separated parts from the root and records each index; an empty path gives
// the root. A part that names a file or nothing returns nullptr.
VIZIZ_FILE* CViziz::FindFolderChain(std::string_view path, std::vector<int>& chain) {
  chain.clear();
  VIZIZ_FILE* cur = &root;
  while (!path.empty()) {
    const size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    if (part.empty()) continue;  // leading, doubled or trailing backslash
    const int i = IndexOf(*cur, part);
    if (i < 0 || !cur->entries[static_cast<size_t>(i)].IsFolder()) return nullptr;
    chain.push_back(i);
    cur = &cur->entries[static_cast<size_t>(i)];
  }
  return cur;
}

VIZIZ_FILE* CViziz::FindFolder(std::string_view path, int* depth) {
  std::vector<int> chain;
  VIZIZ_FILE* f = FindFolderChain(path, chain);
  // depth is the number of folders below the root, so the root itself is 0.
  if (depth) *depth = static_cast<int>(chain.size());
  return f;
}

bool CViziz::AppendEntry(VIZIZ_FILE& folder, VIZIZ_FILE&& entry) {
  // The count field has 12 bits: a 4096th entry is refused, nothing is lost.
  if (folder.entries.size() >= static_cast<size_t>(VIZIZ_MAX_ENTRIES)) return false;
  const int64_t need = int64_t{VIZIZ_RECORD_SIZE} * static_cast<int64_t>(folder.entries.size() + 1);
  // size records table capacity, grown by VIZIZ_TABLE_STEP records whenever the next record would
  // not fit, and it never shrinks here.
  if (need > folder.size) folder.size += VIZIZ_TABLE_STEP * VIZIZ_RECORD_SIZE;
  folder.entries.push_back(std::move(entry));
  return true;
}

bool CViziz::MakeFolder(std::string_view folderPath, std::string_view name, uint64_t time,
                        bool* created) {
  if (created) *created = false;
  if (!ValidEntryName(name)) return false;
  int depth = 0;
  VIZIZ_FILE* parent = FindFolder(folderPath, &depth);
  if (!parent) return false;
  const int i = IndexOf(*parent, name);
  // An existing folder of that name counts as success without being created or counted; an
  // existing file fails.
  if (i >= 0) return parent->entries[static_cast<size_t>(i)].IsFolder();
  // The new folder sits one level below its parent.
  if (depth + 1 > VIZIZ_MAX_DEPTH) return false;
  VIZIZ_FILE d;
  d.name = name;
  d.flags = VIZIZ_FOLDER;
  d.time = time;
  d.size = VIZIZ_TABLE_STEP * VIZIZ_RECORD_SIZE;
  if (!AppendEntry(*parent, std::move(d))) return false;
  ++counter;
  if (created) *created = true;
  return true;
}

bool CViziz::Pack(std::span<const uint8_t> content, VIZIZ_FILE& file) {
  if (content.size() > static_cast<size_t>(VIZIZ_MAX_MEMBER)) return false;
  file.size = static_cast<int32_t>(content.size());
  file.packed = 0;
  // Contents up to VIZIZ_RAW_LIMIT are always stored raw. compress fails when the stream would not
  // fit into content.size() bytes, and the content is then stored raw with packed 0.
  if (content.size() > static_cast<size_t>(VIZIZ_RAW_LIMIT)) {
    // Packed only when the stream fits into as many bytes as the content.
    std::vector<uint8_t> out(content.size());
    uLongf outLen = static_cast<uLongf>(out.size());
    if (compress(out.data(), &outLen, content.data(), static_cast<uLong>(content.size())) == Z_OK) {
      out.resize(outLen);
      file.data = std::move(out);
      file.packed = static_cast<int32_t>(outLen);
      return true;
    }
  }
  file.data.assign(content.begin(), content.end());
  return true;
}

bool CViziz::Unpack(const VIZIZ_FILE& file, std::vector<uint8_t>& content) {
  if (file.size < 0 || file.size > VIZIZ_MAX_MEMBER) return false;
  if (file.packed == 0) {
    if (file.data.size() != static_cast<size_t>(file.size)) return false;
    content = file.data;
    return true;
  }
  if (file.packed < 0 || file.data.size() != static_cast<size_t>(file.packed)) return false;
  content.assign(static_cast<size_t>(file.size) + 1, 0);  // never a null buffer
  uLongf len = static_cast<uLongf>(file.size);
  const int rc =
      uncompress(content.data(), &len, file.data.data(), static_cast<uLong>(file.packed));
  // len must come back equal to size, so a stream that decodes to fewer bytes is refused.
  if (rc != Z_OK || len != static_cast<uLongf>(file.size)) return false;
  content.resize(len);
  return true;
}

bool CViziz::AddFile(std::string_view folderPath, const fs::path& diskFile, std::string_view name) {
  VIZIZ_FILE* folder = FindFolder(folderPath);
  return folder != nullptr && AddFileTo(*folder, diskFile, name);
}

bool CViziz::AddFileTo(VIZIZ_FILE& folder, const fs::path& diskFile, std::string_view name) {
  if (!ValidEntryName(name)) return false;
  const int i = IndexOf(folder, name);
  // A folder is never replaced by a file, while an existing file is replaced.
  if (i >= 0 && folder.entries[static_cast<size_t>(i)].IsFolder()) return false;
  // Read no further than the member limit, whatever the file claims; pipes
  // and devices are refused without waiting on them.
  std::string text;
  if (files::ReadFileBounded(diskFile.string(), VIZIZ_MAX_MEMBER, text) != files::ReadStatus::Ok)
    return false;
  VIZIZ_FILE file;
  if (!Pack(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), file))
    return false;
  file.time = FileTimeOf(diskFile);
  if (i >= 0) {
    // Replaced in place: the entry keeps its place and its name.
    VIZIZ_FILE& old = folder.entries[static_cast<size_t>(i)];
    file.name = old.name;
    file.flags = old.flags;
    old = std::move(file);
  } else {
    file.name = name;
    // Fails when the folder already holds VIZIZ_MAX_ENTRIES entries.
    if (!AppendEntry(folder, std::move(file))) return false;
  }
  ++counter;
  return true;
}

// The disk folder becomes a subfolder named after its last part inside folderPath, so IMPORT of
// "dir" into "" creates the folder dir in the root.
bool CViziz::ImportFolder(const fs::path& diskFolder, std::string_view folderPath) {
  std::vector<int> chain;
  if (!FindFolderChain(folderPath, chain)) return false;
  std::vector<fs::path> stack;
  return ImportFolderAt(diskFolder, chain, static_cast<int>(chain.size()), stack);
}

bool CViziz::ImportFolderAt(const fs::path& diskFolder, std::vector<int>& chain, int depth,
                            std::vector<fs::path>& stack) {
  std::error_code ec;
  // canonical resolves links and fails for a missing folder; the stack holds the canonical paths
  // of the folders on the current recursion path.
  const fs::path real = fs::canonical(diskFolder, ec);
  if (ec) return false;
  // A link back to a folder being imported would never end.
  if (std::find(stack.begin(), stack.end(), real) != stack.end()) return false;
  const std::string name = DiskFolderName(diskFolder);
  if (!ValidEntryName(name) || depth + 1 > VIZIZ_MAX_DEPTH) return false;

  VIZIZ_FILE* parent = Walk(chain);
  int i = IndexOf(*parent, name);
  if (i >= 0) {
    if (!parent->entries[static_cast<size_t>(i)].IsFolder()) return false;
  } else {
    VIZIZ_FILE d;
    d.name = name;
    d.flags = VIZIZ_FOLDER;
    d.time = FileTimeOf(diskFolder);
    d.size = VIZIZ_TABLE_STEP * VIZIZ_RECORD_SIZE;
    if (!AppendEntry(*parent, std::move(d))) return false;
    i = static_cast<int>(parent->entries.size()) - 1;
    ++counter;
  }

  std::vector<fs::path> items;
  for (fs::directory_iterator it(diskFolder, ec), end; !ec && it != end; it.increment(ec))
    items.push_back(it->path());
  if (ec) return false;
  // Sorting makes entries arrive in path order, whatever order the directory listing has.
  std::sort(items.begin(), items.end());

  stack.push_back(real);
  chain.push_back(i);
  bool ok = true;
  for (const auto& item : items) {
    const std::string itemName = item.filename().string();
    // Names starting with '.' are skipped, hidden files included.
    if (itemName.empty() || itemName[0] == '.') continue;
    const auto st = fs::status(item, ec);
    if (ec) {
      ok = false;
    } else if (fs::is_directory(st)) {
      // A failing item marks the import as failed, but the remaining items are still imported and
      // whatever was added stays in the archive.
      ok = ImportFolderAt(item, chain, depth + 1, stack) && ok;
    } else if (fs::is_regular_file(st)) {
      // Looked up again for each file, since importing a subfolder appends to this folder's
      // entries and can move them in memory.
      VIZIZ_FILE* folder = Walk(chain);
      ok = AddFileTo(*folder, item, itemName) && ok;
    } else {
      ok = false;  // pipes, devices, dangling links: not archived, and said so
    }
  }
  // The chain and stack are restored for the caller's next item.
  chain.pop_back();
  stack.pop_back();
  return ok;
}

ExportResult CViziz::ExportFile(std::string_view archivePath, const fs::path& diskFolder) {
  const ArchivePath ap = SplitArchivePath(archivePath);
  VIZIZ_FILE* folder = FindFolder(ap.folder);
  // An empty name, as for a path ending in a backslash, is NotAFile, the same as a folder or a
  // missing entry.
  if (!folder || ap.name.empty()) return ExportResult::NotAFile;
  const int i = IndexOf(*folder, ap.name);
  if (i < 0 || folder->entries[static_cast<size_t>(i)].IsFolder()) return ExportResult::NotAFile;
  const VIZIZ_FILE& file = folder->entries[static_cast<size_t>(i)];
  // A name read from a host file must not lead out of the export folder.
  if (!ValidEntryName(file.name)) return ExportResult::Failed;
  std::error_code ec;
  if (!fs::is_directory(diskFolder, ec)) return ExportResult::Failed;
  const fs::path target = diskFolder / file.name;
  // A name from the host file is not written through a link found there.
  const auto st = fs::symlink_status(target, ec);
  // A missing target or a regular file is accepted; a link, folder or device there fails.
  if (fs::exists(st) && !fs::is_regular_file(st)) return ExportResult::Failed;
  std::vector<uint8_t> content;
  if (!Unpack(file, content)) return ExportResult::Failed;
  const std::string_view bytes(reinterpret_cast<const char*>(content.data()), content.size());
  if (const auto r = files::SaveFile(target.string(), bytes, io ? *io : files::FileIo::System());
      !r) {
    error = files::SaveErrorText(r);
    return ExportResult::Failed;
  }
  // The archived time is applied to the written file when it lies between 1980 and 2200.
  SetFileTime(target, file.time);
  // Set, not added to, because an export writes one file.
  counter = 1;
  return ExportResult::Written;
}

bool CViziz::SetText(std::string_view archivePath, std::span<const uint8_t> content) {
  const ArchivePath ap = SplitArchivePath(archivePath);
  // Both the name and the size are checked before the tree is touched.
  if (!ValidEntryName(ap.name) || content.size() > static_cast<size_t>(VIZIZ_MAX_MEMBER))
    return false;
  VIZIZ_FILE* folder = FindFolder(ap.folder);
  if (!folder) return false;
  int i = IndexOf(*folder, ap.name);
  if (i >= 0 && folder->entries[static_cast<size_t>(i)].IsFolder()) return false;
  if (i < 0) {
    VIZIZ_FILE file;
    file.name = ap.name;
    // A new entry starts empty and is then filled below like an existing one.
    if (!AppendEntry(*folder, std::move(file))) return false;
    i = static_cast<int>(folder->entries.size()) - 1;
  }
  VIZIZ_FILE& file = folder->entries[static_cast<size_t>(i)];
  // Stored raw whatever its size; the name and flags of an existing entry are kept.
  file.data.assign(content.begin(), content.end());
  file.size = static_cast<int32_t>(content.size());
  file.packed = 0;
  file.time = FileTimeNow();
  return true;
}

bool CViziz::Delete(std::string_view archivePath) {
  const ArchivePath ap = SplitArchivePath(archivePath);
  VIZIZ_FILE* folder = FindFolder(ap.folder);
  if (!folder || ap.name.empty()) return false;
  const int i = IndexOf(*folder, ap.name);
  if (i < 0) return false;
  // Erasing a folder drops its whole subtree, and counter is still set to 1.
  folder->entries.erase(folder->entries.begin() + i);
  counter = 1;
  return true;
}

// Within one folder only the name changes. A move to another folder removes the entry from the old
// folder and appends it, renamed, to the new one.
bool CViziz::Rename(std::string_view oldPath, std::string_view newPath) {
  const ArchivePath from = SplitArchivePath(oldPath);
  const ArchivePath to = SplitArchivePath(newPath);
  if (!ValidEntryName(to.name)) return false;
  std::vector<int> fromChain, toChain;
  VIZIZ_FILE* a = FindFolderChain(from.folder, fromChain);
  if (!a || from.name.empty()) return false;
  const int i = IndexOf(*a, from.name);
  if (i < 0) return false;
  VIZIZ_FILE* b = FindFolderChain(to.folder, toChain);
  if (!b) return false;
  const int clash = IndexOf(*b, to.name);
  if (a == b) {
    // Another entry of that name stays untouched: the rename is refused.
    if (clash >= 0 && clash != i) return false;
    a->entries[static_cast<size_t>(i)].name = to.name;
    counter = 1;
    return true;
  }
  // A move refuses any existing name in the target and a full target folder, so the AppendEntry
  // below cannot fail.
  if (clash >= 0 || b->entries.size() >= static_cast<size_t>(VIZIZ_MAX_ENTRIES)) return false;
  const size_t level = fromChain.size();
  // below means the target folder lies inside the source folder, reached through entry
  // toChain[level].
  const bool below =
      toChain.size() > level && std::equal(fromChain.begin(), fromChain.end(), toChain.begin());
  // A folder cannot move into itself: its subtree would be cut off.
  if (below && toChain[level] == i) return false;
  const VIZIZ_FILE& moving = a->entries[static_cast<size_t>(i)];
  // The folder's new depth, its own level and its height together must stay within
  // VIZIZ_MAX_DEPTH.
  if (moving.IsFolder() && static_cast<int>(toChain.size()) + 1 + Height(moving) > VIZIZ_MAX_DEPTH)
    return false;
  VIZIZ_FILE entry = std::move(a->entries[static_cast<size_t>(i)]);
  a->entries.erase(a->entries.begin() + i);
  // Erasing entry i shifts the later siblings down by one, so a target path through a later
  // sibling is adjusted before Walk. Example: moving entry 1 into entry 3's folder finds that
  // folder at index 2 after the erase.
  if (below && toChain[level] > i) --toChain[level];
  entry.name = to.name;
  AppendEntry(*Walk(toChain), std::move(entry));
  counter = 1;
  return true;
}

}  // namespace ravset::archive
