#include "shell/MainForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "archive/ArchiveStartup.h"
#include "files/FitWindow.h"
#include "files/IgnReader.h"
#include "link/CCOMCOM.h"
#include "link/PortMenu.h"
#include "link/Sequencer.h"
#include "link/TickDriver.h"
#include "settings/Layout.h"
#include "settings/LayoutCheck.h"
#include "shell/HandOverServer.h"
#include "text/Captions.h"
#include "text/LangText.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell {

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QColor ToQColor(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// Captions of the window's own elements that the shared caption sets leave out.
struct OwnCaption {
  const char* name;
  const char* text;  // a three-language text
};
constexpr OwnCaption kOwnCaptions[] = {
    {"MenuSaveVersion", "###Quicksave version##Schnellspeichern Version##Rychlé uložení verze"},
    {"MenuReset", "###&Reset##&Reset##&Reset"},
    {"MenuUpdate", "###&Update##&Aktualisierung##&Aktualizace"},
    {"MenuServis", "###Servis##Servis##Servis"},
    {"MenuSaveAllNew", "###Save All New##Save All New##Save All New"},
    {"MenuCompareAll", "###Compare All New##Compare All New##Compare All New"},
    {"TabSheetSensors", "###Sensors##Sensoren##Snímače"},
    {"TabSheetPOut", "###Power out##Leistungsausgänge##Výkonové výstupy"},
    {"TabSheetServo", "###Servo##Servo##Servo"},
    {"TabSheet_Race", "###Race##Rennen##Závod"},
    {"TabSheet_N2O", "###N2O##N2O##N2O"},
    {"SpeedButtonZpet", "###Undo##Rückgängig##Zpět"},
    {"SpeedButtonZnovu", "###Redo##Wiederherstellen##Znovu"},
};

// Tool buttons that show the caption of a menu item.
constexpr std::pair<const char*, const char*> kButtonCaptionFrom[] = {
    {"SpeedButtonNew", "MenuNew"},
    {"SpeedButtonOpen", "MenuOpen"},
    {"SpeedButtonSave", "MenuSave"},
    {"SpeedButtonPrint", "MenuPrint"},
};

constexpr const char* kPageNames[kPageCount] = {
    "TabSheetRuzne", "TabSheetBike",  "TabSheetSensors", "TabSheetAdvance", "TabSheetPOut",
    "TabSheetServo", "TabSheet_Gear", "TabSheet_Race",   "TabSheet_N2O",    "TabSheet_Ladeni"};

constexpr const char* kAboutTitle = "###About RAVSET2##Über Programm RAVSET2##O programu RAVSET2";

QString StripMnemonic(QString s) {
  return s.remove(QLatin1Char('&'));
}

}  // namespace

// The labels of the message lines.
class TMainForm::LinesView : public MessageLinesView {
 public:
  explicit LinesView(TMainForm& w) : w_(w) {}
  void ShowLine(int line, std::string_view text, uint32_t textColour,
                uint32_t backColour) override {
    QLabel* l = w_.lineLabels_[static_cast<std::size_t>(line - 1)];
    if (!l) return;
    QPalette p = l->palette();
    auto apply = [&](QPalette::ColorRole role, uint32_t colour) {
      if (colour == kKeepColour) return;
      p.setColor(role,
                 colour == kNormalColour ? QApplication::palette(l).color(role) : ToQColor(colour));
    };
    apply(QPalette::WindowText, textColour);
    apply(QPalette::Window, backColour);
    l->setPalette(p);
    l->setText(Q(text));
    l->setVisible(true);
  }
  void HideLine(int line) override {
    QLabel* l = w_.lineLabels_[static_cast<std::size_t>(line - 1)];
    if (l) l->setVisible(false);
    if (line == kGaugeLine && w_.gauge_) w_.gauge_->setVisible(false);
  }

 private:
  TMainForm& w_;
};

TMainForm::TMainForm(ShellOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  setObjectName(QStringLiteral("TMainForm"));
  // Construction, step 1: the link, expecting unit type 105, sub-version 0.
  link_ = std::make_unique<link::CCOMCOM>(options_.backend);
  link_->ExpectedCode = kDataVersion;
  link_->ExpectedSub = kSubVersion;
  for (const std::string& p : options_.extraPorts) link_->AddExtraPort(p);
  // Step 2: cleared state.
  startupComplete_ = false;
  unitSame_ = false;
  noPatchCheck_ = false;
  unitModelCode_ = -1;
  appFiles_ = files::PrepareAppFiles(files::DataFolderFromEnvironment());

  linesView_ = std::make_unique<LinesView>(*this);
  lines_ = MessageLines(linesView_.get());
  history_ = std::make_unique<settings::EditHistory>(image_, *this);
  seq_ = std::make_unique<link::Sequencer>(*link_, *this, image_, history_.get());
  seq_->UnitRequest = 0;
  ticks_ = std::make_unique<link::TickDriver>(*link_, *seq_);
  link_->SetView(this);
  portMenu_ = std::make_unique<link::PortMenu>();

  resize(1100, 720);
  BuildMenus();
  BuildToolBar();
  BuildCentre();
  BuildStatusBar();

  connect(&timer_, &QTimer::timeout, this, &TMainForm::Tick);
  timer_.setTimerType(Qt::CoarseTimer);
}

