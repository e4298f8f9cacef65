#include "shell/print/PrintJob.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/IgnReader.h"
#include "files/SafeFile.h"
#include "shell/MainMenus.h"
#include "shell/pages/PageRegistry.h"
#include "shell/pages/ParameterPages.h"
#include "shell/print/PrintPreparation.h"
#include "text/LangText.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::shell::print {

namespace {

constexpr const char* kTextFile = "###File##Datei##Soubor";
constexpr const char* kTextNoFile = "###(not saved)##(nicht gespeichert)##(neuloženo)";
constexpr const char* kTextExportTitle =
    "###Export all pages as PDF##Alle Seiten als PDF exportieren##Exportovat všechny stránky do "
    "PDF";
constexpr const char* kTextExported = "###PDF written##PDF geschrieben##PDF uloženo";
constexpr const char* kTextNotExported =
    "###The PDF could not be written##Das PDF konnte nicht geschrieben "
    "werden##PDF se nepodařilo zapsat";
constexpr int kResultLine = 2;
constexpr QSize kExportWindowSize(1280, 800);
// Mid grey for the header's rule and its second line.
constexpr QRgb kHeaderGrey = 0x606060;

QString L(const char* langText) {
  const std::string_view t = text::ResolveLangText(langText);
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QTabWidget& Tabs(TMainForm& w) {
  return *w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
}

// Header lines above the picture; returns the height they take.
qreal DrawHeader(QPainter& p, const QRectF& area, const PageHeader& h, const QString& page) {
  p.save();
  QFont f = p.font();
  f.setPointSizeF(10);
  f.setBold(true);
  p.setFont(f);
  const qreal line = QFontMetricsF(f, p.device()).height();
  QRectF r(area.left(), area.top(), area.width(), line);
  p.setPen(Qt::black);
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("RAVSET2 – ") + page);
  f.setBold(false);
  p.setFont(f);
  p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, h.date);
  r.translate(0, line);
  f.setPointSizeF(9);
  p.setFont(f);
  p.setPen(QColor(kHeaderGrey));
  const QString file = h.fileName.isEmpty() ? L(kTextNoFile) : h.fileName;
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, L(kTextFile) + QStringLiteral(": ") + file);
  p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, h.unit);
  const qreal rule = r.bottom() + line * 0.3;
  p.drawLine(QPointF(area.left(), rule), QPointF(area.right(), rule));
  p.restore();
  return rule - area.top() + line * 0.5;
}

// Vector devices (PDF, printer, a recording) do not get the clip a widget paints in on the
// screen: rendered as one tree, a child spills out of its parent (a scroll area's content
// past its viewport) and a tab bar fills its tab's face over the top of the page below it.
// So every widget is drawn on its own, clipped to what its parents show, and tab bars go on
// as pictures painted on the raster engine at this many pixels per window pixel.
constexpr int kTabBarPictureScale = 4;

