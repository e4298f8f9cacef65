// What the edit history needs from the main window: the pages, the undo and redo commands,
// programming after a change, the title and the comparison line.
#pragma once

#include "settings/EditHistory.h"

namespace ravset::shell {

class TMainForm;

class MainHistoryHost : public settings::HistoryHost {
 public:
  explicit MainHistoryHost(TMainForm& window) : w_(window) {}

  int ActivePage() const override;
  void LoadActivePage() override;
  void SwitchToPage(int page) override;
  void SetUndoRedoEnabled(bool undo, bool redo) override;
  bool ProgramAfterChange() const override;
  void RequestProgramChanged() override;
  void FocusProgramAfterChange() override;
  // Every snapshot stores the application settings.
  void RecordImage(const settings::SettingsImage& image) override;
  void RefreshTitle(bool referenceEqual) override;
  void ShowUnitComparison(settings::UnitComparison c) override;

  // The unit and the program hold the same settings (last comparison).
  bool UnitSame() const { return unitSame_; }

 private:
  TMainForm& w_;
  bool unitSame_ = false;
};

}  // namespace ravset::shell