TMainForm::~TMainForm() {
  timer_.stop();
  link_->Shutdown();
}

QAction* TMainForm::NewAction(QMenu* menu, const char* name, const QKeySequence& key) {
  auto* a = new QAction(this);
  a->setObjectName(QString::fromLatin1(name));
  a->setText(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  if (menu) menu->addAction(a);
  return a;
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  auto menu = [&](const char* name) {
    QMenu* m = bar->addMenu(QString::fromLatin1(name));
    m->setObjectName(QString::fromLatin1(name));
    return m;
  };
  QMenu* file = menu("MenuFile");
  NewAction(file, "MenuNew", QKeySequence(Qt::CTRL | Qt::Key_N));
  NewAction(file, "MenuNewPage", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
  file->addSeparator();
  NewAction(file, "MenuOpen", QKeySequence(Qt::Key_F3));
  NewAction(file, "MenuOpenExeDir", QKeySequence(Qt::CTRL | Qt::Key_F3));
  NewAction(file, "MenuOpenPage", QKeySequence(Qt::SHIFT | Qt::Key_F3));
  file->addSeparator();
  NewAction(file, "MenuSave", QKeySequence(Qt::Key_F2));
  NewAction(file, "MenuSaveExeDir", QKeySequence(Qt::CTRL | Qt::Key_F2));
  NewAction(file, "MenuSaveVersion", QKeySequence(Qt::SHIFT | Qt::Key_F2));
  file->addSeparator();
  NewAction(file, "MenuPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
  NewAction(file, "MenuPrintAll");
  historyEnd_ = file->addSeparator();
  historyEnd_->setObjectName(QStringLiteral("MenuHistoryEnd"));
  for (int i = 1; i < kRecentMax; ++i) {
    const QByteArray name = "MenuHistory" + QByteArray::number(i);
    QAction* a = NewAction(file, name.constData());
    a->setVisible(false);
    connect(a, &QAction::triggered, this, [this, i] {
      if (i < recent_.Count()) {
        const std::string path = recent_.Entries()[static_cast<std::size_t>(i)];
        LoadSettingsFile(path, -1);
      }
    });
    historyItems_.push_back(a);
  }
  file->addSeparator();
  connect(NewAction(file, "MenuExit"), &QAction::triggered, this, &QWidget::close);

  QMenu* com = menu("MenuCom");
  auto* comGroup = new QActionGroup(this);
  comGroup->setObjectName(QStringLiteral("MenuComGroup"));
  comGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  for (int i = 0; i < link::kPortMenuItems; ++i) {
    QAction* a = new QAction(this);
    a->setObjectName(QStringLiteral("MenuComItem%1").arg(i));
    a->setVisible(false);
    a->setEnabled(false);
    if (i == 2) a->setSeparator(true);
    connect(a, &QAction::triggered, this, [this, i] { PortMenuClick(i); });
    com->addAction(a);
    comItems_.push_back(a);
  }

  QMenu* device = menu("MenuDevice");
  connect(NewAction(device, "MenuRead", QKeySequence(Qt::Key_F7)), &QAction::triggered, this,
          &TMainForm::CommandRead);
  connect(NewAction(device, "MenuVerify", QKeySequence(Qt::Key_F8)), &QAction::triggered, this,
          &TMainForm::CommandVerify);
  connect(NewAction(device, "MenuProgram", QKeySequence(Qt::Key_F9)), &QAction::triggered, this,
          &TMainForm::CommandProgram);
  connect(NewAction(device, "MenuReset"), &QAction::triggered, this, &TMainForm::CommandReset);

  QMenu* tools = menu("MenuTools");
  NewAction(tools, "MenuAdvanceMinus", QKeySequence(Qt::Key_F4));
  NewAction(tools, "MenuAdvancePlus", QKeySequence(Qt::Key_F5));
  tools->addSeparator();
  connect(NewAction(tools, "MenuZpet", QKeySequence(Qt::CTRL | Qt::Key_Z)), &QAction::triggered,
          this, &TMainForm::CommandUndo);
  connect(NewAction(tools, "MenuZnovu", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z)),
          &QAction::triggered, this, &TMainForm::CommandRedo);
  tools->addSeparator();
  QAction* player = NewAction(tools, "MenuMonitorPlayer", QKeySequence(Qt::CTRL | Qt::Key_M));
  player->setCheckable(true);

  QMenu* servis = menu("MenuServis");
  NewAction(servis, "MenuSaveAllNew");
  NewAction(servis, "MenuCompareAll");
  servis->menuAction()->setVisible(false);

  QMenu* lang = menu("MenuLanguage");
  auto* group = new QActionGroup(this);
  const std::pair<const char*, int> langs[] = {
      {"MenuEnglish", text::kEnglish}, {"MenuGerman", text::kGerman}, {"MenuCzech", text::kCzech}};
  for (auto [name, code] : langs) {
    QAction* a = NewAction(lang, name);
    a->setCheckable(true);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, c = code] { SetLanguage(c); });
  }

  QMenu* help = menu("MenuHelp");
  NewAction(help, "MenuContens", QKeySequence(Qt::Key_F1));
  NewAction(help, "MenuUpdate");
  help->addSeparator();
  connect(NewAction(help, "MenuAbout"), &QAction::triggered, this, [this] {
    QDialog* about = CreateAboutBox();
    about->exec();
    delete about;
  });

  // Commands whose work is not in this window yet.
  for (const char* name :
       {"MenuNew", "MenuNewPage", "MenuOpen", "MenuOpenExeDir", "MenuOpenPage", "MenuSave",
        "MenuSaveExeDir", "MenuSaveVersion", "MenuPrint", "MenuPrintAll", "MenuAdvanceMinus",
        "MenuAdvancePlus", "MenuMonitorPlayer", "MenuContens", "MenuUpdate", "MenuSaveAllNew",
        "MenuCompareAll"})
    findChild<QAction*>(QString::fromLatin1(name))->setEnabled(false);
}

