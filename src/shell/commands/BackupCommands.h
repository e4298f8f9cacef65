// Backups of the unit's settings: written before every Program, listed and opened again by
// File -> "Restore backup…".
#pragma once

#include <string>
#include <vector>

#include "files/Backups.h"
#include "settings/SettingsImage.h"

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

// Writes the unit's settings as the check read them into the backups. False when it could
// not be written and the user chose not to program without it.
bool BackUpBeforeProgram(TMainForm& w);

struct BackupRow {
  files::BackupEntry entry;
  int differingFields = -1;  // against the program's settings; -1 when it cannot be read
};
// A settings file read over a copy of the program's settings, as Open would read it; false when
// it is not a settings file this program reads.
bool LoadAsOpenWould(TMainForm& w, const std::string& path, settings::SettingsImage& out);

// Every backup, newest first, with its count of fields that differ from the program's settings.
std::vector<BackupRow> BackupRows(TMainForm& w);

// File -> "Restore backup…": the list, then the chosen one opened as Open does.
void RestoreBackup(TMainForm& w);

}  // namespace ravset::shell::commands
