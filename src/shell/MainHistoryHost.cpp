#include "shell/MainHistoryHost.h"

#include <QAction>
#include <QCheckBox>

#include "link/Sequencer.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "shell/MainForm.h"
#include "shell/MainMenus.h"
#include "shell/pages/PageRegistry.h"

namespace ravset::shell {

namespace {
// The message line that ShowUnitComparison writes to; other message lines are left alone.
constexpr int kComparisonLine = 4;
}  // namespace

int MainHistoryHost::ActivePage() const {
  return w_.Pages().Active();
}

void MainHistoryHost::LoadActivePage() {
  w_.LoadActivePage();
}

void MainHistoryHost::SwitchToPage(int page) {
  w_.Pages().SetActive(page);
}

void MainHistoryHost::SetUndoRedoEnabled(bool undo, bool redo) {
  w_.Menus().Action("MenuZpet")->setEnabled(undo);
  w_.Menus().Action("MenuZnovu")->setEnabled(redo);
}

bool MainHistoryHost::ProgramAfterChange() const {
  return w_.Menus().ProgramAfterChange()->isChecked();
}

void MainHistoryHost::RequestProgramChanged() {
  // The false argument goes to Sequencer::RequestProgram unchanged.
  w_.Seq().RequestProgram(false);
}

void MainHistoryHost::FocusProgramAfterChange() {
  w_.FocusNeutral();
}

void MainHistoryHost::RecordImage(const settings::SettingsImage&) {
  // The player records the settings before the window hears of the snapshot, so SnapshotTaken runs
  // after the recording.
  w_.Player().player().RecordSettings();
  w_.SnapshotTaken();
}

void MainHistoryHost::RefreshTitle(bool referenceEqual) {
  w_.SetReferenceEqual(referenceEqual);
}

void MainHistoryHost::ShowUnitComparison(settings::UnitComparison c) {
  using settings::UnitComparison;
  // This is true only for Identical; both Cleared and Different make UnitSame false.
  unitSame_ = c == UnitComparison::Identical;
  switch (c) {
    case UnitComparison::Cleared:
      // Clearing shows an empty text with duration 0 and priority -1, keeping both colours.
      w_.ShowMessage(kComparisonLine, "", 0, kKeepColour, kKeepColour, -1);
      break;
    case UnitComparison::Identical:
      w_.ShowMessage(kComparisonLine, kTextUnitIdentical, settings::kIdenticalDurationTmr,
                     kKeepColour, settings::kIdenticalBackground, settings::kComparisonPriority);
      break;
    case UnitComparison::Different:
      // Unlike the Identical case, this passes -1 as the duration; the background colour and
      // priority come from settings.
      w_.ShowMessage(kComparisonLine, kTextUnitDifferent, -1, kKeepColour,
                     settings::kDifferentBackground, settings::kComparisonPriority);
      break;
  }
}

}  // namespace ravset::shell