void TMainForm::BuildToolBar() {
  QToolBar* tb = addToolBar(QStringLiteral("ToolBar1"));
  tb->setObjectName(QStringLiteral("ToolBar1"));
  tb->setMovable(false);
  tb->setIconSize(QSize(20, 20));
  tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto tool = [&](const char* name, QStyle::StandardPixmap icon, const char* menuItem) {
    auto* b = new QToolButton(tb);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(icon));
    b->setAutoRaise(true);
    if (menuItem) {
      QAction* a = findChild<QAction*>(QString::fromLatin1(menuItem));
      b->setEnabled(a->isEnabled());
      connect(b, &QToolButton::clicked, a, &QAction::trigger);
      connect(a, &QAction::enabledChanged, b, &QWidget::setEnabled);
    }
    tb->addWidget(b);
    return b;
  };
  tool("SpeedButtonNew", QStyle::SP_FileIcon, "MenuNew");
  tool("SpeedButtonOpen", QStyle::SP_DialogOpenButton, "MenuOpen");
  tool("SpeedButtonSave", QStyle::SP_DialogSaveButton, "MenuSave");
  tool("SpeedButtonPrint", QStyle::SP_FileDialogDetailedView, "MenuPrint");
  tb->addSeparator();
  tool("SpeedButtonZpet", QStyle::SP_ArrowBack, "MenuZpet");
  tool("SpeedButtonZnovu", QStyle::SP_ArrowForward, "MenuZnovu");
  tb->addSeparator();
  auto button = [&](const char* name, const char* menuItem) {
    auto* b = new QPushButton(tb);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(96);
    QAction* a = findChild<QAction*>(QString::fromLatin1(menuItem));
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    tb->addWidget(b);
    return b;
  };
  unitButtons_ = {button("ButtonRead", "MenuRead"), button("ButtonVerify", "MenuVerify"),
                  button("ButtonProgram", "MenuProgram")};
  for (const char* name : {"MenuRead", "MenuVerify", "MenuProgram", "MenuReset"})
    unitActions_.push_back(findChild<QAction*>(QString::fromLatin1(name)));
  tb->addSeparator();
  progHned_ = new QCheckBox(tb);
  progHned_->setObjectName(QStringLiteral("CheckBoxProgHned"));
  tb->addWidget(progHned_);
  auto* spacer = new QWidget(tb);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tb->addWidget(spacer);
  labelCom_ = new QLabel(tb);
  labelCom_->setObjectName(QStringLiteral("LabelCom"));
  labelCom_->setContentsMargins(8, 0, 8, 0);
  tb->addWidget(labelCom_);
}

