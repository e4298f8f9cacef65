/*
 * Draws the pick-up monitor from the CMonPickup model. A PickupScope widget shows an off-screen
 * image and feeds mouse and wheel input into the window's mouse, pan and zoom state, and each such
 * change rebuilds the picture. DrawPicture sizes the view to the scope, lets the model delete what
 * the mouse asks for, has BuildPicture fill a Picture list, and PaintPicture rasterizes its
 * rectangles, lines, circles and texts in that order. The colour lists feed colours_, which the
 * painter uses for role inks. PickupMonitor creates the model and window on the first button
 * click, and its Tick drives the capture feed and redraws when the model sets redraw.
 */
#include "monitor/widget/TFormMon.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>
#include <vector>

#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::monitor {

namespace {

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// The scope's own minimum width is derived from this, 20 pixels less.
constexpr int kMinWidth = 300;
constexpr int kMinHeight = 200;

// Plain texts, the same in every language; only the ### texts below pass through Tr.
const char* const kPause = "Pause";
const char* const kContinue = "Continue";
const char* const kClearDim = "Clear dim";
const char* const kCaption = "PickUp monitor";
// Texts of our own beside the ones the monitor has always shown.
const char* const kFileMenu = "###&File##&Datei##&Soubor";
const char* const kExportCsv =
    "###Export capture as &CSV...##Aufzeichnung als &CSV exportieren...##Exportovat záznam do "
    "&CSV...";
const char* const kExportPng =
    "###Export picture as &PNG...##Bild als &PNG exportieren...##Exportovat obrázek do &PNG...";
const char* const kClose = "###&Close##&Schließen##&Zavřít";
const char* const kPauseTip =
    "###Freeze the picture; the unit stops sending pick-up captures##Bild anhalten; das Gerät "
    "sendet keine Aufzeichnungen mehr##Zastavit obraz; jednotka přestane posílat záznamy";
const char* const kClearDimTip =
    "###Remove all dimensions (right-click a dimension's label to remove one)##Alle Bemaßungen "
    "entfernen (Rechtsklick auf eine Beschriftung entfernt eine)##Odstranit všechny kóty (pravé "
    "tlačítko na popisku odstraní jednu)";
const char* const kScopeTip =
    "###Left drag: measure between events; right button on a label: delete it; wheel: zoom "
    "(Shift horizontal, Ctrl vertical); middle drag: move##Links ziehen: zwischen Ereignissen "
    "messen; rechte Taste auf einer Beschriftung: löschen; Rad: Zoom (Umschalt horizontal, Strg "
    "vertikal); mittlere Taste ziehen: verschieben##Levé tažení: měření mezi událostmi; pravé "
    "tlačítko na popisku: smazat; kolečko: zoom (Shift vodorovně, Ctrl svisle); prostřední "
    "tažení: posun";
const char* const kExportFailed =
    "###The file could not be written:##Die Datei konnte nicht geschrieben werden:##Soubor nelze "
    "zapsat:";

// Builds the QString from the view's size, since the resolved text is a string_view and need not
// end in a null.
QString Tr(const char* lang_text) {
  const std::string_view s = text::ResolveLangText(lang_text);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QColor Rgb(uint32_t rgb) {
  return QColor::fromRgb(rgb);
}

QIcon Swatch(uint32_t rgb) {
  // A 16 × 12 sample of the colour for the list entries; a 1-pixel pen draws a rectangle one pixel
  // larger than given, so 15 × 11 frames the pixmap's edge.
  QPixmap p(16, 12);
  p.fill(Rgb(rgb));
  QPainter g(&p);
  g.setPen(QColor(0x80, 0x80, 0x80));
  g.drawRect(0, 0, 15, 11);
  return QIcon(p);
}

// Lets the model measure label text with the scope's own font, so its layout matches what
// PaintPicture draws.
class FontMeasure final : public TextMeasure {
 public:
  explicit FontMeasure(const QFont& f) : m_(f) {}
  int Width(const char* text) const override {
    return m_.horizontalAdvance(QString::fromUtf8(text));
  }
  int Height() const override { return m_.height(); }

 private:
  QFontMetrics m_;
};

}  // namespace

// The self-drawn picture: paints the off-screen image and hands the mouse to the window.
class PickupScope final : public QWidget {
 public:
  explicit PickupScope(TFormMon& form) : QWidget(&form), form_(form) {
    setObjectName(QStringLiteral("PickupScope"));
    // paintEvent covers every pixel, with the image or the black cross, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking keeps mouse_ current while hovering; mouseMoveEvent redraws only while a button is
    // held or a pan runs.
    setMouseTracking(true);
    setMinimumHeight(kPictureMinHeight);
    setMinimumWidth(kMinWidth - 20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (form_.bitmap_.isNull()) {
      // No picture yet.
      p.fillRect(rect(), Qt::black);
      p.setPen(Qt::white);
      p.drawLine(0, 0, width() - 1, height() - 1);
      p.drawLine(width() - 1, 0, 0, height() - 1);
      return;
    }
    // The image carries the device pixel ratio set in DrawPicture, so it lands at the widget's
    // logical size.
    p.drawImage(0, 0, form_.bitmap_);
  }
  // A new size needs a new image, which DrawPicture allocates and fills.
  void resizeEvent(QResizeEvent*) override { form_.DrawPicture(); }
  void mousePressEvent(QMouseEvent* e) override {
    MouseState& m = form_.mouse_;
    m.x = e->position().toPoint().x();
    m.y = e->position().toPoint().y();
    if (e->button() == Qt::LeftButton) {
      m.leftHeld = true;
      // The press position stays in mouse_ beside the current one, so the left release can hand
      // both to FinishDimension.
      m.pressX = m.x;
      m.pressY = m.y;
    } else if (e->button() == Qt::RightButton) {
      m.rightHeld = true;
    } else if (e->button() == Qt::MiddleButton) {
      // panX_ and panY_ hold the last pointer position; each move pans by the difference from it.
      form_.panning_ = true;
      form_.panX_ = m.x;
      form_.panY_ = m.y;
      setCursor(Qt::ClosedHandCursor);
    }
    form_.MouseChanged();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    MouseState& m = form_.mouse_;
    m.x = e->position().toPoint().x();
    m.y = e->position().toPoint().y();
    if (form_.panning_) {
      // Example: moving from x 100 to 130 pans the view by 30 and makes 130 the new reference.
      PanView(form_.view_, m.x - form_.panX_, m.y - form_.panY_);
      form_.panX_ = m.x;
      form_.panY_ = m.y;
    }
    // Hovering alone changes nothing on the picture.
    if (m.leftHeld || m.rightHeld || form_.panning_) form_.MouseChanged();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    MouseState& m = form_.mouse_;
    m.x = e->position().toPoint().x();
    m.y = e->position().toPoint().y();
    // A left release finishes a dimension only if the press began on the picture; a leave clears
    // leftHeld first.
    if (e->button() == Qt::LeftButton && m.leftHeld) {
      FinishDimension(form_.mon_, form_.view_, m);
      m.leftHeld = false;
    } else if (e->button() == Qt::RightButton) {
      m.rightHeld = false;
    } else if (e->button() == Qt::MiddleButton) {
      form_.panning_ = false;
      unsetCursor();
    }
    form_.MouseChanged();
  }
  void leaveEvent(QEvent*) override {
    // Leaving the picture drops all held buttons and the pan, so a drag does not resume when the
    // pointer returns.
    form_.mouse_.leftHeld = form_.mouse_.rightHeld = false;
    form_.panning_ = false;
    unsetCursor();
    form_.MouseChanged();
  }
  void wheelEvent(QWheelEvent* e) override {
    // Deltas add up until a whole notch of 120 is reached and the remainder carries over. Example:
    // three touchpad steps of 40 give 0, 0, then 1 notch; a single -130 gives -1 notch and leaves
    // -10, since the division truncates toward zero.
    form_.wheelRest_ += e->angleDelta().y();
    const int notches = form_.wheelRest_ / 120;
    form_.wheelRest_ -= notches * 120;
    if (notches != 0) {
      const Qt::KeyboardModifiers mods = e->modifiers();
      WheelZoom(form_.view_, form_.mon_, notches, mods & Qt::ShiftModifier,
                mods & Qt::ControlModifier, e->position().toPoint().x());
      form_.MouseChanged();
    }
    // Accepted even without a whole notch, so the wheel never reaches the parent.
    e->accept();
  }

 private:
  TFormMon& form_;
};

// ---- window

TFormMon::TFormMon(CMonPickup& mon, QWidget* parent)
    : QWidget(parent, Qt::Window), mon_(mon), picture_(std::make_unique<Picture>()) {
  setObjectName(QStringLiteral("FormMon"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setMinimumSize(kMinWidth, kMinHeight);
  BuildControls();
  // Colours start at each role's default; SelectColours then shows them in the lists, which
  // BuildControls must already have made.
  for (int r = 0; r < kColourRoles; ++r)
    colours_[static_cast<size_t>(r)] = kColourLists[r].defaultRgb;
  SelectColours();
  mon_.SetSynchronized(true);
  // Retranslate needs the controls and paused_, so it runs after BuildControls.
  Retranslate();
  resize(kDefaultWidth, kDefaultHeight);
}

TFormMon::~TFormMon() = default;

void TFormMon::BuildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QMenuBar(this);
  fileMenu_ = bar->addMenu(QString());
  // Action texts stay empty here; Retranslate sets them.
  exportCsv_ = fileMenu_->addAction(QString(), this, &TFormMon::ExportCsvClicked);
  exportCsv_->setObjectName(QStringLiteral("MenuExportCsv"));
  exportPng_ = fileMenu_->addAction(QString(), this, &TFormMon::ExportPngClicked);
  exportPng_->setObjectName(QStringLiteral("MenuExportPng"));
  fileMenu_->addSeparator();
  // Close only hides the window; PickupMonitor keeps it and shows it again on the next button
  // click.
  close_ = fileMenu_->addAction(QString(), this, &QWidget::hide);
  outer->setMenuBar(bar);

  scope_ = new PickupScope(*this);
  outer->addWidget(scope_, 1);

  auto* band = new QWidget(this);
  band->setObjectName(QStringLiteral("MonitorControls"));
  auto* grid = new QGridLayout(band);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  pause_ = new QPushButton(band);
  pause_->setObjectName(QStringLiteral("ButtonPause"));
  connect(pause_, &QPushButton::clicked, this, [this] { SetPaused(!paused_); });
  clearDim_ = new QPushButton(band);
  clearDim_->setObjectName(QStringLiteral("ButtonClearDim"));
  connect(clearDim_, &QPushButton::clicked, this, [this] {
    // Dimensions live in the model, so the picture is rebuilt right after clearing them.
    mon_.ClearDimensions();
    DrawPicture();
  });
  grid->addWidget(pause_, 0, 0);
  grid->addWidget(clearDim_, 1, 0);
  // Column 1 is a fixed 12-pixel gap between the buttons and the first list.
  grid->setColumnMinimumWidth(1, 12);
  for (int r = 0; r < kColourRoles; ++r) {
    const ColourList& l = kColourLists[r];
    auto* box = new QComboBox(band);
    box->setObjectName(QString::fromLatin1(l.objectName));
    for (const NamedColour& c : kVgaColours)
      box->addItem(Swatch(c.rgb), QString::fromLatin1(c.name).trimmed());
    // Any index change, by the user or by code, reaches BoxChange; SelectColours suppresses it
    // with settingLists_.
    connect(box, &QComboBox::currentIndexChanged, this, [this] { BoxChange(); });
    auto* legend = new QLabel(QString::fromLatin1(l.legend), band);
    legend->setBuddy(box);
    box->setAccessibleName(legend->text());
    lists_[static_cast<size_t>(r)] = box;
    legends_[static_cast<size_t>(r)] = legend;
    // Each list column takes three grid columns: list, legend, then a stretching gap. Example:
    // table column 1 uses grid columns 2 and 3, column 2 uses 5 and 6; the table's rows and
    // columns are 1-based.
    const int col = 2 + 3 * (l.column - 1);
    grid->addWidget(box, l.row - 1, col);
    grid->addWidget(legend, l.row - 1, col + 1);
  }
  // Grid columns 4, 7 and 10, the gaps after each legend, take all spare width.
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(4 + 3 * c, 1);
  outer->addWidget(band, 0);
}

void TFormMon::Retranslate() {
  fileMenu_->setTitle(Tr(kFileMenu));
  exportCsv_->setText(Tr(kExportCsv));
  exportPng_->setText(Tr(kExportPng));
  close_->setText(Tr(kClose));
  // The Pause button's text follows paused_, as in SetPaused.
  pause_->setText(QString::fromLatin1(paused_ ? kContinue : kPause));
  pause_->setToolTip(Tr(kPauseTip));
  clearDim_->setText(QString::fromLatin1(kClearDim));
  clearDim_->setToolTip(Tr(kClearDimTip));
  scope_->setToolTip(Tr(kScopeTip));
  scope_->setAccessibleName(QString::fromLatin1(kCaption));
}

void TFormMon::SetPaused(bool on) {
  paused_ = on;
  pause_->setText(QString::fromLatin1(paused_ ? kContinue : kPause));
}

bool TFormMon::TakeRedrawRequest() {
  // Read and clear: a request is reported to one caller only once.
  const bool r = redrawRequest_;
  redrawRequest_ = false;
  return r;
}

void TFormMon::SelectColours() {
  // Without this flag, setting the first list would fire BoxChange, which reads every list and
  // would overwrite the roles not yet set with whatever their lists still show.
  settingLists_ = true;
  for (int r = 0; r < kColourRoles; ++r)
    lists_[static_cast<size_t>(r)]->setCurrentIndex(ColourIndex(colours_[static_cast<size_t>(r)]));
  settingLists_ = false;
}

void TFormMon::SetColour(int role, uint32_t rgb) {
  if (role < 0 || role >= kColourRoles) return;
  // Going through the list fires currentIndexChanged, so BoxChange stores the colour and redraws;
  // if the index is already current Qt sends no signal and nothing changes.
  lists_[static_cast<size_t>(role)]->setCurrentIndex(ColourIndex(rgb));
}

void TFormMon::BoxChange() {
  if (settingLists_) return;
  for (int r = 0; r < kColourRoles; ++r) {
    const int i = lists_[static_cast<size_t>(r)]->currentIndex();
    // currentIndex is -1 for a list with no selection; that role keeps its colour.
    if (i >= 0) colours_[static_cast<size_t>(r)] = ColourAt(i);
  }
  DrawPicture();
}

void TFormMon::DrawPicture() {
  // ResizeView reports whether the view's size changed; PrepareView runs in every case.
  const bool resized = ResizeView(view_, scope_->width(), scope_->height());
  PrepareView(view_);
  // Device pixels, so that the picture stays sharp on a scaled screen.
  const qreal dpr = scope_->devicePixelRatioF();
  // Example: an 800 × 600 view at ratio 1.5 needs a 1200 × 900 image; with the ratio set on it,
  // painting still uses 800 × 600 logical coordinates.
  const QSize device(qRound(view_.width * dpr), qRound(view_.height * dpr));
  // The image is reallocated only when the view or the ratio changed, not on every redraw.
  if (resized || bitmap_.size() != device) {
    bitmap_ = QImage(device, QImage::Format_RGB32);
    bitmap_.setDevicePixelRatio(dpr);
  }
  const FontMeasure measure(scope_->font());
  // Deletion runs before BuildPicture, so whatever it removes is already absent from the picture
  // built next.
  DeleteUnderMouse(mon_, view_, mouse_, measure);
  BuildPicture(mon_, view_, mouse_, measure, *picture_);
  PaintPicture();
  // Clearing the model's redraw flag keeps PickupMonitor::Tick from drawing the same state again.
  mon_.redraw = false;
  // update only schedules paintEvent, which copies the finished image.
  scope_->update();
}

void TFormMon::PaintPicture() {
  // Fixed inks map to their constant colours; any other index below kColourRoles takes the user's
  // colour for that role, and anything else falls back to the text colour.
  auto ink = [this](uint8_t i) -> QColor {
    switch (i) {
      case InkBandFill:
        return Rgb(kBandFillRgb);
      case InkBandBorder:
        return Rgb(kBandBorderRgb);
      case InkText:
        return Rgb(kTextRgb);
      case InkNoSynchro:
        return Rgb(kNoSynchroRgb);
      case InkAxis:
        return Rgb(kAxisRgb);
      case InkBackground:
        return Rgb(kBackgroundRgb);
      default:
        return i < kColourRoles ? Rgb(colours_[i]) : Rgb(kTextRgb);
    }
  };
  const Picture& pic = *picture_;
  QPainter p(&bitmap_);
  p.fillRect(0, 0, view_.width, view_.height, Rgb(kBackgroundRgb));
  p.setFont(scope_->font());
  for (int i = 0; i < pic.rectCount; ++i) {
    const PicRect& r = pic.rects[i];
    p.fillRect(r.x, r.y, r.w, r.h, ink(r.fill));
    p.setPen(ink(r.border));
    // The border is drawn w - 1 by h - 1 because a 1-pixel pen adds one pixel, so it stays on the
    // filled area.
    p.drawRect(r.x, r.y, r.w - 1, r.h - 1);
  }
  // Runs of straight lines with one pen go out in one call; slanted ones are smoothed.
  QPen pen;
  int run = 0;
  auto flush = [&] {
    if (run > 0) p.drawLines(lineRun_.data(), run);
    run = 0;
  };
  int lastInk = -1, lastWidth = -1;
  bool lastStraight = true;
  for (int i = 0; i < pic.lineCount; ++i) {
    const PicLine& l = pic.lines[i];
    const bool straight = l.x1 == l.x2 || l.y1 == l.y2;
    // A new run starts on any change of ink, width or straightness, or when lineRun_ is full.
    // Example: 1000 lines with one pen go out as 512, then 488.
    if (l.ink != lastInk || l.width != lastWidth || straight != lastStraight ||
        run == static_cast<int>(lineRun_.size())) {
      flush();
      pen.setColor(ink(l.ink));
      pen.setWidth(l.width);
      // Straight lines get flat caps and no antialiasing so they stay on whole pixels; slanted
      // ones get round caps and smoothing.
      pen.setCapStyle(straight ? Qt::FlatCap : Qt::RoundCap);
      p.setPen(pen);
      p.setRenderHint(QPainter::Antialiasing, !straight);
      lastInk = l.ink;
      lastWidth = l.width;
      lastStraight = straight;
    }
    lineRun_[static_cast<size_t>(run++)] = QLine(l.x1, l.y1, l.x2, l.y2);
  }
  flush();
  // Circles are always smoothed.
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < pic.circleCount; ++i) {
    const PicCircle& c = pic.circles[i];
    p.setPen(QPen(ink(c.ink), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(c.x, c.y), c.r, c.r);
  }
  const QFontMetrics fm(scope_->font());
  for (int i = 0; i < pic.textCount; ++i) {
    const PicText& t = pic.texts[i];
    const QString s = QString::fromUtf8(t.text);
    const int w = fm.horizontalAdvance(s);
    // t.x is the left edge, the centre or the right edge by align. Example: t.x 100 and a text 40
    // wide start at 80 centred, 60 right-aligned.
    const int x = t.align == AlignCentre ? t.x - w / 2 : t.align == AlignRight ? t.x - w : t.x;
    // t.y is the text's top: the background box spans the font's height from it, and the baseline
    // is ascent below it.
    if (t.background != InkNone) p.fillRect(x - 1, t.y, w + 3, fm.height(), ink(t.background));
    p.setPen(ink(t.ink));
    p.drawText(x, t.y + fm.ascent(), s);
  }
}

// ---- export

bool TFormMon::ExportCsv(const QString& path, QString* error) const {
  std::vector<CaptureRow> rows(kMaxCaptureRows);
  // The buffer holds kMaxCaptureRows; CaptureRows returns how many it filled.
  const int n = mon_.CaptureRows(rows.data(), kMaxCaptureRows);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
  // export leaves an existing file as it was.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
    if (error) *error = f.errorString();
    return false;
  }
  QByteArray out("time [ms],channel,level\n");
  char line[64];
  for (int i = 0; i < n; ++i) {
    // Example: a row at 12.5 ms with level 3 becomes 12.5000, the channel's text, 3.
    std::snprintf(line, sizeof line, "%.4f,%s,%d\n", rows[i].ms, rows[i].channel, rows[i].level);
    out += line;
  }
  if (f.write(out) != out.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

bool TFormMon::ExportPng(const QString& path) {
  // The image is rebuilt first so the grab shows the current state; grab renders the whole window,
  // menu and controls included.
  DrawPicture();
  return grab().save(path, "PNG");
}

void TFormMon::ExportFailed(const QString& detail) {
  // The program's own box, as the rest of the program shows its errors.
  text::ShowMessageBox((Tr(kExportFailed) + "\n" + detail).toStdString(),
                       windowTitle().toStdString(), text::MsgButtons::Ok, text::MsgIcon::Warning);
}

void TFormMon::ExportCsvClicked() {
  // The action's text, without its & mnemonic markers, titles the dialog.
  const QString path = QFileDialog::getSaveFileName(this, exportCsv_->text().remove('&'), QString(),
                                                    QStringLiteral("CSV (*.csv)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty()) return;
  QString error;
  // The box shows the path and the reason on their own lines below the translated lead.
  if (!ExportCsv(path, &error)) ExportFailed(path + "\n" + error);
}

void TFormMon::ExportPngClicked() {
  const QString path = QFileDialog::getSaveFileName(this, exportPng_->text().remove('&'), QString(),
                                                    QStringLiteral("PNG (*.png)"));
  if (path.isEmpty()) return;
  if (!ExportPng(path)) ExportFailed(path);
}

// ---- the main window's part

PickupMonitor::~PickupMonitor() = default;

void PickupMonitor::ButtonMonPuClick(QWidget* parent) {
  if (!mon_) {
    // Model and window are created together, so form_ exists whenever mon_ does. form_ holds a
    // reference to *mon_ and is declared after it, so it is destroyed first.
    mon_ = std::make_unique<CMonPickup>();
    form_ = std::make_unique<TFormMon>(*mon_, parent);
    form_->show();
    return;
  }
  if (form_->isVisible()) {
    form_->hide();  // Qt keeps the position for the next show
    return;
  }
  // Showing again clears Pause, which with IsShown makes WantsStream true again.
  form_->SetPaused(false);
  form_->show();
  form_->raise();
}

bool PickupMonitor::IsShown() const {
  return form_ && form_->isVisible();
}

void PickupMonitor::Tick(int32_t tick) {
  // Before the first click the feed gets a null monitor, not paused and no redraw request.
  // TakeRedrawRequest runs on every tick, so each request reaches the feed once.
  feed_.Tick(tick, mon_.get(), form_ && form_->Paused(), form_ && form_->TakeRedrawRequest());
  // mon_ being set implies form_ exists, as ButtonMonPuClick creates both.
  if (mon_ && mon_->redraw) form_->DrawPicture();
  // The caller's divider word, if one was given, follows the feed on every tick.
  if (dividerMask_) *dividerMask_ = feed_.DividerMask();
}

void PickupMonitor::Retranslate() {
  // Before the first click there is no window; the one created later is translated in its
  // constructor.
  if (form_) form_->Retranslate();
}

}  // namespace ravset::monitor
