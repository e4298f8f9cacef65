#include "shell/commands/FileCommands.h"

#include <QFileInfo>
#include <QString>

#include "files/IgnReader.h"
#include "files/IgnWriter.h"
#include "files/QuickSave.h"
#include "monitor/widget/GroupBoxPlayer.h"
#include "settings/Defaults.h"
#include "shell/MainForm.h"
#include "shell/commands/FileDialogs.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell::commands {

namespace {

constexpr int kResultLine = 2;

void ClearResultLine(TMainForm& w) {
  w.ShowMessage(kResultLine, "", 0, kKeepColour, kKeepColour, -1);
}

void Forget(TMainForm& w, const std::string& path) {
  w.Recent().Remove(path);
  w.RebuildHistoryMenu();
  ClearResultLine(w);
  w.SaveAppSettings();
}

void Remember(TMainForm& w, const std::string& path) {
  w.SetCurrentFile(path);
  w.Recent().Add(path);
  w.RebuildHistoryMenu();
}

// The active page into the image, the value rules, the page again.
void StoreAndApplyRules(TMainForm& w) {
  w.StoreActivePage();
  settings::ApplyValueRules(w.Image(), w.Rules());
  w.LoadActivePage();
}

// Writes the image as the file's new content; the image is then the file's.
bool WriteImage(TMainForm& w, const std::string& path) {
  StoreAndApplyRules(w);
  if (!files::WriteIgnFile(path, w.Image(), files::DefaultWriteInfo())) return false;
  w.History().SetReference(w.Image());
  w.SetReferenceEqual(true);
  return true;
}

bool HasExtension(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName().contains(QLatin1Char('.'));
}

}  // namespace

void ShowFileError() {
  text::ShowMessageBox(text::MessageText(text::msg::kOpenFileError),
                       text::MessageText(text::msg::kError), text::MsgButtons::Ok,
                       text::MsgIcon::Error);
}

bool LoadSettingsFile(TMainForm& w, const std::string& path, int page) {
  files::IgnReadOptions opts;
  opts.defaults = &w.Defaults();
  opts.rules = w.Rules();
  opts.serviceMode = w.ServiceMode();
  // Checked first: a file that cannot be opened leaves the image alone.
  if (!QFileInfo(QString::fromStdString(path)).isReadable()) {
    ShowFileError();
    Forget(w, path);
    return false;
  }
  w.FocusNeutral();
  // A spin edit still waiting is applied before the file replaces the image.
  if (w.Params().Scheduler().PendingKind() != ApplyKind::None) w.Params().RequestApplyNow();
  const files::IgnLoadResult r = files::LoadIgnFile(w.Image(), path, page, opts);
  if (r.status == files::IgnLoadStatus::CannotOpen) {
    Forget(w, path);
    return false;
  }
  w.History().SetReference(w.Image());
  w.SetReferenceEqual(true);
  w.Params().Reload(true);
  const bool accepted = r.status == files::IgnLoadStatus::Loaded;
  if (accepted) {
    w.EndNewInstallation();
    w.History().Commit();
    // ApplyEdits' work; not counted as a page edit, since no control changed.
    StoreAndApplyRules(w);
    w.History().CommitAndProgram();
    Remember(w, path);
    w.SaveAppSettings();
  }
  ClearResultLine(w);
  return accepted;
}

bool DropFiles(TMainForm& w, const std::vector<std::string>& names) {
  const auto pick = PickDroppedSettingsFile(names);
  if (!pick) return false;
  w.SetDialogFileName(*pick);
  return LoadSettingsFile(w, *pick, -1);
}

void OpenRecent(TMainForm& w, int i) {
  if (i < 1 || i >= w.Recent().Count()) return;
  // A copy: loading reorders the list.
  const std::string path = w.Recent().Entries()[static_cast<std::size_t>(i)];
  LoadSettingsFile(w, path, -1);
}

void New(TMainForm& w, bool activePageOnly) {
  const int page = w.Pages().Active();
  const std::string question(text::MessageText(text::msg::kDefaultSettingQuestion));
  if (text::ShowMessageBox(question, "RAVSET2", text::MsgButtons::YesNoCancel,
                           text::MsgIcon::Question) != text::MsgResult::Yes)
    return;
  settings::ResetToDefaults(w.Image(), activePageOnly ? page : -1, w.Defaults());
  w.LoadActivePage();
  w.Params().ApplyEdits();
  ClearResultLine(w);
  w.ClearFileName();
  w.Recent().Add(std::string());
  w.RebuildHistoryMenu();
  w.SaveAppSettings();
}

void Open(TMainForm& w, OpenKind kind) {
  const int page = kind == OpenKind::ActivePage ? w.Pages().Active() : -1;
  if (kind == OpenKind::ExeDir) w.SetDialogFileName(w.ExeDirSettingsPath());
  const std::string name = w.Dialogs().OpenFileName(&w, w.DialogFileName());
  if (name.empty()) return;
  w.EndNewInstallation();
  w.AllowSaveVersion();
  w.SetDialogFileName(name);
  LoadSettingsFile(w, name, page);
}

void OpenButton(TMainForm& w, Qt::KeyboardModifiers mods) {
  Open(w, mods & Qt::ControlModifier ? OpenKind::ExeDir : OpenKind::All);
}

void Save(TMainForm& w, SaveKind kind) {
  if (kind == SaveKind::ExeDir) w.SetDialogFileName(w.ExeDirSettingsPath());
  const std::string name = w.Dialogs().SaveFileName(&w, w.DialogFileName());
  if (name.empty()) return;
  if (!WriteImage(w, name)) {
    ShowFileError();
    return;
  }
  Remember(w, name);
  w.AllowSaveVersion();
  w.SaveAppSettings();
}

void SaveButton(TMainForm& w, Qt::KeyboardModifiers mods) {
  if (mods & Qt::ShiftModifier && HasExtension(w.CurrentFileName()) && w.SaveVersionAllowed()) {
    SaveVersion(w);
    return;
  }
  Save(w, mods & Qt::ControlModifier ? SaveKind::ExeDir : SaveKind::Normal);
}

void SaveVersion(TMainForm& w) {
  const std::string current = w.CurrentFileName();
  if (!HasExtension(current) || !w.SaveVersionAllowed()) {
    Save(w, SaveKind::Normal);
    return;
  }
  const std::string version = files::NextVersionFile(current);
  // A version that could not be written is told: the user would otherwise believe it safe.
  if (version.empty() || !WriteImage(w, version)) {
    ShowFileError();
    return;
  }
  // The title names the version until its next refresh; the current file stays.
  w.ShowTitleFile(version);
}

// A recording keeps the image that undo and redo bring back, as it keeps every edit.
void Undo(TMainForm& w) {
  if (!w.History().Undo()) return;
  w.Player().player().RecordSettings();
  w.SaveAppSettings();
}

void Redo(TMainForm& w) {
  if (!w.History().Redo()) return;
  w.Player().player().RecordSettings();
  w.SaveAppSettings();
}

}  // namespace ravset::shell::commands
