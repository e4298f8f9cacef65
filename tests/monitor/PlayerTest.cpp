// The .ignlog recorder, loader and player on a hand-moved clock.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "PlayerFixture.h"
#include "files/SafeFile.h"

namespace ravset::monitor::testing {
namespace {

// Little-endian read; each byte is cast to uint8_t first because a signed char would sign-extend
// and corrupt the high byte.
uint16_t U16(const std::string& f, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1]) << 8);
}
uint32_t U32(const std::string& f, size_t at) {
  return U16(f, at) | static_cast<uint32_t>(U16(f, at + 2)) << 16;
}
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Members are initialised in declaration order: dir must exist before path is built from it, and
// host and clock before the player that keeps them.
struct Rig {
  TempDir dir;
  FakeHost host;
  HandClock clock;
  Player player{host, clock, IdentText("2026_12_12")};
  std::string path = dir.File("ride.ignlog");

  // Records `n` live blocks, one every 385 ms (seven ticks), and stops.
  void Record(int n, int stepMs = 385) {
    // StartRecording writes the snapshot records first: status, settings, unit copy if valid, and
    // view.
    ASSERT_TRUE(player.StartRecording(path));
    uint8_t live[151];
    for (int i = 0; i < n; ++i) {
      clock.now += stepMs;
      MakeLive(live, i);
      player.RecordLive(live);
    }
    ASSERT_TRUE(player.Stop());
  }
  // Parses the saved bytes with LogFile directly, apart from the player, and reports the load
  // message on failure.
  LogFile Load() {
    const std::string f = ReadAll(path);
    LogFile lf;
    const LoadResult r = lf.Load({reinterpret_cast<const uint8_t*>(f.data()), f.size()});
    EXPECT_TRUE(r.ok()) << LoadMessage(r);
    return lf;
  }
};

TEST(IgnLog, FileLayoutIsByteExact) {
  Rig rig;
  rig.Record(2);
  const std::string f = ReadAll(rig.path);
  const int n = 4 + 2;  // status, settings, unit copy, view; two live records
  // The header is 12256 bytes plus a high offset table of one 16-bit entry per record.
  EXPECT_EQ(U16(f, 0), 12256 + 2 * n);
  EXPECT_EQ(U32(f, 4), 1'700'000'000u);
  EXPECT_EQ(U16(f, 60), 105);
  EXPECT_STREQ(f.c_str() + 62, "RAVSET2   RSKEY=105.00   COMPILE=2026_12_12");
  const uint32_t dataLen = U32(f, 248);
  // Record sizes: status 84, settings 1058 twice (image and unit copy), view 112, live 158 each;
  // total 2628.
  EXPECT_EQ(dataLen, 84u + 1058 + 1058 + 112 + 2 * 158);
  EXPECT_EQ(U16(f, 252), 4);
  EXPECT_EQ(U16(f, 254), n);
  EXPECT_EQ(f.size(), 12256u + 2 * n + dataLen);
  const size_t data = 12256 + 2 * n;
  // Low 16 bits of each record's offset, cumulative: 0, 84, 84 + 1058 = 1142, 2200, 2200 + 112 =
  // 2312, 2312 + 158 = 2470.
  const uint32_t expectOffsets[] = {0, 84, 1142, 2200, 2312, 2470};
  // Type codes in record order: status 1, settings 2, unit copy 3, view 5, live 4.
  const int types[] = {1, 2, 3, 5, 4, 4};
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(U16(f, 256 + 2 * i), expectOffsets[i]);
    // Offsets here stay below 65536, so every high entry is 0.
    EXPECT_EQ(U16(f, 12256 + 2 * i), 0);
    const size_t r = data + expectOffsets[i];
    EXPECT_EQ(f[r + 2], types[i]);
    EXPECT_EQ(f[r + 3], 0);
  }
  EXPECT_EQ(U16(f, 256 + 2 * n), 0) << "unused low entries stay 0";
  // Status: port, then the status text; settings: the image; live: block bytes 0..149.
  EXPECT_EQ(f[data + 8], 5);
  EXPECT_STREQ(f.c_str() + data + 9, "Unit = IGN   RSKEY=105.00");
  // Settings records carry the 1050 image bytes after an 8-byte record header (1058 - 8).
  EXPECT_EQ(std::memcmp(f.data() + data + 84 + 8, rig.host.image.bytes().data(), 1050), 0);
  // The second live record's time is two 385 ms steps after the recording started.
  EXPECT_EQ(U32(f, data + 2470 + 4), 2u * 385);
  EXPECT_EQ(U16(f, data + 2470 + 8 + 2), 1) << "rpm of the second live block";
}

