// The archive's file layout: where it lands in its host, how members are
// stored, and how loading copes with damaged hosts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "ArchiveTestUtil.h"
#include "archive/Viziz.h"

namespace ravset::archive::testing {
namespace {

// This is a short name for the record size, used in all offset arithmetic below.
constexpr size_t kRec = VIZIZ_RECORD_SIZE;

std::vector<uint8_t> Marker() {
  const auto m = ArchiveMarker();
  return {m.begin(), m.end()};
}

// This returns the offset of the first marker found anywhere in the bytes, aligned or not, or npos
// when there is none.
size_t FindMarker(const std::vector<uint8_t>& bytes) {
  const auto m = Marker();
  auto it = std::search(bytes.begin(), bytes.end(), m.begin(), m.end());
  return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // The last byte is widened to uint32_t before its shift by 24. A uint8_t promotes to int, and
  // shifting a byte of 0x80 or more by 24 in an int would overflow.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// This writes v little-endian, lowest byte first, over four existing bytes.
void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The marker is compared in full against a fixed list of 32 values: 16 listed, 14 from the loop
// and 2 more.
TEST(ArchiveMarker, IsTheThirtyTwoKnownBytes) {
  std::vector<uint8_t> expected = {35, 35, 86, 73, 90, 73, 90, 95, 72, 69, 65, 68, 69, 82, 35, 35};
  for (uint8_t v = 33; v <= 46; ++v) expected.push_back(v);
  expected.push_back(58);
  expected.push_back(62);
  EXPECT_EQ(Marker(), expected);
}

TEST(VizizRecord, CodesEveryFieldLittleEndian) {
  VIZIZ_FILE f;
  f.name = "NEW_105";
  f.position = 0x01020304;
  f.size = 0x11121314;
  f.packed = 0x21222324;
  f.time = 0x3132333435363738ULL;
  f.flags = 0x0001;
  uint8_t rec[kRec];
  // The buffer starts filled with 0xEE, so any byte the encoder failed to write would show up in
  // the checks.
  std::memset(rec, 0xEE, sizeof rec);
  EncodeRecord(f, std::span<uint8_t, kRec>(rec));
  // Reading the buffer as a C string stops at the first zero byte, so this also proves the name is
  // terminated.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec)), "NEW_105");
  EXPECT_EQ(rec[52], 0);
  // Position takes bytes 53 to 56, low byte first: 0x04 at 53 and 0x01 at 56.
  EXPECT_EQ(rec[53], 0x04);
  EXPECT_EQ(rec[56], 0x01);
  // Size starts at 57, packed at 61 and time at 65. The eight time bytes run from 0x38 at 65 to
  // 0x31 at 72.
  EXPECT_EQ(rec[57], 0x14);
  EXPECT_EQ(rec[61], 0x24);
  EXPECT_EQ(rec[65], 0x38);
  EXPECT_EQ(rec[72], 0x31);
  // Flags take bytes 73 and 74, low byte first, and bytes 75 to 78 stay zero.
  EXPECT_EQ(rec[73], 0x01);
  EXPECT_EQ(rec[74], 0x00);
  EXPECT_EQ(rec[75] | rec[76] | rec[77] | rec[78], 0);

  VIZIZ_FILE back;
  ASSERT_TRUE(DecodeRecord(std::span<const uint8_t, kRec>(rec), back));
  EXPECT_EQ(back.name, f.name);
  EXPECT_EQ(back.position, f.position);
  EXPECT_EQ(back.size, f.size);
  EXPECT_EQ(back.packed, f.packed);
  EXPECT_EQ(back.time, f.time);
  EXPECT_EQ(back.flags, f.flags);

  // A folder writes its entry count into the flags.
  VIZIZ_FILE d;
  d.flags = VIZIZ_FOLDER;
  d.entries.resize(3);
  EncodeRecord(d, std::span<uint8_t, kRec>(rec));
  // For a folder, the entry count goes into the low bits of the flags and 0x80 is set in byte 74;
  // three entries give 3 and 0x80.
  EXPECT_EQ(rec[73], 3);
  EXPECT_EQ(rec[74], 0x80);

  // The whole name field is filled with 'x', so there is no terminator and decoding must fail.
  std::memset(rec, 'x', VIZIZ_NAME_SIZE);
  EXPECT_FALSE(DecodeRecord(std::span<const uint8_t, kRec>(rec), back)) << "name without end";
}

// Save pads the host with zero bytes up to the next multiple of 256 and writes the marker there.
// 1000 becomes 1024, 1024 stays 1024, 0 stays 0, and 300000 becomes 300032, which is 256 × 1172.
TEST(ArchiveSave, PutsTheMarkerAtTheNextMultipleOf256BehindZeroBytes) {
  struct Case {
    size_t hostLength;
    size_t markerAt;
  };
  // 300000 also puts the marker beyond the first 256 KiB search chunk.
  for (const Case c : {Case{0, 0}, Case{1000, 1024}, Case{1024, 1024}, Case{300000, 300032}}) {
    SCOPED_TRACE(c.hostLength);
    TempDir dir;
    const auto host = dir / "host.bin";
    const auto hostData = NoiseBytes(c.hostLength);
    WriteBytes(host, hostData);

    CViziz a;
    // A host with no archive yet reports NO_ARCHIVE, with archiveOffset at the host's length.
    ASSERT_EQ(a.Load(host), VIZIZ_NO_ARCHIVE);
    EXPECT_EQ(a.archiveOffset, static_cast<int64_t>(c.hostLength));
    const std::string text = "ignition";
    ASSERT_TRUE(a.SetText("note.txt",
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())));
    ASSERT_EQ(a.Save(), 0);
    EXPECT_EQ(a.archiveOffset, static_cast<int64_t>(c.markerAt));

    const auto bytes = ReadBytes(host);
    // The expected length is the padded start, plus the 32-byte marker, the root record, one entry
    // record and the 8 raw bytes of "ignition".
    ASSERT_EQ(bytes.size(), c.markerAt + 32 + kRec + kRec + text.size());
    EXPECT_TRUE(std::equal(hostData.begin(), hostData.end(), bytes.begin()));
    for (size_t i = c.hostLength; i < c.markerAt; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(FindMarker(bytes), c.markerAt);
    const size_t root = c.markerAt + 32;
    EXPECT_EQ(bytes[root], 0) << "the root has no name";
    // Positions are counted from the start of the root record. The root's table therefore sits at
    // kRec, and the member's content at 2 × kRec.
    EXPECT_EQ(Le32(bytes, root + 53), kRec) << "root table follows the root record";
    // Byte 73 holds the count 1 and byte 74 holds the folder bit.
    EXPECT_EQ(bytes[root + 73], 1);
    EXPECT_EQ(bytes[root + 74], 0x80);
    EXPECT_EQ(Le32(bytes, root + kRec + 53), 2 * kRec) << "content follows the table";
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end()), text);

    CViziz back;
    ASSERT_EQ(back.Load(host), VIZIZ_LOADED);
    EXPECT_EQ(back.archiveOffset, static_cast<int64_t>(c.markerAt));
    ASSERT_EQ(back.root.entries.size(), 1u);
    EXPECT_EQ(back.root.entries[0].name, "note.txt");
  }
}

// An emptied archive is removed by cutting the host back to its padded length. For 1000 bytes that
// is 1024, not 1000: the zero padding stays.
TEST(ArchiveSave, EmptiedArchiveCutsTheHostBackKeepingItsData) {
  TempDir dir;
  const auto host = dir / "ravset2";
  const auto hostData = NoiseBytes(1000);
  WriteBytes(host, hostData);
  ::chmod(host.c_str(), 0755);
  for (const std::string emptying : {"CLEAR", "DELETE x"}) {
    SCOPED_TRACE(emptying);
    Session s;
    s.Run("OPEN " + host.string());
    s.Run("SET x \"some text\"");
    ASSERT_EQ(s.Run("SAVE"), " (stored 88 bytes - 1 items)\n");
    ASSERT_GT(fs::file_size(host), 1024u);

    // The host is opened again, so the emptying acts on a freshly loaded archive.
    s.Run("OPEN " + host.string());
    s.Run(emptying);
    EXPECT_EQ(s.Run("SAVE"), " (stored 0 bytes - 0 items)\n");
    auto bytes = ReadBytes(host);
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_TRUE(std::equal(hostData.begin(), hostData.end(), bytes.begin()));
    EXPECT_EQ(FindMarker(bytes), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "ravset2.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    // The permission bits the host had before the save are kept.
    EXPECT_EQ(st.st_mode & 0777, 0755u) << "a program file stays executable";
  }
}

TEST(ArchiveSave, ShorterArchiveLeavesNothingOfTheOldOneBehind) {
  TempDir dir;
  const auto host = dir / "host.bin";
  WriteBytes(host, NoiseBytes(10));
  WriteBytes(dir / "big.bin", NoiseBytes(5000));
  Session s;
  s.Run("OPEN " + host.string());
  s.Run("IMPORT " + (dir / "big.bin").string() + " \"\"");
  s.Run("SET small.txt abc");
  s.Run("SAVE");
  ASSERT_GT(fs::file_size(host), 5000u);
  s.Run("DELETE big.bin");
  s.Run("SAVE");
  // The 10-byte host pads to 256. Only the marker, the root record, one record and the 3 bytes of
  // "abc" remain after it.
  EXPECT_EQ(fs::file_size(host), 256u + 32 + kRec + kRec + 3);

  // An archive that fills the whole file (marker at 0) is cut to nothing.
  const auto only = dir / "only.viz";
  WriteBytes(only, {});
  s.Run("OPEN " + only.string());
  s.Run("SET a b");
  s.Run("SAVE");
  s.Run("CLEAR");
  s.Run("SAVE");
  EXPECT_EQ(fs::file_size(only), 0u);
}

TEST(ArchiveMembers, UpTo100BytesStayRawLargerArePackedWhenThatFits) {
  struct Case {
    const char* what;
    std::vector<uint8_t> content;
    bool packed;
  };
  const std::vector<Case> cases = {
      {"100 bytes", std::vector<uint8_t>(100, 'A'), false},
      {"101 bytes", std::vector<uint8_t>(101, 'A'), true},
      {"101 bytes that do not compress", NoiseBytes(101), false},
      {"empty", {}, false},
  };
  // Each case is packed and unpacked in memory, with no host involved.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VIZIZ_FILE f;
    ASSERT_TRUE(CViziz::Pack(c.content, f));
    EXPECT_EQ(f.size, static_cast<int32_t>(c.content.size()));
    // Packing is kept only when it makes the member smaller; data then holds exactly the packed
    // bytes. Otherwise packed stays 0 and data is the content unchanged.
    if (c.packed) {
      EXPECT_GT(f.packed, 0);
      EXPECT_LT(f.packed, f.size);
      EXPECT_EQ(f.data.size(), static_cast<size_t>(f.packed));
    } else {
      EXPECT_EQ(f.packed, 0);
      EXPECT_EQ(f.data, c.content);
    }
    std::vector<uint8_t> back;
    ASSERT_TRUE(CViziz::Unpack(f, back));
    EXPECT_EQ(back, c.content);
  }
}

TEST(ArchiveMembers, FiveMebibytesAreTheLimit) {
  TempDir dir;
  const auto host = dir / "host.bin";
  WriteBytes(host, {});
  // 5242880 is 5 × 1048576, the largest member allowed; over.bin is one byte more.
  WriteBytes(dir / "limit.bin", std::vector<uint8_t>(5242880, 7));
  WriteBytes(dir / "over.bin", std::vector<uint8_t>(5242881, 7));
  Session s;
  s.Run("OPEN " + host.string());
  EXPECT_EQ(s.Run("IMPORT " + (dir / "limit.bin").string() + " \"\""), " (1 file added)\n");
  EXPECT_EQ(s.Run("IMPORT " + (dir / "over.bin").string() + " \"\""), " (error)\n");
  ASSERT_EQ(s.archive->root.entries.size(), 1u);
  EXPECT_EQ(s.archive->root.entries[0].size, 5242880);
  s.archive.reset();  // its lock on the host goes with it

  CViziz a;
  // The earlier session never saved, so the host still has no archive.
  ASSERT_EQ(a.Load(host), VIZIZ_NO_ARCHIVE);
  const std::vector<uint8_t> over(5242881, 'x');
  // SetText refuses the oversized content and adds no entry.
  EXPECT_FALSE(a.SetText("over.txt", over));
  EXPECT_TRUE(a.root.entries.empty());
}

// The two trees are compared recursively and in order. Content fields are compared only for
// members. The ASSERT on entry counts returns from this helper, so when the counts differ the
// children are not compared.
void ExpectSameTree(const VIZIZ_FILE& a, const VIZIZ_FILE& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.IsFolder(), b.IsFolder());
  EXPECT_EQ(a.time, b.time) << a.name;
  if (!a.IsFolder()) {
    EXPECT_EQ(a.size, b.size) << a.name;
    EXPECT_EQ(a.packed, b.packed) << a.name;
    EXPECT_EQ(a.data, b.data) << a.name;
  }
  ASSERT_EQ(a.entries.size(), b.entries.size()) << a.name;
  for (size_t i = 0; i < a.entries.size(); ++i) ExpectSameTree(a.entries[i], b.entries[i]);
}

