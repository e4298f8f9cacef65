/*
 * Runs the player's state machine. Recording appends typed records (status, settings, unit copy,
 * view, live blocks) to a LogWriter, each stamped with milliseconds since the start, and Stop
 * writes them to the chosen path. Playback loads a LogFile, applies its leading snapshot records,
 * and then on each Tick applies every record whose time has come. Pause and Resume shift
 * recStartMs_ or lastStepMs_ by the paused span, so neither record times nor playback pace count
 * the pause. Position 0 is the snapshot; RecordOfPosition maps later positions to record indexes,
 * and each visible change ends in Changed().
 */
#include "monitor/model/Player.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "files/SafeFile.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {

constexpr const char* kErrorTitle = "###Error##Fehler##Chyba";
constexpr const char* kLimitText =
    "###The recording has reached its limit of 6000 records or 2,000,000 bytes and was "
    "stopped; it was saved to %s.##Die Aufzeichnung hat ihre Grenze von 6000 Einträgen oder "
    "2.000.000 Bytes erreicht und wurde beendet; sie wurde in %s gespeichert.##Záznam dosáhl "
    "limitu 6000 položek nebo 2 000 000 bajtů a byl ukončen; byl uložen do %s.";
constexpr const char* kSaveFailedText =
    "###The recording could not be written to %s. It is kept: press Stop again to choose "
    "another file.##Die Aufzeichnung konnte nicht in %s geschrieben werden. Sie bleibt "
    "erhalten: erneut Stopp drücken, um eine andere Datei zu wählen.##Záznam se nepodařilo "
    "zapsat do %s. Zůstává zachován: stiskněte znovu Stop a zvolte jiný soubor.";
constexpr const char* kRecordingText =
    "###Recording (%i) %i seconds##Aufnahme (%i) %i Sekunden##Nahrávání (%i) %i sekund";
constexpr const char* kRecordingPauseText =
    "###Recording (%i) - pause##Aufnahme (%i) - Pause##Nahrávání (%i) - pauza";
constexpr const char* kPlayText = "###Play (%i) %s##Wiedergabe (%i) %s##Přehrávání (%i) %s";
constexpr const char* kPlayPauseText =
    "###Play (%i) - pause %s##Wiedergabe (%i) - Pause %s##Přehrávání (%i) - pauza %s";

// A file can be made in the target's folder (the file itself is written only at Stop).
bool CanCreate(const std::string& path) {
  // A bare file name has an empty parent, so the probe then goes into the current directory.
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  std::string probe = (dir / ".ravset2-probe-XXXXXX").string();
  // mkstemp fills in the XXXXXX and creates the file, so success proves that a file can be made
  // there; the probe is closed and removed at once.
  const int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

std::string WithName(const char* langText, const std::string& name) {
  const std::string f(text::ResolveLangText(langText));
  // The first snprintf, with a null buffer, only measures. The string gets one extra byte for the
  // terminator, which is popped after the real write; a negative count leaves an empty string.
  const int n = std::snprintf(nullptr, 0, f.c_str(), name.c_str());
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(s.data(), s.size(), f.c_str(), name.c_str());
  s.pop_back();
  return s;
}

}  // namespace

Player::Player(PlayerHost& host, PlayerClock& clock, std::string ident)
    : host_(host), clock_(clock), ident_(std::move(ident)) {}

uint32_t Player::RecordingMs() {
  // The result is clamped at 0. Resume moves recStartMs_ forward by each pause, so paused time is
  // not counted.
  const int64_t t = clock_.NowMs() - recStartMs_;
  return static_cast<uint32_t>(t < 0 ? 0 : t);
}

bool Player::Add(uint8_t type, const uint8_t* payload, int len) {
  // When the writer refuses a record, LimitReached ends and saves the whole recording, so callers
  // only see false.
  if (writer_.Add(type, RecordingMs(), payload, len)) return true;
  LimitReached();
  return false;
}

