/*
 * Builds the window's menu bar and toolbar out of named actions and widgets parented to the
 * window, which others then find by object name through Action or findChild. BuildMenus must run
 * before BuildToolBar, because each tool button looks up a menu action by name. History and port
 * items are made hidden, in fixed counts, and are filled in later by RebuildHistory and
 * RebuildPorts. Items show their object name as text until something else sets it.
 */
#include "shell/MainMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "link/PortMenu.h"
#include "shell/RecentFiles.h"

namespace ravset::shell {

namespace {
// The port menu's separator row.
constexpr int kPortSeparatorRow = 2;
}  // namespace

MainMenus::MainMenus(QMainWindow& window) : window_(window) {
  BuildMenus();
  BuildToolBar();
}

QAction* MainMenus::NewAction(QMenu* menu, const char* name, const QKeySequence& key) {
  // Actions belong to the window rather than the menu, so findChild on the window reaches them.
  // With a null menu the action is made but placed nowhere.
  auto* a = new QAction(&window_);
  a->setObjectName(QString::fromLatin1(name));
  a->setText(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  if (menu) menu->addAction(a);
  return a;
}

QAction* MainMenus::Action(const char* name) const {
  QAction* a = window_.findChild<QAction*>(QString::fromLatin1(name));
  // The assertion stops only debug builds; in other builds a missing name gives back null.
  Q_ASSERT_X(a, "MainMenus::Action", name);
  return a;
}

void MainMenus::BuildMenus() {
  QMenuBar* bar = window_.menuBar();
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
  NewAction(file, "MenuPrintAll", {});
  NewAction(file, "MenuExportPdf", {});
  file->addSeparator();
  NewAction(file, "MenuRestoreBackup", {});
  // This separator sits above the history rows. RebuildHistory sets whether it shows.
  historyEnd_ = file->addSeparator();
  historyEnd_->setObjectName(QStringLiteral("MenuHistoryEnd"));
  // Makes kRecentMax - 1 hidden items named MenuHistory1 onward, kept in historyItems_ in that
  // order.
  for (int i = 1; i < kRecentMax; ++i) {
    const QByteArray name = "MenuHistory" + QByteArray::number(i);
    QAction* a = NewAction(file, name.constData(), {});
    a->setVisible(false);
    historyItems_.push_back(a);
  }
  file->addSeparator();
  NewAction(file, "MenuExit", {});

  QMenu* com = menu("MenuCom");
  portGroup_ = new QActionGroup(&window_);
  portGroup_->setObjectName(QStringLiteral("MenuComGroup"));
  // Radio marks with at most one checked: automatic mode before a unit is found checks none.
  portGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (int i = 0; i < link::kPortMenuItems; ++i) {
    auto* a = new QAction(&window_);
    a->setObjectName(QStringLiteral("MenuComItem%1").arg(i));
    a->setVisible(false);
    a->setEnabled(false);
    // Row 2 becomes a separator but stays in comItems_, so row indices still match PortMenu's
    // items.
    if (i == kPortSeparatorRow) a->setSeparator(true);
    com->addAction(a);
    comItems_.push_back(a);
  }

  QMenu* device = menu("MenuDevice");
  NewAction(device, "MenuRead", QKeySequence(Qt::Key_F7));
  NewAction(device, "MenuVerify", QKeySequence(Qt::Key_F8));
  NewAction(device, "MenuProgram", QKeySequence(Qt::Key_F9));
  NewAction(device, "MenuReset", {});

  QMenu* tools = menu("MenuTools");
  NewAction(tools, "MenuAdvanceMinus", QKeySequence(Qt::Key_F4));
  NewAction(tools, "MenuAdvancePlus", QKeySequence(Qt::Key_F5));
  tools->addSeparator();
  NewAction(tools, "MenuZpet", QKeySequence(Qt::CTRL | Qt::Key_Z));
  NewAction(tools, "MenuZnovu", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
  tools->addSeparator();
  // This is the only checkable item in Tools; SetMonitorPlayerShown sets its check mark.
  NewAction(tools, "MenuMonitorPlayer", QKeySequence(Qt::CTRL | Qt::Key_M))->setCheckable(true);
  NewAction(tools, "MenuMonPu", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
  tools->addSeparator();
  NewAction(tools, "MenuCompare", {});
  NewAction(tools, "MenuPortDiagnostics", {});

  QMenu* servis = menu("MenuServis");
  NewAction(servis, "MenuSaveAllNew", {});
  NewAction(servis, "MenuCompareAll", {});
  // The whole Servis menu stays hidden until SetServiceMode(true).
  servis->menuAction()->setVisible(false);

  QMenu* lang = menu("MenuLanguage");
  // A QActionGroup is exclusive by default, so at most one language is checked at a time.
  auto* group = new QActionGroup(&window_);
  for (const char* name : {"MenuEnglish", "MenuGerman", "MenuCzech"}) {
    QAction* a = NewAction(lang, name, {});
    a->setCheckable(true);
    group->addAction(a);
  }

  QMenu* help = menu("MenuHelp");
  NewAction(help, "MenuContens", QKeySequence(Qt::Key_F1));
  NewAction(help, "MenuUpdate", {});
  help->addSeparator();
  NewAction(help, "MenuAbout", {});
}

void MainMenus::DisableUnbuiltCommands() {
  // Quicksave version waits for the first Open or Save.
  Action("MenuSaveVersion")->setEnabled(false);
}

void MainMenus::SetServiceMode(bool on) {
  // Hides or shows the menu's entry on the bar, not its single items.
  window_.findChild<QMenu*>(QStringLiteral("MenuServis"))->menuAction()->setVisible(on);
}

void MainMenus::BuildToolBar() {
  QToolBar* tb = window_.addToolBar(QStringLiteral("ToolBar1"));
  tb->setObjectName(QStringLiteral("ToolBar1"));
  tb->setMovable(false);
  tb->setIconSize(QSize(20, 20));
  tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto follow = [&](QWidget* b, QAction* a) {
    // The button takes the action's enabled state now and follows each later change.
    b->setEnabled(a->isEnabled());
    QObject::connect(a, &QAction::enabledChanged, b, &QWidget::setEnabled);
  };
  // Open and Save read the modifier keys of the click: the window connects those two.
  auto tool = [&](const char* name, QStyle::StandardPixmap icon, const char* menuItem,
                  bool triggers = true) {
    auto* b = new QToolButton(tb);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(window_.style()->standardIcon(icon));
    b->setAutoRaise(true);
    QAction* a = Action(menuItem);
    follow(b, a);
    // Open and Save pass false, so they follow the enabled state but a click does not trigger the
    // action.
    if (triggers) QObject::connect(b, &QToolButton::clicked, a, &QAction::trigger);
    tb->addWidget(b);
  };
  tool("SpeedButtonNew", QStyle::SP_FileIcon, "MenuNew");
  tool("SpeedButtonOpen", QStyle::SP_DialogOpenButton, "MenuOpen", false);
  tool("SpeedButtonSave", QStyle::SP_DialogSaveButton, "MenuSave", false);
  tool("SpeedButtonPrint", QStyle::SP_FileDialogDetailedView, "MenuPrint");
  tb->addSeparator();
  tool("SpeedButtonZpet", QStyle::SP_ArrowBack, "MenuZpet");
  tool("SpeedButtonZnovu", QStyle::SP_ArrowForward, "MenuZnovu");
  tb->addSeparator();
  auto button = [&](const char* name, const char* menuItem) {
    auto* b = new QPushButton(tb);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(96);
    // These push buttons trigger their action but do not follow its enabled state;
    // SetUnitCommandsEnabled sets both the actions and the buttons.
    QObject::connect(b, &QPushButton::clicked, Action(menuItem), &QAction::trigger);
    tb->addWidget(b);
    return b;
  };
  unitButtons_ = {button("ButtonRead", "MenuRead"), button("ButtonVerify", "MenuVerify"),
                  button("ButtonProgram", "MenuProgram")};
  // MenuReset has no button but is switched with the other unit commands.
  for (const char* name : {"MenuRead", "MenuVerify", "MenuProgram", "MenuReset"})
    unitActions_.push_back(Action(name));
  tb->addSeparator();
  progHned_ = new QCheckBox(tb);
  progHned_->setObjectName(QStringLiteral("CheckBoxProgHned"));
  tb->addWidget(progHned_);
  auto* spacer = new QWidget(tb);
  // The expanding spacer pushes LabelCom to the right end of the toolbar.
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tb->addWidget(spacer);
  labelCom_ = new QLabel(tb);
  labelCom_->setObjectName(QStringLiteral("LabelCom"));
  labelCom_->setContentsMargins(8, 0, 8, 0);
  tb->addWidget(labelCom_);
}

void MainMenus::SetUnitCommandsEnabled(bool enabled) {
  for (QAction* a : unitActions_)
    if (a->isEnabled() != enabled) a->setEnabled(enabled);
  for (QWidget* b : unitButtons_)
    if (b->isEnabled() != enabled) b->setEnabled(enabled);
}

void MainMenus::RebuildHistory(const RecentFiles& recent) {
  for (int i = 1; i < kRecentMax; ++i) {
    QAction* a = HistoryItem(i);
    a->setText(QString::fromStdString(recent.Caption(i)));
    // Row i shows when i < Count. With Count 3, rows 1 and 2 show and the rest hide.
    a->setVisible(i < recent.Count());
  }
  // The separator shows only when at least one history row does, that is when Count > 1.
  historyEnd_->setVisible(recent.Count() > 1);
}

void MainMenus::RebuildPorts(const link::PortMenu& menu) {
  for (int i = 0; i < link::kPortMenuItems; ++i) {
    const link::PortMenuItem& m = menu.Items[i];
    QAction* a = comItems_[static_cast<std::size_t>(i)];
    a->setVisible(m.Visible);
    // The separator row gets only its visibility; text, check and enabled state are skipped.
    if (i == kPortSeparatorRow) continue;
    a->setText(QString::fromUtf8(m.Caption));
    a->setCheckable(true);
    // Ports in automatic mode are radio items: an exclusive group draws round marks.
    if (m.Radio)
      portGroup_->addAction(a);
    else
      portGroup_->removeAction(a);
    // The check is set after group membership, so checking a radio row clears any other checked
    // row in the group.
    a->setChecked(m.Checked);
    a->setEnabled(m.Enabled);
  }
}

}  // namespace ravset::shell