TEST(IgnLog, StoppedAtOncePlaysAsLengthOne) {
  for (const bool copyValid : {true, false}) {
    Rig rig;
    rig.host.copyValid = copyValid;
    rig.Record(0);
    const LogFile lf = rig.Load();
    // With no valid unit copy its record is left out, leaving three snapshot records.
    EXPECT_EQ(lf.Count(), copyValid ? 4 : 3);
    ASSERT_TRUE(rig.player.StartPlayback(rig.path));
    // A file with only the snapshot still has length 1; position 0 is the snapshot itself.
    EXPECT_EQ(rig.player.Length(), 1);
    EXPECT_EQ(rig.host.settingsApplied, 1);
    EXPECT_EQ(rig.host.unitCopies, copyValid ? 1 : 0);
    EXPECT_EQ(rig.host.playedImage, rig.host.image);
    rig.player.Tick();
    EXPECT_EQ(rig.player.State(), PLAYER_PLAYING_PAUSED);
    // Playback reaching the end pauses the player; with only the snapshot, the bar's maximum is 0.
    EXPECT_EQ(rig.player.Controls().barMax, 0);
  }
}

TEST(IgnLog, PlaybackAppliesRecordsWhenTheyAreDue) {
  Rig rig;
  rig.Record(5, 1000);
  ASSERT_TRUE(rig.player.StartPlayback(rig.path));
  // A tick between records leaves the player box alone.
  const struct {
    // advanceMs adds up: records are due at 1000, 2000, ... 5000 ms, so totals of 500, 1100, 1155,
    // 3155 and 13155 ms give positions 0, 1, 1, 3 and 5.
    int advanceMs, position, played;
    bool changed;
  } steps[] = {{500, 0, 0, false},
               {600, 1, 1, true},
               {55, 1, 1, false},
               {2000, 3, 3, true},
               {10000, 5, 5, true}};
  for (const auto& s : steps) {
    const int changesBefore = rig.host.changes;
    rig.clock.now += s.advanceMs;
    rig.player.Tick();
    EXPECT_EQ(rig.player.Position(), s.position) << "after " << s.advanceMs;
    EXPECT_EQ(static_cast<int>(rig.host.played.size()), s.played);
    // PlayerChanged is only called when the position moves, not on every tick.
    EXPECT_EQ(rig.host.changes != changesBefore, s.changed) << "after " << s.advanceMs;
  }
  EXPECT_EQ(rig.player.State(), PLAYER_PLAYING_PAUSED) << "the end pauses";
  // Play from the end starts again from the beginning.
  rig.player.Resume();
  EXPECT_EQ(rig.player.State(), PLAYER_PLAYING);
  // Resume at the end restarts from position 0 and applies the settings snapshot a second time.
  EXPECT_EQ(rig.player.Position(), 0);
  EXPECT_EQ(rig.host.settingsApplied, 2) << "the snapshot again";
}