TEST(ArchiveSave, RoundTripKeepsNestedFoldersAndRawAndPackedMembers) {
  TempDir dir;
  const auto src = dir / "maps";
  fs::create_directories(src / "race" / "wet");
  WriteBytes(src / "base.ign", std::vector<uint8_t>(4000, '5'));
  WriteBytes(src / "race" / "noise.bin", NoiseBytes(3000));
  WriteText(src / "race" / "wet" / "note.txt", "rain map");
  WriteBytes(src / "race" / "wet" / "empty.bin", {});
  fs::create_directories(src / "race" / "unused");
  const auto host = dir / "host.bin";
  WriteBytes(host, NoiseBytes(777));

  Session s;
  s.Run("OPEN " + host.string());
  // Eight entries are added: maps, base.ign, race, noise.bin, wet, note.txt and empty.bin, plus
  // the empty folder unused.
  EXPECT_EQ(s.Run("IMPORT " + src.string() + " \"\""), " (8 files added)\n");
  s.Run("SET maps\\race\\wet\\set.txt \"set by command\"");
  ASSERT_EQ(s.Run("SAVE").substr(0, 9), " (stored ");
  const VIZIZ_FILE saved = s.archive->root;
  // base.ign is 4000 equal bytes, so packing shrinks it.
  ASSERT_GT(saved.entries[0].entries[0].packed, 0) << "base.ign is packed";

  CViziz back;
  ASSERT_EQ(back.Load(host), VIZIZ_LOADED);
  ASSERT_EQ(back.root.entries.size(), 1u);
  ExpectSameTree(back.root, saved);
  EXPECT_EQ(back.root.time, saved.time) << "the root keeps the save time";

  // Exported files match their sources, also in their last-write times.
  const auto out = dir / "out";
  fs::create_directory(out);
  for (const std::string path : {"maps\\base.ign", "maps\\race\\noise.bin",
                                 "maps\\race\\wet\\note.txt", "maps\\race\\wet\\empty.bin"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(s.Run("EXPORT " + path + " " + out.string()), " (1 files extracted)\n");
  }
  EXPECT_EQ(ReadBytes(out / "base.ign"), ReadBytes(src / "base.ign"));
  EXPECT_EQ(ReadBytes(out / "noise.bin"), ReadBytes(src / "race" / "noise.bin"));
  EXPECT_EQ(ReadBytes(out / "note.txt"), ReadBytes(src / "race" / "wet" / "note.txt"));
  EXPECT_TRUE(fs::exists(out / "empty.bin"));
  // Dividing by 10000000 before comparing ignores any difference below that many units of
  // FileTimeOf.
  EXPECT_EQ(FileTimeOf(out / "base.ign") / 10000000, FileTimeOf(src / "base.ign") / 10000000);
}

// Host with a small known archive: dir\raw.txt (5 bytes raw) and big.txt (packed).
struct Layout {
  std::vector<uint8_t> bytes;
  // The offset of the root record within bytes.
  size_t root;  // the root record
  // This gives the offset of the record i places after the root record, where the root's table
  // starts.
  size_t Entry(int i) const { return root + kRec * (1 + i); }
};

// The 300-byte host pads to 512, and the marker's 32 bytes put the root record at 544. The root's
// table holds dir first and big.txt second.
Layout KnownHost(const TempDir& dir) {
  const auto host = dir / "host.bin";
  WriteBytes(host, NoiseBytes(300));
  WriteBytes(dir / "big.txt", std::vector<uint8_t>(3000, 'B'));
  Session s;
  s.Run("OPEN " + host.string());
  s.Run("MKDIR dir");
  s.Run("SET dir\\raw.txt hello");
  s.Run("IMPORT " + (dir / "big.txt").string() + " \"\"");
  s.Run("SAVE");
  return {ReadBytes(host), 512 + 32};
}

// Each case damages a copy of the good host. Load must report BROKEN with an empty root, and OPEN
// must leave no archive, so SAVE does nothing and the file stays exactly as damaged.
TEST(ArchiveLoad, DamagedHostsGiveResult3AndNoArchive) {
  struct Case {
    const char* what;
    std::function<void(Layout&)> damage;
  };
  const std::vector<Case> cases = {
      {"only the marker", [](Layout& h) { h.bytes.resize(h.root); }},
      {"half a root record", [](Layout& h) { h.bytes.resize(h.root + 40); }},
      {"half the root table", [](Layout& h) { h.bytes.resize(h.Entry(1) + 10); }},
      {"member cut short", [](Layout& h) { h.bytes.pop_back(); }},
      {"root holds 4095 entries",
       [](Layout& h) {
         // 0xFF in byte 73, plus the low bits 0xF of 0x8F, make a count of 0xFFF, which is 4095.
         // The folder bit stays set.
         h.bytes[h.root + 73] = 0xFF;
         h.bytes[h.root + 74] = 0x8F;
       }},
      {"folder claims more entries than follow", [](Layout& h) { h.bytes[h.Entry(0) + 73] = 9; }},
      {"root is not a folder", [](Layout& h) { h.bytes[h.root + 74] = 0; }},
      {"name without terminator",
       [](Layout& h) { std::memset(&h.bytes[h.Entry(1)], 'n', VIZIZ_NAME_SIZE); }},
      {"size over 5 MiB", [](Layout& h) { PutLe32(h.bytes, h.Entry(1) + 57, 0x500001); }},
      {"negative size", [](Layout& h) { PutLe32(h.bytes, h.Entry(1) + 57, 0xFFFFFFFF); }},
      {"negative packed size", [](Layout& h) { PutLe32(h.bytes, h.Entry(1) + 61, 0x80000000); }},
      {"packed size over the size",
       [](Layout& h) { PutLe32(h.bytes, h.Entry(1) + 61, Le32(h.bytes, h.Entry(1) + 57) + 1); }},
      {"packed size past the end of the file",
       [](Layout& h) {
         // 0x500000 is exactly 5242880, so the size passes the limit. The packed bytes it claims
         // reach far past the end of the file.
         PutLe32(h.bytes, h.Entry(1) + 57, 0x500000);
         PutLe32(h.bytes, h.Entry(1) + 61, 0x500000);
       }},
  };
  TempDir dir;
  const Layout good = KnownHost(dir);
  ASSERT_EQ(FindMarker(good.bytes), 512u);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(&good.bytes[good.Entry(1)])), "big.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Layout h = good;
    c.damage(h);
    const auto host = dir / "damaged.bin";
    WriteBytes(host, h.bytes);
    CViziz a;
    EXPECT_EQ(a.Load(host), VIZIZ_BROKEN);
    EXPECT_TRUE(a.root.entries.empty());

    Session s;
    EXPECT_EQ(s.Run("OPEN " + host.string()), " (error)\n");
    EXPECT_EQ(s.archive, nullptr);
    int r = -1;
    // Output and result match those of any command without an archive.
    EXPECT_EQ(s.Run("SAVE", &r), "") << "no archive remains";
    EXPECT_EQ(r, 0);
    EXPECT_EQ(ReadBytes(host), h.bytes) << "a broken host is never written";
  }
}

