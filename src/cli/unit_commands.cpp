// Unit commands: info, read, verify, program, reset, live. Each drives the port search and the
// sequencer on the 55 ms tick, headless, and prints the connection and job messages in English.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "CliCommand.h"
#include "LogRecording.h"
#include "files/AppSettings.h"
#include "files/Backups.h"
#include "files/IgnReader.h"
#include "files/IgnWriter.h"
#include "files/SafeFile.h"
#include "link/CCOMCOM.h"
#include "link/PosixSerial.h"
#include "link/Sequencer.h"
#include "link/StepWait.h"
#include "link/TickDriver.h"
#include "link/UnitInfo.h"
#include "monitor/model/LiveDecoder.h"
#include "settings/Defaults.h"
#include "settings/ValueRules.h"
#include "text/LangText.h"
#include "text/Messages.h"

namespace ravset::cli {
namespace {

using namespace ravset::link;
using settings::SettingsImage;

// Status 1 is a failure with the unit, a port or a file; status 2 is bad usage. kConnectSeconds is
// the default wait for a unit; kJobSeconds limits each request.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kConnectSeconds = 30;
constexpr int kJobSeconds = 60;

// Set by the signal handler and read in Until, which then returns false, so a command stops at its
// next tick and still runs its own cleanup, such as finishing a recording.
std::atomic<bool> g_interrupted{false};

void OnSignal(int) {
  g_interrupted.store(true);
}

// Prints what the window would show, in English, once per change of a line.
class PrintingView final : public SequencerView {
 public:
  void ShowMessage(int line, std::string_view langText, int32_t, uint32_t, uint32_t, int) override {
    if (langText.empty() || line < 1 || line > 4) return;
    const std::string_view text = text::ResolveLangText(langText, text::kEnglish);
    if (last_[line] == text) return;
    last_[line] = std::string(text);
    shown.push_back(last_[line]);
    if (!quiet) std::fprintf(stdout, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
  }
  void SetGauge(int, uint32_t) override {}
  void SetPortLabel(std::string_view) override {}
  void SetKeyText(std::string_view, bool) override {}
  void RefreshTitleAndStatus() override {}
  void RefreshComparison() override {}
  void SettingsReadFromUnit() override {}
  void ClearFileName() override {}
  // Each box also counts as an end in Connect and Run, where boxes > 0 means failure unless the
  // success message was seen.
  void MessageBox(std::string_view t) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(t.size()), t.data());
    ++boxes;
  }
  void InfoBlockRead(const uint8_t*) override {}
  // A running count rather than a flag: RunInfo and RunLive wait for it to change.
  void LiveBlockTaken(const uint8_t*) override { ++live_blocks; }

  // Searches everything shown since the last Forget, so an end message that a later text replaced
  // on its line is still found.
  bool Saw(std::string_view text) const {
    for (const std::string& s : shown)
      if (s == text) return true;
    return false;
  }
  // Called before each request so that messages left from earlier work, such as the check's
  // "Verify: OK", cannot end the new job.
  void Forget() {
    shown.clear();
    for (std::string& l : last_) l.clear();
  }

  std::vector<std::string> shown;
  int boxes = 0;
  long live_blocks = 0;
  bool quiet = false;

 private:
  std::string last_[5];
};

// The link, the sequencer and the tick, for one command.
class Session {
 public:
  // seq_ and ticks_ take references to link_, view_ and image_, which are declared earlier and so
  // already constructed. A COMn word sets PortChoice to n (COM7 gives 7); a path becomes an extra
  // port. A bad word or path is only noted here, the last one winning, and PortsProblem reports
  // it. With several COM words the last sets PortChoice.
  explicit Session(const Options& opts) : seq_(link_, view_, image_), ticks_(link_, seq_) {
    link_.SetStepSink(&stepWait_);
    int paths = 0;
    int path_port = 0;
    for (const std::string& p : opts.ports) {
      if (IsComWord(p)) {
        const int n = std::atoi(p.c_str() + 3);
        if (n < 1 || n > 255) {
          bad_port_ = p;
          continue;
        }
        link_.PortChoice = n;
      } else {
        const int n = link_.AddExtraPort(p);
        if (n == 0) {
          bad_port_ = p;
          continue;
        }
        ++paths;
        path_port = n;
        paths_.push_back(p);
      }
    }
    // One device named: the search stays on it.
    if (paths == 1 && link_.PortChoice == 0) link_.PortChoice = path_port;
  }