void TMainForm::BuildCentre() {
  auto* centre = new QWidget(this);
  auto* v = new QVBoxLayout(centre);
  v->setContentsMargins(6, 4, 6, 4);
  v->setSpacing(4);

  auto* lineRow = new QFrame(centre);
  lineRow->setObjectName(QStringLiteral("PanelMessages"));
  lineRow->setFrameShape(QFrame::StyledPanel);
  lineRow->setFixedHeight(30);
  auto* h = new QHBoxLayout(lineRow);
  h->setContentsMargins(4, 2, 4, 2);
  h->setSpacing(6);
  auto label = [&](const char* name, int stretch) {
    auto* l = new QLabel(lineRow);
    l->setObjectName(QString::fromLatin1(name));
    l->setAutoFillBackground(true);
    l->setContentsMargins(6, 0, 6, 0);
    QSizePolicy sp = l->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    sp.setHorizontalPolicy(QSizePolicy::Ignored);
    l->setSizePolicy(sp);
    h->addWidget(l, stretch);
    return l;
  };
  lineLabels_[0] = label("LabelConnection", 3);
  lineLabels_[1] = label("LabelResult", 2);
  gauge_ = new QProgressBar(lineRow);
  gauge_->setObjectName(QStringLiteral("CGaugeProgram"));
  gauge_->setRange(0, 100);
  gauge_->setTextVisible(false);
  {
    QSizePolicy sp = gauge_->sizePolicy();
    sp.setRetainSizeWhenHidden(true);
    gauge_->setSizePolicy(sp);
  }
  h->addWidget(gauge_, 2);
  lineLabels_[2] = nullptr;  // line 3 has no label
  lineLabels_[3] = label("LabelCongruence", 3);
  v->addWidget(lineRow);

  pages_ = new QTabWidget(centre);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  for (const char* name : kPageNames) {
    auto* page = new QWidget(pages_);
    page->setObjectName(QString::fromLatin1(name));
    pages_->addTab(page, QString::fromLatin1(name));
  }
  v->addWidget(pages_, 1);
  setCentralWidget(centre);
}

void TMainForm::BuildStatusBar() {
  QStatusBar* sb = statusBar();
  sb->setObjectName(QStringLiteral("StatusBar1"));
  sb->setSizeGripEnabled(true);
  const int stretch[5] = {3, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    auto* l = new QLabel(sb);
    l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    l->setContentsMargins(4, 0, 4, 0);
    if (i > 0) l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (i == 0) {
      l->setMinimumWidth(120);
      sb->addWidget(l, stretch[i]);
    } else {
      sb->addPermanentWidget(l, stretch[i]);
    }
    panels_[static_cast<std::size_t>(i)] = l;
  }
  panels_[1]->setVisible(false);  // kept for the panel numbering; nothing shows there
}

QString TMainForm::HandOverPath() const {
  return handOver_ ? handOver_->Path() : QString();
}

settings::RulesContext TMainForm::Rules() {
  return settings::RulesContext{text::CurrentLanguageStorage(), &link_->PortChoice,
                                &link_->NextPort};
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
  for (int line = 1; line <= kMessageLines; ++line)
    if (lineLabels_[static_cast<std::size_t>(line - 1)]) lines_.Bind(line);
  // 4. Service mode stays off; the pages' controls run the value rules once.
  settings::ApplyValueRules(image_, Rules());
  // 5. Hints reach panel 0 through the status-tip events (see event()).
  // 6. Build date and the status-bar texts.
  buildDate_ = BuildDateText(__DATE__);
  RefreshStatus();
  // 7. Model code, port choice and the defaults of all groups.
  image_.setB(settings::AdrbBike, kStartModelCode);
  link_->PortChoice = 1;
  settings::ResetToDefaults(image_, -1, defaults_);
  // 8. Centre the window.
  CentreWindow();
  // 9. "data.ign" beside the program (or in the data folder when that is closed).
  {
    const std::string dir =
        options_.programFile.empty()
            ? std::string()
            : std::filesystem::path(options_.programFile).parent_path().string();
    const bool writable = !dir.empty() && QFileInfo(QString::fromStdString(dir)).isWritable();
    exeDirSettingsPath_ = (writable ? dir + "/" : appFiles_.folder) + "data.ign";
  }
  // 10. Application settings.
  LoadAppSettings();
  // 11. Recent files in the File menu.
  RebuildHistoryMenu();
  // 12. Command line: only the first word counts, spelled exactly.
  const CommandLine cl = ParseCommandLine(options_.args);
  if (cl.language) text::SetCurrentLanguage(*cl.language);
  if (cl.noPatchCheck) noPatchCheck_ = true;
  // 13. Captions, pages, edit history, texts, COM menu.
  RefreshWindowTexts();
  LoadActivePage();
  history_->StartHistory();
  RefreshWindowTexts();
  LoadActivePage();
  RebuildPortMenu();
  // 14. Visibility at start.
  gauge_->setRange(0, 100);
  gauge_->setVisible(false);
  for (int hidden : {6, 7, 8}) pages_->setTabVisible(hidden, false);
  pages_->setTabVisible(4, true);
  // 15. Map editors and page visibility belong to the pages.
  // 16. Dropped files.
  setAcceptDrops(true);
  // 17. The layout check.
  for (const std::string& m : settings::StartupLayoutCheck())
    text::ShowMessageBox(m, "Error", text::MsgButtons::Ok, text::MsgIcon::Error);
  // 18. The link starts unconnected; live labels, update check and player
  // belong to parts not in this window yet.
  seq_->DropConnection();
  // The hand-over channel.
  handOver_ = new HandOverServer(this);
  connect(handOver_, &HandOverServer::handOver, this,
          [this](int port, quint32 code) { HandOverMessage(port, code); });
  const QString path = options_.handOverPath.empty()
                           ? DefaultHandOverPath()
                           : QString::fromStdString(options_.handOverPath);
  if (!handOver_->Listen(path))
    link_->Trace("HANDOVER not listening: %s", handOver_->Error().toLocal8Bit().constData());
  RefreshTitle();
  RefreshStatus();
  // 19. Done.
  startupComplete_ = true;
  link_->Trace("FORM Initialised");
  if (options_.startTimer) timer_.start(link::kTickMs);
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
    progHned_->setFocus(Qt::OtherFocusReason);
  }
  if (link_->PortsChanged) {
    link_->PortsChanged = 0;
    RebuildPortMenu();
  }
  lines_.Expire(ticks_->Count());
  const bool connected = seq_->CommandsEnabled();
  for (QAction* a : unitActions_)
    if (a->isEnabled() != connected) a->setEnabled(connected);
  for (QWidget* b : unitButtons_)
    if (b->isEnabled() != connected) b->setEnabled(connected);
}

