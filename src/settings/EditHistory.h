// Undo and redo over committed changes of the settings image, the bytes changed
// since the unit last matched, and the comparisons of the image against its
// file and against the unit's copy.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "settings/Colours.h"
#include "settings/SettingsImage.h"

namespace ravset::settings {

inline constexpr int kHistorySlots = 200;
inline constexpr int kHistorySlotSize = 1100;  // image, then the page index
// The sequencer's request to program the changed bytes.
inline constexpr int kUnitRequestProgramChanged = 98;

// Message line 4: how the image compares with the unit's copy.
enum class UnitComparison {
  Cleared,    // no unit copy: the line is emptied
  Identical,  // "Unit and PC settings are identical", green, 4000 TMR, priority 10
  Different,  // "Unit and PC settings are different", yellow, until replaced, priority 10
};
inline constexpr int kIdenticalDurationTmr = 4000;
inline constexpr int kComparisonPriority = 10;
inline constexpr uint32_t kIdenticalBackground = kGreen;
inline constexpr uint32_t kDifferentBackground = kYellow;

// What the history needs from the main window.
class HistoryHost {
 public:
  virtual ~HistoryHost() = default;
  virtual int ActivePage() const = 0;
  // Reload the active page's controls from the image.
  virtual void LoadActivePage() = 0;
  // Switch the page control to page p and run the page-change handling.
  virtual void SwitchToPage(int page) = 0;
  // SpeedButtonZpet/MenuZpet and SpeedButtonZnovu/MenuZnovu.
  virtual void SetUndoRedoEnabled(bool undo, bool redo) = 0;
  // CheckBoxProgHned ("Programming after change").
  virtual bool ProgramAfterChange() const = 0;
  // ProgramAll := 0, UnitRequest := kUnitRequestProgramChanged.
  virtual void RequestProgramChanged() = 0;
  virtual void FocusProgramAfterChange() {}
  // A running monitor recording stores every committed image.
  virtual void RecordImage(const SettingsImage&) {}
  // The window title shows the file name only while the image equals its file.
  virtual void RefreshTitle(bool referenceEqual) = 0;
  virtual void ShowUnitComparison(UnitComparison c) = 0;
};

class EditHistory {
 public:
  EditHistory(SettingsImage& image, HistoryHost& host);

  void StartHistory();
  // Snapshot the image when it differs from the current slot; marks the
  // changed bytes. Returns whether anything changed.
  bool Commit();
  // Commit, then program the changed bytes when "Programming after change" is ticked.
  bool CommitAndProgram();
  bool Undo();
  bool Redo();
  void Compare();

  bool CanUndo() const { return current_ != oldest_; }
  bool CanRedo() const { return current_ != newest_; }
  int current() const { return current_; }
  int newest() const { return newest_; }
  int oldest() const { return oldest_; }

  // Bytes changed since the image last matched the unit (1 = changed).
  const std::array<uint8_t, RS_LEN_EXE>& ChangedFlags() const { return changed_; }
  bool AnyChanged() const;
  void ClearChangedFlags() { changed_.fill(0); }

  // The image as last loaded from or saved to a file.
  void SetReference(const SettingsImage& ref) { reference_ = ref; }
  const SettingsImage& Reference() const { return reference_; }
  bool ReferenceEqual() const { return referenceEqual_; }

  // The unit's settings as last read or programmed.
  void SetUnitCopy(const SettingsImage& copy) {
    unitCopy_ = copy;
    unitCopyValid_ = true;
  }
  void InvalidateUnitCopy() { unitCopyValid_ = false; }
  const SettingsImage& UnitCopy() const { return unitCopy_; }
  bool UnitCopyValid() const { return unitCopyValid_; }
  bool UnitEqual() const { return unitEqual_; }

 private:
  using Slot = std::array<uint8_t, kHistorySlotSize>;
  void Store(int slot);
  int SlotPage(int slot) const { return ring_[slot][RS_LEN_EXE]; }
  void Restore(int undone);
  void RefreshButtons();

  SettingsImage& image_;
  HistoryHost& host_;
  std::vector<Slot> ring_;
  int current_ = 0;
  int newest_ = 0;
  int oldest_ = 0;
  std::array<uint8_t, RS_LEN_EXE> changed_{};
  SettingsImage reference_;
  bool referenceEqual_ = true;
  SettingsImage unitCopy_;
  bool unitCopyValid_ = false;
  bool unitEqual_ = false;
};

}  // namespace ravset::settings