  // 0 when the ports given can be tried, else the exit status after saying
  // why: a bad name, a path that is no serial device, a device another
  // program holds.
  int PortsProblem() const {
    // The bad name is reported first, then each path in the order given, stopping at the first
    // problem: a non-serial path is bad usage, a busy one a failure.
    if (!bad_port_.empty()) {
      std::fprintf(stderr, "ravset2-cli: --port %s: not a device path or COM1..COM255\n",
                   bad_port_.c_str());
      return kExitUsage;
    }
    for (const std::string& p : paths_) {
      const SerialError e = link::CheckSerialPort(p);
      if (e == SerialError::NotSerial) {
        std::fprintf(stderr, "ravset2-cli: --port %s: not a serial device\n", p.c_str());
        return kExitUsage;
      }
      if (e == SerialError::Busy) {
        PrintBusy(p);
        return kExitFailed;
      }
    }
    return 0;
  }

  static void PrintBusy(const std::string& path) {
    // With no holder found, the message names "another program".
    const std::string holder = link::SerialPortHolder(path);
    std::fprintf(stderr, "ravset2-cli: %s: busy, held by %s\n", path.c_str(),
                 holder.empty() ? "another program" : holder.c_str());
  }

  // Ticks until `done` holds; false on the time limit or an interrupt. The sequencer runs on
  // every second 55 ms tick and at once when the link has news; `done` is asked after each step,
  // so a state that lasts one step is seen.
  template <typename F>
  bool Until(F done, int seconds) {
    // The limit is in ticks: at the 55 ms tick, 30 s gives 30000 / 55 = 545 ticks beyond the
    // current count.
    const int32_t limit = ticks_.Count() + seconds * 1000 / kTickMs;
    while (!done()) {
      if (g_interrupted.load() || ticks_.Count() > limit) return false;
      // Each deadline counts from start_ and the tick number, not from now, so time spent in steps
      // does not push later ticks back.
      const auto due =
          start_ + std::chrono::milliseconds(static_cast<int64_t>(ticks_.Count() + 1) * kTickMs);
      bool held = false;
      // While the link has news before the deadline, one step runs at once and done is checked
      // after it; a timed-out wait falls through to the regular tick.
      while (!held && stepWait_.WaitUntil(due)) {
        ticks_.StepNow();
        held = done();
      }
      if (held) return true;
      ticks_.Tick();
    }
    return true;
  }

  // Connected and checked. Prints why not.
  bool Connect() {
    // RAVSET2_CONNECT_SECONDS overrides the wait only for 1 to 3600 seconds; text that is not a
    // number gives 0, which keeps the default.
    int seconds = kConnectSeconds;
    if (const char* env = std::getenv("RAVSET2_CONNECT_SECONDS")) {
      const int n = std::atoi(env);
      if (n > 0 && n <= 3600) seconds = n;
    }
    const bool ok = Until(
        [&] {
          // Ends on a message box, a check error, or a valid unit copy once the state has left
          // SEQ_NO_UNIT.
          return view_.boxes > 0 || view_.Saw("Checking error !") ||
                 (seq_.SeqState != SEQ_NO_UNIT && seq_.UnitCopyValid());
        },
        seconds);
    // Success needs a valid unit copy even when the wait ended; the wait for idle or polling is
    // capped at 5 s and its result is ignored.
    if (ok && seq_.UnitCopyValid()) {
      // Idle before a command, so that its messages follow the check's.
      Until([&] { return seq_.SeqState == SEQ_IDLE || seq_.SeqState == SEQ_POLL; }, 5);
      return true;
    }
    // A failed check is told apart from finding no unit, and an interrupt prints nothing more.
    if (view_.boxes > 0 || view_.Saw("Checking error !")) {
      std::fprintf(stderr, "ravset2-cli: the unit did not pass the check\n");
      return false;
    }
    if (g_interrupted.load()) return false;
    std::fprintf(stderr, "ravset2-cli: no unit found within %i s\n", seconds);
    // Every port number 1 to 255 is scanned for an open error, to explain a permission or busy
    // port that kept the search from finding a unit.
    for (int n = 1; n <= 255; ++n) {
      const SerialError e = link_.Port(n).OpenError.load();
      if (e == SerialError::Permission) {
        std::fprintf(stderr,
                     "ravset2-cli: %s: permission denied (join the dialout group and log in "
                     "again)\n",
                     link_.Port(n).Path);
      } else if (e == SerialError::Busy) {
        PrintBusy(link_.Port(n).Path);
      }
    }
    return false;
  }

