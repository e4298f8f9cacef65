/*
 * Backs up the unit's settings before programming and restores settings from those backups.
 * BackupRows reads each backup the way Open would and counts the fields that differ from the
 * current image. RestoreBackup shows those rows and opens the chosen file through
 * LoadSettingsFile.
 */
#include "shell/commands/BackupCommands.h"

#include <ctime>

#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "files/SettingsCompare.h"
#include "link/Sequencer.h"
#include "link/UnitInfo.h"
#include "settings/ValueRules.h"
#include "shell/MainForm.h"
#include "shell/commands/FileCommands.h"
#include "shell/dialogs/RestoreBackupDialog.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell::commands {

namespace {

std::string BackupFolderOf(TMainForm& w) {
  return files::BackupFolder(w.AppFilePaths().folder);
}

}  // namespace

bool BackUpBeforeProgram(TMainForm& w) {
  // Without a valid copy of the unit's settings there is nothing to back up, and programming goes
  // ahead.
  if (!w.Seq().UnitCopyValid()) return true;
  // The number of backups to keep is read from the ini file on each call, with AppState's defaults
  // as fallback.
  const int kept = files::LoadAppState(w.Ini(), files::AppState{}).backupsKept;
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  // localtime_r is the re-entrant POSIX form; the local time stamps the backup.
  localtime_r(&now, &when);
  const std::string path =
      files::WriteBackup(BackupFolderOf(w), w.Seq().UnitCopy(), files::DefaultWriteInfo(),
                         link::UnitSerialText(w.Seq().InfoBlock.data()), when, kept);
  // An empty path means the backup failed; the user then decides, with Cancel as default, so only
  // an explicit OK programs without a backup.
  if (!path.empty()) return true;
  const std::string body(text::ResolveLangText(
      "###The unit's settings could not be backed up before programming. Program anyway?"
      "##Die Einstellungen der Einheit konnten vor dem Programmieren nicht gesichert werden. "
      "Trotzdem programmieren?"
      "##Nastavení jednotky nelze před programováním zálohovat. Přesto programovat?"));
  return text::ShowMessageBox(body, text::ResolveLangText("###Backup##Sicherung##Záloha"),
                              text::MsgButtons::OkCancel, text::MsgIcon::Warning,
                              text::MsgResult::Cancel) == text::MsgResult::Ok;
}

bool LoadAsOpenWould(TMainForm& w, const std::string& path, settings::SettingsImage& out) {
  // The file is read into a copy of the current image, so the window's own image is never changed
  // here.
  out = w.Image();
  settings::DefaultsContext defaults;
  files::IgnReadOptions opts;
  opts.defaults = &defaults;
  opts.rules = w.Rules();
  opts.serviceMode = w.ServiceMode();  // the related families Open accepts in service mode
  // An empty message callback keeps this look at a backup from raising message boxes.
  opts.showMessage = [](int) {};       // a look at a file, not an Open: no boxes
  if (files::LoadIgnFile(out, path, -1, opts).status != files::IgnLoadStatus::Loaded) return false;
  // The window's value rules are applied as after an Open, so the comparison sees the values Open
  // would give.
  settings::ApplyValueRules(out, w.Rules());
  return true;
}

std::vector<BackupRow> BackupRows(TMainForm& w) {
  std::vector<BackupRow> rows;
  for (const files::BackupEntry& e : files::ListBackups(BackupFolderOf(w))) {
    // -1 stays for a backup that could not be read as Open would.
    BackupRow row{e, -1};
    // Read as Open would, so the count is what opening it changes.
    settings::SettingsImage im;
    if (LoadAsOpenWould(w, e.path, im))
      row.differingFields = files::CompareSettings(w.Image(), im, 0).FieldCount();
    rows.push_back(std::move(row));
  }
  return rows;
}

void RestoreBackup(TMainForm& w) {
  RestoreBackupDialog dialog(BackupRows(w), &w);
  // A cancelled dialog or an empty chosen path changes nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().empty()) return;
  LoadSettingsFile(w, dialog.ChosenPath(), -1);
}

}  // namespace ravset::shell::commands