bool TMainForm::UnitConnected() const {
  return seq_->CommandsEnabled();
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

void TMainForm::CentreWindow() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect g = s->geometry();
  move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
}

void TMainForm::LoadAppSettings() {
  ini_ = files::IniFile();
  ini_.Load(appFiles_.iniPath);
  files::AppState cur;
  cur.left = x();
  cur.top = y();
  cur.width = width();
  cur.height = height();
  cur.comPort = 0;
  cur.comPortAuto = link_->NextPort;
  cur.language = text::EffectiveLanguage();
  cur.pageIndex = kTestPage;
  cur.newInstal = 1;
  cur.monitorPlayer = 0;
  const files::AppState st = files::LoadAppState(ini_, cur);
  // Bounds, then onto a monitor.
  files::WinRect r{st.left, st.top, st.left + st.width, st.top + st.height};
  std::vector<files::WinRect> monitors;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->availableGeometry();
    monitors.push_back({g.x(), g.y(), g.x() + g.width(), g.y() + g.height()});
  }
  r = files::FitWindow(r, monitors);
  if (r.width() > 0 && r.height() > 0) setGeometry(r.left, r.top, r.width(), r.height());
  firstStart_ = st.newInstal != 0;
  link_->PortChoice = st.comPort;
  link_->NextPort = st.comPortAuto;
  text::SetCurrentLanguage(st.language);
  currentFileName_ = files::Utf16ToUtf8(st.file);
  dialogFileName_ = files::Utf16ToUtf8(st.iniFileDir);
  if (st.pageIndex >= 0 && st.pageIndex < kPageCount) pages_->setCurrentIndex(st.pageIndex);
  monitorPlayer_ = st.monitorPlayer != 0;
  findChild<QAction*>(QStringLiteral("MenuMonitorPlayer"))->setChecked(monitorPlayer_);
  std::vector<std::string> history;
  for (const auto& h : st.history) history.push_back(files::Utf16ToUtf8(h));
  recent_.Set(std::move(history));
  files::ReadLastSettingsFile(image_, appFiles_.lastPath);
  settings::ApplyValueRules(image_, Rules());
}

void TMainForm::SaveAppSettings() {
  files::AppState st;
  st.left = x();
  st.top = y();
  st.width = width();
  st.height = height();
  st.comPort = link_->PortChoice;
  st.comPortAuto = link_->NextPort;
  st.language = text::EffectiveLanguage();
  st.file = files::Utf8ToUtf16(currentFileName_);
  st.iniFileDir = files::Utf8ToUtf16(dialogFileName_);
  st.pageIndex = ActivePage();
  st.newInstal = firstStart_ ? 1 : 0;
  st.monitorPlayer = monitorPlayer_ ? 1 : 0;
  for (const auto& h : recent_.Entries()) st.history.push_back(files::Utf8ToUtf16(h));
  files::SaveAppState(ini_, st);
  if (!appFiles_.iniPath.empty()) ini_.Save(appFiles_.iniPath);
  if (!appFiles_.lastPath.empty()) files::WriteLastSettingsFile(image_, appFiles_.lastPath);
}

void TMainForm::RebuildHistoryMenu() {
  for (int i = 1; i < kRecentMax; ++i) {
    QAction* a = historyItems_[static_cast<std::size_t>(i - 1)];
    a->setText(QString::fromStdString(recent_.Caption(i)));
    a->setVisible(i < recent_.Count());
  }
  historyEnd_->setVisible(recent_.Count() > 1);
}

