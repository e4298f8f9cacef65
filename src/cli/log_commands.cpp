// Recordings on the command line: `live --record` writes one (LiveRecording), `log` prints one.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "CliCommand.h"
#include "LogRecording.h"
#include "files/SafeFile.h"
#include "monitor/model/IgnLog.h"
#include "monitor/model/Player.h"
#include "monitor/model/RecordCsv.h"
#include "text/BuildInfo.h"
#include "text/LangText.h"

namespace ravset::cli {

using namespace ravset::monitor;

namespace {

// Status 1 means the file could not be opened or is no regular file; status 2 covers both a usage
// error and a recording that fails to load.
constexpr int kExitFailed = 1;
constexpr int kExitDamaged = 2;

class SteadyClock final : public PlayerClock {
 public:
  // Monotonic milliseconds, so elapsed times in a recording do not jump when the wall clock is
  // changed; UnixSeconds is wall-clock time instead.
  int64_t NowMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  int64_t UnixSeconds() override { return static_cast<int64_t>(std::time(nullptr)); }
};

// The session as the recorder sees it: the unit's settings, no pages.
class CliHost final : public PlayerHost {
 public:
  // Settings and UnitCopy return the same image and the copy always counts as valid, so the
  // recording holds the unit's settings in both roles; the Apply and change hooks do nothing
  // because nothing is played back here.
  const settings::SettingsImage& Settings() override { return image; }
  bool UnitCopyValid() override { return true; }
  const settings::SettingsImage& UnitCopy() override { return image; }
  int StatusPort() override { return port; }
  std::string_view StatusText() override { return unit; }
  ViewState CurrentView() override { return {}; }
  void ApplySettings(std::span<const uint8_t>) override {}
  void ApplyUnitCopy(std::span<const uint8_t>) override {}
  void ApplyLive(const uint8_t*) override {}
  void ApplyView(const ViewState&) override {}
  void PlayerChanged() override {}
  // The title is dropped; only the text reaches stderr.
  void ShowError(std::string_view, std::string_view t) override {
    std::fprintf(stderr, "ravset2-cli: %.*s\n", static_cast<int>(t.size()), t.data());
  }

