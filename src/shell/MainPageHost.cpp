#include "shell/MainPageHost.h"

#include <QCheckBox>
#include <QPalette>

#include "link/CCOMCOM.h"
#include "link/Sequencer.h"
#include "settings/Defaults.h"
#include "shell/MainForm.h"
#include "shell/MainMenus.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"

namespace ravset::shell {

namespace {
// Offsets of the test flag bytes in the poll's request block.
constexpr int kTestFlagsOffset = 20;
}  // namespace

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
  return w_.Link().Connected.load() != 0;
}
void MainPageHost::FocusNeutral() {
  w_.FocusNeutral();
}
void MainPageHost::FocusProgramAfterChange() {
  w_.Menus().ProgramAfterChange()->setFocus(Qt::OtherFocusReason);
}

void MainPageHost::NewWithoutQuestion() {
  settings::ResetToDefaults(w_.Image(), -1, w_.Defaults());
  w_.Params().Reload(true);
}

void MainPageHost::RefreshStatusExtras() {
  // "Programming after change" is red while it is ticked.
  QCheckBox* box = w_.Menus().ProgramAfterChange();
  const bool red = box->isChecked();
  if (box->autoFillBackground() != red) {
    box->setAutoFillBackground(red);
    QPalette p = box->palette();
    p.setColor(QPalette::Window,
               red ? QColor(Qt::red) : box->parentWidget()->palette().window().color());
    box->setPalette(p);
  }
}

void MainPageHost::OrTestFlags(TestFlags which, uint8_t bits) {
  testFlags_[static_cast<std::size_t>(which)] |= bits;
}

void MainPageHost::TakeTestFlags(uint8_t* request150) {
  for (std::size_t i = 0; i < testFlags_.size(); ++i) {
    request150[kTestFlagsOffset + i] |= testFlags_[i];
    testFlags_[i] = 0;
  }
}

void MainPageHost::StartSelftest(int state, int countdownTicks) {
  selftestState_ = state;
  selftestCountdown_ = countdownTicks;
}

void MainPageHost::RequestUnit(int request) {
  w_.Seq().UnitRequest = request;
}

void MainPageHost::TakeLive(const uint8_t* live151) {
  liveRpm_ = live151 ? (live151[2] | (live151[3] << 8)) : 0;
}

}  // namespace ravset::shell
