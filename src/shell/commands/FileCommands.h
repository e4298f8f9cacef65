// File commands: loading a settings file (menu, recent files, dropped files), undo and redo.
#pragma once

#include <string>
#include <vector>

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

// Loads a settings file for all pages (-1) or one page. A file that cannot be read is told to
// the user, dropped from the recent files and leaves the image alone.
bool LoadSettingsFile(TMainForm& w, const std::string& path, int page = -1);
// Files dropped on the window: the first settings file is loaded.
bool DropFiles(TMainForm& w, const std::vector<std::string>& names);
void Undo(TMainForm& w);
void Redo(TMainForm& w);

}  // namespace ravset::shell::commands