bool Player::StartRecording(const std::string& path) {
  // Nothing is written until Stop; here only a probe file checks the folder.
  if (state_ != PLAYER_IDLE || !CanCreate(path)) return false;
  path_ = path;
  position_ = 0;
  // The host's default Monitors leaves the array as it is, so unknown screens stay zeros.
  int16_t monitors[16] = {};
  host_.Monitors(monitors);
  writer_.Begin(static_cast<uint32_t>(clock_.UnixSeconds()), ident_, monitors);
  // The clock starts before the snapshot, so its records carry times near 0.
  recStartMs_ = clock_.NowMs();
  state_ = PLAYER_RECORDING;
  WriteSnapshot();
  Changed();
  return true;
}

void Player::WriteSnapshot() {
  uint8_t status[RecordLength(RecStatus) - kRecordHead] = {};
  status[0] = static_cast<uint8_t>(host_.StatusPort());
  const std::string_view text = host_.StatusText();
  // The status text is cut to kStatusTextLen - 1 bytes after the port byte; the rest of the
  // zero-filled payload stays zero.
  const size_t n = std::min<size_t>(text.size(), kStatusTextLen - 1);
  std::copy_n(text.data(), n, status + 1);
  Add(RecStatus, status, sizeof status);
  Add(RecSettings, host_.Settings().data().data(), settings::RS_LEN_EXE);
  if (host_.UnitCopyValid()) Add(RecUnitCopy, host_.UnitCopy().data().data(), settings::RS_LEN_EXE);
  // lastView_ remembers the written view, so RecordView adds a record only when the view differs
  // from it.
  lastView_ = host_.CurrentView();
  uint8_t view[RecordLength(RecView) - kRecordHead];
  PackView(lastView_, view);
  Add(RecView, view, sizeof view);
  writer_.MarkSnapshot();
}

void Player::RecordLive(const uint8_t* live151) {
  if (state_ != PLAYER_RECORDING) return;
  // An accepted record changes the count in the label, hence Changed; a refused one has already
  // stopped the recording.
  if (Add(RecLive, live151, kLivePayload)) Changed();
}

void Player::RecordSettings() {
  if (state_ != PLAYER_RECORDING) return;
  if (Add(RecSettings, host_.Settings().data().data(), settings::RS_LEN_EXE)) Changed();
}

void Player::RecordView() {
  if (state_ != PLAYER_RECORDING) return;
  const ViewState v = host_.CurrentView();
  // lastView_ is updated only after the record was accepted, so a refused view is tried again on
  // the next call.
  if (v == lastView_) return;
  uint8_t view[RecordLength(RecView) - kRecordHead];
  PackView(v, view);
  if (Add(RecView, view, sizeof view)) {
    lastView_ = v;
    Changed();
  }
}

// A record that does not fit ends the recording; what was recorded is written as on Stop.
void Player::LimitReached() {
  if (!Recording()) return;
  const std::string path = path_;
  // The limit message is shown only when Stop wrote the file; a failed write shows Stop's own
  // error and keeps the recording paused.
  if (Stop()) host_.ShowError(kErrorTitle, WithName(kLimitText, path));
}

bool Player::Stop() {
  if (Recording()) {
    // Freezing the time here lets Resume, after a failed write, skip the time spent since Stop.
    if (state_ == PLAYER_RECORDING) pausedAtMs_ = clock_.NowMs();
    std::string bytes;
    writer_.Serialize(bytes);
    // On failure the records stay in the writer and the state becomes recording-paused, so Stop
    // can run again after SetRecordingPath.
    if (!files::WriteFileSafely(path_, bytes)) {
      state_ = PLAYER_RECORDING_PAUSED;
      Changed();
      host_.ShowError(kErrorTitle, WithName(kSaveFailedText, path_));
      return false;
    }
    writer_.Free();
  }
  // Recording and playback both end here: the loaded file is dropped and the position reset.
  file_ = LogFile();
  state_ = PLAYER_IDLE;
  position_ = 0;
  Changed();
  return true;
}