TEST(IgnLog, PausesLeaveNoGapsInRecordingOrPlayback) {
  Rig rig;
  ASSERT_TRUE(rig.player.StartRecording(rig.path));
  uint8_t live[151];
  MakeLive(live, 1);
  rig.clock.now += 100;
  rig.player.RecordLive(live);
  rig.player.Pause();
  rig.clock.now += 10'000;
  // A paused recording drops live blocks, and the 10 s pause is not counted in the record times.
  rig.player.RecordLive(live);  // not recorded while paused
  rig.player.Resume();
  rig.clock.now += 100;
  rig.player.RecordLive(live);
  ASSERT_TRUE(rig.player.Stop());
  const LogFile lf = rig.Load();
  ASSERT_EQ(lf.Count(), 6);
  // Records 0..3 are the snapshot; the two live records land at 100 and 200 ms despite the pause
  // between them.
  EXPECT_EQ(lf.Record(4).timeMs, 100u);
  EXPECT_EQ(lf.Record(5).timeMs, 200u);

  ASSERT_TRUE(rig.player.StartPlayback(rig.path));
  rig.player.Pause();
  rig.clock.now += 10'000;
  rig.player.Resume();
  rig.player.Tick();
  // Paused playback time is not counted, so the 10 s pause moves no record into due time.
  EXPECT_EQ(rig.player.Position(), 0) << "the pause does not count as playing time";
  rig.clock.now += 100;
  rig.player.Tick();
  EXPECT_EQ(rig.player.Position(), 1);
}

TEST(IgnLog, PositionBarAppliesExactlyTheRecordShown) {
  Rig rig;
  rig.Record(30);
  ASSERT_TRUE(rig.player.StartPlayback(rig.path));
  rig.player.Pause();
  for (const int p : {17, 3, 30}) {
    rig.host.played.clear();
    // Jumping to position p applies only live record p - 1, not the ones before it.
    rig.player.SetPosition(p);
    uint8_t want[151];
    MakeLive(want, p - 1);
    ASSERT_EQ(rig.host.played.size(), 1u) << "only record " << p;
    EXPECT_EQ(rig.host.played[0], Decoded(want));
    EXPECT_EQ(rig.player.Controls().barPosition, p);
  }
  const int before = rig.host.settingsApplied;
  rig.host.played.clear();
  // Position 0 reapplies the snapshot and no live block.
  rig.player.SetPosition(0);
  EXPECT_EQ(rig.host.settingsApplied, before + 1) << "position 0 applies the snapshot";
  EXPECT_TRUE(rig.host.played.empty());
}

TEST(IgnLog, OffsetsAboveSixteenBitsAndShortHighTablesPlay) {
  Rig rig;
  rig.Record(1000);  // about 160 kB of data
  std::string f = ReadAll(rig.path);
  const int n = U16(f, 254);
  // 1000 live records of 158 bytes pass 65535 bytes of data, so the last offsets have nonzero high
  // entries.
  ASSERT_GT(U16(f, 12256 + 2 * (n - 1)), 1) << "the last offsets need the high table";
  const LogFile whole = rig.Load();
  // High table cut to k entries: header length and data move with it.
  for (const int k : {n, 500, 1, 0}) {
    // Keeps only k high entries and closes the gap, then rewrites the header length at bytes 0..1
    // to 12256 + 2k.
    std::string cut = f.substr(0, 12256 + 2 * k) + f.substr(12256 + 2 * n);
    cut[0] = static_cast<char>((12256 + 2 * k) & 0xFF);
    cut[1] = static_cast<char>((12256 + 2 * k) >> 8);
    LogFile lf;
    ASSERT_TRUE(lf.Load({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()}).ok()) << k;
    for (int i = 0; i < n; ++i) {
      // Every offset still matches the whole file, even with k = 0, so the loader recovers the
      // missing high parts.
      ASSERT_EQ(lf.Offset(i), whole.Offset(i)) << "entries " << k << " record " << i;
    }
    const std::string name = rig.dir.File("cut.ignlog");
    ASSERT_TRUE(files::WriteFileSafely(name, cut));
    FakeHost host;
    // A fresh host and player check that the cut file plays to the last record, MakeLive(999).
    Player p(host, rig.clock, "");
    ASSERT_TRUE(p.StartPlayback(name));
    p.SetPosition(p.Length() - 1);
    uint8_t want[151];
    MakeLive(want, 999);
    EXPECT_EQ(host.played.back(), Decoded(want));
  }
}