  settings::SettingsImage image;
  int port = 0;
  std::string unit;
};

}  // namespace

// host and clock are declared before player, so both exist when player is constructed with
// references to them.
struct LiveRecording::Impl {
  CliHost host;
  SteadyClock clock;
  Player player{host, clock, IdentText(text::ProgramBuildDate())};
};

LiveRecording::LiveRecording() : impl_(std::make_unique<Impl>()) {}
LiveRecording::~LiveRecording() = default;

bool LiveRecording::Start(const std::string& path, const settings::SettingsImage& unitSettings,
                          int port, std::string_view unitText) {
  // The host is filled before StartRecording, so anything the player asks the host from then on
  // answers with this unit's settings, port and name.
  impl_->host.image = unitSettings;
  impl_->host.port = port;
  impl_->host.unit = std::string(unitText);
  if (impl_->player.StartRecording(path)) return true;
  std::fprintf(stderr, "ravset2-cli: %s: cannot be created\n", path.c_str());
  return false;
}

// RunLive calls this only when --record was given, once for each new live block.
void LiveRecording::Live(const uint8_t* live151) {
  impl_->player.RecordLive(live151);
}

bool LiveRecording::Recording() const {
  return impl_->player.Recording();
}

// Returns true when nothing is recording, whether it never started or a limit already ended it;
// false only when Stop fails. The count and name are taken before Stop for the summary line.
bool LiveRecording::Finish() {
  if (!impl_->player.Recording()) return true;  // ended at a limit, already saved
  const int records = impl_->player.RecordCount();
  const std::string path = impl_->player.FileName();
  if (!impl_->player.Stop()) return false;
  std::fprintf(stderr, "%s: %i records\n", path.c_str(), records);
  return true;
}

namespace {

// --csv may appear anywhere; the first word that is not an option becomes the path, and a second
// path or any other option clears it, giving the usage message. A lone "-" counts as a path,
// because only words longer than one character are options.
int RunLog(std::span<const std::string> args, const Options&) {
  bool csv = false;
  std::string path;
  for (const std::string& a : args) {
    if (a == "--csv") {
      csv = true;
    } else if (path.empty() && !(a.size() > 1 && a[0] == '-')) {
      path = a;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli log FILE.ignlog [--csv]\n");
    return kExitDamaged;
  }
  std::string bytes;
  // A file over kLogMaxFile is not refused here: it becomes LoadStatus::TooLarge below and is
  // reported with status 2 like a damaged recording.
  const files::ReadStatus rs = files::ReadFileBounded(path, kLogMaxFile, bytes);
  // A pipe or device is refused unread, not reported as a damaged recording.
  if (rs == files::ReadStatus::CannotOpen || rs == files::ReadStatus::NotRegular) {
    std::fprintf(stderr, "ravset2-cli: %s: %s\n", path.c_str(), files::ReadStatusText(rs));
    return kExitFailed;
  }
  LogFile f;
  const LoadResult r = rs == files::ReadStatus::TooLarge
                           ? LoadResult{LoadStatus::TooLarge, 0}
                           : f.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!r.ok()) {
    const std::string m = LoadMessage(r);
    std::fprintf(stderr, "ravset2-cli: %s: %s\n", path.c_str(), m.c_str());
    return kExitDamaged;
  }
  // Only live records become CSV rows, with the time turned from milliseconds into seconds (1500
  // ms gives 1.5); all other record types are skipped.
  if (csv) {
    const std::string_view h = RecordCsvHeader();
    std::printf("%.*s\n", static_cast<int>(h.size()), h.data());
    char row[256];
    for (int i = 0; i < f.Count(); ++i) {
      const LogRecord rec = f.Record(i);
      if (rec.type != RecLive) continue;
      const int n = FormatRecordCsv(row, sizeof row, rec.payload.data(), rec.timeMs / 1000.0);
      std::printf("%.*s\n", n, row);
    }
    return 0;
  }
  // One counter per record type; any type above RecView goes to slot 0 and is printed as "other"
  // only when nonzero.
  int byType[6] = {};
  uint32_t lastMs = 0;
  std::string unit;
  int port = 0;
  for (int i = 0; i < f.Count(); ++i) {
    const LogRecord rec = f.Record(i);
    ++byType[rec.type <= RecView ? rec.type : 0];
    // The duration is the largest timestamp, not the last one, so a record written out of order
    // cannot shorten it.
    lastMs = std::max(lastMs, rec.timeMs);
    // Only the first status record is used: its first byte is the port number, and the unit name
    // runs from the next byte to a zero byte or the payload's end.
    if (rec.type == RecStatus && unit.empty()) {
      port = rec.payload[0];
      for (size_t k = 1; k < rec.payload.size() && rec.payload[k] != 0; ++k)
        unit += static_cast<char>(rec.payload[k]);
    }
  }
  const time_t start = static_cast<time_t>(f.StartSeconds());
  struct tm tm {};
  localtime_r(&start, &tm);
  char when[40];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
  const std::string ident(f.Ident());
  std::printf("file: %s\n", path.c_str());
  std::printf("program: %s\n", ident.c_str());
  std::printf("unit key: %i\n", f.Key());
  // Without a status record this prints "-" and port 0.
  std::printf("unit: %s (COM%i)\n", unit.empty() ? "-" : unit.c_str(), port);
  std::printf("started: %s\n", when);
  std::printf("duration: %.3f s\n", lastMs / 1000.0);
  std::printf("records: %i (opening snapshot %i)\n", f.Count(), f.SnapshotCount());
  static const char* kNames[] = {"other", "status", "settings", "unit copy", "live", "view"};
  for (int t = 1; t <= 5; ++t) std::printf("  %s: %i\n", kNames[t], byType[t]);
  if (byType[0] != 0) std::printf("  %s: %i\n", kNames[0], byType[0]);
  return 0;
}

// Registration happens during static initialization, so main finds the command through the
// registry.
const Registrar r_log{
    {"log", "log FILE.ignlog [--csv]   print a recording: summary, or the live records as CSV",
     &RunLog}};

}  // namespace
}  // namespace ravset::cli
