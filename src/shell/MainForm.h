// The main window: creates the parts (menus, message lines, pages, status bar, link) and wires
// them; the 55 ms tick drives the link and feeds the one tick and live fan-out. The work itself
// lives in the parts: shell/commands (commands), shell/pages (pages), MainSequencerView and
// MainHistoryHost (what the link and the edit history need from the window).
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/AppSettings.h"
#include "files/IniFile.h"
#include "link/LiveListener.h"
#include "settings/Defaults.h"
#include "settings/EditHistory.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"
#include "shell/MainAppSettings.h"
#include "shell/MessageLines.h"
#include "shell/RecentFiles.h"
#include "shell/ShellTexts.h"
#include "shell/pages/PageIndex.h"

class QDialog;
class QTabWidget;

namespace ravset::archive {
class CViziz;
}
namespace ravset::link {
class CCOMCOM;
class SerialBackend;
class Sequencer;
class TickDriver;
struct PortMenu;
}  // namespace ravset::link

namespace ravset::monitor {
class GroupBoxPlayer;
class PickupMonitor;
class PlayerClock;
}  // namespace ravset::monitor

namespace ravset::shell::print {
class PrintPreparation;
}

namespace ravset::shell {

class HandOverServer;
class MainHistoryHost;
class MainPlayerHost;
class MapKeyRouter;
class UpdateHost;
namespace commands {
class FileDialogs;
}
class MainMenus;
class MainSequencerView;
class MessageArea;
class PageRegistry;
class ParameterPages;
class MainPageHost;
class StatusPanels;

inline constexpr int kStartTraceTicks = 50;
// The model code the image starts with, before the defaults and the last settings.
inline constexpr int kStartModelCode = 7;

struct ShellOptions {
  // The arguments after the program name.
  std::vector<std::string> args;
  // Device paths added to the port list (--port, the simulated unit).
  std::vector<std::string> extraPorts;
  // The program file whose appended archive is opened; empty: none.
  std::string programFile;
  // The hand-over socket; empty: DefaultHandOverPath().
  std::string handOverPath;
  // The serial backend of the link; null: the termios one.
  std::shared_ptr<link::SerialBackend> backend;
  // Start the 55 ms timer at the end of start-up (tests drive Tick() by hand).
  bool startTimer = true;
  // The Open and Save dialogs; null: Qt's.
  std::shared_ptr<commands::FileDialogs> dialogs;
  // How a tick moves the link clock; null: in one step. Tests walk it in small steps and let
  // the link's threads settle between them.
  std::function<void(link::CCOMCOM&, int32_t from, int32_t to)> linkClock;
  // The recording player's clock; null: the real one.
  std::shared_ptr<monitor::PlayerClock> playerClock;
};

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Construction: the link and the cleared state. Startup() follows.
  explicit TMainForm(ShellOptions options, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The start-up steps, in order; sets start-up complete at the end.
  void Startup();
  // One tick of the 55 ms timer.
  void Tick();
  // A sequencer step between ticks, when the link has news (a job ended, a probe's answer came).
  void StepBetweenTicks();

  // The parts.
  link::CCOMCOM& Link() { return *link_; }
  link::Sequencer& Seq() { return *seq_; }
  link::LiveFanOut& FanOut() { return fanOut_; }
  // The recording player box (GroupBoxPlayer), shown by "Monitor Player".
  monitor::GroupBoxPlayer& Player() { return *player_; }
  monitor::PickupMonitor& Pickup() { return *pickup_; }
  settings::SettingsImage& Image() { return image_; }
  settings::EditHistory& History() { return *history_; }
  PageRegistry& Pages() { return *pages_; }
  ParameterPages& Params() { return *params_; }
  // The print preparation and its lists, made at start and kept to the end.
  print::PrintPreparation& PrintPrep() { return *print_; }
  MainPageHost& PageHostPart() { return *pageHost_; }
  MainMenus& Menus() { return *menus_; }
  MessageArea& Messages() { return *messages_; }
  const MessageLines& Lines() const;
  RecentFiles& Recent() { return recent_; }
  const RecentFiles& Recent() const { return recent_; }
  settings::DefaultsContext& Defaults() { return defaults_; }
  settings::RulesContext Rules();

  int32_t TickCounter() const;
  int32_t Tmr() const;
  uint32_t DividerMask() const;
  bool StartupComplete() const { return startupComplete_; }
  bool FocusMoved() const { return focusMoved_; }
  int UnitRequest() const;
  bool NoPatchCheck() const { return noPatchCheck_; }
  bool ServiceMode() const { return serviceMode_; }
  bool FirstStart() const { return firstStart_; }
  int UnitModelCode() const { return unitModelCode_; }
  const std::string& CurrentFileName() const { return currentFileName_; }
  // The application settings as last loaded (keys set by hand, the commands' own choices).
  files::IniFile& Ini() { return appSettings_.Ini(); }
  // The file name both file dialogs start with.
  const std::string& DialogFileName() const { return dialogFileName_; }
  void SetDialogFileName(const std::string& name) { dialogFileName_ = name; }
  // "data.ign" in the data folder: Open from and Save to exe dir.
  const std::string& ExeDirSettingsPath() const { return exeDirSettingsPath_; }
  bool SaveVersionAllowed() const { return saveVersionAllowed_; }
  // Set by the first Open or Save: enables Quicksave version.
  void AllowSaveVersion();
  const files::AppFiles& AppFilePaths() const { return appSettings_.Paths(); }
  const files::IniFile& AppIni() const { return appSettings_.Ini(); }
  commands::FileDialogs& Dialogs() { return *dialogs_; }
  MapKeyRouter& MapKeys() { return *mapKeys_; }
  UpdateHost* Update() { return update_.get(); }

  // The recording player box (GroupBoxPlayer), given by the part that makes it; its
  // visibility follows the Monitor Player item.
  void SetPlayerBox(QWidget* box);
  bool MonitorPlayerShown() const { return monitorPlayer_; }
  void SetMonitorPlayerShown(bool shown);
  QString HandOverPath() const;

  // State changes the parts report.
  void SetLanguage(int language);
  void ShowMessage(int line, std::string_view langText, int32_t durationTmr, uint32_t textColour,
                   uint32_t backColour, int priority);
  void SetGauge(int percent, uint32_t colour);
  // A file was loaded or saved under this name.
  void SetCurrentFile(const std::string& path);
  void ClearFileName();
  // The title names this file until the next refresh (a quick-saved version).
  void ShowTitleFile(const std::string& name);
  // State the application settings bring back.
  void SetFileNames(const std::string& current, const std::string& dialog);
  void SetFirstStart(bool on) { firstStart_ = on; }
  void SetReferenceEqual(bool equal);
  void SetKeyText(std::string_view text, bool equal);
  // The unit's settings replaced the image: pages, history, and a first read ends the new
  // installation at once.
  void UnitSettingsRead();
  void InfoBlockRead(const uint8_t* info150);
  // Clears the new-installation mark and writes the application settings at once, so that a
  // crash afterwards does not bring the refusal of Program back.
  void EndNewInstallation();
  // Image -> the active page's controls; the active page's controls -> image.
  void LoadActivePage();
  void StoreActivePage();
  void FocusNeutral();
  void SaveAppSettings();
  // The edit history took a snapshot: the application settings follow it.
  void SnapshotTaken();
  // A hand-over request from another program.
  void HandOverMessage(int port, uint32_t code);
  // A click on a row of the COM menu.
  void PortMenuClick(int item);

  // Texts.
  void RefreshWindowTexts();
  void RefreshTitle();
  void RefreshStatus();
  void RebuildHistoryMenu();
  void RebuildPortMenu();
  QString StatusPanelText(int panel) const;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void BuildCentre();
  void ConnectCommands();
  void StartHandOver();
  void StartUpdateCheck(bool noPatchCheck);
  void ApplyServiceMode(int servicePort);

  ShellOptions options_;
  std::unique_ptr<link::CCOMCOM> link_;
  std::unique_ptr<MainSequencerView> seqView_;
  std::unique_ptr<MainHistoryHost> historyHost_;
  std::unique_ptr<link::Sequencer> seq_;
  std::unique_ptr<link::TickDriver> ticks_;
  std::unique_ptr<link::PortMenu> portMenu_;
  std::unique_ptr<archive::CViziz> archive_;
  link::LiveFanOut fanOut_;
  std::unique_ptr<monitor::PickupMonitor> pickup_;
  settings::SettingsImage image_;
  settings::DefaultsContext defaults_;
  std::unique_ptr<settings::EditHistory> history_;
  MainAppSettings appSettings_;
  RecentFiles recent_;
  std::shared_ptr<commands::FileDialogs> dialogs_;
  std::unique_ptr<MapKeyRouter> mapKeys_;
  std::unique_ptr<UpdateHost> update_;
  QWidget* playerBox_ = nullptr;
  HandOverServer* handOver_ = nullptr;
  QTimer timer_;

  // Widgets and their owners.
  std::unique_ptr<MainMenus> menus_;
  MessageArea* messages_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  std::unique_ptr<MainPageHost> pageHost_;
  std::unique_ptr<ParameterPages> params_;
  std::unique_ptr<PageRegistry> pages_;
  std::unique_ptr<StatusPanels> status_;
  std::unique_ptr<print::PrintPreparation> print_;

  bool startupComplete_ = false;
  bool focusMoved_ = false;
  int startTrace_ = 0;
  bool noPatchCheck_ = false;
  bool serviceMode_ = false;
  bool firstStart_ = true;
  bool referenceEqual_ = true;
  bool monitorPlayer_ = false;
  std::unique_ptr<MainPlayerHost> playerHost_;
  monitor::GroupBoxPlayer* player_ = nullptr;
  bool saveVersionAllowed_ = false;
  int unitModelCode_ = -1;
  UnitStatus unit_;
  std::string buildDate_;
  std::string newVersion_;
  std::string currentFileName_;
  std::string dialogFileName_;
  std::string exeDirSettingsPath_;
  std::array<uint8_t, 150> info_{};
};

}  // namespace ravset::shell