  // Runs a request until one of the end messages; true when it was `ok`.
  bool Run(int32_t request, const char* ok, std::initializer_list<const char*> errors) {
    // Ends on the ok text, any error text, a message box or a lost connection. The result depends
    // only on whether the ok text was seen, so ok wins even if an error text or a box also
    // appeared.
    view_.Forget();
    seq_.Request(request);
    const bool ended = Until(
        [&] {
          if (view_.Saw(ok) || !seq_.Connected()) return true;
          for (const char* e : errors)
            if (view_.Saw(e)) return true;
          return view_.boxes > 0;
        },
        kJobSeconds);
    if (view_.Saw(ok)) return true;
    // A timeout prints its own line, an interrupt does not; a lost unit is reported in both cases.
    if (!ended && !g_interrupted.load()) std::fprintf(stderr, "ravset2-cli: no end in time\n");
    if (!seq_.Connected()) std::fprintf(stderr, "ravset2-cli: the unit was lost\n");
    return false;
  }

  StepWait stepWait_;  // before the link, so it outlives the engine thread
  CCOMCOM link_;
  PrintingView view_;
  SettingsImage image_;
  // seq_ and ticks_ come after the members they are built from; moving them above link_, view_ or
  // image_ would hand them unconstructed objects.
  Sequencer seq_;
  TickDriver ticks_;
  // The tick deadlines in Until count from this instant.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::string bad_port_;
  std::vector<std::string> paths_;  // device paths given with --port
};

SettingsImage StartImage() {
  // Load rebuilds from this image each time, so whatever LoadIgnText does not overwrite keeps
  // these values.
  SettingsImage im;
  im.setB(settings::AdrbBike, 7);
  settings::DefaultsContext ctx;
  settings::ResetToDefaults(im, -1, ctx);
  settings::ApplyValueRules(im);
  return im;
}

// Loads a settings file as the Open command does; prints why not.
bool Load(const std::string& path, SettingsImage& im) {
  im = StartImage();
  std::string content;
  // Any read status but Ok is refused, including a file over IGN_MAX_FILE.
  if (const auto st = files::ReadFileBounded(path, files::IGN_MAX_FILE, content);
      st != files::ReadStatus::Ok) {
    std::fprintf(stderr, "ravset2-cli: %s: %s\n", path.c_str(), files::ReadStatusText(st));
    return false;
  }
  files::IgnReadOptions opts;
  // The reader's messages are printed in English on stderr.
  opts.showMessage = [](int m) {
    const auto t = text::MessageText(m, text::kEnglish);
    std::fprintf(stderr, "%.*s\n", static_cast<int>(t.size()), t.data());
  };
  const files::IgnLoadResult r = files::LoadIgnText(im, content, -1, opts);
  // Refused when the key is missing, a version was refused (refusedVersion 0 or more), or no
  // version was read.
  if (!r.read.keyFound || r.read.refusedVersion >= 0 || r.read.version == 0) {
    std::fprintf(stderr, "ravset2-cli: %s: not a settings file this program reads\n", path.c_str());
    return false;
  }
  return true;
}

// count 0 means live runs until stopped; record empty means no recording.
struct Args {
  std::vector<std::string> files;
  bool changed_only = false;
  bool no_backup = false;
  bool csv = false;
  std::string record;  // live --record FILE
  long count = 0;
  bool bad = false;
};

// Options are accepted only for the commands that allow them. --record or --count with no value
// after it falls through to the unknown-option error. --count must be an entire non-negative
// number: "5x" leaves end on 'x' and is refused, while an empty value reads as 0, no limit. A lone
// "-" is taken as a file.
Args Parse(std::span<const std::string> args, bool allow_changed, bool allow_live) {
  Args a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    if (allow_changed && s == "--changed-only") {
      a.changed_only = true;
    } else if (allow_changed && s == "--no-backup") {
      a.no_backup = true;
    } else if (allow_live && s == "--csv") {
      a.csv = true;
    } else if (allow_live && s == "--record" && i + 1 < args.size()) {
      a.record = args[++i];
    } else if (allow_live && s == "--count" && i + 1 < args.size()) {
      char* end = nullptr;
      a.count = std::strtol(args[++i].c_str(), &end, 10);
      if (!end || *end || a.count < 0) a.bad = true;
    } else if (s.size() > 1 && s[0] == '-') {
      std::fprintf(stderr, "ravset2-cli: unknown option '%s'\n", s.c_str());
      a.bad = true;
    } else {
      a.files.push_back(s);
    }
  }
  return a;
}

