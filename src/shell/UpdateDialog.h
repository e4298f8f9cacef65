// The update dialog (TFormPatch): the recommendation's text as plain text and
// the buttons to download it, open its web page, or dismiss it.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "update/UpdateCheck.h"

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

}  // namespace ravset::shell
