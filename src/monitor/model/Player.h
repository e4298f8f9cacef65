// The monitor player: records the live blocks, the settings after each edit, the view and the
// unit's status into an .ignlog file, and plays such a file back on the main timer. The window
// reaches it through PlayerHost; time comes from PlayerClock, so tests move it by hand.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "monitor/model/IgnLog.h"
#include "settings/SettingsImage.h"

namespace ravset::monitor {

// Player states.
inline constexpr int32_t PLAYER_IDLE = 0;
inline constexpr int32_t PLAYER_RECORDING = 1;
inline constexpr int32_t PLAYER_PLAYING = 2;
inline constexpr int32_t PLAYER_RECORDING_PAUSED = 5;
inline constexpr int32_t PLAYER_PLAYING_PAUSED = 6;

class PlayerClock {
 public:
  virtual ~PlayerClock() = default;
  virtual int64_t NowMs() = 0;        // monotonic
  virtual int64_t UnixSeconds() = 0;  // wall clock, for the header's start time
};

// What the player needs from the window.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;
  // For recording.
  virtual const settings::SettingsImage& Settings() = 0;
  virtual bool UnitCopyValid() = 0;
  virtual const settings::SettingsImage& UnitCopy() = 0;
  virtual int StatusPort() = 0;               // connected port number, 0 when none
  virtual std::string_view StatusText() = 0;  // the unit status text of the status bar
  virtual ViewState CurrentView() = 0;
  // Screens as left, width, top, height (16 values); zeros when unknown.
  virtual void Monitors(int16_t*) {}
  // For playback.
  virtual void ApplySettings(std::span<const uint8_t> image) = 0;
  virtual void ApplyUnitCopy(std::span<const uint8_t> image) = 0;
  virtual void ApplyLive(const uint8_t* live150) = 0;  // LiveBlock bytes 0..149
  virtual void ApplyView(const ViewState& view) = 0;
  // Buttons, bar and labels are to be refreshed from Controls().
  virtual void PlayerChanged() = 0;
  // A modal box: three-language title and text.
  virtual void ShowError(std::string_view title, std::string_view text) = 0;
};

// Buttons and labels of the player box for the current state.
struct PlayerControls {
  bool record = false, play = false, pause = false, stop = false;
  bool barVisible = false;
  int barMax = 0;
  int barPosition = 0;
  bool positionVisible = false;
  char position[96] = {};
  bool fileVisible = false;
};

class Player {
 public:
  Player(PlayerHost& host, PlayerClock& clock, std::string ident);

  int32_t State() const { return state_; }
  bool PlaybackMode() const { return state_ == PLAYER_PLAYING || state_ == PLAYER_PLAYING_PAUSED; }
  bool Recording() const { return state_ == PLAYER_RECORDING || state_ == PLAYER_RECORDING_PAUSED; }

  // From idle: starts a recording that Stop writes to `path`; false (still idle) when a file
  // cannot be created there.
  bool StartRecording(const std::string& path);
  // From idle: loads and plays `path`; false (still idle) when it cannot be read or is refused
  // (refusals are shown through the host).
  bool StartPlayback(const std::string& path);
  // Plays a recording already loaded (the log viewer's).
  bool StartPlayback(const LogFile& file, const std::string& name);
  void Pause();
  // The record button in state 5 and the play button in state 6.
  void Resume();
  // Ends recording or playback. A recording is written through a temporary file; when that
  // fails it stays paused and kept, the host is told, and SetRecordingPath can choose another.
  bool Stop();
  void SetRecordingPath(const std::string& path) { path_ = path; }

  // Recorder hooks, doing nothing unless recording.
  void RecordLive(const uint8_t* live151);
  void RecordSettings();
  void RecordView();

  // One playback step, from the main timer.
  void Tick();
  // The position bar moved to p (in states 2 and 6).
  void SetPosition(int p);

  int Position() const { return position_; }
  int Length() const { return file_.Count() - file_.SnapshotCount() + 1; }
  // Record index that position p shows (-1 for position 0 without a snapshot).
  int RecordOfPosition(int p) const { return file_.SnapshotCount() + p - 1; }
  const LogFile& File() const { return file_; }
  const std::string& FileName() const { return path_; }
  int RecordCount() const { return writer_.Count(); }
  // Time shown: the start time plus the last applied record's time, ms.
  int64_t ShownTimeMs() const { return shownMs_; }
  PlayerControls Controls() const;

 private:
  bool Add(uint8_t type, const uint8_t* payload, int len);
  void WriteSnapshot();
  void LimitReached();
  void Apply(int index);
  void ApplySnapshot();
  uint32_t RecordingMs();
  void Changed() { host_.PlayerChanged(); }

  PlayerHost& host_;
  PlayerClock& clock_;
  std::string ident_;
  int32_t state_ = PLAYER_IDLE;
  std::string path_;
  LogWriter writer_;
  ViewState lastView_;
  int64_t recStartMs_ = 0;  // recording clock: record time = now - recStartMs_
  int64_t pausedAtMs_ = 0;
  LogFile file_;
  int position_ = 0;
  int64_t lastStepMs_ = 0;  // play clock
  int64_t shownMs_ = 0;
};

}  // namespace ravset::monitor