void InstallSignals() {
  // The flag is cleared first, so each command starts uninterrupted.
  g_interrupted.store(false);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

// ---- info ----

std::string Printable(const uint8_t* p, int n) {
  // Reads at most n bytes, stops at a 0 or 255 byte, and shows any byte outside printable ASCII as
  // '?'.
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (p[i] == 0 || p[i] == 255) break;
    s += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
  }
  return s;
}

// Looks the code up in the table; any code not in it gives "00".
const char* Month(uint8_t code) {
  static const struct {
    uint8_t code;
    const char* text;
  } kMonths[] = {{25, " 1"}, {13, " 2"}, {32, " 3"}, {35, " 4"}, {39, " 5"}, {45, " 6"},
                 {43, " 7"}, {29, " 8"}, {40, " 9"}, {38, "10"}, {51, "11"}, {12, "12"}};
  for (const auto& m : kMonths)
    if (m.code == code) return m.text;
  return "00";
}

void PrintInfo(const Session& s) {
  // Every field is read at fixed offsets of the info block.
  const auto& b = s.seq_.InfoBlock;
  const int port = s.link_.Connected.load();
  std::printf("port: COM%i (%s)\n", port, s.link_.Port(port).Path);
  std::printf("unit: %s\n", s.link_.Link.UnitName);
  std::printf("type: %i.%02i\n", b[10], b[11]);
  // Without a stored name, the name is three letters from the start plus two digits from b[3] %
  // 100: "XYZ" with 7 gives "XYZ07".
  std::string name = b[16] != 0 ? Printable(&b[16], 15) : "";
  if (name.empty()) {
    char short_name[16];
    std::snprintf(short_name, sizeof short_name, "%s%02i", Printable(&b[0], 3).c_str(), b[3] % 100);
    name = short_name;
  }
  std::printf("name: %s\n", name.c_str());
  // The day is two characters with a leading space below 10 (7 gives " 7", 23 gives "23"); the
  // year is 20 followed by b[6] % 100.
  std::printf("date: %c%c.%s.20%02i\n", b[4] >= 10 ? static_cast<char>('0' + b[4] / 10 % 10) : ' ',
              static_cast<char>('0' + b[4] % 10), Month(b[5]), b[6] % 100);
  std::printf("time: %02i:%02i\n", b[7] % 100, b[8] % 100);
  // The version is shown only when b[31] is neither 0 nor 255 and b[34] is not 255; its last
  // character is '+' when the top bit of b[31] is set, else '_'.
  if (b[31] != 0 && b[31] != 255 && b[34] != 255) {
    std::printf("version: %02i%02i%02i%c%c\n", b[34] % 100, b[33] % 100, b[32] % 100,
                static_cast<char>(b[31] & 0x7F), (b[31] & 0x80) ? '+' : '_');
  }
  if (const std::string serial = UnitSerialText(b.data()); !serial.empty())
    std::printf("serial: %s\n", serial == "none" ? "none SN" : serial.c_str());
  std::string free_text;
  bool gap = false;
  // Any run of 0 or 255 bytes between texts becomes one '~', and runs at the start or end are
  // dropped: "AB", 0, 0, "C" gives "AB~C".
  for (int i = 47; i <= 146; ++i) {
    if (b[i] == 0 || b[i] == 255) {
      gap = !free_text.empty();
      continue;
    }
    if (gap) free_text += '~';
    gap = false;
    free_text += (b[i] >= 0x20 && b[i] < 0x7F) ? static_cast<char>(b[i]) : '?';
  }
  if (!free_text.empty()) std::printf("text: %s\n", free_text.c_str());
  const uint8_t* live = s.seq_.LiveBlock.data();
  // Taken from the live block, which RunInfo waits for before printing.
  std::printf("programmings: %u\n", monitor::DecodeValues(live).programmings);
}

