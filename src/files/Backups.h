// Automatic backups of the unit's settings before every programming: one settings file per
// programming in "backups/" of the data folder, named by date, time and the unit's serial
// number, the newest ones per unit kept.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "files/IgnWriter.h"
#include "settings/SettingsImage.h"

namespace ravset::files {

inline constexpr int kBackupsKeptDefault = 100;
inline constexpr int kBackupsKeptMax = 10000;
inline constexpr const char* kBackupFolderName = "backups/";

struct BackupEntry {
  std::string path;
  std::string stamp;   // "2026-12-13 00:45:12"
  std::string serial;  // as in the name ("noSN" when the unit has none)
  int sequence = 1;    // several in one second count up
};

// dataFolder + "backups/" (dataFolder with its trailing '/', or empty for the current folder).
std::string BackupFolder(const std::string& dataFolder);
// The serial number as it may stand in a file name: letters, digits and '-' kept, anything
// else '_', at most 40 characters; "noSN" when empty.
std::string BackupSerial(std::string_view serial);
// "2026-12-13_004512_SERIAL.ign", with "~N" before ".ign" for the N-th in the same second.
std::string BackupFileName(const std::tm& when, std::string_view serial, int sequence = 1);
// Parses a name made by BackupFileName; false for any other file.
bool ParseBackupFileName(std::string_view name, BackupEntry& out);

// Every backup in the folder, newest first.
std::vector<BackupEntry> ListBackups(const std::string& folder);
// Removes the oldest backups of one unit beyond `keep` (at least 1). Returns how many went.
int PruneBackups(const std::string& folder, std::string_view serial, int keep);

// Writes the image as a settings file into the folder (created when missing), then prunes the
// unit's backups to `keep`. Returns the path written, empty when it could not be written.
std::string WriteBackup(const std::string& folder, const settings::SettingsImage& image,
                        const IgnWriteInfo& info, std::string_view serial, const std::tm& when,
                        int keep = kBackupsKeptDefault);

}  // namespace ravset::files