void Player::Pause() {
  if (state_ == PLAYER_RECORDING) {
    state_ = PLAYER_RECORDING_PAUSED;
  } else if (state_ == PLAYER_PLAYING) {
    state_ = PLAYER_PLAYING_PAUSED;
  } else {
    return;
  }
  pausedAtMs_ = clock_.NowMs();
  Changed();
}

void Player::Resume() {
  const int64_t now = clock_.NowMs();
  if (state_ == PLAYER_RECORDING_PAUSED) {
    // Example: recording starts at 1000 ms, pauses at 5000 and resumes at 8000. recStartMs_
    // becomes 4000, so a record at 9000 is stamped 5000 ms.
    recStartMs_ += now - pausedAtMs_;
    state_ = PLAYER_RECORDING;
  } else if (state_ == PLAYER_PLAYING_PAUSED) {
    // At the last position, where Tick leaves playback at the end, play restarts from 0 with the
    // snapshot re-applied. Otherwise the step clock shifts by the pause, so the next record keeps
    // its remaining delay.
    if (position_ >= Length() - 1) {
      position_ = 0;
      lastStepMs_ = now;
      ApplySnapshot();
    } else {
      lastStepMs_ += now - pausedAtMs_;
    }
    state_ = PLAYER_PLAYING;
  } else {
    return;
  }
  Changed();
}

