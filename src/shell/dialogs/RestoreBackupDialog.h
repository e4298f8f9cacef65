// File -> "Restore backup…": the backups made before programming, newest first, with the unit
// and how many fields differ from the program's settings.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "shell/commands/BackupCommands.h"

class QTableWidget;

namespace ravset::shell {

class RestoreBackupDialog : public QDialog {
  Q_OBJECT

 public:
  explicit RestoreBackupDialog(std::vector<commands::BackupRow> rows, QWidget* parent = nullptr);
  // The backup chosen when the dialog was accepted.
  std::string ChosenPath() const;

 private:
  std::vector<commands::BackupRow> rows_;
  QTableWidget* table_ = nullptr;
};

}  // namespace ravset::shell