TEST(ArchiveLoad, HostsWithoutAnArchiveOrThatCannotBeRead) {
  TempDir dir;
  auto misplaced = NoiseBytes(600);
  const auto m = Marker();
  // Offset 100 is not a multiple of 256, so this marker is not recognised, and archiveOffset falls
  // back to the file length of 600.
  std::copy(m.begin(), m.end(), misplaced.begin() + 100);  // not at a multiple of 256
  WriteBytes(dir / "misplaced.bin", misplaced);
  auto cut = NoiseBytes(256);
  // The marker stands at the aligned offset 256 but lacks its last byte.
  cut.insert(cut.end(), m.begin(), m.end() - 1);  // 31 bytes of it at the end
  WriteBytes(dir / "cut.bin", cut);

  CViziz a;
  EXPECT_EQ(a.Load(dir / "misplaced.bin"), VIZIZ_NO_ARCHIVE);
  EXPECT_EQ(a.archiveOffset, 600);
  EXPECT_EQ(a.Load(dir / "cut.bin"), VIZIZ_NO_ARCHIVE);
  EXPECT_EQ(a.Load(dir / "missing.bin"), VIZIZ_CANNOT_OPEN);
  EXPECT_EQ(a.Load(dir.path()), VIZIZ_CANNOT_OPEN) << "a folder";
  // /dev/zero is refused as a device rather than being read without end.
  EXPECT_EQ(a.Load("/dev/zero"), VIZIZ_CANNOT_OPEN) << "a device never ends";
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(a.Load(dir / "fifo"), VIZIZ_CANNOT_OPEN) << "a pipe without a writer: no wait";
  EXPECT_NE(a.error.find("not a regular file"), std::string::npos);
}

