/*
 * Tests the backup files written for a unit's settings. BackupFileName builds a name from the
 * date, time, cleaned serial and an optional ~sequence, and ParseBackupFileName reads those parts
 * back. WriteBackup writes the image as an .ign file under the first free name of that second,
 * then prunes that unit's backups to a kept count. ListBackups returns the backups it recognises,
 * newest first. A last test checks that the kept count and the unprogrammed question come from the
 * application settings.
 */
#include "files/Backups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "settings/Layout.h"

namespace ravset::files {
namespace {

using test::TempDir;

// Only day and time of day vary between backups. The year follows tm's rule of counting from 1900,
// and the month counts from zero.
std::tm At(int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// An empty serial is written as noSN, and each character outside the allowed set becomes an
// underscore, so "../a b" gives "___a_b" and no slash. Sequence 1 adds no suffix, and 3 adds "~3".
TEST(Backups, NamesCarryDateTimeAndSerialAndParseBack) {
  struct Case {
    const char* serial;
    int sequence;
    const char* name;
    const char* unit;
  };
  const Case cases[] = {
      {"123456-654321-00712", 1, "2026-12-03_040506_123456-654321-00712.ign",
       "123456-654321-00712"},
      {"", 1, "2026-12-03_040506_noSN.ign", "noSN"},
      {"../a b", 3, "2026-12-03_040506____a_b~3.ign", "___a_b"},
  };
  for (const Case& c : cases) {
    const std::string name = BackupFileName(At(3, 4, 5, 6), c.serial, c.sequence);
    EXPECT_EQ(name, c.name);
    BackupEntry e;
    ASSERT_TRUE(ParseBackupFileName(name, e)) << name;
    EXPECT_EQ(e.stamp, "2026-12-03 04:05:06");
    EXPECT_EQ(e.serial, c.unit);
    EXPECT_EQ(e.sequence, c.sequence);
  }
  EXPECT_EQ(BackupFileName(At(3, 4, 5, 6), "../a b").find('/'), std::string::npos);
  BackupEntry e;
  // Names that WriteBackup would never produce are refused. These include an empty serial, a
  // non-digit in the date, a non-number, ~1 or a leading zero after the tilde, another extension,
  // and a dash instead of the underscore.
  for (const char* other :
       {"data.ign", "2026-12-03_040506_.ign", "2026-1x-03_040506_A.ign",
        "2026-12-03_040506_A~x.ign", "2026-12-03_040506_A~1.ign", "2026-12-03_040506_A~02.ign",
        "2026-12-03_040506_A.txt", "2026-12-03-040506_A.ign"})
    EXPECT_FALSE(ParseBackupFileName(other, e)) << other;
}

TEST(Backups, WrittenFileHoldsTheImageAndSameSecondNeverOverwrites) {
  TempDir dir;
  const std::string folder = BackupFolder(dir.path().string() + "/");
  settings::SettingsImage unit = test::DefaultImage(3);
  unit.setB(settings::AdrbLimiter, unit.b(settings::AdrbLimiter) + 1);
  const std::string first = WriteBackup(folder, unit, DefaultWriteInfo(), "SN1", At(1, 9, 0, 0));
  // The same serial and second as the first write, so a second name must be chosen rather than the
  // first file replaced.
  const std::string second = WriteBackup(folder, unit, DefaultWriteInfo(), "SN1", At(1, 9, 0, 0));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  settings::SettingsImage back = test::DefaultImage(5);
  ASSERT_EQ(LoadIgnFile(back, first, -1, {}).status, IgnLoadStatus::Loaded);
  // Only fields carried by the file format are compared. The rest come from the model's defaults
  // in both images.
  for (const settings::FieldDef& f : settings::kFields) {
    if (!test::CarriedByFile(f)) continue;
    for (int i = 0; i < f.size(); ++i)
      ASSERT_EQ(back.b(f.offset + i), unit.b(f.offset + i)) << f.keyword;
  }
  const auto list = ListBackups(folder);
  ASSERT_EQ(list.size(), 2u);
  // Both have the same stamp, yet the one written later is listed first.
  EXPECT_EQ(list[0].path, second) << "newest first";
  // A folder that cannot be made is a failure, not a silent success.
  test::Spit(dir / "blocker", "x");
  // "blocker" is a file, so the folder cannot be created under it and WriteBackup returns an empty
  // path.
  EXPECT_EQ(WriteBackup(dir / "blocker/backups/", unit, DefaultWriteInfo(), "SN1", At(1, 9, 0, 0)),
            "");
  // Every name of one second taken: a failure, and the last one is not overwritten.
  const std::tm full = At(1, 9, 0, 1);
  // Names with sequences 1 to 999 are all taken, so there is no free name left for that second.
  for (int n = 1; n < 1000; ++n) test::Spit(folder + BackupFileName(full, "SN1", n), "taken");
  EXPECT_EQ(WriteBackup(folder, unit, DefaultWriteInfo(), "SN1", full), "");
  EXPECT_EQ(test::Slurp(folder + BackupFileName(full, "SN1", 999)), "taken");
}

TEST(Backups, OnlyTheNewestPerUnitAreKept) {
  TempDir dir;
  const std::string folder = dir.path().string() + "/";
  const settings::SettingsImage im = test::DefaultImage(3);
  test::Spit(dir / "notes.ign", "mine");
  WriteBackup(folder, im, DefaultWriteInfo(), "OTHER", At(1, 0, 0, 0));
  // 101 backups of SN1, one minute apart. Each write prunes only SN1's own files, so the other
  // unit's backup and notes.ign stay.
  for (int n = 0; n < 101; ++n)
    WriteBackup(folder, im, DefaultWriteInfo(), "SN1", At(2, n / 60, n % 60, 0));
  auto list = ListBackups(folder);
  ASSERT_EQ(list.size(), 101u) << "100 of SN1 and the other unit's one";
  EXPECT_FALSE(std::filesystem::exists(folder + BackupFileName(At(2, 0, 0, 0), "SN1")))
      << "the 101st removed the oldest";
  EXPECT_TRUE(std::filesystem::exists(folder + BackupFileName(At(2, 0, 1, 0), "SN1")));
  EXPECT_TRUE(std::filesystem::exists(folder + BackupFileName(At(1, 0, 0, 0), "OTHER")));
  EXPECT_TRUE(std::filesystem::exists(dir / "notes.ign"));
  // A smaller limit from the settings applies at the next backup.
  WriteBackup(folder, im, DefaultWriteInfo(), "SN1", At(3, 0, 0, 0), 3);
  list = ListBackups(folder);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].stamp, "2026-12-03 00:00:00");
  EXPECT_EQ(list[3].serial, "OTHER");
}

}  // namespace
}  // namespace ravset::files

namespace ravset::files {
namespace {

// The kept count is set by hand in the INI: saving the window's state must not overwrite it,
// and a nonsense value is brought into range.
TEST(Backups, KeptCountAndQuestionLiveInTheApplicationSettings) {
  // An empty INI gives the default kept count, and the question is on (1).
  IniFile ini;
  EXPECT_EQ(LoadAppState(ini, {}).backupsKept, kBackupsKeptDefault);
  EXPECT_EQ(LoadAppState(ini, {}).askUnprogrammed, 1);
  ini.WriteInteger(APP_SECTION, "BackupsKept", 7);
  SaveAskUnprogrammed(ini, false);
  // SaveAppState writes no BackupsKept, so the 7 set by hand stays. SaveAskUnprogrammed(false) is
  // read back as 0.
  SaveAppState(ini, AppState{});
  EXPECT_EQ(LoadAppState(ini, {}).backupsKept, 7);
  EXPECT_EQ(LoadAppState(ini, {}).askUnprogrammed, 0);
  ini.WriteInteger(APP_SECTION, "BackupsKept", -5);
  // -5 is brought up to the smallest kept count, 1.
  EXPECT_EQ(LoadAppState(ini, {}).backupsKept, 1);
}

}  // namespace
}  // namespace ravset::files
