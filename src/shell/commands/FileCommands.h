// File commands: New, Open, Save and their variants, the quick-save versions, the recent files,
// dropped files, undo and redo.
#pragma once

#include <QFlags>
#include <Qt>
#include <string>
#include <vector>

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

// "Open file error!" in a box.
void ShowFileError();
// Loads a settings file for all pages (-1) or one page. A file that cannot be read is told to
// the user, dropped from the recent files and leaves the image alone.
bool LoadSettingsFile(TMainForm& w, const std::string& path, int page = -1);
// Files dropped on the window: the first settings file is loaded.
bool DropFiles(TMainForm& w, const std::vector<std::string>& names);
// Recent file i (1..9) of the File menu, for all pages.
void OpenRecent(TMainForm& w, int i);

// Default settings for all pages or the active page's group, after the user said Yes.
void New(TMainForm& w, bool activePageOnly);

enum class OpenKind { All, ExeDir, ActivePage };
void Open(TMainForm& w, OpenKind kind);
// The Open tool button: with a Ctrl key held, Open from exe dir.
void OpenButton(TMainForm& w, Qt::KeyboardModifiers mods);

enum class SaveKind { Normal, ExeDir };
void Save(TMainForm& w, SaveKind kind);
// The Save tool button: Shift held = Quicksave version (when allowed), Ctrl = Save to exe dir.
void SaveButton(TMainForm& w, Qt::KeyboardModifiers mods);
// Saves into the next numbered sibling of the current file without asking; Save when there
// is no current file with an extension or no Open or Save happened yet.
void SaveVersion(TMainForm& w);

void Undo(TMainForm& w);
void Redo(TMainForm& w);

}  // namespace ravset::shell::commands