void DrawTabBar(QTabBar& bar, QPainter& p, const QPoint& at) {
  QImage image(bar.size() * kTabBarPictureScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kTabBarPictureScale);
  image.fill(Qt::transparent);
  {
    QPainter ip(&image);
    bar.render(&ip, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
  }
  p.drawImage(at, image);
}

void RenderClipped(QWidget& w, QPainter& p, const QPoint& at, const QRect& shown,
                   QWidget::RenderFlags flags) {
  const QRect whole(at, w.size());
  const QRect mine = whole & shown;
  if (mine.isEmpty()) return;
  p.save();
  // Under a clip of ours the text some styles draw within a clip of their own vanishes
  // (a styled group box's title), so only a widget reaching past its parents gets one.
  if (mine != whole) p.setClipRect(mine);
  if (auto* bar = qobject_cast<QTabBar*>(&w)) {
    DrawTabBar(*bar, p, at);
    p.restore();
    return;
  }
  w.render(&p, at, QRegion(), flags);
  p.restore();
  // Rendering polishes widgets, which may add or remove children on the way.
  std::vector<QPointer<QWidget>> children;
  for (QObject* o : w.children())
    if (auto* c = qobject_cast<QWidget*>(o)) children.emplace_back(c);
  for (QWidget* c : children)
    if (c && !c->isWindow() && OwnVisible(*c)) RenderClipped(*c, p, at + c->pos(), mine, {});
}

// The central widget and the status bar below it.
void RenderWindow(QWidget& central, QStatusBar* bar, QPainter& p) {
  const auto flags = QWidget::DrawWindowBackground;
  RenderClipped(central, p, QPoint(0, 0), QRect(QPoint(0, 0), central.size()), flags);
  if (bar) {
    const QRect below(QPoint(0, central.height()), bar->size());
    RenderClipped(*bar, p, below.topLeft(), below, flags);
  }
}

// The window below its menus (page area and status bar), scaled to fit the area.
void DrawWindow(TMainForm& w, QPainter& p, const QRectF& area) {
  // Hidden arrows and buttons changed size hints: the layouts settle before anything is drawn.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (w.layout()) w.layout()->activate();
  QWidget* central = w.centralWidget();
  QStatusBar* bar = w.statusBar();
  const QSize c = central->size();
  const int barHeight = bar->isHidden() && w.isVisible() ? 0 : bar->height();
  const qreal width = std::max(c.width(), bar->width());
  const qreal height = c.height() + barHeight;
  if (width <= 0 || height <= 0) return;
  const qreal s = std::min(area.width() / width, area.height() / height);
  QStatusBar* shownBar = barHeight > 0 ? bar : nullptr;
  p.save();
  p.translate(area.topLeft());
  if (p.device()->devType() != QInternal::Printer) {
    p.scale(s, s);
    RenderWindow(*central, shownBar, p);
  } else {
    // Widgets drawn straight onto a printer arrive as one huge bitmap; a recording played
    // back keeps lines and text. It plays at the device's resolution; the fit is in window
    // pixels.
    QPicture picture;
    QPainter rec(&picture);
    RenderWindow(*central, shownBar, rec);
    rec.end();
    p.scale(s * picture.logicalDpiX() / p.device()->logicalDpiX(),
            s * picture.logicalDpiY() / p.device()->logicalDpiY());
    p.drawPicture(0, 0, picture);
  }
  p.restore();
}

QString PageTitle(TMainForm& w) {
  QTabWidget& tabs = Tabs(w);
  return tabs.tabText(tabs.currentIndex()).remove(QLatin1Char('&'));
}

void DrawPage(TMainForm& w, QPainter& p, const PageHeader* header) {
  const QRectF area(0, 0, p.device()->width(), p.device()->height());
  qreal top = 0;
  if (header) top = DrawHeader(p, area, *header, PageTitle(w));
  DrawWindow(w, p, area.adjusted(0, top, 0, 0));
}

}  // namespace

PageHeader HeaderFor(TMainForm& w) {
  PageHeader h;
  h.fileName = QString::fromStdString(w.CurrentFileName());
  h.date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  h.unit = w.StatusPanelText(4);
  return h;
}

int PrintPages(TMainForm& w, QPagedPaintDevice& device, bool all, const PageHeader* header) {
  w.FocusNeutral();
  if (all) w.Params().Reload(true);
  PrintPreparation& prep = w.PrintPrep();
  QPainter p;
  if (!p.begin(&device)) return -1;
  prep.Prepare();
  int printed = 0;
  if (!all) {
    DrawPage(w, p, header);
    printed = 1;
  } else {
    QTabWidget& tabs = Tabs(w);
    const int active = tabs.currentIndex();
    // A page change would reload the page and refresh its status, which shows again what the
    // preparation hid; all pages were reloaded above.
    const QSignalBlocker quiet(tabs);
    std::vector<int> listed;
    for (int i = 0; i < prep.SheetCount(); ++i) listed.push_back(tabs.indexOf(prep.Sheet(i)));
    // The stack raises the page it shows, so the walk meets the sheets out of tab order.
    std::sort(listed.begin(), listed.end());
    for (int index : listed) {
      for (int other : listed) tabs.setTabVisible(other, other == index);
      tabs.setCurrentIndex(index);
      if (printed > 0) device.newPage();
      DrawPage(w, p, header);
      ++printed;
    }
    for (int index : listed) tabs.setTabVisible(index, true);
    tabs.setCurrentIndex(active);
  }
  p.end();
  prep.Undo();
  return printed;
}

