// The recording loader under any bytes: no crash, no access outside the file; a file it accepts
// has every record inside its data area, re-saves to a file that loads to the same records, and
// plays to the end and under the position bar without leaving the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "monitor/model/IgnLog.h"
#include "monitor/model/Player.h"

using namespace ravset::monitor;

namespace {

// Names the broken invariant on stderr before aborting, so a crash report says which check failed.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The test loop moves this clock forward by hand. Wall-clock seconds always read 0.
class Clock final : public PlayerClock {
 public:
  int64_t NowMs() override { return now; }
  int64_t UnixSeconds() override { return 0; }
  int64_t now = 0;
};

// Checks that every applied payload is a whole record of the file.
class Host final : public PlayerHost {
 public:
  const ravset::settings::SettingsImage& Settings() override { return image_; }
  bool UnitCopyValid() override { return false; }
  const ravset::settings::SettingsImage& UnitCopy() override { return image_; }
  int StatusPort() override { return 0; }
  std::string_view StatusText() override { return {}; }
  ViewState CurrentView() override { return {}; }
  // Each payload's size is checked, then one of its bytes is added to the sum. Touching the bytes
  // this way lets the sanitizer catch a span that points outside the loaded data.
  void ApplySettings(std::span<const uint8_t> im) override {
    if (im.size() != 1050) Fail("settings payload size");
    sum_ += im[1049];
  }
  void ApplyUnitCopy(std::span<const uint8_t> im) override {
    if (im.size() != 1050) Fail("unit copy payload size");
    sum_ += im[0];
  }
  void ApplyLive(const uint8_t* live) override { sum_ += live[149]; }
  void ApplyView(const ViewState& v) override { sum_ += v.page; }
  void PlayerChanged() override {}
  void ShowError(std::string_view, std::string_view) override {}

 private:
  ravset::settings::SettingsImage image_;
  unsigned sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogFile f;
  // Inputs the loader rejects end here. Only accepted files must meet the checks below.
  if (!f.Load({data, size}).ok()) return 0;
  if (f.Count() < 1 || f.Count() > kLogMaxRecords || f.SnapshotCount() > f.Count()) Fail("counts");
  for (int i = 0; i < f.Count(); ++i) {
    const LogRecord r = f.Record(i);
    // Each record's header and payload must end inside DataLength. Records whose type has a
    // RecordLength of 0 skip the exact-length check.
    if (f.Offset(i) + kRecordHead + r.payload.size() > f.DataLength()) Fail("record outside");
    if (RecordLength(r.type) != 0 &&
        r.payload.size() + kRecordHead != static_cast<size_t>(RecordLength(r.type)))
      Fail("record length");
  }

  // Serializing and loading again must reproduce the header fields and every record byte for byte.
  std::string again;
  f.Serialize(again);
  LogFile g;
  if (!g.Load({reinterpret_cast<const uint8_t*>(again.data()), again.size()}).ok())
    Fail("re-save does not load");
  if (g.Count() != f.Count() || g.SnapshotCount() != f.SnapshotCount() ||
      g.StartSeconds() != f.StartSeconds() || g.Ident() != f.Ident())
    Fail("re-save header");
  for (int i = 0; i < f.Count(); ++i) {
    const LogRecord a = f.Record(i), b = g.Record(i);
    if (a.type != b.type || a.timeMs != b.timeMs || a.payload.size() != b.payload.size() ||
        std::memcmp(a.payload.data(), b.payload.data(), a.payload.size()) != 0)
      Fail("re-save record");
  }

  Clock clock;
  Host host;
  // The player is given an empty path, and any file that loaded must start playing.
  Player p(host, clock, "");
  if (!p.StartPlayback(f, "fuzz")) Fail("accepted file does not play");
  // The clock steps are 1, 2, 4 and so on up to 2^23 ms, then start again at 1. There are at most
  // 64 ticks, and the loop stops as soon as playback leaves the playing state.
  for (int step = 0; step < 64 && p.State() == PLAYER_PLAYING; ++step) {
    clock.now += 1 << (step % 24);
    p.Tick();
  }
  // The positions tried are both ends, the middle, one past the end and a negative value. Only the
  // last one, -3, is checked, and it must end up clamped into 0..Length()-1.
  for (int q : {0, 1, p.Length() / 2, p.Length() - 1, p.Length() + 5, -3}) p.SetPosition(q);
  if (p.Position() < 0 || p.Position() > p.Length() - 1) Fail("position outside the length");
  return 0;
}