void TMainForm::RebuildPortMenu() {
  link::RebuildPortMenu(*link_, *portMenu_);
  auto* group = findChild<QActionGroup*>(QStringLiteral("MenuComGroup"));
  for (int i = 0; i < link::kPortMenuItems; ++i) {
    const link::PortMenuItem& m = portMenu_->Items[i];
    QAction* a = comItems_[static_cast<std::size_t>(i)];
    a->setVisible(m.Visible);
    if (i == 2) continue;  // the separator
    a->setText(QString::fromUtf8(m.Caption));
    a->setCheckable(true);
    // Radio look in automatic mode: an exclusive group draws round marks.
    if (m.Radio && group)
      group->addAction(a);
    else if (group)
      group->removeAction(a);
    a->setChecked(m.Checked);
    a->setEnabled(m.Enabled);
  }
}

void TMainForm::PortMenuClick(int item) {
  if (item < 0 || item >= link::kPortMenuItems) return;
  seq_->MenuCom1Click(item, portMenu_->Items[item].Caption);
  RebuildPortMenu();
  RefreshTitle();
}

void TMainForm::ApplyCaption(const QString& name, const QString& textIn) {
  if (name.isEmpty()) return;
  for (int i = 0; i < pages_->count(); ++i) {
    if (pages_->widget(i)->objectName() == name) {
      pages_->setTabText(i, textIn);
      return;
    }
  }
  QObject* o = findChild<QObject*>(name);
  if (auto* m = qobject_cast<QMenu*>(o)) {
    m->setTitle(textIn);
  } else if (auto* a = qobject_cast<QAction*>(o)) {
    a->setText(textIn);
  } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
    qobject_cast<QToolButton*>(o) ? b->setToolTip(StripMnemonic(textIn)) : b->setText(textIn);
  } else if (auto* l = qobject_cast<QLabel*>(o)) {
    l->setText(textIn);
  } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
    g->setTitle(textIn);
  }
}

void TMainForm::ApplyHint(const QString& name, std::string_view hint) {
  const QString shortPart = Q(text::ShortHint(hint));
  const QString longPart = Q(text::LongHint(hint));
  QObject* o = findChild<QObject*>(name);
  if (auto* a = qobject_cast<QAction*>(o)) {
    a->setToolTip(shortPart);
    a->setStatusTip(longPart);
  } else if (auto* w = qobject_cast<QWidget*>(o)) {
    w->setToolTip(shortPart);
    w->setStatusTip(longPart);
  }
}

void TMainForm::RefreshWindowTexts() {
  // The message table is resolved on use; then menus, checks, hints, captions.
  for (const auto& c : text::ResolvedCaptions()) ApplyCaption(Q(c.name), Q(c.text));
  for (const auto& c : text::LanguageMenuChecks())
    if (auto* a = findChild<QAction*>(Q(c.name))) a->setChecked(c.checked);
  for (const auto& h : text::ResolvedHints()) ApplyHint(Q(h.name), h.text);
  for (const auto& c : kOwnCaptions)
    ApplyCaption(QString::fromLatin1(c.name), Q(text::ResolveLangText(c.text)));
  for (auto [button, item] : kButtonCaptionFrom) {
    auto* b = findChild<QToolButton*>(QString::fromLatin1(button));
    auto* a = findChild<QAction*>(QString::fromLatin1(item));
    if (b && a && b->toolTip().isEmpty()) b->setToolTip(StripMnemonic(a->text()));
  }
  RebuildPortMenu();
  lines_.Retranslate();
  RefreshTitle();
  RefreshStatus();
}

void TMainForm::SetLanguage(int language) {
  text::SetCurrentLanguage(language);
  RefreshWindowTexts();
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
  panels_[2]->setText(Q(KeyStatusText(buildDate_, newVersion_)));
  panels_[3]->setText(Q(keyText_));
  panels_[3]->setVisible(!keyText_.empty());
  panels_[4]->setText(Q(UnitStatusText(unit_)));
}

QString TMainForm::StatusPanelText(int panel) const {
  if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
  return panels_[static_cast<std::size_t>(panel)]->text();
}

QDialog* TMainForm::CreateAboutBox() {
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("TFormAbout"));
  d->setWindowTitle(Q(text::ResolveLangText(kAboutTitle)));
  auto* v = new QVBoxLayout(d);
  auto add = [&](const char* name, const QString& t) {
    auto* l = new QLabel(t, d);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignHCenter);
    v->addWidget(l);
    return l;
  };
  QLabel* title = add("LabelProduct", QString::fromLatin1(kProgramName));
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setBold(true);
  title->setFont(f);
  add("LabelPurpose", QStringLiteral("Programm for setting of ignition"));
  add("LabelMaker", QStringLiteral("Velmotra"));
  add("LabelMakerAddress", QStringLiteral("Digital ignition units for motorcycles"));
  add("LabelDate", QString::fromLatin1(__DATE__));
  add("LabelTime", QString::fromLatin1(__TIME__));
  add("LabelRsKey", QStringLiteral("Version - %1.%2").arg(kDataVersion).arg(kSubVersion));
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, d);
  ok->setObjectName(QStringLiteral("ButtonOk"));
  connect(ok, &QDialogButtonBox::accepted, d, &QDialog::accept);
  v->addWidget(ok);
  d->adjustSize();
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->geometry();
    d->move(g.x() + (g.width() - d->width()) / 2, g.y() + (g.height() - d->height()) / 2);
  }
  return d;
}

