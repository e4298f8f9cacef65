// The window's command wiring: every menu item and tool button to its command in
// shell/commands, service mode, the player box and the update check.
#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <cstdlib>

#include "link/CCOMCOM.h"
#include "link/PortMenu.h"
#include "monitor/widget/LivePanel.h"
#include "monitor/widget/TFormMon.h"
#include "shell/AboutBox.h"
#include "shell/MainForm.h"
#include "shell/MainMenus.h"
#include "shell/MainPageHost.h"
#include "shell/StatusPanels.h"
#include "shell/UpdateDialog.h"
#include "shell/commands/BackupCommands.h"
#include "shell/commands/FileCommands.h"
#include "shell/commands/ToolCommands.h"
#include "shell/commands/UnitCommands.h"
#include "shell/print/PrintJob.h"
#include "text/BuildInfo.h"
#include "text/LangText.h"
#include "update/UpdateCheck.h"

namespace ravset::shell {

void TMainForm::ConnectCommands() {
  // Each item is looked up by its object name, so every name here must be one that
  // MainMenus::BuildMenus creates. The helper hands the window to the command, which lets
  // functions that take a TMainForm&, such as Read or Undo, be passed directly.
  auto on = [this](const char* name, auto handler) {
    connect(menus_->Action(name), &QAction::triggered, this, [this, handler] { handler(*this); });
  };
  using namespace commands;
  on("MenuNew", [](TMainForm& w) { New(w, false); });
  on("MenuNewPage", [](TMainForm& w) { New(w, true); });
  on("MenuOpen", [](TMainForm& w) { Open(w, OpenKind::All); });
  on("MenuOpenExeDir", [](TMainForm& w) { Open(w, OpenKind::ExeDir); });
  on("MenuOpenPage", [](TMainForm& w) { Open(w, OpenKind::ActivePage); });
  on("MenuSave", [](TMainForm& w) { Save(w, SaveKind::Normal); });
  on("MenuSaveExeDir", [](TMainForm& w) { Save(w, SaveKind::ExeDir); });
  on("MenuSaveVersion", SaveVersion);
  on("MenuRead", Read);
  on("MenuVerify", Verify);
  on("MenuProgram", Program);
  on("MenuReset", Reset);
  on("MenuZpet", Undo);
  on("MenuZnovu", Redo);
  on("MenuAdvanceMinus", [](TMainForm& w) { AdvanceStep(w, -1); });
  on("MenuAdvancePlus", [](TMainForm& w) { AdvanceStep(w, 1); });
  on("MenuMonitorPlayer", ToggleMonitorPlayer);
  on("MenuUpdate", [](TMainForm& w) { OpenWebPage(w, WebPage::Download); });
  on("MenuContens", [](TMainForm& w) { OpenWebPage(w, WebPage::Manual); });
  on("MenuSaveAllNew", SaveAllNew);
  on("MenuCompareAll", CompareAllNew);
  on("MenuPortDiagnostics", ShowPortDiagnostics);
  on("MenuCompare", ShowCompare);
  on("MenuRestoreBackup", RestoreBackup);
  on("MenuPrint", print::Print);
  on("MenuPrintAll", print::PrintAll);
  on("MenuExportPdf", print::ExportPdf);
  // The pickup monitor's handler takes the window as a pointer, so it is connected by hand rather
  // than through the helper.
  connect(menus_->Action("MenuMonPu"), &QAction::triggered, this,
          [this] { pickup_->ButtonMonPuClick(this); });
  // Exit calls close, so it passes through closeEvent like any other close of the window.
  connect(menus_->Action("MenuExit"), &QAction::triggered, this, &QWidget::close);
  connect(menus_->Action("MenuAbout"), &QAction::triggered, this, [this] {
    // The dialog runs modally and is deleted by the unique_ptr when exec returns.
    std::unique_ptr<QDialog> about(CreateAboutBox(this));
    about->exec();
  });
  // The tool buttons of Open and Save read the modifier keys held at the click.
  connect(findChild<QToolButton*>(QStringLiteral("SpeedButtonOpen")), &QToolButton::clicked, this,
          [this] { OpenButton(*this, QGuiApplication::keyboardModifiers()); });
  // The Save button works like Open: it is not linked to MenuSave's trigger and instead passes the
  // current modifier keys to SaveButton.
  connect(findChild<QToolButton*>(QStringLiteral("SpeedButtonSave")), &QToolButton::clicked, this,
          [this] { SaveButton(*this, QGuiApplication::keyboardModifiers()); });
  const std::pair<const char*, int> langs[] = {
      {"MenuEnglish", text::kEnglish}, {"MenuGerman", text::kGerman}, {"MenuCzech", text::kCzech}};
  // Each language item sets the language and then writes the application settings at once, so the
  // choice is stored.
  for (auto [name, code] : langs)
    connect(menus_->Action(name), &QAction::triggered, this, [this, c = code] {
      SetLanguage(c);
      SaveAppSettings();
    });
  // History rows start at 1, matching the items MainMenus makes (1 to kRecentMax - 1). Recent
  // entry 0 has no menu row.
  for (int i = 1; i < kRecentMax; ++i)
    connect(menus_->HistoryItem(i), &QAction::triggered, this, [this, i] { OpenRecent(*this, i); });
  // Port rows are connected by index, the separator row too. That row is disabled when made, and
  // RebuildPorts never enables it.
  for (int i = 0; i < link::kPortMenuItems; ++i)
    connect(menus_->PortItem(i), &QAction::triggered, this, [this, i] { PortMenuClick(i); });
}

void TMainForm::AllowSaveVersion() {
  saveVersionAllowed_ = true;
  menus_->Action("MenuSaveVersion")->setEnabled(true);
}

void TMainForm::SetPlayerBox(QWidget* box) {
  playerBox_ = box;
  // A box given later picks up the current flag. Passing null drops the box, and toggles after
  // that change only the flag and the check mark.
  if (playerBox_) playerBox_->setVisible(monitorPlayer_);
}

void TMainForm::SetMonitorPlayerShown(bool shown) {
  monitorPlayer_ = shown;
  // setChecked does not emit triggered, so this does not run ToggleMonitorPlayer again.
  menus_->Action("MenuMonitorPlayer")->setChecked(shown);
  if (playerBox_) playerBox_->setVisible(shown);
}

void TMainForm::ApplyServiceMode(int servicePort) {
  menus_->SetServiceMode(serviceMode_);
  // The self-test and the service monitor labels are service tools; their group goes with them.
  QStringList names = {QStringLiteral("GroupBoxSelftest"), QStringLiteral("ButtonSelftest"),
                       QStringLiteral("LabelSelftest"), QStringLiteral("MemoSelftest")};
  // Adds LabelTest1 through LabelTest10.
  for (int i = 1; i <= 10; ++i) names << QStringLiteral("LabelTest%1").arg(i);
  for (const QString& n : names)
    for (QWidget* c : findChildren<QWidget*>(n)) c->setVisible(serviceMode_);
  // The service values' group belongs to the live panel, which fills it when shown.
  if (monitor::LivePanel* panel = pageHost_->Panel()) panel->SetServiceMode(serviceMode_);
  // The link's port choice is replaced only in service mode and only when a port was given; 0
  // leaves it as it is.
  if (serviceMode_ && servicePort != 0) link_->PortChoice = servicePort;
}

void TMainForm::StartUpdateCheck(bool noPatchCheck) {
  const std::string address =
      update::UpdateAddress(appSettings_.UpdateUrl(), std::getenv(update::kUpdateUrlVariable));
  // These hooks are the only ways the update host reaches the window: the status hint, storing the
  // settings and closing.
  UpdateHost::Hooks hooks;
  hooks.showStatus = [this](const QString& t) { status_->SetHint(t); };
  hooks.storeSettings = [this] { SaveAppSettings(); };
  hooks.closeWindow = [this] { close(); };
  update_ = std::make_unique<UpdateHost>(this, address, buildDate_, hooks);
  // The no-patch flag is set before the thread starts, so the check sees it from the start.
  update_->checker().SetNoPatchCheck(noPatchCheck);
  update_->checker().StartUpdateThread();
}

}  // namespace ravset::shell
