// The editor's side of the system clipboard: texts come from and go to the model.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>

#include "mapeditor/model/TabClipboard.h"
#include "mapeditor/widget/TTab.h"

namespace ravset::mapeditor {

namespace {

// The private sheet format travels under a MIME type of our own that names it.
QString PrivateMime() {
  return QStringLiteral("application/x-ravset-") + QString::fromLatin1(PRIVATE_FORMAT_NAME);
}

// Clipboard texts are untrusted: at most one buffer of each is read.
QByteArray Bounded(QByteArray b) {
  if (b.size() > CLIP_BUFFER - 1) b.truncate(CLIP_BUFFER - 1);
  return b;
}

}  // namespace

// Asking a foreign clipboard owner can block, so its offer is read once per change.
void TTab::ClipboardChanged() {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  clipPrivate_ = m && m->hasFormat(PrivateMime());
  clipText_ = m && m->hasText();
  if (UpdateAvailability()) Redraw();
}

void TTab::CopySelection() {
  std::string text;
  if (!CopySelectionText(*model_, text) || text.empty()) return;
  QGuiApplication::clipboard()->setText(
      QString::fromUtf8(text.data(), static_cast<int>(text.size())));
}

void TTab::CopyEntireTable() {
  std::string plain, priv;
  if (!CopyEntireTableTexts(*model_, plain, priv)) return;
  // Both formats in one operation, so a reader never sees half of them.
  auto* mime = new QMimeData;
  mime->setText(QString::fromUtf8(plain.data(), static_cast<int>(plain.size())));
  mime->setData(PrivateMime(), QByteArray(priv.data(), static_cast<int>(priv.size())));
  QGuiApplication::clipboard()->setMimeData(mime);
}

void TTab::Paste() {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m) return;
  const bool hasPriv = m->hasFormat(PrivateMime());
  const bool hasPlain = m->hasText();
  if (!hasPriv && !hasPlain) return;
  // Spreadsheets end lines with CR LF; the readers take line feeds.
  QByteArray plain = hasPlain ? m->text().toUtf8() : QByteArray();
  plain.replace("\r\n", "\n");
  plain.replace('\r', '\n');
  plain = Bounded(plain);
  QByteArray priv = hasPriv ? Bounded(m->data(PrivateMime())) : QByteArray();
  priv.replace("\r\n", "\n");
  PasteTexts(*model_, plain.constData(), static_cast<size_t>(plain.size()), hasPlain,
             priv.constData(), static_cast<size_t>(priv.size()), hasPriv);
  RebuildToolbar();
}

void TTab::CopyGraph() {
  // Drawn once on white, the graph area copied out, then drawn again as it was.
  whiteBackground_ = true;
  Render();
  const QRect r = GraphRect();
  QImage picture;
  if (!r.isEmpty()) {
    const qreal dpr = image_.devicePixelRatio();
    picture = image_.copy(QRect(qRound(r.left() * dpr), qRound(r.top() * dpr),
                                qRound(r.width() * dpr), qRound(r.height() * dpr)));
    picture.setDevicePixelRatio(dpr);
  }
  whiteBackground_ = false;
  Render();
  update();
  if (!picture.isNull()) QGuiApplication::clipboard()->setImage(picture);
}

}  // namespace ravset::mapeditor
