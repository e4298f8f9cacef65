/*
 * Shows Qt's file dialog for the Open and Save commands. Both overrides go through one Run helper
 * that differs only in accept mode, file mode, filters and default suffix, and MakeQtFileDialogs
 * hands the window an owning pointer to this implementation.
 */
#include "shell/commands/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace ravset::shell::commands {

namespace {

constexpr const char* kSettingsFilter = "Ignition Parametrs (*.ign)";
constexpr const char* kAllFilter = "All Files (*)";

class QtFileDialogs : public FileDialogs {
 public:
  // Open offers the settings filter first and also an all-files filter; Save offers only the
  // settings filter.
  std::string OpenFileName(QWidget* parent, const std::string& start) override {
    return Run(parent, start, QFileDialog::AcceptOpen,
               {QString::fromLatin1(kSettingsFilter), QString::fromLatin1(kAllFilter)});
  }
  std::string SaveFileName(QWidget* parent, const std::string& start) override {
    return Run(parent, start, QFileDialog::AcceptSave, {QString::fromLatin1(kSettingsFilter)});
  }

 private:
  static std::string Run(QWidget* parent, const std::string& start, QFileDialog::AcceptMode mode,
                         const QStringList& filters) {
    QFileDialog d(parent);
    d.setAcceptMode(mode);
    // Open accepts only an existing file; Save accepts any name, including a new one.
    d.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
    d.setNameFilters(filters);
    d.selectNameFilter(filters.front());
    // A name typed without a suffix is saved as .ign, so "bike" becomes "bike.ign".
    if (mode == QFileDialog::AcceptSave) d.setDefaultSuffix(QStringLiteral("ign"));
    // The dialog starts in the folder of the remembered file, with its name chosen.
    if (!start.empty()) {
      const QFileInfo fi(QString::fromStdString(start));
      d.setDirectory(fi.absolutePath());
      d.selectFile(fi.fileName());
    }
    // Cancel, or an accept with no file, gives an empty string, which the callers read as
    // cancelled.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().front().toStdString();
  }
};

}  // namespace

std::unique_ptr<FileDialogs> MakeQtFileDialogs() {
  return std::make_unique<QtFileDialogs>();
}

}  // namespace ravset::shell::commands
