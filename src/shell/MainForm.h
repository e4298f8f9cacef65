// The main window: menus, tool buttons, the page control, the message lines,
// the status bar and the 55 ms tick that drives everything running over time.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/AppSettings.h"
#include "files/IniFile.h"
#include "link/SequencerView.h"
#include "settings/Defaults.h"
#include "settings/EditHistory.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"
#include "shell/MessageLines.h"
#include "shell/RecentFiles.h"
#include "shell/ShellTexts.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QCheckBox;
class QDialog;
class QAbstractButton;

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

namespace ravset::shell {

class HandOverServer;

inline constexpr int kPageCount = 10;
inline constexpr int kTestPage = 9;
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
};

class TMainForm : public QMainWindow, public link::SequencerView, public settings::HistoryHost {
  Q_OBJECT

 public:
  // Construction: the link and the cleared state. Startup() follows.
  explicit TMainForm(ShellOptions options, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The start-up steps, in order; sets start-up complete at the end.
  void Startup();
  // One tick of the 55 ms timer.
  void Tick();

  int32_t TickCounter() const;
  int32_t Tmr() const;
  bool StartupComplete() const { return startupComplete_; }
  bool FocusMoved() const { return focusMoved_; }
  uint32_t DividerMask() const;
  int UnitRequest() const;
  const MessageLines& Lines() const { return lines_; }
  settings::SettingsImage& Image() { return image_; }
  settings::EditHistory& History() { return *history_; }
  link::CCOMCOM& Link() { return *link_; }
  link::Sequencer& Seq() { return *seq_; }
  const std::string& CurrentFileName() const { return currentFileName_; }
  const RecentFiles& Recent() const { return recent_; }
  bool NoPatchCheck() const { return noPatchCheck_; }
  bool FirstStart() const { return firstStart_; }
  const files::AppFiles& AppFilePaths() const { return appFiles_; }
  QString HandOverPath() const;

  // Commands.
  void SetLanguage(int language);
  void CommandRead();
  void CommandVerify();
  void CommandProgram();
  void CommandReset();
  void CommandUndo();
  void CommandRedo();
  // Loads a settings file for all pages (-1) or one page.
  bool LoadSettingsFile(const std::string& path, int page = -1);
  // Files dropped on the window: the first settings file is loaded.
  bool DropFiles(const std::vector<std::string>& names);
  // A hand-over request from another program.
  void HandOverMessage(int port, uint32_t code);
  // A click on a row of the COM menu.
  void PortMenuClick(int item);

  // Texts.
  void RefreshWindowTexts();
  void RefreshTitle();
  void RefreshStatus();
  QString StatusPanelText(int panel) const;

  // The About box, not yet shown.
  QDialog* CreateAboutBox();

  // SequencerView
  void ShowMessage(int line, std::string_view langText, int32_t durationTmr, uint32_t textColour,
                   uint32_t backColour, int priority) override;
  void SetGauge(int percent, uint32_t colour) override;
  void SetPortLabel(std::string_view text) override;
  void SetKeyText(std::string_view text, bool equal) override;
  void RefreshTitleAndStatus() override;
  void RefreshComparison() override;
  void SettingsReadFromUnit() override;
  void ClearFileName() override;
  void MessageBox(std::string_view text) override;
  void InfoBlockRead(const uint8_t* info150) override;
  void LiveBlockTaken(const uint8_t* live151) override;

  // HistoryHost
  int ActivePage() const override;
  void LoadActivePage() override;
  void SwitchToPage(int page) override;
  void SetUndoRedoEnabled(bool undo, bool redo) override;
  bool ProgramAfterChange() const override;
  void RequestProgramChanged() override;
  void FocusProgramAfterChange() override;
  void RefreshTitle(bool referenceEqual) override;
  void ShowUnitComparison(settings::UnitComparison c) override;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  class LinesView;

  void BuildMenus();
  void BuildToolBar();
  void BuildCentre();
  void BuildStatusBar();
  QAction* NewAction(QMenu* menu, const char* name, const QKeySequence& key = {});
  void ApplyCaption(const QString& name, const QString& text);
  void ApplyHint(const QString& name, std::string_view hint);
  void RebuildHistoryMenu();
  void RebuildPortMenu();
  void CentreWindow();
  void LoadAppSettings();
  void SaveAppSettings();
  void ApplyEdits();
  void CommitHistory();
  void StoreActivePageAndRules();
  bool UnitConnected() const;
  settings::RulesContext Rules();

  ShellOptions options_;
  std::unique_ptr<link::CCOMCOM> link_;
  std::unique_ptr<link::Sequencer> seq_;
  std::unique_ptr<link::TickDriver> ticks_;
  std::unique_ptr<link::PortMenu> portMenu_;
  std::unique_ptr<archive::CViziz> archive_;
  std::unique_ptr<LinesView> linesView_;
  MessageLines lines_;
  settings::SettingsImage image_;
  settings::DefaultsContext defaults_;
  std::unique_ptr<settings::EditHistory> history_;
  files::IniFile ini_;
  files::AppFiles appFiles_;
  RecentFiles recent_;
  HandOverServer* handOver_ = nullptr;
  QTimer timer_;

  bool startupComplete_ = false;
  bool focusMoved_ = false;
  int startTrace_ = 0;
  bool unitSame_ = false;
  bool noPatchCheck_ = false;
  bool serviceMode_ = false;
  bool firstStart_ = true;
  bool referenceEqual_ = true;
  bool saveVersionAllowed_ = false;
  bool monitorPlayer_ = false;
  int unitModelCode_ = -1;
  UnitStatus unit_;
  std::string buildDate_;
  std::string keyText_;
  std::string newVersion_;
  std::string currentFileName_;
  std::string dialogFileName_;
  std::string exeDirSettingsPath_;
  std::array<uint8_t, 150> info_{};
  std::array<uint8_t, 151> live_{};

  // Widgets the window drives directly.
  QTabWidget* pages_ = nullptr;
  std::array<QLabel*, kMessageLines> lineLabels_{};
  QProgressBar* gauge_ = nullptr;
  QLabel* labelCom_ = nullptr;
  QCheckBox* progHned_ = nullptr;
  std::array<QLabel*, 5> panels_{};
  std::vector<QAction*> comItems_;
  // Enabled exactly while a unit is connected.
  std::vector<QAction*> unitActions_;
  std::vector<QWidget*> unitButtons_;
  std::vector<QAction*> historyItems_;
  QAction* historyEnd_ = nullptr;
};

}  // namespace ravset::shell
