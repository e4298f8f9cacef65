// The monitor player box of the main window: record, play, pause and stop, the position bar and
// the two labels, and the button that opens the log viewer. It owns the Player; the window
// gives it a PlayerHost for the images, the view and the monitor, and calls Tick() from its
// 55 ms timer and WindowClosing() when it closes.
#pragma once

#include <QGroupBox>
#include <QPointer>
#include <functional>
#include <memory>

#include "link/LiveListener.h"
#include "monitor/model/Player.h"
#include "monitor/widget/LogViewer.h"

class QLabel;
class QScrollBar;
class QToolButton;
class QPushButton;

namespace ravset::monitor {

class GroupBoxPlayer : public QGroupBox, public link::LiveListener, private PlayerHost {
  Q_OBJECT

 public:
  // `clock` null: the real clock. `ident`: the program identification of the file header.
  GroupBoxPlayer(PlayerHost& window, std::string ident, PlayerClock* clock = nullptr,
                 QWidget* parent = nullptr);
  ~GroupBoxPlayer() override;

  Player& player() { return player_; }
  // For the decoder and the sequencer: live blocks of the unit are ignored while this holds.
  bool PlaybackMode() const { return player_.PlaybackMode(); }
  void Tick() { player_.Tick(); }
  // From the window's fan-out: each live block is recorded, each tick plays what is due.
  void TakeLive(const uint8_t* live151) override {
    if (live151) player_.RecordLive(live151);
  }
  void Tick(int32_t) override { player_.Tick(); }
  // Recording is written before the window goes; a failed write asks for another file. False
  // when the user keeps the window open rather than lose a recording that could not be saved.
  bool WindowClosing();
  // The buttons, after their file dialogs.
  bool RecordTo(const QString& path);
  bool PlayFrom(const QString& path);
  // Texts of the current language.
  void Retranslate();
  LogViewer* Viewer() const;
  // Opens the log viewer on the recording being played, or on `path`.
  LogViewer* OpenViewer(const QString& path = {});
  // How the viewers opened from now on show the hit counts on the program's map editor.
  void SetMapMaker(AdvanceMapMaker make) { makeMap_ = std::move(make); }
  // How the box asks for a recording file (`save`: a new one); empty when cancelled. Qt's file
  // dialog unless a test answers instead.
  using AskFile = std::function<QString(QWidget* parent, const QString& title, bool save)>;
  void SetAskFile(AskFile ask) { askFile_ = std::move(ask); }

 private:
  // PlayerHost: forwarded to the window, apart from the refresh and the boxes.
  const settings::SettingsImage& Settings() override { return window_.Settings(); }
  bool UnitCopyValid() override { return window_.UnitCopyValid(); }
  const settings::SettingsImage& UnitCopy() override { return window_.UnitCopy(); }
  int StatusPort() override { return window_.StatusPort(); }
  std::string_view StatusText() override { return window_.StatusText(); }
  ViewState CurrentView() override { return window_.CurrentView(); }
  void Monitors(int16_t* m) override;
  void ApplySettings(std::span<const uint8_t> im) override { window_.ApplySettings(im); }
  void ApplyUnitCopy(std::span<const uint8_t> im) override { window_.ApplyUnitCopy(im); }
  void ApplyLive(const uint8_t* live) override { window_.ApplyLive(live); }
  void ApplyView(const ViewState& v) override { window_.ApplyView(v); }
  void PlayerChanged() override;
  void ShowError(std::string_view title, std::string_view text) override;

  void OnRecord();
  void OnPlay();
  void OnStop();
  void OnBar(int value);
  void OnViewerCursor(int record);
  bool StopAsking();

  PlayerHost& window_;
  std::unique_ptr<PlayerClock> ownClock_;
  Player player_;
  QToolButton* record_;
  QToolButton* play_;
  QToolButton* pause_;
  QToolButton* stop_;
  QScrollBar* bar_;
  QLabel* position_;
  QLabel* file_;
  QPushButton* viewerButton_;
  QPointer<LogViewer> viewer_;
  AdvanceMapMaker makeMap_;
  AskFile askFile_;
  bool movingBar_ = false;
};

}  // namespace ravset::monitor
