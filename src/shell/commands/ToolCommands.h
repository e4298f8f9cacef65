// Commands of the Tools menu that open their own windows.
#pragma once

// The Tools, Help and service commands: Advance - and +, Monitor Player, the maker's download
// and manual pages, and the service commands.
#pragma once

#include <string>

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

// Tools -> "Serial port diagnostics…": the machine's serial devices as this user sees them.
void ShowPortDiagnostics(TMainForm& w);
// Tools -> "Compare…": the compare window, beside the main window (not modal).
void ShowCompare(TMainForm& w);
// Steps the focused map editor's selection; nothing when no map editor has the focus.
void AdvanceStep(TMainForm& w, int delta);
// Shows or hides the recording player box and stores the application settings.
void ToggleMonitorPlayer(TMainForm& w);

enum class WebPage { Download, Manual };
// The page's address for a language (0, 1, 2): English and German share the English page.
// INI keys "DownloadURL", "DownloadURLCz", "ManualURL", "ManualURLCz" replace the built-in ones.
std::string WebPageAddress(const TMainForm& w, WebPage page, int language);
// Opens it in the system's browser (http and https only); tells the user when that fails.
void OpenWebPage(TMainForm& w, WebPage page);

// Service mode: one settings file per motorbike code into ./new_ign/, and the comparison
// of ./new_ign_old/ with ./new_ign/.
void SaveAllNew(TMainForm& w);
void CompareAllNew(TMainForm& w);

}  // namespace ravset::shell::commands
