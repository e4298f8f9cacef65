/*
 * Shows an update recommendation in a modal dialog and connects the update checker to the main
 * window. UpdateHost implements update::UpdateView: the checker calls it to show status text, ask
 * through a fresh TFormPatch, open a browser, show a note, store settings or close the window, and
 * it reaches the window through its Hooks. TFormPatch records which button ended it in choice_,
 * which Ask returns once exec is over.
 */
#include "shell/UpdateDialog.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "text/LangText.h"
#include "update/Descriptor.h"

namespace ravset::shell {

namespace {

constexpr const char* kTitle = "###Update##Aktualisierung##Aktualizace";
constexpr const char* kDownload = "###Download update##Update herunterladen##Stáhni aktualizaci";
constexpr const char* kWww = "###go to WWW##Zur Webseite##jdi na WWW";
constexpr const char* kCancelForGood =
    "###Cancel (don't remind this update)##Abbrechen (an dieses Update nicht mehr "
    "erinnern)##Zpět (nepřipomínej tuto aktualizaci)";
constexpr const char* kCancel =
    "###Cancel (remaind later)##Abbrechen (später erinnern)##Zpět (připomeň příště)";

// Converts with an explicit length, since a string_view need not end in NUL.
QString Utf8(std::string_view v) {
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

QString Text(const char* langText, int language) {
  return Utf8(text::ResolveLangText(langText, language));
}

}  // namespace

bool OpenWebAddress(const std::string& address) {
  // Two gates: update::IsWebAddress first, then a strictly parsed QUrl whose scheme is exactly
  // http or https; anything else returns false without opening.
  if (!update::IsWebAddress(address)) return false;
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme();
  if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return false;
  return QDesktopServices::openUrl(url);
}

TFormPatch::TFormPatch(QWidget* parent, OpenFn open) : QDialog(parent), open_(std::move(open)) {
  setObjectName(QStringLiteral("FormPatch"));
  setModal(true);
  // Without a callback the web button goes straight to OpenWebAddress, ignoring its result.
  if (!open_) open_ = [](const std::string& a) { OpenWebAddress(a); };

  // Plain text only: the descriptor comes from the network and must never load
  // anything or run as markup.
  text_ = new QPlainTextEdit(this);
  // Every widget is created with the dialog as parent, so Qt deletes them with it.
  text_->setObjectName(QStringLiteral("RichEditPatch"));
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->setMinimumSize(480, 200);

  download_ = new QPushButton(this);
  download_->setObjectName(QStringLiteral("ButtonPatchDownload"));
  www_ = new QPushButton(this);
  www_->setObjectName(QStringLiteral("ButtonPatchWWW"));
  cancelForGood_ = new QPushButton(this);
  cancelForGood_->setObjectName(QStringLiteral("ButtonPatchCancel1"));
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("ButtonPatchCancel"));
  // Enter therefore picks "remind later", the same result as closing the window.
  cancel_->setDefault(true);

  // Two rows keep the dialog narrow enough for long German captions at 200 %.
  auto* buttons = new QGridLayout;
  buttons->addWidget(download_, 0, 0);
  buttons->addWidget(www_, 1, 0);
  // The empty column 1 stretches, pushing the download and web buttons to the left and the cancel
  // buttons to the right.
  buttons->setColumnStretch(1, 1);
  buttons->addWidget(cancelForGood_, 0, 2);
  buttons->addWidget(cancel_, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(buttons);

  connect(download_, &QPushButton::clicked, this,
          [this] { Finish(update::PatchChoice::Download); });
  connect(cancelForGood_, &QPushButton::clicked, this,
          [this] { Finish(update::PatchChoice::DontRemind); });
  connect(cancel_, &QPushButton::clicked, this,
          [this] { Finish(update::PatchChoice::RemindLater); });
  // The web page opens beside the dialog, which stays.
  connect(www_, &QPushButton::clicked, this, [this] {
    if (!web_.empty()) open_(web_);
  });
}

void TFormPatch::Prepare(const update::Recommendation& r, int language) {
  // Reset first, so a reused dialog that is simply closed returns RemindLater rather than the
  // previous choice.
  choice_ = update::PatchChoice::RemindLater;
  // Kept because the web button's slot reads web_ after Prepare has returned.
  web_ = r.web;
  setWindowTitle(Text(kTitle, language));
  download_->setText(Text(kDownload, language));
  www_->setText(Text(kWww, language));
  cancelForGood_->setText(Text(kCancelForGood, language));
  cancel_->setText(Text(kCancel, language));
  text_->setPlainText(QString::fromStdString(r.text));
  // Each action button shows only when the recommendation supplies its address.
  download_->setVisible(!r.download.empty());
  www_->setVisible(!r.web.empty());
}

update::PatchChoice TFormPatch::Ask(const update::Recommendation& r, int language) {
  Prepare(r, language);
  // exec blocks until Finish accepts or the window is closed, which rejects without touching
  // choice_.
  exec();
  return choice_;
}

// The choice is stored before accept so Ask reads it once exec returns.
void TFormPatch::Finish(update::PatchChoice choice) {
  choice_ = choice;
  accept();
}

UpdateHost::UpdateHost(QWidget* window, std::string address, std::string buildDate, Hooks hooks)
    : window_(window),
      hooks_(std::move(hooks)),
      checker_(std::move(address), std::move(buildDate)) {
  // Filled here so OpenInBrowser below can call the hook without checking it.
  if (!hooks_.openInBrowser) hooks_.openInBrowser = [](const std::string& a) { OpenWebAddress(a); };
}

void UpdateHost::ShowStatus(std::string_view text) {
  if (hooks_.showStatus) hooks_.showStatus(Utf8(text));
}

update::PatchChoice UpdateHost::ShowPatch(const update::Recommendation& r) {
  // A new dialog per recommendation, on the stack and parented to the window so it stays over it;
  // its language is the effective one at that moment.
  TFormPatch dialog(window_, hooks_.openInBrowser);
  return dialog.Ask(r, text::EffectiveLanguage());
}

void UpdateHost::OpenInBrowser(const std::string& address) {
  hooks_.openInBrowser(address);
}

void UpdateHost::ShowDownloadNote(std::string_view title, std::string_view text) {
  // Blocks until the user dismisses it.
  QMessageBox::information(window_, Utf8(title), Utf8(text));
}

void UpdateHost::StoreAppSettings() {
  // Both this hook and closeWindow are optional; an empty one does nothing.
  if (hooks_.storeSettings) hooks_.storeSettings();
}

void UpdateHost::CloseMainWindow() {
  if (hooks_.closeWindow) hooks_.closeWindow();
}

}  // namespace ravset::shell
