#include "shell/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>

#include "archive/ArchiveStartup.h"
#include "link/CCOMCOM.h"
#include "link/PortMenu.h"
#include "link/Sequencer.h"
#include "link/TickDriver.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "monitor/widget/TFormMon.h"
#include "settings/Layout.h"
#include "settings/LayoutCheck.h"
#include "shell/HandOverServer.h"
#include "shell/MainHistoryHost.h"
#include "shell/MainMenus.h"
#include "shell/MainPageHost.h"
#include "shell/MainPlayerHost.h"
#include "shell/MainSequencerView.h"
#include "shell/MapKeyRouter.h"
#include "shell/MessageArea.h"
#include "shell/StatusPanels.h"
#include "shell/UpdateDialog.h"
#include "shell/WindowPlacement.h"
#include "shell/WindowTexts.h"
#include "shell/commands/BackupCommands.h"
#include "shell/commands/FileCommands.h"
#include "shell/commands/FileDialogs.h"
#include "shell/commands/ToolCommands.h"
#include "shell/commands/UnitCommands.h"
#include "shell/commands/UnprogrammedChanges.h"
#include "shell/pages/AdvancePage.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"
#include "shell/print/PrintJob.h"
#include "shell/print/PrintPreparation.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

TMainForm::TMainForm(ShellOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("TMainForm"));
  // Construction, step 1: the link, expecting unit type 105, sub-version 0.
  link_ = std::make_unique<link::CCOMCOM>(options_.backend);
  link_->ExpectedCode = kDataVersion;
  link_->ExpectedSub = kSubVersion;
  for (const std::string& p : options_.extraPorts) link_->AddExtraPort(p);
  // Step 2: cleared state (see the members) and the program's paths.
  appSettings_.Prepare();
  dialogs_ = options_.dialogs ? options_.dialogs : commands::MakeQtFileDialogs();
  mapKeys_ = std::make_unique<MapKeyRouter>(*this);

  seqView_ = std::make_unique<MainSequencerView>(*this);
  historyHost_ = std::make_unique<MainHistoryHost>(*this);
  history_ = std::make_unique<settings::EditHistory>(image_, *historyHost_);
  seq_ = std::make_unique<link::Sequencer>(*link_, *seqView_, image_, history_.get());
  seq_->UnitRequest = 0;
  link::TickDriver::ClockStep clockStep;
  if (options_.linkClock)
    clockStep = [this](int32_t from, int32_t to) { options_.linkClock(*link_, from, to); };
  ticks_ = std::make_unique<link::TickDriver>(*link_, *seq_, std::move(clockStep));
  // The pick-up captures are collected from start-up; the monitor window opens on demand.
  pickup_ = std::make_unique<monitor::PickupMonitor>(link_->Capture, &ticks_->DividerMask);
  link_->SetView(seqView_.get());
  link_->SetStepSink(seqView_.get());
  portMenu_ = std::make_unique<link::PortMenu>();

  pageHost_ = std::make_unique<MainPageHost>(*this);
  params_ = std::make_unique<ParameterPages>(*pageHost_);
  fanOut_.Add(&pageHost_->Listener());
  fanOut_.Add(params_.get());

  resize(1100, 720);
  menus_ = std::make_unique<MainMenus>(*this);
  BuildCentre();
  status_ = std::make_unique<StatusPanels>(*statusBar());
  print_ = std::make_unique<print::PrintPreparation>(*this);
  fanOut_.Add(pickup_.get());
  ConnectCommands();
  // "Programming after change" is a page control like the others.
  QCheckBox* progHned = menus_->ProgramAfterChange();
  connect(progHned, &QCheckBox::clicked, this,
          [this, progHned] { params_->RequestApply(progHned, ApplyKind::Immediate); });
  menus_->DisableUnbuiltCommands();

  connect(&timer_, &QTimer::timeout, this, &TMainForm::Tick);
  timer_.setTimerType(Qt::CoarseTimer);
}

TMainForm::~TMainForm() {
  link_->SetStepSink(nullptr);
  timer_.stop();
  fanOut_.Remove(player_);
  fanOut_.Remove(pickup_.get());
  pickup_.reset();
  pages_.reset();
  fanOut_.Remove(params_.get());
  fanOut_.Remove(&pageHost_->Listener());
  // The pages go before the machinery they report their edits to.
  delete tabs_;
  tabs_ = nullptr;
  link_->Shutdown();
}