// A chain of `depth` nested folders written record by record.
std::vector<uint8_t> NestedHost(int depth) {
  std::vector<uint8_t> out = Marker();
  auto put = [&out](const VIZIZ_FILE& f) {
    uint8_t rec[kRec];
    EncodeRecord(f, std::span<uint8_t, kRec>(rec));
    out.insert(out.end(), rec, rec + kRec);
  };
  VIZIZ_FILE folder;
  folder.flags = VIZIZ_FOLDER;
  folder.entries.resize(1);
  // The root is written with an empty name and one entry.
  put(folder);  // the root
  for (int level = 1; level <= depth; ++level) {
    folder.name = "d" + std::to_string(level);
    folder.entries.resize(level < depth ? 1 : 0);
    put(folder);
  }
  return out;
}

TEST(ArchiveLoad, FolderNestingIsBounded) {
  TempDir dir;
  WriteBytes(dir / "deepest.bin", NestedHost(VIZIZ_MAX_DEPTH));
  WriteBytes(dir / "too-deep.bin", NestedHost(VIZIZ_MAX_DEPTH + 1));
  WriteBytes(dir / "very-deep.bin", NestedHost(100000));
  CViziz a;
  EXPECT_EQ(a.Load(dir / "deepest.bin"), VIZIZ_LOADED);
  EXPECT_EQ(a.Load(dir / "too-deep.bin"), VIZIZ_BROKEN);
  // A chain of 100000 levels is reported BROKEN as well.
  EXPECT_EQ(a.Load(dir / "very-deep.bin"), VIZIZ_BROKEN);

  // Editing keeps to the same bound, so every saved archive loads again.
  Session s;
  WriteBytes(dir / "host.bin", {});
  s.Run("OPEN " + (dir / "host.bin").string());
  std::string path;
  // MKDIR builds d1\d2\...\dN one level at a time, up to VIZIZ_MAX_DEPTH.
  for (int level = 1; level <= VIZIZ_MAX_DEPTH; ++level) {
    path += (level > 1 ? "\\d" : "d") + std::to_string(level);
    ASSERT_EQ(s.Run("MKDIR " + path), " (directory created)\n") << level;
  }
  EXPECT_EQ(s.Run("MKDIR " + path + "\\one-more"), " (error)\n");
  s.Run("MKDIR top");
  EXPECT_EQ(s.Run("RENAME top d1\\d2\\top"), " (1 file renamed)\n") << "a level under the limit";
  EXPECT_EQ(s.Run("MKDIR x"), " (directory created)\n");
  EXPECT_EQ(s.Run("MKDIR x\\y"), " (directory created)\n");
  // The destination folder is one level above the deepest. That puts x at the limit and its child
  // y one beyond it, so the move is refused.
  EXPECT_EQ(s.Run("RENAME x " + path.substr(0, path.rfind('\\')) + "\\x"), " (error)\n");
  s.Run("SAVE");
  EXPECT_EQ(a.Load(dir / "host.bin"), VIZIZ_LOADED);
}

}  // namespace
}  // namespace ravset::archive::testing
