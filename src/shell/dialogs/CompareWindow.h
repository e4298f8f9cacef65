// Tools -> "Compare…": two sets of settings side by side, the differing fields grouped by page,
// a map's differing cells as a small table coloured by the size of the difference, and taking
// one side's value into the program's settings per field or per page as one edit.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "files/SettingsCompare.h"
#include "settings/SettingsImage.h"

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace ravset::shell {

class TMainForm;

class CompareWindow : public QDialog {
  Q_OBJECT

 public:
  enum Side { kLeft = 0, kRight = 1 };
  enum class Source { Program, Unit, File };

  explicit CompareWindow(TMainForm& window, QWidget* parent = nullptr);

  // Chooses what a side shows; a file path for Source::File (a backup is a file too).
  // False when a file cannot be read (the side keeps what it had).
  bool SetSide(Side side, Source source, const std::string& path = {});
  const files::Comparison& Current() const { return comparison_; }
  // Takes one side's value of a field, or of every differing field of a page, into the
  // program's settings: one edit, one undo step.
  void TakeField(const settings::FieldDef* field, Side from);
  void TakePage(int group, Side from);
  // Writes the report; CSV when the name ends in ".csv", else text. False when not written.
  bool SaveReport(const std::string& path) const;
  // Reads the sides again (the program's settings and the unit's may have changed).
  void Refresh();

 private:
  struct SideState {
    Source source = Source::Program;
    std::string path;
    settings::SettingsImage image;
    QComboBox* combo = nullptr;
  };
  void BuildSideCombo(SideState& s, Side side);
  void ComboChosen(Side side, int index);
  bool Load(SideState& s);
  QString SideName(const SideState& s) const;
  void Fill();
  QWidget* TakeButtons(const settings::FieldDef* field, int group);
  QWidget* CellGrid(const files::FieldDiff& d);
  void Take(const std::vector<const settings::FieldDef*>& fields, Side from);
  void ChooseReportFile();

  TMainForm& window_;
  SideState sides_[2];
  files::Comparison comparison_;
  QTreeWidget* tree_ = nullptr;
  QLabel* summary_ = nullptr;
};

}  // namespace ravset::shell