TEST(IgnLog, ViewRecordsOnlyOnChange) {
  Rig rig;
  ASSERT_TRUE(rig.player.StartRecording(rig.path));
  rig.player.RecordView();
  rig.host.view.page = 3;
  // The first RecordView matches the snapshot view and is not written; the page change is.
  rig.player.RecordView();
  // Repeating an unchanged view writes nothing.
  rig.player.RecordView();
  rig.host.view.sheets[2] = 1;
  rig.host.view.editors[2] = 7;
  rig.player.RecordView();
  ASSERT_TRUE(rig.player.Stop());
  const LogFile lf = rig.Load();
  // Four snapshot records plus the two view changes.
  ASSERT_EQ(lf.Count(), 6);
  ASSERT_TRUE(rig.player.StartPlayback(rig.path));
  rig.player.SetPosition(2);
  // Two views are applied by position 2, and the last one is the view as last changed.
  ASSERT_EQ(rig.host.views.size(), 2u);
  EXPECT_EQ(rig.host.views.back(), rig.host.view);
}

TEST(IgnLog, EditsRecordedMidwayReplaceTheImageOnPlayback) {
  Rig rig;
  const settings::SettingsImage before = rig.host.image;
  ASSERT_TRUE(rig.player.StartRecording(rig.path));
  rig.clock.now += 500;
  rig.host.image.setB(settings::AdrbBaseAdvance, 17);
  rig.player.RecordSettings();
  ASSERT_TRUE(rig.player.Stop());
  ASSERT_TRUE(rig.player.StartPlayback(rig.path));
  EXPECT_EQ(rig.host.playedImage, before);
  rig.clock.now += 499;
  rig.player.Tick();
  // The settings record is due at 500 ms, so 499 ms leaves the snapshot image in place.
  EXPECT_EQ(rig.host.playedImage, before) << "not due yet";
  rig.clock.now += 1;
  rig.player.Tick();
  EXPECT_EQ(rig.host.playedImage, rig.host.image);
}

// Both limits end the recording with the message and leave a file that plays.
TEST(IgnLog, LimitsStopTheRecordingAndKeepIt) {
  for (const bool settingsRecords : {false, true}) {
    Rig rig;
    ASSERT_TRUE(rig.player.StartRecording(rig.path));
    uint8_t live[151];
    int added = 0;
    // The 7000-block bound only keeps the loop finite if the limit never stops the recording.
    while (rig.player.Recording() && added < 7000) {
      rig.clock.now += 10;
      MakeLive(live, added++);
      if (settingsRecords) {
        rig.player.RecordSettings();
      } else {
        rig.player.RecordLive(live);
      }
    }
    EXPECT_EQ(rig.player.State(), PLAYER_IDLE);
    ASSERT_EQ(rig.host.errors.size(), 1u);
    // The error message names both limits, whichever one was reached.
    EXPECT_NE(rig.host.errors[0].find("limit of 6000 records or 2,000,000 bytes"),
              std::string::npos)
        << rig.host.errors[0];
    const LogFile lf = rig.Load();
    if (settingsRecords) {
      EXPECT_LE(lf.DataLength(), 2'000'000u);
      // Settings records are 1058 bytes each: the file stops at the last record that still fits
      // within 2,000,000 bytes.
      EXPECT_GT(lf.DataLength() + 1058, 2'000'000u);
    } else {
      EXPECT_EQ(lf.Count(), 6000);
    }
    ASSERT_TRUE(rig.player.StartPlayback(rig.path));
    rig.player.SetPosition(rig.player.Length() - 1);
    // The last position is the count without the four snapshot records.
    EXPECT_EQ(rig.player.Position(), lf.Count() - 4);
  }
}