int RunInfo(std::span<const std::string> args, const Options& opts) {
  const Args a = Parse(args, false, false);
  if (a.bad || !a.files.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli [--port PATH|COMn] info\n");
    return kExitUsage;
  }
  InstallSignals();
  Session s(opts);
  if (const int rc = s.PortsProblem()) return rc;
  if (!s.Connect()) return kExitFailed;
  // One live block for the counters.
  s.Until([&] { return s.view_.live_blocks > 0; }, 5);
  PrintInfo(s);
  return 0;
}

// ---- read, verify, program, reset ----

int RunRead(std::span<const std::string> args, const Options& opts) {
  const Args a = Parse(args, false, false);
  if (a.bad || a.files.size() != 1) {
    std::fprintf(stderr, "usage: ravset2-cli [--port PATH|COMn] read OUT.ign\n");
    return kExitUsage;
  }
  InstallSignals();
  Session s(opts);
  if (const int rc = s.PortsProblem()) return rc;
  if (!s.Connect()) return kExitFailed;
  // The read counts as done only on "Verify: OK". image_ is the image the sequencer was built
  // with, so it then holds the unit's settings that are written out.
  if (!s.Run(REQUEST_READ, "Verify: OK", {"Read error !", "Verify error !"})) return kExitFailed;
  if (const auto r = files::WriteIgnFile(a.files[0], s.image_, files::DefaultWriteInfo()); !r) {
    std::fprintf(stderr, "ravset2-cli: %s: %s\n", a.files[0].c_str(),
                 files::SaveErrorText(r).c_str());
    return kExitFailed;
  }
  return 0;
}

int RunVerify(std::span<const std::string> args, const Options& opts) {
  const Args a = Parse(args, false, false);
  if (a.bad || a.files.size() != 1) {
    std::fprintf(stderr, "usage: ravset2-cli [--port PATH|COMn] verify IN.ign\n");
    return kExitUsage;
  }
  InstallSignals();
  Session s(opts);
  if (const int rc = s.PortsProblem()) return rc;
  // The file is loaded before the port search, so a bad file fails without touching the unit; the
  // verify compares the unit with image_.
  if (!Load(a.files[0], s.image_)) return kExitFailed;
  if (!s.Connect()) return kExitFailed;
  return s.Run(REQUEST_VERIFY, "Verify: OK", {"Verify error !"}) ? 0 : kExitFailed;
}

// The unit's settings as the check read them, into the backups of the data folder.
bool BackUp(const Session& s) {
  files::AppSettingsStore store;
  // The store's folder comes from the data folder in the environment; backupsKept from the program
  // settings is passed on to WriteBackup.
  store.Prepare(files::DataFolderFromEnvironment());
  const files::AppState app = files::LoadAppState(store.ini(), files::AppState{});
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  localtime_r(&now, &when);
  // The backup is the unit copy read during the connection check, named with the unit's serial and
  // the local time.
  const std::string path = files::WriteBackup(
      files::BackupFolder(store.files().folder), s.seq_.UnitCopy(), files::DefaultWriteInfo(),
      UnitSerialText(s.seq_.InfoBlock.data()), when, app.backupsKept);
  if (path.empty()) {
    std::fprintf(stderr,
                 "ravset2-cli: the backup could not be written into %s (--no-backup programs "
                 "without one)\n",
                 files::BackupFolder(store.files().folder).c_str());
    return false;
  }
  std::printf("backup: %s\n", path.c_str());
  return true;
}

