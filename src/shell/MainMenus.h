// The menu bar and the tool bar of the main window: every command's QAction by its name, the
// tool buttons that trigger them, the recent-file rows and the port menu. The window connects
// the actions to the command handlers (shell/commands).
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QKeySequence;
class QLabel;
class QMainWindow;
class QMenu;
class QWidget;

namespace ravset::link {
struct PortMenu;
}

namespace ravset::shell {

class RecentFiles;

class MainMenus {
 public:
  explicit MainMenus(QMainWindow& window);

  // The action of a menu item by its name; aborts on an unknown name (a typo is a bug).
  QAction* Action(const char* name) const;
  QCheckBox* ProgramAfterChange() const { return progHned_; }
  QLabel* PortLabel() const { return labelCom_; }
  // Recent-file row i (1..) of the File menu.
  QAction* HistoryItem(int i) const { return historyItems_[static_cast<std::size_t>(i - 1)]; }
  QAction* PortItem(int i) const { return comItems_[static_cast<std::size_t>(i)]; }

  void RebuildHistory(const RecentFiles& recent);
  void RebuildPorts(const link::PortMenu& menu);
  // Read, Verify, Program and Reset, menus and buttons, exactly while a unit is connected.
  void SetUnitCommandsEnabled(bool enabled);
  // Commands whose work is not in this program yet stay disabled.
  void DisableUnbuiltCommands();
  // The Servis menu is shown in service mode only.
  void SetServiceMode(bool on);

 private:
  void BuildMenus();
  void BuildToolBar();
  QAction* NewAction(QMenu* menu, const char* name, const QKeySequence& key);

  QMainWindow& window_;
  QCheckBox* progHned_ = nullptr;
  QLabel* labelCom_ = nullptr;
  QActionGroup* portGroup_ = nullptr;
  QAction* historyEnd_ = nullptr;
  std::vector<QAction*> comItems_;
  std::vector<QAction*> historyItems_;
  std::vector<QAction*> unitActions_;
  std::vector<QWidget*> unitButtons_;
};

}  // namespace ravset::shell
