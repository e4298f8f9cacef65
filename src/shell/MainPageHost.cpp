/*
 * Forwards the page-facing host calls to the main window's image, rules, defaults, edit history,
 * link and menus, and keeps the Test page's live monitor. The constructor wires the monitor's
 * listener to RefreshViews, so each decoded block redraws the live panel and self-test view.
 * PlaceLive creates those two views inside the page's areas; until then RefreshViews finds null
 * pointers and does nothing. Test flags, self-test starts and the special code counter go straight
 * to the monitor.
 */
#include "shell/MainPageHost.h"

#include <QCheckBox>
#include <QLayout>
#include <QPalette>

#include "link/CCOMCOM.h"
#include "link/Sequencer.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "settings/Defaults.h"
#include "shell/MainForm.h"
#include "shell/MainMenus.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"

namespace ravset::shell {

MainPageHost::MainPageHost(TMainForm& window)
    : w_(window), listener_(monitor_, window.Image(), &window.Link().Capture) {
  // Each change the listener reports redraws the Test page's views; the lambda captures this,
  // which holds because the listener is a member and is destroyed with the host.
  listener_.changed = [this] { RefreshViews(); };
}

settings::SettingsImage& MainPageHost::Image() {
  return w_.Image();
}
settings::RulesContext MainPageHost::Rules() {
  return w_.Rules();
}
settings::DefaultsContext& MainPageHost::Defaults() {
  return w_.Defaults();
}
void MainPageHost::CommitAndProgram() {
  // The app settings are saved only when the history reports that the commit went through.
  if (w_.History().CommitAndProgram()) w_.SaveAppSettings();
}
int32_t MainPageHost::TickCount() const {
  return w_.TickCounter();
}
int MainPageHost::ActivePage() const {
  return w_.Pages().Active();
}
bool MainPageHost::StartupComplete() const {
  return w_.StartupComplete();
}
bool MainPageHost::UnitConnected() const {
  // Connected is an atomic int read from other threads; any non-zero value counts as connected.
  return w_.Link().Connected.load() != 0;
}
void MainPageHost::FocusNeutral() {
  w_.FocusNeutral();
}
void MainPageHost::FocusProgramAfterChange() {
  w_.Menus().ProgramAfterChange()->setFocus(Qt::OtherFocusReason);
}

void MainPageHost::NewWithoutQuestion() {
  // Resets the image to defaults without asking, then has the parameter pages reload so they show
  // the new values.
  settings::ResetToDefaults(w_.Image(), -1, w_.Defaults());
  w_.Params().Reload(true);
}

void MainPageHost::RefreshStatusExtras() {
  // "Programming after change" is red while it is ticked.
  QCheckBox* box = w_.Menus().ProgramAfterChange();
  const bool red = box->isChecked();
  // The palette is touched only when the ticked state changes; unticking restores the parent's
  // window colour.
  if (box->autoFillBackground() != red) {
    box->setAutoFillBackground(red);
    QPalette p = box->palette();
    p.setColor(QPalette::Window,
               red ? QColor(Qt::red) : box->parentWidget()->palette().window().color());
    box->setPalette(p);
  }
}

void MainPageHost::OrTestFlags(TestFlags which, uint8_t bits) {
  monitor_.OrTestFlags(static_cast<int>(which), bits);
}

int MainPageHost::LiveEngineSpeed() const {
  // Zero until the first live block arrives.
  return monitor_.HaveData() ? monitor_.Display().values.rpm : 0;
}

const uint8_t* MainPageHost::LiveBlock() const {
  // Null until the first block, so callers must check before reading.
  return monitor_.HaveData() ? monitor_.Block().data() : nullptr;
}

void MainPageHost::StartSelftest(int state, int countdownTicks) {
  monitor_.BeginSelftest(state, countdownTicks);
  RefreshViews();
}

void MainPageHost::RequestUnit(int request) {
  w_.Seq().UnitRequest = request;
}

void MainPageHost::RefreshLive() {
  // The Test page keeps the signed boxes of the proprietary values.
  for (int k = 0; k < 5; ++k) {
    auto* box = w_.findChild<QCheckBox*>(QStringLiteral("CheckBoxPropMon%1").arg(k + 1));
    // Boxes are looked up by name on every call; a missing box counts as unsigned.
    monitor_.Options().propSigned[static_cast<size_t>(k)] = box && box->isChecked();
  }
  // Redecodes the last block, or shows placeholders without one, so changed sign options take
  // effect at once.
  monitor_.ShowLive(monitor_.HaveData() ? monitor_.Block().data() : nullptr, w_.Image());
  RefreshViews();
}

void MainPageHost::PlaceLive(QWidget* liveArea, QWidget* selftestArea) {
  // Before the first block the labels show their "---" forms.
  if (!monitor_.HaveData()) monitor_.ShowLive(nullptr, w_.Image());
  // The views are parented to the page areas and held by QPointer, so when the page deletes them
  // the pointers become null and RefreshViews skips them.
  panel_ = new monitor::LivePanel(monitor_, liveArea, false);
  liveArea->layout()->addWidget(panel_);
  selftest_ = new monitor::SelftestView(monitor_, selftestArea, false);
  selftestArea->layout()->addWidget(selftest_);
  RefreshViews();
}

void MainPageHost::RecordTableState() {
  w_.Player().player().RecordView();
}

void MainPageHost::RefreshViews() {
  if (panel_) panel_->Refresh();
  if (selftest_) {
    // The connection state is passed on each refresh, since the link can drop between blocks.
    selftest_->SetConnected(UnitConnected());
    selftest_->Refresh();
  }
}

}  // namespace ravset::shell
