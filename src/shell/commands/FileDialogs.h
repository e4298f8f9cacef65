// The Open and Save dialogs of the file commands. The window uses Qt's dialogs; tests pass
// their own answers through ShellOptions, as they pass a serial backend.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace ravset::shell::commands {

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen file, empty when cancelled. `start` is the file name the dialog starts with
  // (its folder and name), possibly empty.
  virtual std::string OpenFileName(QWidget* parent, const std::string& start) = 0;
  virtual std::string SaveFileName(QWidget* parent, const std::string& start) = 0;
};

// Qt's dialogs with the settings-file filters.
std::unique_ptr<FileDialogs> MakeQtFileDialogs();

}  // namespace ravset::shell::commands
