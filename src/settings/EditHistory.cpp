/*
 * Keeps a ring of image snapshots for undo and redo: Commit stores a new snapshot when the image
 * differs from the current slot, and Undo and Redo move the current index and copy that slot back
 * through Restore. Each slot also records the active page, so a restore can return to that page.
 * After each commit or restore, Compare reports how the image stands against the file reference
 * and the unit's copy. StartHistory seeds slot 0 and must run before the first Commit.
 */
#include "settings/EditHistory.h"

#include <algorithm>

namespace ravset::settings {

EditHistory::EditHistory(SettingsImage& image, HistoryHost& host)
    : image_(image), host_(host), ring_(kHistorySlots) {
  for (Slot& s : ring_) s.fill(0);
}

void EditHistory::Store(int slot) {
  Slot& s = ring_[slot];
  std::copy(image_.bytes().begin(), image_.bytes().end(), s.begin());
  // The page index is 0..9; one byte holds it.
  s[RS_LEN_EXE] = static_cast<uint8_t>(host_.ActivePage());
}

void EditHistory::RefreshButtons() {
  host_.SetUndoRedoEnabled(CanUndo(), CanRedo());
}

bool EditHistory::AnyChanged() const {
  return std::any_of(changed_.begin(), changed_.end(), [](uint8_t f) { return f != 0; });
}

void EditHistory::StartHistory() {
  oldest_ = current_ = newest_ = 0;
  Store(0);
  RefreshButtons();
  ClearChangedFlags();
}

bool EditHistory::Commit() {
  const Slot& cur = ring_[current_];
  bool differs = false;
  for (int i = 0; i < RS_LEN_EXE; ++i) {
    if (image_.b(i) != cur[i]) {
      changed_[i] = 1;
      differs = true;
    }
  }
  if (!differs) return false;
  host_.RecordImage(image_);
  Compare();
  current_ = (current_ + 1) % kHistorySlots;
  newest_ = current_;
  // One slot always separates newest from oldest, so at most 199 steps can be undone: after 199
  // commits from slot 0, current is 199; the next commit makes current 0, which equals oldest, so
  // oldest moves to 1.
  if (oldest_ == current_) oldest_ = (oldest_ + 1) % kHistorySlots;  // overwrite the oldest
  Store(current_);
  RefreshButtons();
  return true;
}

bool EditHistory::CommitAndProgram() {
  const bool changed = Commit();
  if (changed && host_.ProgramAfterChange()) host_.RequestProgramChanged();
  return changed;
}

bool EditHistory::Undo() {
  if (current_ == oldest_) return false;
  const int undone = current_;
  // Adding kHistorySlots before subtracting keeps the index non-negative, so slot 0 steps back to
  // 199.
  current_ = (current_ + kHistorySlots - 1) % kHistorySlots;
  Restore(undone);
  host_.FocusProgramAfterChange();
  return true;
}

bool EditHistory::Redo() {
  if (current_ == newest_) return false;
  current_ = (current_ + 1) % kHistorySlots;
  Restore(-1);
  host_.FocusProgramAfterChange();
  return true;
}

// undone: the slot just left by Undo, or -1 for Redo.
void EditHistory::Restore(int undone) {
  const Slot& s = ring_[current_];
  bool changed = false;
  for (int i = 0; i < RS_LEN_EXE; ++i) {
    if (image_.b(i) != s[i]) {
      image_.setB(i, s[i]);
      changed_[i] = 1;
      changed = true;
    }
  }
  host_.LoadActivePage();
  // The page is reloaded first so its controls show the restored bytes even when no page switch
  // follows.
  if (SlotPage(current_) != host_.ActivePage()) {
    // Undo shows the page on which the undone change was made.
    host_.SwitchToPage(undone >= 0 ? SlotPage(undone) : SlotPage(current_));
    host_.LoadActivePage();
  }
  RefreshButtons();
  if (changed && host_.ProgramAfterChange()) host_.RequestProgramChanged();
  Compare();
}

void EditHistory::Compare() {
  unitEqual_ = false;
  referenceEqual_ = image_ == reference_;
  host_.RefreshTitle(referenceEqual_);
  if (!unitCopyValid_) {
    host_.ShowUnitComparison(UnitComparison::Cleared);
    return;
  }
  if (image_ == unitCopy_) {
    unitEqual_ = true;
    host_.ShowUnitComparison(UnitComparison::Identical);
  } else {
    host_.ShowUnitComparison(UnitComparison::Different);
  }
}

}  // namespace ravset::settings