void TMainForm::BuildCentre() {
  auto* centre = new QWidget(this);
  auto* v = new QVBoxLayout(centre);
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(4);
  messages_ = new MessageArea(centre);
  v->addWidget(messages_);
  tabs_ = new QTabWidget(centre);
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  pages_ = std::make_unique<PageRegistry>(*tabs_, fanOut_, *params_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { params_->PageChanged(i); });
  v->addWidget(tabs_, 1);
  playerHost_ = std::make_unique<MainPlayerHost>(*this);
  player_ = new monitor::GroupBoxPlayer(*playerHost_, monitor::IdentText(BuildDateText(__DATE__)),
                                        options_.playerClock.get(), centre);
  v->addWidget(player_);
  player_->SetMapMaker(&MakeAdvanceMapView);
  SetPlayerBox(player_);
  fanOut_.Add(player_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { player_->player().RecordView(); });
  setCentralWidget(centre);
}

QString TMainForm::HandOverPath() const {
  return handOver_ ? handOver_->Path() : QString();
}

settings::RulesContext TMainForm::Rules() {
  return settings::RulesContext{text::CurrentLanguageStorage(), &link_->PortChoice,
                                &link_->NextPort};
}

const MessageLines& TMainForm::Lines() const {
  return messages_->Lines();
}

void TMainForm::Startup() {
  if (startupComplete_) return;
  // 1. The word view is the image's own accessor: nothing to point.
  // 2. The archive appended to the program file, imported when empty.
  if (!options_.programFile.empty()) {
    const std::filesystem::path program(options_.programFile);
    // The archive's replies go to the communication trace, not to the console.
    archive::OpenProgramArchive(
        program, program.parent_path(), kDataVersion, archive_, [this](std::string_view line) {
          while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
          if (!line.empty())
            link_->Trace("ARCHIVE %.*s", static_cast<int>(line.size()), line.data());
        });
  }
  // 3. Message lines.
  messages_->BindLines();
  // 4. Service mode from the command line; the pages exist; the value rules run once.
  const CommandLine cl = ParseCommandLine(options_.args);
  serviceMode_ = cl.service;
  settings::ApplyValueRules(image_, Rules());
  // 5. Hints reach panel 0 through the status-tip events (see event()).
  // 6. Build date and the status-bar texts.
  buildDate_ = text::ProgramBuildDate();
  RefreshStatus();
  // 7. Model code, port choice and the defaults of all groups.
  image_.setB(settings::AdrbBike, kStartModelCode);
  link_->PortChoice = 1;
  settings::ResetToDefaults(image_, -1, defaults_);
  // 8. Centre the window.
  CentreOnScreen(*this);
  // 9. "data.ign" in the data folder: the program's own folder is not the user's to write.
  exeDirSettingsPath_ = appSettings_.Paths().folder + "data.ign";
  // 10. Application settings; a service port replaces the stored one.
  appSettings_.Load(*this);
  ApplyServiceMode(cl.servicePort);
  // 11. Recent files in the File menu.
  RebuildHistoryMenu();
  // 12. Command line: only the first word counts, spelled exactly.
  if (cl.language) text::SetCurrentLanguage(*cl.language);
  if (cl.noPatchCheck) noPatchCheck_ = true;
  // 13. Captions, pages, edit history, texts, COM menu.
  RefreshWindowTexts();
  params_->AllowTableNotices();
  params_->Reload(true);
  history_->StartHistory();
  RefreshWindowTexts();
  LoadActivePage();
  RebuildPortMenu();
  // A settings file named on the command line opens as a recent file does.
  if (!cl.files.empty()) commands::LoadSettingsFile(*this, cl.files.front(), -1);
  // 14. Visibility at start.
  messages_->HideGauge();
  pages_->ApplyStartVisibility();
  // 15. Map editors and page visibility belong to the pages.
  pages_->RefreshStatus();
  // 16. Dropped files.
  setAcceptDrops(true);
  // 17. The layout check.
  for (const std::string& m : settings::StartupLayoutCheck())
    text::ShowMessageBox(m, "Error", text::MsgButtons::Ok, text::MsgIcon::Error);
  // 18. The link starts unconnected.
  seq_->DropConnection();
  StartUpdateCheck(cl.noPatchCheck);
  StartHandOver();
  RefreshTitle();
  RefreshStatus();
  // 19. Done.
  appSettings_.MarkStarted(*this);
  startupComplete_ = true;
  link_->Trace("FORM Initialised");
  if (options_.startTimer) timer_.start(link::kTickMs);
}