int RunBackups(std::span<const std::string> args, const Options&) {
  // Needs no unit or port; only the backup folder is listed.
  if (!args.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli backups\n");
    return kExitUsage;
  }
  const std::string folder = files::BackupFolder(files::DataFolderFromEnvironment());
  const auto list = files::ListBackups(folder);
  if (list.empty()) std::printf("no backups in %s\n", folder.c_str());
  for (const files::BackupEntry& b : list)
    std::printf("%s  %-20s  %s\n", b.stamp.c_str(), b.serial.c_str(), b.path.c_str());
  return 0;
}

int RunProgram(std::span<const std::string> args, const Options& opts) {
  const Args a = Parse(args, true, false);
  if (a.bad || a.files.size() != 1) {
    std::fprintf(stderr,
                 "usage: ravset2-cli [--port PATH|COMn] program IN.ign [--changed-only] "
                 "[--no-backup]\n");
    return kExitUsage;
  }
  InstallSignals();
  Session s(opts);
  if (const int rc = s.PortsProblem()) return rc;
  SettingsImage wanted;
  // The file goes into wanted, not image_, so a --changed-only read can fill image_ with the
  // unit's settings without losing the file. The backup is written after connecting and before any
  // request, and its failure stops programming unless --no-backup was given.
  if (!Load(a.files[0], wanted)) return kExitFailed;
  if (!s.Connect()) return kExitFailed;
  if (!a.no_backup && !BackUp(s)) return kExitFailed;
  if (a.changed_only) {
    // The unit's settings first; then the bytes of the file that differ are the changed ones.
    if (!s.Run(REQUEST_READ, "Verify: OK", {"Read error !", "Verify error !"})) return kExitFailed;
    int changed = 0;
    // Every byte index below RS_LEN_EXE that differs is marked; then image_ takes the file and
    // ProgramAll is false, so only marked bytes are sent. The request is still run when no byte
    // differs.
    for (int i = 0; i < settings::RS_LEN_EXE; ++i) {
      if (s.image_.b(i) != wanted.b(i)) {
        s.seq_.MarkChanged(i);
        ++changed;
      }
    }
    std::printf("%i bytes differ\n", changed);
    s.image_ = wanted;
    s.seq_.ProgramAll = false;
    return s.Run(REQUEST_PROGRAM_CHANGED, "Program device: OK",
                 {"Verify error !", "Checking error !"})
               ? 0
               : kExitFailed;
  }
  s.image_ = wanted;
  // Without --changed-only, ProgramAll is set and the whole file is programmed.
  s.seq_.ProgramAll = true;
  return s.Run(REQUEST_PROGRAM, "Program device: OK", {"Verify error !", "Checking error !"})
             ? 0
             : kExitFailed;
}

int RunReset(std::span<const std::string> args, const Options& opts) {
  const Args a = Parse(args, false, false);
  if (a.bad || !a.files.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli [--port PATH|COMn] reset\n");
    return kExitUsage;
  }
  InstallSignals();
  Session s(opts);
  if (const int rc = s.PortsProblem()) return rc;
  if (!s.Connect()) return kExitFailed;
  s.seq_.RequestReset();
  bool started = false;
  // started is needed because the state may not have reached SEQ_RESET yet when the first steps
  // run; the wait ends once the state has entered it and left again, or the unit is gone.
  const bool ended = s.Until(
      [&] {
        if (s.seq_.SeqState == SEQ_RESET) started = true;
        return (started && s.seq_.SeqState != SEQ_RESET) || !s.seq_.Connected();
      },
      kJobSeconds);
  // Success needs the wait to end in time, no job failures, and the unit still connected.
  if (!ended || s.seq_.JobFailures != 0 || !s.seq_.Connected()) {
    std::fprintf(stderr, "ravset2-cli: the unit did not take the reset\n");
    return kExitFailed;
  }
  std::printf("Reset: OK\n");
  return 0;
}

// ---- live ----

