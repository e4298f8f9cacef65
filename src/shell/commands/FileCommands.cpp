#include "shell/commands/FileCommands.h"

#include <QFileInfo>
#include <QString>

#include "files/IgnReader.h"
#include "shell/MainForm.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell::commands {

namespace {

constexpr int kResultLine = 2;

void Forget(TMainForm& w, const std::string& path) {
  w.Recent().Remove(path);
  w.RebuildHistoryMenu();
  w.ShowMessage(kResultLine, "", 0, kKeepColour, kKeepColour, -1);
}

}  // namespace

bool LoadSettingsFile(TMainForm& w, const std::string& path, int page) {
  files::IgnReadOptions opts;
  opts.defaults = &w.Defaults();
  opts.rules = w.Rules();
  opts.serviceMode = w.ServiceMode();
  // Checked first: a file that cannot be opened leaves the image alone.
  if (!QFileInfo(QString::fromStdString(path)).isReadable()) {
    text::ShowMessageBox(text::MessageText(text::msg::kOpenFileError),
                         text::MessageText(text::msg::kError), text::MsgButtons::Ok,
                         text::MsgIcon::Error);
    Forget(w, path);
    return false;
  }
  w.FocusNeutral();
  const files::IgnLoadResult r = files::LoadIgnFile(w.Image(), path, page, opts);
  if (r.status == files::IgnLoadStatus::CannotOpen) {
    Forget(w, path);
    return false;
  }
  w.History().SetReference(w.Image());
  w.SetReferenceEqual(true);
  w.LoadActivePage();
  const bool accepted = r.status == files::IgnLoadStatus::Loaded;
  if (accepted) {
    w.EndNewInstallation();
    w.History().Commit();
    settings::ApplyValueRules(w.Image(), w.Rules());
    w.LoadActivePage();
    w.History().CommitAndProgram();
    w.SetCurrentFile(path);
    w.Recent().Add(path);
    w.RebuildHistoryMenu();
    w.SaveAppSettings();
  }
  w.ShowMessage(kResultLine, "", 0, kKeepColour, kKeepColour, -1);
  return accepted;
}

bool DropFiles(TMainForm& w, const std::vector<std::string>& names) {
  const auto pick = PickDroppedSettingsFile(names);
  if (!pick) return false;
  return LoadSettingsFile(w, *pick, -1);
}

void Undo(TMainForm& w) {
  if (w.History().Undo()) w.SaveAppSettings();
}

void Redo(TMainForm& w) {
  if (w.History().Redo()) w.SaveAppSettings();
}

}  // namespace ravset::shell::commands
