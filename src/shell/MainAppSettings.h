// The window's side of the application settings: reads them into the window at start-up and
// writes the window's state back whenever it changed. A damaged or unreadable INI never stops
// the start and stays on disk until something is changed; then its text is kept beside the new
// one as application.ini.bad.
#pragma once

#include <string>

#include "files/AppSettings.h"
#include "files/IniFile.h"

namespace ravset::shell {

class TMainForm;

class MainAppSettings {
 public:
  // Builds the data folder and the two file names (creating the folder).
  void Prepare();
  // Reads the INI and "default.ini" and applies them to the window.
  void Load(TMainForm& w);
  // The state the window starts with; a damaged INI is not replaced while the window's state
  // is still this one.
  void MarkStarted(TMainForm& w);
  // Writes the window's state; false when nothing was written.
  bool Save(TMainForm& w);

  const files::AppFiles& Paths() const { return files_; }
  const files::IniFile& Ini() const { return ini_; }
  files::IniFile& Ini() { return ini_; }
  // The descriptor address the update check uses (read only).
  const std::string& UpdateUrl() const { return updateUrl_; }

 private:
  files::AppState Current(TMainForm& w) const;
  std::string Candidate(TMainForm& w) const;

  files::AppFiles files_;
  files::IniFile ini_;
  std::string updateUrl_;
  // The INI as found, when it was damaged or unreadable; kept until it is replaced.
  bool damaged_ = false;
  std::string damagedText_;
  std::string startText_, startImage_;
};

}  // namespace ravset::shell