bool ExportAllPagesPdf(TMainForm& w, const std::string& path, std::string* error) {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("RAVSET2"));
    const PageHeader header = HeaderFor(w);
    pdf.setTitle(header.fileName.isEmpty()
                     ? QStringLiteral("RAVSET2")
                     : QStringLiteral("RAVSET2 – ") + QFileInfo(header.fileName).fileName());
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    if (PrintPages(w, pdf, true, &header) <= 0) {
      if (error) *error = "no page could be drawn";
      return false;
    }
  }
  const files::SaveResult r = files::SaveFile(
      path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!r.ok()) {
    if (error) *error = files::SaveErrorText(r);
    return false;
  }
  return true;
}

namespace {

void PrintWithDialog(TMainForm& w, bool all) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintDialog dialog(&printer, &w);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintPages(w, printer, all);
}

}  // namespace

void Print(TMainForm& w) {
  PrintWithDialog(w, false);
}

void PrintAll(TMainForm& w) {
  PrintWithDialog(w, true);
}

void ExportPdf(TMainForm& w) {
  QString suggestion = QStringLiteral("settings.pdf");
  if (!w.CurrentFileName().empty()) {
    const QFileInfo f(QString::fromStdString(w.CurrentFileName()));
    suggestion = f.dir().filePath(f.completeBaseName() + QStringLiteral(".pdf"));
  }
  const QString path = QFileDialog::getSaveFileName(&w, L(kTextExportTitle), suggestion,
                                                    QStringLiteral("PDF (*.pdf)"));
  if (path.isEmpty()) return;
  std::string error;
  if (ExportAllPagesPdf(w, path.toStdString(), &error)) {
    w.ShowMessage(kResultLine, kTextExported, 5000, kKeepColour, kKeepColour, 0);
    return;
  }
  text::ShowMessageBox(std::string(text::ResolveLangText(kTextNotExported)) + ":\n" +
                           path.toStdString() + "\n" + error,
                       text::MessageText(text::msg::kError), text::MsgButtons::Ok,
                       text::MsgIcon::Error);
}

namespace {
QtMessageHandler previousHandler = nullptr;
}  // namespace

int ExportPdfWithoutWindow(ShellOptions options, const std::string& out,
                           const std::string& settingsFile) {
  // Boxes the loading would show become lines on stderr.
  text::SetMessageBoxHandler([](const text::MessageBoxRequest& r) {
    std::fprintf(stderr, "ravset2: %.*s\n", static_cast<int>(r.text.size()), r.text.data());
    return text::FirstButton(r.buttons);
  });
  options.startTimer = false;
  TMainForm w(options);
  w.Startup();
  if (!settingsFile.empty()) {
    files::IgnReadOptions opts;
    opts.defaults = &w.Defaults();
    opts.rules = w.Rules();
    const files::IgnLoadResult r = files::LoadIgnFile(w.Image(), settingsFile, -1, opts);
    if (r.status != files::IgnLoadStatus::Loaded) {
      std::fprintf(stderr, "ravset2: %s: %s\n", settingsFile.c_str(),
                   r.status == files::IgnLoadStatus::CannotOpen ? "cannot be read"
                                                                : "not a settings file this "
                                                                  "program reads");
      text::SetMessageBoxHandler({});
      return 1;
    }
    // Only the window's title and header learn the name: the user's recent files stay.
    w.SetCurrentFile(settingsFile);
    w.LoadActivePage();
  }
  // No user sized this window: it takes the size of the screen the pages are laid out for,
  // where the Test page's live values fit side by side.
  w.resize(kExportWindowSize.expandedTo(w.size()));
  // Shown but never put on a screen: a hidden window's tab widget does not lay out its tab
  // bar again when the tabs shown change, and each page's single tab would keep the width of
  // the one before.
  w.setAttribute(Qt::WA_DontShowOnScreen);
  // The offscreen platform remarks on every size hint of a shown window; the messages on
  // stderr are the export's own.
  previousHandler = qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!message.startsWith(QLatin1String("This plugin does not support")))
          previousHandler(type, context, message);
      });
  w.show();
  std::string error;
  const bool ok = ExportAllPagesPdf(w, out, &error);
  qInstallMessageHandler(previousHandler);
  if (!ok) std::fprintf(stderr, "ravset2: cannot write %s: %s\n", out.c_str(), error.c_str());
  text::SetMessageBoxHandler({});
  return ok ? 0 : 1;
}

}  // namespace ravset::shell::print