// ---- commands -----------------------------------------------------------------

void TMainForm::StoreActivePageAndRules() {
  // Storing the page belongs to the pages; the rules run here.
  settings::ApplyValueRules(image_, Rules());
  LoadActivePage();
}

void TMainForm::CommandRead() {
  if (!UnitConnected()) return;
  seq_->RequestRead();
}

void TMainForm::CommandVerify() {
  if (!UnitConnected()) return;
  StoreActivePageAndRules();
  seq_->RequestVerify();
}

void TMainForm::CommandProgram() {
  if (!UnitConnected()) return;
  if (firstStart_) {
    text::MessageBoxRequest r;
    const std::string body(text::MessageText(text::msg::kNewInstallation));
    const std::string title(text::MessageText(text::msg::kAttention));
    r.text = body;
    r.title = title;
    r.icon = text::MsgIcon::Error;
    r.system_modal = true;
    text::ShowMessageBox(r);
    return;
  }
  if (unitModelCode_ >= 0 && unitModelCode_ != image_.b(settings::AdrbBike)) {
    text::MessageBoxRequest r;
    const std::string body(text::MessageText(text::msg::kDifferentModel));
    const std::string title(text::MessageText(text::msg::kWarning));
    r.text = body;
    r.title = title;
    r.buttons = text::MsgButtons::OkCancel;
    r.icon = text::MsgIcon::Warning;
    r.default_button = text::MsgResult::Cancel;
    r.system_modal = true;
    if (text::ShowMessageBox(r) != text::MsgResult::Ok) return;
  }
  StoreActivePageAndRules();
  seq_->RequestProgram(true);
}

// Asked for whether or not a unit is connected; the sequencer takes it when one is.
void TMainForm::CommandReset() {
  seq_->UnitRequest = link::REQUEST_RESET;
}

void TMainForm::CommandUndo() {
  if (history_->Undo()) SaveAppSettings();
}

void TMainForm::CommandRedo() {
  if (history_->Redo()) SaveAppSettings();
}

void TMainForm::CommitHistory() {
  if (history_->Commit()) SaveAppSettings();
}

void TMainForm::ApplyEdits() {
  settings::ApplyValueRules(image_, Rules());
  LoadActivePage();
  if (history_->CommitAndProgram()) SaveAppSettings();
}

bool TMainForm::LoadSettingsFile(const std::string& path, int page) {
  files::IgnReadOptions opts;
  opts.defaults = &defaults_;
  opts.rules = Rules();
  opts.serviceMode = serviceMode_;
  // Read into a copy: a file that cannot be opened leaves the image alone.
  if (!QFileInfo(QString::fromStdString(path)).isReadable()) {
    text::ShowMessageBox(text::MessageText(text::msg::kOpenFileError),
                         text::MessageText(text::msg::kError), text::MsgButtons::Ok,
                         text::MsgIcon::Error);
    recent_.Remove(path);
    RebuildHistoryMenu();
    ShowMessage(2, "", 0, kKeepColour, kKeepColour, -1);
    return false;
  }
  progHned_->setFocus(Qt::OtherFocusReason);
  const files::IgnLoadResult r = files::LoadIgnFile(image_, path, page, opts);
  if (r.status == files::IgnLoadStatus::CannotOpen) {
    recent_.Remove(path);
    RebuildHistoryMenu();
    ShowMessage(2, "", 0, kKeepColour, kKeepColour, -1);
    return false;
  }
  history_->SetReference(image_);
  referenceEqual_ = true;
  LoadActivePage();
  const bool accepted = r.status == files::IgnLoadStatus::Loaded;
  if (accepted) {
    if (firstStart_) {
      firstStart_ = false;
    }
    CommitHistory();
    ApplyEdits();
    dialogFileName_ = path;
    currentFileName_ = path;
    RefreshTitle();
    recent_.Add(path);
    RebuildHistoryMenu();
    SaveAppSettings();
  }
  ShowMessage(2, "", 0, kKeepColour, kKeepColour, -1);
  return accepted;
}

bool TMainForm::DropFiles(const std::vector<std::string>& names) {
  const auto pick = PickDroppedSettingsFile(names);
  if (!pick) return false;
  return LoadSettingsFile(*pick, -1);
}

void TMainForm::HandOverMessage(int port, uint32_t code) {
  link_->Trace("HANDOVER port %i code 0x%08X", port, code);
  const bool applied = seq_->HandOver(port, code);
  if (applied && (code == kHandOverRelease || code == kHandOverRetake)) {
    RefreshWindowTexts();
    RefreshTitle();
  }
}

