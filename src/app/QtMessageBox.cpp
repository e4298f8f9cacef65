/*
 * Routes the program's message box requests to a modal QMessageBox. InstallQtMessageBox registers
 * Show as the text module's handler. Show turns a request's title, text, icon, button set and
 * default answer into Qt terms, runs the box, and maps the pressed button back to a MsgResult.
 */
#include "app/QtMessageBox.h"

#include <QApplication>
#include <QMessageBox>

#include "text/MessageBox.h"

namespace ravset::app {

namespace {

using text::MsgButtons;
using text::MsgIcon;
using text::MsgResult;

// Maps the request's default answer to the Qt button to preselect; the return after the switch
// covers a value outside the enumeration.
QMessageBox::StandardButton ToQt(MsgResult r) {
  switch (r) {
    case MsgResult::Ok:
      return QMessageBox::Ok;
    case MsgResult::Cancel:
      return QMessageBox::Cancel;
    case MsgResult::Yes:
      return QMessageBox::Yes;
    case MsgResult::No:
      return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// Any code other than Cancel, Yes or No comes back as Ok, Ok itself included.
MsgResult FromQt(int b) {
  switch (b) {
    case QMessageBox::Cancel:
      return MsgResult::Cancel;
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    default:
      return MsgResult::Ok;
  }
}

MsgResult Show(const text::MessageBoxRequest& r) {
  QMessageBox box;
  box.setWindowTitle(QString::fromUtf8(r.title.data(), static_cast<qsizetype>(r.title.size())));
  box.setText(QString::fromUtf8(r.text.data(), static_cast<qsizetype>(r.text.size())));
  switch (r.icon) {
    case MsgIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case MsgIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case MsgIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case MsgIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case MsgIcon::None:
      break;
  }
  QMessageBox::StandardButtons buttons;
  switch (r.buttons) {
    case MsgButtons::Ok:
      buttons = QMessageBox::Ok;
      break;
    case MsgButtons::OkCancel:
      buttons = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case MsgButtons::YesNo:
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case MsgButtons::YesNoCancel:
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(buttons);
  box.setDefaultButton(ToQt(r.default_button));
  // With system_modal set, the box blocks the whole application; otherwise it blocks only its
  // window.
  box.setWindowModality(r.system_modal ? Qt::ApplicationModal : Qt::WindowModal);
  // With standard buttons, exec returns the value of the pressed button.
  const int pressed = box.exec();
  // Closing the box with Escape or the title bar counts as its cancel answer.
  if (pressed == 0 || pressed == QMessageBox::Escape) return r.default_button;
  return FromQt(pressed);
}

}  // namespace

// Must run before the first message box is requested; main calls it only for the window path,
// after the PDF export has returned.
void InstallQtMessageBox() {
  text::SetMessageBoxHandler(&Show);
}

}  // namespace ravset::app
