// The update dialog (TFormPatch): the recommendation's text as plain text and
// the buttons to download it, open its web page, or dismiss it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "update/UpdateCheck.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace ravset::shell {

// Opens an address in the system's browser, only when it is http or https.
// Returns whether it was handed over.
bool OpenWebAddress(const std::string& address);

class TFormPatch : public QDialog {
  Q_OBJECT

 public:
  using OpenFn = std::function<void(const std::string&)>;
  // `open` takes the web page address when the web button is pressed.
  explicit TFormPatch(QWidget* parent = nullptr, OpenFn open = {});

  // Fills the dialog for one recommendation in a language (0, 1, 2).
  void Prepare(const update::Recommendation& r, int language);
  // How the dialog was left; closing it counts as "remind later".
  update::PatchChoice Choice() const { return choice_; }
  // Prepare, show modally, and return the choice.
  update::PatchChoice Ask(const update::Recommendation& r, int language);

 private:
  void Finish(update::PatchChoice choice);

  OpenFn open_;
  std::string web_;
  update::PatchChoice choice_ = update::PatchChoice::RemindLater;
  QPlainTextEdit* text_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* www_ = nullptr;
  QPushButton* cancelForGood_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// The update check as the window runs it: owns the checker, shows the dialog
// and the download note over the window, and reaches the rest of the window
// through hooks. The window calls checker().StartUpdateThread() at start-up,
// checker().UpdateTick() on every tick and checker().StopUpdate() at close.
class UpdateHost : public update::UpdateView {
 public:
  struct Hooks {
    std::function<void(const QString&)> showStatus;  // status-bar panel 0
    std::function<void()> storeSettings;             // the application settings
    std::function<void()> closeWindow;
    TFormPatch::OpenFn openInBrowser;  // default: OpenWebAddress
  };
  UpdateHost(QWidget* window, std::string address, std::string buildDate, Hooks hooks);

  update::UpdateChecker& checker() { return checker_; }

  void ShowStatus(std::string_view text) override;
  update::PatchChoice ShowPatch(const update::Recommendation& r) override;
  void OpenInBrowser(const std::string& address) override;
  void ShowDownloadNote(std::string_view title, std::string_view text) override;
  void StoreAppSettings() override;
  void CloseMainWindow() override;

 private:
  QWidget* window_;
  Hooks hooks_;
  update::UpdateChecker checker_;
};

}  // namespace ravset::shell