TEST(IgnLog, FailedSaveKeepsTheRecording) {
  Rig rig;
  const std::string sub = rig.dir.File("gone");
  std::filesystem::create_directory(sub);
  ASSERT_TRUE(rig.player.StartRecording(sub + "/ride.ignlog"));
  // Removing the folder makes the save in Stop fail after recording has started.
  std::filesystem::remove(sub);
  EXPECT_FALSE(rig.player.Stop());
  // A failed save keeps the recording paused, so it can be saved again under a new path.
  EXPECT_EQ(rig.player.State(), PLAYER_RECORDING_PAUSED);
  ASSERT_EQ(rig.host.errors.size(), 1u);
  rig.player.SetRecordingPath(rig.path);
  EXPECT_TRUE(rig.player.Stop());
  EXPECT_EQ(rig.Load().Count(), 4);
}

TEST(IgnLog, UnwritableFolderLeavesThePlayerIdle) {
  Rig rig;
  EXPECT_FALSE(rig.player.StartRecording("/nonexistent-folder/ride.ignlog"));
  EXPECT_FALSE(rig.player.StartPlayback(rig.dir.File("missing.ignlog")));
  EXPECT_EQ(rig.player.State(), PLAYER_IDLE);
  // These failures leave the player idle without showing an error to the host.
  EXPECT_TRUE(rig.host.errors.empty());
}