bool Player::StartPlayback(const std::string& path) {
  if (state_ != PLAYER_IDLE) return false;
  std::string bytes;
  // The read is capped at kLogMaxFile, and an oversized file becomes a TooLarge load result that
  // is shown. Only a file that cannot be opened returns false without a message.
  const files::ReadStatus rs = files::ReadFileBounded(path, kLogMaxFile, bytes);
  if (rs == files::ReadStatus::CannotOpen) return false;
  LogFile f;
  const LoadResult r = rs == files::ReadStatus::TooLarge
                           ? LoadResult{LoadStatus::TooLarge, 0}
                           : f.Load({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!r.ok()) {
    host_.ShowError(kErrorTitle, LoadMessage(r));
    return false;
  }
  return StartPlayback(f, path);
}

bool Player::StartPlayback(const LogFile& file, const std::string& name) {
  // An empty file is refused because there would be no record to show.
  if (state_ != PLAYER_IDLE || file.Count() == 0) return false;
  file_ = file;
  path_ = name;
  position_ = 0;
  lastStepMs_ = clock_.NowMs();
  ApplySnapshot();
  state_ = PLAYER_PLAYING;
  Changed();
  return true;
}

void Player::Apply(int index) {
  const LogRecord r = file_.Record(index);
  // The shown time is the header's start second in ms plus the record's offset.
  shownMs_ = static_cast<int64_t>(file_.StartSeconds()) * 1000 + r.timeMs;
  switch (r.type) {
    case RecSettings:
      host_.ApplySettings(r.payload);
      break;
    case RecUnitCopy:
      host_.ApplyUnitCopy(r.payload);
      break;
    case RecLive:
      host_.ApplyLive(r.payload.data());
      break;
    case RecView:
      host_.ApplyView(UnpackView(r.payload.data()));
      break;
    default:
      break;  // status records and unknown types are not applied
  }
}

void Player::ApplySnapshot() {
  shownMs_ = static_cast<int64_t>(file_.StartSeconds()) * 1000;
  for (int i = 0; i < file_.SnapshotCount(); ++i) Apply(i);
}

void Player::Tick() {
  if (state_ != PLAYER_PLAYING) return;
  const int64_t now = clock_.NowMs();
  const int c = RecordOfPosition(position_);
  // due is how far into the recording playback has reached: the current record's time plus the
  // real time since the last step (the base is 0 when c is -1). Example: current record at 2000 ms
  // and 350 ms elapsed, so every record up to 2350 ms is applied in this one tick.
  const int64_t due = (c >= 0 ? file_.Record(c).timeMs : 0) + (now - lastStepMs_);
  int last = -1;
  for (int i = c + 1; i < file_.Count(); ++i) {
    if (file_.Record(i).timeMs > due) break;
    Apply(i);
    last = i;
  }
  // Playback has ended when the last record applied, or the current record if none was applied, is
  // the file's final record.
  const bool ended = (last >= 0 ? last : c) == file_.Count() - 1;
  // Most ticks fall between records: nothing shown changes, so the box is not refreshed.
  if (last < 0 && !ended) return;
  if (last >= 0) {
    // This inverts RecordOfPosition. lastStepMs_ restarts only when a record was applied, so
    // elapsed time keeps adding up across empty ticks.
    position_ = last - file_.SnapshotCount() + 1;
    lastStepMs_ = now;
  }
  if (ended) {
    // At the end, playback pauses on the last position, and Resume then restarts it from 0.
    state_ = PLAYER_PLAYING_PAUSED;
    pausedAtMs_ = now;
  }
  Changed();
}

void Player::SetPosition(int p) {
  if (!PlaybackMode()) return;
  p = std::clamp(p, 0, Length() - 1);
  position_ = p;
  if (p > 0) {
    // Only the chosen record is applied, not those between. Position 0 re-applies the whole
    // snapshot instead.
    Apply(RecordOfPosition(p));
  } else {
    ApplySnapshot();
  }
  // Playback goes on from the record shown, in real time from now.
  lastStepMs_ = clock_.NowMs();
  // Example: with pausedAtMs_ equal to lastStepMs_ at T, Resume computes T + (now - T) = now, so
  // the jump leaves no old pause to skip.
  if (state_ == PLAYER_PLAYING_PAUSED) pausedAtMs_ = lastStepMs_;
  Changed();
}

PlayerControls Player::Controls() const {
  PlayerControls c;
  // The Record and Play buttons either start from idle or resume their own paused state.
  c.record = state_ == PLAYER_IDLE || state_ == PLAYER_RECORDING_PAUSED;
  c.play = state_ == PLAYER_IDLE || state_ == PLAYER_PLAYING_PAUSED;
  c.pause = state_ == PLAYER_PLAYING || state_ == PLAYER_RECORDING;
  c.stop = state_ != PLAYER_IDLE;
  c.positionVisible = state_ != PLAYER_IDLE;
  c.fileVisible = state_ != PLAYER_IDLE;
  const std::string_view rec =
      text::ResolveLangText(state_ == PLAYER_RECORDING ? kRecordingText : kRecordingPauseText);
  const std::string_view play =
      text::ResolveLangText(state_ == PLAYER_PLAYING ? kPlayText : kPlayPauseText);
  // The resolved text is a string_view, so it is copied into a null-terminated buffer before it is
  // used as a format.
  char fmt[96];
  if (Recording()) {
    std::snprintf(fmt, sizeof fmt, "%.*s", static_cast<int>(rec.size()), rec.data());
    // While paused, the elapsed seconds stay frozen at pausedAtMs_ and are truncated to whole
    // seconds.
    const int64_t ms = (state_ == PLAYER_RECORDING ? clock_.NowMs() : pausedAtMs_) - recStartMs_;
    std::snprintf(c.position, sizeof c.position, fmt, writer_.Count(), static_cast<int>(ms / 1000));
  } else if (PlaybackMode()) {
    c.barVisible = true;
    c.barMax = Length() - 1;
    c.barPosition = position_;
    std::snprintf(fmt, sizeof fmt, "%.*s", static_cast<int>(play.size()), play.data());
    // shownMs_ splits into whole seconds for localtime_r and hundredths from the remainder:
    // shownMs_ 61234 gives second 61 and hundredths 234 / 10 = 23.
    const time_t secs = static_cast<time_t>(shownMs_ / 1000);
    struct tm tm {};
    localtime_r(&secs, &tm);
    char when[40];
    std::snprintf(when, sizeof when, "%04i_%02i_%02i %02i:%02i:%02i.%02i", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(shownMs_ % 1000 / 10));
    std::snprintf(c.position, sizeof c.position, fmt, position_, when);
  }
  return c;
}

}  // namespace ravset::monitor