// ---- SequencerView -------------------------------------------------------------

void TMainForm::ShowMessage(int line, std::string_view langText, int32_t durationTmr,
                            uint32_t textColour, uint32_t backColour, int priority) {
  // Hiding line 2 also hides the gauge (see LinesView::HideLine).
  lines_.Show(line, langText, durationTmr, textColour, backColour, priority, ticks_->Count());
}

void TMainForm::SetGauge(int percent, uint32_t colour) {
  gauge_->setValue(std::clamp(percent, 0, 100));
  if (colour != kKeepColour) {
    QPalette p = gauge_->palette();
    p.setColor(QPalette::Highlight, ToQColor(colour));
    gauge_->setPalette(p);
  }
  gauge_->setVisible(true);
}

void TMainForm::SetPortLabel(std::string_view t) {
  labelCom_->setText(Q(t));
}

void TMainForm::SetKeyText(std::string_view t, bool equal) {
  keyText_ = std::string(t);
  QPalette p = panels_[3]->palette();
  p.setColor(QPalette::WindowText, equal ? palette().color(QPalette::WindowText) : Qt::red);
  panels_[3]->setPalette(p);
  RefreshStatus();
}

void TMainForm::RefreshTitleAndStatus() {
  RefreshTitle();
  RefreshStatus();
}

void TMainForm::RefreshComparison() {
  history_->Compare();
}

void TMainForm::SettingsReadFromUnit() {
  unitModelCode_ = image_.b(settings::AdrbBike);
  LoadActivePage();
  firstStart_ = false;
  CommitHistory();
}

void TMainForm::ClearFileName() {
  currentFileName_.clear();
  RefreshTitle();
}

void TMainForm::MessageBox(std::string_view t) {
  text::ShowMessageBox(t, "RAVSET2", text::MsgButtons::Ok, text::MsgIcon::Warning);
}

void TMainForm::InfoBlockRead(const uint8_t* info150) {
  if (info150) std::copy(info150, info150 + info_.size(), info_.begin());
}

void TMainForm::LiveBlockTaken(const uint8_t* live151) {
  if (live151) std::copy(live151, live151 + live_.size(), live_.begin());
}

// ---- HistoryHost ----------------------------------------------------------------

int TMainForm::ActivePage() const {
  return pages_ ? pages_->currentIndex() : 0;
}

void TMainForm::LoadActivePage() {
  // The pages' controls load themselves from the image; none yet.
}

void TMainForm::SwitchToPage(int page) {
  if (page >= 0 && page < pages_->count()) pages_->setCurrentIndex(page);
}

void TMainForm::SetUndoRedoEnabled(bool undo, bool redo) {
  findChild<QAction*>(QStringLiteral("MenuZpet"))->setEnabled(undo);
  findChild<QAction*>(QStringLiteral("MenuZnovu"))->setEnabled(redo);
}

bool TMainForm::ProgramAfterChange() const {
  return progHned_->isChecked();
}

void TMainForm::RequestProgramChanged() {
  seq_->RequestProgram(false);
}

void TMainForm::FocusProgramAfterChange() {
  progHned_->setFocus(Qt::OtherFocusReason);
}

void TMainForm::RefreshTitle(bool referenceEqual) {
  referenceEqual_ = referenceEqual;
  RefreshTitle();
}

void TMainForm::ShowUnitComparison(settings::UnitComparison c) {
  using settings::UnitComparison;
  switch (c) {
    case UnitComparison::Cleared:
      unitSame_ = false;
      ShowMessage(4, "", 0, kKeepColour, kKeepColour, -1);
      break;
    case UnitComparison::Identical:
      unitSame_ = true;
      ShowMessage(4,
                  "###Unit and PC settings are identical##Einrichten des Einheit und der PC ist "
                  "die gleichen##Nastavení v jednotce a PC je shodné",
                  settings::kIdenticalDurationTmr, kKeepColour, settings::kIdenticalBackground,
                  settings::kComparisonPriority);
      break;
    case UnitComparison::Different:
      unitSame_ = false;
      ShowMessage(4,
                  "###Unit and PC settings are different##Einrichten der Einheit und der PC sind "
                  "anders##Nastavení v jednotce a PC se liší",
                  -1, kKeepColour, settings::kDifferentBackground, settings::kComparisonPriority);
      break;
  }
}

// ---- events -----------------------------------------------------------------------

bool TMainForm::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Panel 0 shows the long part of the hint under the mouse.
    panels_[0]->setText(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  timer_.stop();
  // Printing and the update check are not in this window yet.
  link_->CloseAll();
  settings::ApplyValueRules(image_, Rules());
  SaveAppSettings();
  lines_.Clear();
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
  DropFiles(names);
}

}  // namespace ravset::shell