// Damaged files are refused with a message and nothing is read outside them.
TEST(IgnLog, DamagedFilesAreRefused) {
  Rig rig;
  rig.Record(3);
  const std::string good = ReadAll(rig.path);
  auto put16 = [](std::string& f, size_t at, int v) {
    f[at] = static_cast<char>(v & 0xFF);
    f[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  };
  // The data area starts after the header and seven high entries (three live records plus the four
  // snapshot records).
  const size_t data = 12256 + 2 * 7;
  const struct {
    const char* what;
    void (*damage)(std::string&, decltype(put16)&);
    LoadStatus status;
    const char* message;
  } cases[] = {
      {"cut in the header", [](std::string& f, auto&) { f.resize(12000); }, LoadStatus::TooShort,
       "header does not match"},
      {"cut in the data", [](std::string& f, auto&) { f.resize(f.size() - 1); },
       LoadStatus::BadDataArea, "header does not match"},
      {"odd header length", [](std::string& f, auto& p) { p(f, 0, 12257); }, LoadStatus::BadHeader,
       "header does not match"},
      {"6001 records", [](std::string& f, auto& p) { p(f, 254, 6001); }, LoadStatus::BadHeader,
       "header does not match"},
      {"snapshot beyond the count", [](std::string& f, auto& p) { p(f, 252, 8); },
       LoadStatus::BadHeader, "header does not match"},
      {"offset outside", [](std::string& f, auto& p) { p(f, 256 + 12, 60000); },
       LoadStatus::BadRecord, "record 6 lies outside"},
      {"live record too short", [](std::string& f, auto& p) { p(f, 12256 + 14 + 2312, 100); },
       LoadStatus::BadRecord, "record 4 lies outside"},
      {"other key", [](std::string& f, auto& p) { p(f, 60, 104); }, LoadStatus::KeyMismatch,
       "RS keys are not equal (104!=105)"},
      {"other key and layout",
       [](std::string& f, auto& p) {
         p(f, 60, 107);
         p(f, 0, 3);
       },
       LoadStatus::KeyMismatch, "RS keys are not equal (107!=105)"},
  };
  (void)data;
  // Each case damages a fresh copy of the good file and checks both LogFile::Load and
  // StartPlayback.
  for (const auto& c : cases) {
    std::string f = good;
    c.damage(f, put16);
    LogFile lf;
    const LoadResult r = lf.Load({reinterpret_cast<const uint8_t*>(f.data()), f.size()});
    EXPECT_EQ(r.status, c.status) << c.what;
    const std::string name = rig.dir.File("bad.ignlog");
    ASSERT_TRUE(files::WriteFileSafely(name, f));
    rig.host.errors.clear();
    EXPECT_FALSE(rig.player.StartPlayback(name)) << c.what;
    EXPECT_EQ(rig.player.State(), PLAYER_IDLE);
    ASSERT_EQ(rig.host.errors.size(), 1u) << c.what;
    EXPECT_NE(rig.host.errors[0].find(c.message), std::string::npos) << rig.host.errors[0];
    // The message starts with the resolved error title, "Error: ".
    EXPECT_EQ(rig.host.errors[0].rfind("Error: ", 0), 0u);
  }
}

TEST(IgnLog, ButtonsAndLabelsFollowTheState) {
  // The playback labels show the recording's start time in local time, so UTC fixes the expected
  // strings.
  setenv("TZ", "UTC", 1);
  tzset();
  Rig rig;
  const struct {
    int state;
    bool record, play, pause, stop, bar;
    const char* label;
  } want[] = {
      {PLAYER_IDLE, true, true, false, false, false, ""},
      {PLAYER_RECORDING, false, false, true, true, false, "Recording (5) 2 seconds"},
      {PLAYER_RECORDING_PAUSED, true, false, false, true, false, "Recording (5) - pause"},
      {PLAYER_PLAYING, false, false, true, true, true, "Play (0) 2023_11_14 22:13:20.00"},
      {PLAYER_PLAYING_PAUSED, false, true, false, true, true,
       "Play (1) - pause 2023_11_14 22:13:22.50"},
  };
  uint8_t live[151];
  MakeLive(live, 1);
  // The rows run in order and each builds on the state left by the one before.
  for (const auto& w : want) {
    switch (w.state) {
      case PLAYER_RECORDING:
        ASSERT_TRUE(rig.player.StartRecording(rig.path));
        // 2500 ms into recording shows as "2 seconds"; the count 5 is the four snapshot records
        // plus one live record.
        rig.clock.now += 2500;
        rig.player.RecordLive(live);
        break;
      case PLAYER_RECORDING_PAUSED:
        rig.player.Pause();
        break;
      case PLAYER_PLAYING:
        ASSERT_TRUE(rig.player.Stop());
        ASSERT_TRUE(rig.player.StartPlayback(rig.path));
        break;
      case PLAYER_PLAYING_PAUSED:
        // The single live record, 2.5 s into the file, is applied and the end pauses the player.
        rig.clock.now += 5000;
        rig.player.Tick();
        break;
      default:
        break;
    }
    ASSERT_EQ(rig.player.State(), w.state);
    const PlayerControls c = rig.player.Controls();
    EXPECT_EQ(c.record, w.record) << w.state;
    EXPECT_EQ(c.play, w.play) << w.state;
    EXPECT_EQ(c.pause, w.pause) << w.state;
    EXPECT_EQ(c.stop, w.stop) << w.state;
    EXPECT_EQ(c.barVisible, w.bar) << w.state;
    EXPECT_EQ(c.positionVisible, w.state != PLAYER_IDLE);
    EXPECT_STREQ(c.position, w.label);
  }
}

TEST(IgnLog, ResaveOfALoadedFileLoadsTheSameRecords) {
  Rig rig;
  rig.Record(600);
  std::string f = ReadAll(rig.path);
  // Drop the high table: the re-save writes it whole.
  std::string cut = f.substr(0, 12256) + f.substr(12256 + 2 * U16(f, 254));
  cut[0] = static_cast<char>(12256 & 0xFF);
  cut[1] = static_cast<char>(12256 >> 8);
  LogFile a;
  ASSERT_TRUE(a.Load({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()}).ok());
  std::string again;
  a.Serialize(again);
  // Serialize writes the full high table again, so the re-save matches the original file byte for
  // byte.
  EXPECT_EQ(again, f);
}

}  // namespace
}  // namespace ravset::monitor::testing