void PrintLive(const uint8_t* b, double seconds, bool csv) {
  // The CSV row is prefixed with the seconds since live began.
  const monitor::LiveValues v = monitor::DecodeValues(b);
  if (csv) {
    char row[256];
    monitor::FormatLiveCsv(v, row, sizeof row);
    std::printf("%.3f,%s\n", seconds, row);
  } else {
    char adv[2][16];
    for (int c = 0; c < 2; ++c) {
      // "base" replaces the number while a channel's advanceBase flag is set.
      if (v.advanceBase[c])
        std::snprintf(adv[c], sizeof adv[c], "base");
      else
        std::snprintf(adv[c], sizeof adv[c], "%i", v.advance[c]);
    }
    const unsigned o = v.outputs;
    // The load is labelled IAP with a pressure sensor, else TP. The supply is split into volts and
    // hundredths: 12345 mV gives 12.34. The four output bits print lowest first.
    std::printf("t=%.1fs rpm=%u adv1=%s adv2=%s %s=%u (%u mV) U=%u.%02u V out=%u%u%u%u\n", seconds,
                v.rpm, adv[0], adv[1], v.pressureSensor ? "IAP" : "TP", v.load, v.sensorMv,
                v.supplyMv / 1000, v.supplyMv % 1000 / 10, o & 1, o >> 1 & 1, o >> 2 & 1,
                o >> 3 & 1);
  }
  std::fflush(stdout);
}

int RunLive(std::span<const std::string> args, const Options& opts) {
  const Args a = Parse(args, false, true);
  if (a.bad || !a.files.empty()) {
    std::fprintf(stderr,
                 "usage: ravset2-cli [--port PATH|COMn] live [--count N] [--csv] "
                 "[--record FILE.ignlog]\n");
    return kExitUsage;
  }
  InstallSignals();
  Session s(opts);
  if (const int rc = s.PortsProblem()) return rc;
  // The CSV is for spreadsheets: the messages go to stderr instead.
  s.view_.quiet = a.csv;
  if (!s.Connect()) return kExitFailed;
  LiveRecording recording;
  // Recording starts only after the unit is connected, with the unit copy from the check, the
  // connected port number and the unit's name.
  if (!a.record.empty() && !recording.Start(a.record, s.seq_.UnitCopy(), s.link_.Connected.load(),
                                            s.link_.Link.UnitName))
    return kExitFailed;
  if (a.csv) {
    const std::string_view header = monitor::LiveCsvHeader();
    std::printf("time_s,%.*s\n", static_cast<int>(header.size()), header.data());
  }
  const auto t0 = std::chrono::steady_clock::now();
  long printed = 0;
  long seen = s.view_.live_blocks;
  while (a.count == 0 || printed < a.count) {
    // Waits up to 10 s for the block counter to change. Only the newest block is printed, so
    // blocks that arrive together are printed once.
    const bool got =
        s.Until([&] { return s.view_.live_blocks != seen || !s.seq_.Connected(); }, 10);
    // An interrupt leaves the loop and finishes normally, so the exit status then depends only on
    // saving the recording.
    if (g_interrupted.load()) break;
    if (!got || !s.seq_.Connected()) {
      std::fprintf(stderr, "ravset2-cli: the unit was lost\n");
      recording.Finish();  // what was recorded is kept
      return kExitFailed;
    }
    seen = s.view_.live_blocks;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    PrintLive(s.seq_.LiveBlock.data(), t, a.csv);
    ++printed;
    if (!a.record.empty()) {
      recording.Live(s.seq_.LiveBlock.data());
      // A limit in the recorder has already saved the file; Finish below then returns true.
      if (!recording.Recording()) break;  // a limit ended and saved it
    }
  }
  // Also true when no recording was started.
  return recording.Finish() ? 0 : kExitFailed;
}

// These register in this order, which is the order help lists them in among this file's commands.
const Registrar r_info{{"info", "info                      identify the connected unit", &RunInfo}};
const Registrar r_read{
    {"read", "read OUT.ign              read the unit's settings into a file", &RunRead}};
const Registrar r_verify{
    {"verify", "verify IN.ign             compare the unit's settings with a file", &RunVerify}};
const Registrar r_program{{"program",
                           "program IN.ign [--changed-only] [--no-backup]  program a file into "
                           "the unit (backing the unit's settings up first)",
                           &RunProgram}};
const Registrar r_backups{
    {"backups", "backups                   list the backups made before programming", &RunBackups}};
const Registrar r_reset{{"reset", "reset                     restart the unit", &RunReset}};
const Registrar r_live{{"live",
                        "live [--count N] [--csv] [--record FILE.ignlog]  print or record the "
                        "unit's live data",
                        &RunLive}};

}  // namespace
}  // namespace ravset::cli