void TMainForm::StartHandOver() {
  handOver_ = new HandOverServer(this);
  connect(handOver_, &HandOverServer::handOver, this,
          [this](int port, quint32 code) { HandOverMessage(port, code); });
  const QString path = options_.handOverPath.empty()
                           ? DefaultHandOverPath()
                           : QString::fromStdString(options_.handOverPath);
  if (!handOver_->Listen(path))
    link_->Trace("HANDOVER not listening: %s", handOver_->Error().toLocal8Bit().constData());
}

void TMainForm::Tick() {
  if (startTrace_ < kStartTraceTicks) {
    link_->Trace("T%03i", ticks_->Count());
    ++startTrace_;
  }
  ticks_->Tick(startupComplete_);
  if (!startupComplete_) return;
  if (!focusMoved_) {
    focusMoved_ = true;
    FocusNeutral();
  }
  if (link_->PortsChanged) {
    link_->PortsChanged = 0;
    RebuildPortMenu();
  }
  messages_->Lines().Expire(ticks_->Count());
  if (update_)
    update_->checker().UpdateTick(static_cast<uint32_t>(Tmr()), text::EffectiveLanguage(),
                                  *update_);
  menus_->SetUnitCommandsEnabled(seq_->CommandsEnabled());
  fanOut_.Tick(ticks_->Count());
}

void TMainForm::StepBetweenTicks() {
  seqView_->StepTaken();
  ticks_->StepNow(startupComplete_);
}

int32_t TMainForm::TickCounter() const {
  return ticks_->Count();
}

int32_t TMainForm::Tmr() const {
  return ticks_->Tmr();
}

uint32_t TMainForm::DividerMask() const {
  return ticks_->DividerMask;
}

int TMainForm::UnitRequest() const {
  return seq_->UnitRequest;
}

void TMainForm::SaveAppSettings() {
  appSettings_.Save(*this);
}

void TMainForm::SnapshotTaken() {
  // Start-up's own snapshot is no change of the user's.
  if (startupComplete_) SaveAppSettings();
}

void TMainForm::RebuildHistoryMenu() {
  menus_->RebuildHistory(recent_);
}

void TMainForm::RebuildPortMenu() {
  link::RebuildPortMenu(*link_, *portMenu_);
  menus_->RebuildPorts(*portMenu_);
}

void TMainForm::PortMenuClick(int item) {
  if (item < 0 || item >= link::kPortMenuItems) return;
  const int connected = link_->Connected.load();
  const int port = portMenu_->Items[item].Port;
  const bool drops = connected != 0 && (item == 0 || (port != 0 && port != connected));
  const auto why = item == 0 ? commands::Leaving::Offline : commands::Leaving::SwitchPort;
  if (drops && !commands::MayLeave(*this, why, [this, item] { PortMenuClick(item); })) {
    RebuildPortMenu();  // the radio rows show the port that stays
    return;
  }
  seq_->MenuCom1Click(item, portMenu_->Items[item].Caption);
  RebuildPortMenu();
  RefreshTitle();
}

void TMainForm::RefreshWindowTexts() {
  ApplyWindowTexts(*this, *tabs_);
  params_->Retranslate();
  RebuildPortMenu();
  messages_->Lines().Retranslate();
  RefreshTitle();
  RefreshStatus();
}

void TMainForm::SetLanguage(int language) {
  text::SetCurrentLanguage(language);
  RefreshWindowTexts();
  player_->Retranslate();
  pickup_->Retranslate();
  LoadActivePage();
}

void TMainForm::RefreshTitle() {
  setWindowTitle(Q(WindowTitle(currentFileName_, referenceEqual_, link_->Enabled.load() != 0)));
}

void TMainForm::RefreshStatus() {
  // The engine writes the link record's name once, when it takes the record over.
  unit_.identified = link_->Connected.load() != 0;
  unit_.name = unit_.identified
                   ? std::string(link_->Link.UnitName,
                                 strnlen(link_->Link.UnitName, sizeof link_->Link.UnitName))
                   : std::string();
  // A unit found again reads its information block again.
  if (!unit_.identified) unit_.infoRead = false;
  status_->SetVersion(KeyStatusText(buildDate_, newVersion_));
  status_->SetUnit(unit_);
  pageHost_->Monitor().SetUnitStatus(StatusPanelText(4).toStdString());
}

QString TMainForm::StatusPanelText(int panel) const {
  return status_->Text(panel);
}

void TMainForm::ShowMessage(int line, std::string_view langText, int32_t durationTmr,
                            uint32_t textColour, uint32_t backColour, int priority) {
  // Hiding line 2 also hides the gauge (see MessageArea::HideLine).
  messages_->Lines().Show(line, langText, durationTmr, textColour, backColour, priority,
                          ticks_->Count());
}

void TMainForm::SetGauge(int percent, uint32_t colour) {
  messages_->SetGauge(percent, colour);
}

void TMainForm::SetCurrentFile(const std::string& path) {
  dialogFileName_ = path;
  currentFileName_ = path;
  RefreshTitle();
}

void TMainForm::ClearFileName() {
  currentFileName_.clear();
  RefreshTitle();
}

void TMainForm::ShowTitleFile(const std::string& name) {
  setWindowTitle(Q(WindowTitle(name, referenceEqual_, link_->Enabled.load() != 0)));
}

void TMainForm::SetFileNames(const std::string& current, const std::string& dialog) {
  currentFileName_ = current;
  dialogFileName_ = dialog;
}

void TMainForm::SetReferenceEqual(bool equal) {
  referenceEqual_ = equal;
  RefreshTitle();
}

void TMainForm::SetKeyText(std::string_view text, bool equal) {
  status_->SetKeyText(std::string(text), equal);
  RefreshStatus();
}

void TMainForm::EndNewInstallation() {
  if (!firstStart_) return;
  firstStart_ = false;
  SaveAppSettings();
}

void TMainForm::UnitSettingsRead() {
  unitModelCode_ = image_.b(settings::AdrbBike);
  LoadActivePage();
  EndNewInstallation();
  if (history_->Commit()) SaveAppSettings();
}

void TMainForm::InfoBlockRead(const uint8_t* info150) {
  if (!info150) return;
  std::copy(info150, info150 + info_.size(), info_.begin());
  unit_.infoRead = true;
  RefreshStatus();
}

void TMainForm::LoadActivePage() {
  params_->Reload(false);
}

void TMainForm::StoreActivePage() {
  pages_->StoreActive(image_);
}

void TMainForm::FocusNeutral() {
  menus_->ProgramAfterChange()->setFocus(Qt::OtherFocusReason);
}

void TMainForm::HandOverMessage(int port, uint32_t code) {
  link_->Trace("HANDOVER port %i code 0x%08X", port, code);
  const bool applied = seq_->HandOver(port, code);
  if (applied && (code == kHandOverRelease || code == kHandOverRetake)) {
    RefreshWindowTexts();
    RefreshTitle();
  }
}

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Panel 0 shows the long part of the hint under the mouse.
    status_->SetHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  if (!commands::MayLeave(*this, commands::Leaving::Close, [this] { close(); })) {
    e->ignore();
    return;
  }
  // A recording under way is written before anything else goes.
  if (!player_->WindowClosing()) {
    e->ignore();
    return;
  }
  timer_.stop();
  // Printing is not in this window yet.
  if (update_) update_->checker().StopUpdate();
  link_->CloseAll();
  StoreActivePage();
  settings::ApplyValueRules(image_, Rules());
  SaveAppSettings();
  messages_->Lines().Clear();
  e->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e) {
  std::vector<std::string> names;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) names.push_back(u.toLocalFile().toStdString());
  e->acceptProposedAction();
  commands::DropFiles(*this, names);
}

}  // namespace ravset::shell
