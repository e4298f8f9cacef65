/*
 * Qt widget that shows and edits one TTabModel, acting as the model's host and turning its
 * callbacks into signals, accessibility events or message boxes. A 30-slot button array indexed by
 * command number is laid out by RebuildToolbar, gated by UpdateAvailability and run by Command.
 * Rendering goes into image_; paintEvent only copies it and adds the live trail and the editor
 * caret on top. A 55 ms timer drives Tick, which picks between a full redraw, a live-only
 * recompose and repainting just the caret's cell.
 */
#include "mapeditor/widget/TTab.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "mapeditor/model/FormatValue.h"
#include "mapeditor/model/TabClipboard.h"
#include "mapeditor/widget/TabAccessible.h"

namespace ravset::mapeditor {

namespace {

// Which buttons act on press and toggle; all others act on release.
bool ActsOnPress(int command) {
  // These commands toggle and act on press: views 5-7, 13-18, positions 20-22 and 25.
  return (command >= 5 && command <= 7) || (command >= 13 && command <= 18) ||
         (command >= 20 && command <= 22) || command == 25;
}

const char* const kHints[30] = {
    "###Copy##Kopieren##Kopírovat",
    "###Copy table##Tabelle kopieren##Kopírovat tabulku",
    "###Paste##Einfügen##Vložit",
    "###Increment selection or actual value##Increment Auswahl oder Istwert##Zvětšit hodnotu "
    "vybraných buňek nebo aktuální hodnotu",
    "###Decrement selection or actual value##Decrement Auswahl oder Istwert##Zmenšit hodnotu "
    "vybraných buňek nebo aktuální hodnotu",
    "###View as table##Als Tabelle anzeigen##Zobrazit jako tabulku",
    "###View as graph 2D##Als 2D Graph anzeigen##Zobrazit jako 2D graf",
    "###View as graph 3D##Als 3D Graph anzeigen##Zobrazit jako 3D graf",
    "",
    "",
    "",
    "",
    "",
    "###Use only this parameter for table definition##Verwenden Sie nur diese Parameter für "
    "Tabellendefinition##Použít pouze tento parametr pro definici tabluky",
    "###Use only this parameter for table definition##Verwenden Sie nur diese Parameter für "
    "Tabellendefinition##Použít pouze tento parametr pro definici tabluky",
    "###Use both dimensions for table definition##Benutzen Sie beide Dimensionen für die "
    "Tabellendefinition##Použít oba rozměry pro definici tabluky",
    "###View graph form top##Ein Blick auf die Tabelle oben##Pohled na graf seshora",
    "###View graph as ISO1##Ein Blick auf die Tabelle isometrisch##Pohled na graf izometricky",
    "###View graph as ISO2##Ein Blick auf die Tabelle isometrisch##Pohled na graf izometricky",
    "",
    "###Position of Beginning##Lage für Beginn##Poloha zadána pro Počátek",
    "###Position of Centre##Lage für Mitte##Poloha zadána pro Střed",
    "###Position of End##Lage für Ende##Poloha zadána pro Konec",
    "###Add column##Spalte hinzufügen##Přidat sloupec",
    "###Remove column##Spalte entfernen##Odstranit sloupec",
    "###Monitor Lambda##Folge Lambda ##Sleduj Lambdu",
    "",
    "",
    "",
    "",
};

}  // namespace

// The model gets this widget as its host, so its callbacks land in OnSpecialValues, OnTableChanged
// and ShowMessage.
TTab::TTab(uint32_t options, int hostId, QWidget* parent)
    : QWidget(parent),
      model_(new TTabModel(static_cast<ITabHost*>(this), hostId, options)),
      surface_(std::make_unique<SurfaceWorkspace>()) {
  setObjectName(QStringLiteral("TTab"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 200);
  for (int i = 0; i < 30; ++i) {
    // Each slot's command equals its index, which Command, RunButton and ButtonRect rely on.
    buttons_[i].command = i;
    buttons_[i].hint = kHints[i];
    buttons_[i].toggle = ActsOnPress(i);
  }
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("popupMenu"));
  InstallTabAccessibility();
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TTab::ClipboardChanged);
  // Called once directly so the clipboard state is known before the first change arrives.
  ClipboardChanged();
}

bool TTab::UpdateAvailability() {
  // Returns true when copy, step or paste changed so Tick can redraw; buttons 3 and 4 share one
  // state. Paste needs content the model accepts, in the private format or as plain text.
  const bool copy = model_->CanCopy();
  const bool step = model_->CanStep();
  const bool paste =
      (clipPrivate_ && CanPastePrivate(*model_)) || (clipText_ && CanPastePlain(*model_));
  const bool changed = buttons_[0].available != copy || buttons_[3].available != step ||
                       buttons_[2].available != paste;
  buttons_[0].available = copy;
  buttons_[3].available = buttons_[4].available = step;
  buttons_[2].available = paste;
  return changed;
}

TTab::~TTab() = default;

QString TTab::Lang(const char* langText) const {
  char out[512];
  // LangPart copies the current language's part of a multi-language text into the 512-byte buffer.
  LangPart(langText, model_->Language(), out, sizeof out);
  return QString::fromUtf8(out);
}

QString TTab::SheetTitle() const {
  const CSheet* s = model_->Current();
  return s ? Lang(s->name) : QString();
}

void TTab::Reload() {
  // Host values come first so position, toolbar and title follow them.
  model_->AcceptHostValues();
  model_->UpdateActualPosition();
  RebuildToolbar();
  setAccessibleName(SheetTitle());
  Redraw();
}

void TTab::ShowSheet(int index) {
  // The current sheet and out-of-range indexes are ignored.
  if (index == model_->CurrentIndex() || index < 0 || index >= model_->SheetCount()) return;
  model_->SelectSheet(index);
  RebuildToolbar();
  setAccessibleName(SheetTitle());
  Redraw();
}

void TTab::SetLive(const LiveInputs& in) {
  model_->live = in;
  // Live values always reach the model; the trail grows only when enabled and the axis values can
  // be read (X only when Y is collapsed, v then stays 0).
  if (!trailEnabled_) return;
  const CSheet* s = model_->Current();
  if (!s || (in.absentFlags & LIVE_NO_DATA)) return;
  double h = 0, v = 0;
  if (!LiveAxisValue(*model_, *s, s->x, h)) return;
  if (!s->y.collapsed && !LiveAxisValue(*model_, *s, s->y, v)) return;
  // One entry per new operating point; a steady engine does not flood the trail.
  TrailPoint& last = trail_[(trailHead_ + TRAIL - 1) % TRAIL];
  const TrailPoint p{static_cast<float>(h), static_cast<float>(v), model_->TickCount()};
  if (trailCount_ > 0 && last.h == p.h && last.v == p.v) return;
  trail_[trailHead_] = p;
  trailHead_ = (trailHead_ + 1) % TRAIL;
  // The count saturates at TRAIL, after which the oldest entry is overwritten.
  trailCount_ = std::min(trailCount_ + 1, TRAIL);
  // The trail is drawn over the picture at paint time: a new point costs no render.
  update();
}

void TTab::SetProportionalGrid(bool on) {
  if (proportional_ == on) return;
  proportional_ = on;
  Redraw();
}

void TTab::SetTrailEnabled(bool on) {
  trailEnabled_ = on;
  // Switching either way empties the trail.
  trailCount_ = 0;
  Redraw();
}

void TTab::Tick() {
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  // The model ticks first, with live modifier states, so the checks below see its result.
  model_->Tick(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, hasFocus());
  if (drag_ != Drag::None) Autoscroll();
  // Availability follows the clipboard and the selection.
  if (UpdateAvailability()) {
    Redraw();
    return;
  }
  const int flags = model_->RedrawFlags();
  // Any flag but REDRAW_LIVE needs a full render; a live-only flag, or an rpm changed since the
  // last compose, only recomposes the live layer.
  if (flags & ~TTabModel::REDRAW_LIVE) {
    Redraw();
  } else if (flags || (liveRpmDrawn_ >= 0 && liveRpmDrawn_ != model_->live.rpm)) {
    ComposeLive();
    update();
  } else if (model_->editor.active && (model_->editor.blink & 7) == 0) {
    // Only the caret blinks: it is painted over the picture, so its cell is all to repaint.
    update(ValueRect(model_->editor.column, model_->editor.row));
  }
}

void TTab::StartTicking() {
  // Created once; later calls only restart the timer.
  if (!timer_) {
    timer_ = new QTimer(this);
    timer_->setInterval(55);
    connect(timer_, &QTimer::timeout, this, &TTab::Tick);
  }
  timer_->start();
}

void TTab::SetLanguage(int language) {
  model_->SetLanguage(language);
  RebuildToolbar();
  setAccessibleName(SheetTitle());
  Redraw();
}

void TTab::SetPrintMode(bool on) {
  printMode_ = on;
  Redraw();
}

void TTab::SetPictureScale(qreal scale) {
  // Zero or below means no fixed scale; paintEvent then follows the screen's device pixel ratio.
  pictureScale_ = scale > 0 ? scale : 0;
  Redraw();
}

void TTab::SetAutoscrollFlag(bool* flag) {
  autoscrollFlag_ = flag;
  model_->SetAutoscrollFlag(flag);
}

void TTab::SetAngles(const ViewAngles& a) {
  angles_ = {WrapAngle(a.elevation), WrapAngle(a.azimuth), WrapAngle(a.roll)};
  // Each preset button is checked only when the wrapped angles match its preset.
  buttons_[16].checked = SameAngles(angles_, VIEW_TOP);
  buttons_[17].checked = SameAngles(angles_, VIEW_ISO1);
  buttons_[18].checked = SameAngles(angles_, VIEW_ISO2);
  Redraw();
}

// ---------------------------------------------------------------- host

void TTab::OnSpecialValues(TTabModel&, int32_t base, int32_t lim, int32_t start) {
  emit specialValues(base, lim, start);
}

void TTab::OnTableChanged(TTabModel& m, uint32_t mask) {
  emit tableChanged(m.CurrentIndex(), mask);
  // The event is built only while an accessibility client is active.
  if (QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent ev(this, QAccessibleTableModelChangeEvent::DataChanged);
    QAccessible::updateAccessibility(&ev);
  }
}

void TTab::ShowMessage(TTabModel&, const char* langText) {
  const QString text = Lang(langText);
  // A connected message signal takes the text; otherwise a warning box shows it.
  if (isSignalConnected(QMetaMethod::fromSignal(&TTab::message)))
    emit message(text);
  else
    QMessageBox::warning(this, QApplication::applicationDisplayName(), text);
}

// ---------------------------------------------------------------- commands

void TTab::Command(int command) {
  // May be null; only the add and remove column commands read it.
  CSheet* s = model_->Current();
  switch (command) {
    case 0:
      CopySelection();
      break;
    case 1:
      CopyEntireTable();
      break;
    case 2:
      Paste();
      break;
    case 3:
    case 4:
      model_->StepValue(command == 3 ? 1 : -1);
      break;
    case 5:
    case 6:
    case 7:
      model_->SetView(command == 5 ? VIEW_TABLE : command == 6 ? VIEW_GRAPH2D : VIEW_GRAPH3D);
      RebuildToolbar();
      break;
    case 13:
    case 14:
    case 15:
      model_->SetAxisUse(command);
      RebuildToolbar();
      break;
    case 16:
      SetAngles(VIEW_TOP);
      break;
    case 17:
      SetAngles(VIEW_ISO1);
      break;
    case 18:
      SetAngles(VIEW_ISO2);
      break;
    case 19:
      model_->ToggleSheetEnabled();
      RebuildToolbar();
      break;
    case 20:
    case 21:
    case 22:
      // Buttons 20-22 map to position_ 0-2.
      position_ = command - 20;
      RebuildToolbar();
      break;
    case 23:
    case 24:
      // Add appends a point after the last X point; remove drops the last one.
      if (s && command == 23) model_->InsertPoint(true, s->x.count);
      if (s && command == 24) model_->DeletePoint(true, s->x.count - 1);
      RebuildToolbar();
      break;
    case 25:
      model_->SetMonitorLambda(!model_->monitorLambda);
      RebuildToolbar();
      break;
    case 40:
      CopyGraph();
      break;
    case 101:
      model_->Interpolate();
      break;
    default:
      break;
  }
  // Every command, known or not, ends with a title update and a full redraw.
  setAccessibleName(SheetTitle());
  Redraw();
}

void TTab::RunButton(int command) {
  // Command itself checks neither range nor availability.
  if (command < 0 || command >= 30 || !buttons_[command].available) return;
  Command(command);
}

// ---------------------------------------------------------------- painting

void TTab::resizeEvent(QResizeEvent*) {
  // The toolbar follows the widget width, so it is rebuilt before rendering.
  RebuildToolbar();
  Render();
}

void TTab::paintEvent(QPaintEvent*) {
  // Renders again when the picture is missing, sized for another widget size, or at another scale
  // than the fixed one (the screen's when none is fixed).
  if (image_.isNull() || image_.deviceIndependentSize().toSize() != size() ||
      image_.devicePixelRatio() != (pictureScale_ > 0 ? pictureScale_ : devicePixelRatioF()))
    Render();
  QPainter p(this);
  p.drawImage(0, 0, image_);
  if (trailEnabled_ && !printMode_) DrawTrail(p);
  // The caret of the in-place editor blinks; it is the only thing drawn over the picture.
  const InPlaceEditor& ed = model_->editor;
  // Hidden in print mode, without focus, and while bit 8 of blink is set.
  if (printMode_ || !ed.active || !hasFocus() || (ed.blink & 8)) return;
  const QRect r = ValueRect(ed.column, ed.row);
  if (r.isEmpty()) return;
  const QFontMetrics fm(EditorFont(r));
  const QString text = QString::fromLatin1(ed.text, ed.length);
  // Text is centred in the cell; the caret follows its first caret characters, clamped to the
  // text, as a 2 px bar of font height.
  const int x0 = r.center().x() - fm.horizontalAdvance(text) / 2;
  const int x = x0 + fm.horizontalAdvance(text.left(std::clamp(ed.caret, 0, ed.length)));
  p.fillRect(QRect(x, r.center().y() - fm.height() / 2, 2, fm.height()), QColor(0, 0, 0));
}

QFont TTab::EditorFont(const QRect& cell) const {
  QFont f = font();
  f.setBold(true);
  // About 55% of the cell height, held within 10 to 17 px; e.g. a 20 px cell gives 11.
  f.setPixelSize(std::max(10, std::min(17, cell.height() * 55 / 100)));
  return f;
}

int TTab::TopBand() const {
  const uint32_t o = model_->Options();
  // 4 px bare, 26 with several visible tabs, 28 for a lone titled sheet, at least 34 with a shown
  // toolbar, plus 28 for SF_BIG_UNIT sheets.
  int band = 4;
  int visible = 0;
  for (int i = 0; i < model_->SheetCount(); ++i) visible += model_->Sheet(i)->hidden ? 0 : 1;
  if (visible > 1) band = 26;
  if (visible <= 1 && (o & OPT_TITLE)) band = 28;
  if ((o & OPT_TOOLBAR) && !(o & OPT_TOOLBAR_HIDDEN)) band = std::max(band, 34);
  const CSheet* s = model_->Current();
  if (s && (s->flags & SF_BIG_UNIT)) band += 28;
  return band;
}

QRect TTab::ViewRect() const {
  const int top = TopBand() + 2;
  // 6 px side margins and 4 px below, never under 40 by 40.
  return QRect(6, top, std::max(40, width() - 12), std::max(40, height() - top - 4));
}

QRect TTab::TabRect(int sheet) const {
  const CSheet* s = model_->Sheet(sheet);
  if (!s || s->hidden) return {};
  QFont f = font();
  f.setPixelSize(12);
  const QFontMetrics fm(f);
  // Tabs sit on the band without the big-unit extra; each is its text plus 16 px, 2 px apart, and
  // the current one grows 2 px left, right and up.
  const int band =
      TopBand() - (model_->Current() && (model_->Current()->flags & SF_BIG_UNIT) ? 28 : 0);
  int x = 6;
  for (int i = 0; i < model_->SheetCount(); ++i) {
    const CSheet* o = model_->Sheet(i);
    if (o->hidden) continue;
    const int w = fm.horizontalAdvance(Lang(o->name)) + 16;
    if (i == sheet) {
      QRect r(x, band - 20, w, 20);
      if (i == model_->CurrentIndex()) r.adjust(-2, -2, 2, 0);
      return r;
    }
    x += w + 2;
  }
  return {};
}

QRect TTab::TitleCheckRect() const {
  const CSheet* s = model_->Current();
  if (!s || !(s->flags & SF_ENABLE_SWITCH) || !(model_->Options() & OPT_TITLE)) return {};
  // Reads table_ from the last layout.
  return QRect(table_.headerLeft + 2, 4, 20, 20);
}

QRect TTab::ButtonRect(int command) const {
  if (command < 0 || command >= 30 || !buttons_[command].shown) return {};
  return buttons_[command].rect;
}

void TTab::RebuildToolbar() {
  for (auto& b : buttons_) b.shown = false;
  const uint32_t o = model_->Options();
  const CSheet* s = model_->Current();
  // The largest use-only group over all sheets keeps the layout still between sheets.
  useButtons_ = 0;
  bool anyRecord = false;
  for (int i = 0; i < model_->SheetCount(); ++i) {
    const CSheet* o2 = model_->Sheet(i);
    const int n = (o2->x.optional == 1) + (o2->y.optional == 1);
    useButtons_ = std::max(useButtons_, n == 0 ? 0 : n == 1 ? 2 : 3);
    anyRecord = anyRecord || (o2->flags & SF_CELL_RECORD);
  }
  const int views = ((o & OPT_TABLE) != 0) + ((o & OPT_GRAPH2D) != 0) + ((o & OPT_GRAPH3D) != 0);
  // View buttons appear only when at least two views are offered.
  viewButtons_ = views >= 2 ? views : 0;
  const int view = model_->View();
  if ((o & OPT_TOOLBAR) && !(o & OPT_TOOLBAR_HIDDEN)) {
    const int G = ToolbarGroupLeft(width(), 8, useButtons_, viewButtons_);
    const int y = 5;
    auto place = [&](int cmd, QRect r, bool shown = true) {
      buttons_[cmd].rect = r;
      buttons_[cmd].shown = shown;
    };
    // The lambda button sits 40 px left of the group and shows only when some sheet records cells.
    place(25, QRect(G - 40, y, 24, 24), anyRecord);
    buttons_[25].checked = model_->monitorLambda;
    place(0, QRect(G, y, 24, 24));
    place(1, QRect(G + 30, y, 24, 24));
    place(2, QRect(G + 60, y, 24, 24));
    place(3, QRect(G + 100, y, 12, 12));
    place(4, QRect(G + 100, y + 12, 12, 12));
    buttons_[1].available = s != nullptr;
    int x = G + 128;
    // An axis with optional == 2 hides the both-dimensions button.
    const bool anyAlways = s && (s->x.optional == 2 || s->y.optional == 2);
    if (s && useButtons_ > 0) {
      char xl[128], yl[128], andText[32];
      LangPart(s->x.label[0] ? s->x.label : s->x.name, model_->Language(), xl, sizeof xl);
      LangPart(s->y.label[0] ? s->y.label : s->y.name, model_->Language(), yl, sizeof yl);
      LangPart("###and##und##a", model_->Language(), andText, sizeof andText);
      const QString only = Lang("###Only##Nur##Jen");
      const bool yOpt = s->y.optional == 1, xOpt = s->x.optional == 1;
      if (yOpt) {
        place(13, QRect(x, y, 70, 24));
        buttons_[13].caption = only + " " + QString::fromUtf8(xl);
        // Button 13 shows when Y is optional and is named after X, 14 the other way round; each is
        // checked when only its own axis is expanded.
        buttons_[13].checked = s->y.collapsed && !s->x.collapsed;
        x += 75;
      }
      if (xOpt) {
        place(14, QRect(x, y, 70, 24));
        buttons_[14].caption = only + " " + QString::fromUtf8(yl);
        buttons_[14].checked = s->x.collapsed && !s->y.collapsed;
        x += 75;
      }
      if ((xOpt || yOpt) && !anyAlways) {
        place(15, QRect(x, y, 70, 24));
        buttons_[15].caption =
            QString::fromUtf8(xl) + " " + QString::fromUtf8(andText) + " " + QString::fromUtf8(yl);
        buttons_[15].checked = !s->x.collapsed && !s->y.collapsed;
      }
      // Use buttons act only on an enabled sheet.
      for (int c = 13; c <= 15; ++c) buttons_[c].available = buttons_[c].shown && s->enabled;
    }
    if (viewButtons_) {
      // View buttons are packed from the right edge at 63 px steps.
      int vx = width() - 8 - 63 * viewButtons_ + 5;
      const uint32_t bits[3] = {OPT_TABLE, OPT_GRAPH2D, OPT_GRAPH3D};
      const int vv[3] = {VIEW_TABLE, VIEW_GRAPH2D, VIEW_GRAPH3D};
      for (int k = 0; k < 3; ++k) {
        if (!(o & bits[k])) continue;
        place(5 + k, QRect(vx, y, 58, 24));
        buttons_[5 + k].available = true;
        // view is a bit mask; the 2D button stays unchecked while the table shows too.
        buttons_[5 + k].checked = (view & vv[k]) && !((view & VIEW_TABLE) && vv[k] == VIEW_GRAPH2D);
        vx += 63;
      }
    }
    if (o & OPT_POSITION_SELECTOR) {
      const char* captions[3] = {"###Beginning##Beginn##Počátek", "###Centre##Mitte##Střed",
                                 "###End##Ende##Konec"};
      for (int k = 0; k < 3; ++k) {
        place(20 + k, QRect(220 + 85 * k, y, 80, 24));
        buttons_[20 + k].caption = Lang(captions[k]);
        buttons_[20 + k].available = true;
        buttons_[20 + k].checked = position_ == k;
      }
    }
    buttons_[25].available = buttons_[25].shown;
  }
  // The view buttons of the 3D graph sit in the graph, left of its plot.
  if (s && (view & VIEW_GRAPH3D)) {
    // Placed whatever the toolbar options are, 150 px right of the view's left edge.
    const QRect v = ViewRect();
    const int left = v.left() + 140 + 10;
    const char* names[3] = {"###TOP##TOP##Seshora", "ISO1", "ISO2"};
    const int xs[3][2] = {{10, 55}, {60, 95}, {100, 135}};
    for (int k = 0; k < 3; ++k) {
      Button& b = buttons_[16 + k];
      b.rect = QRect(left + xs[k][0], v.top() + 4, xs[k][1] - xs[k][0], 17);
      b.shown = true;
      b.available = true;
      b.caption = Lang(names[k]);
    }
    buttons_[16].checked = SameAngles(angles_, VIEW_TOP);
    buttons_[17].checked = SameAngles(angles_, VIEW_ISO1);
    buttons_[18].checked = SameAngles(angles_, VIEW_ISO2);
  }
  // Add and remove columns beside the last visible column.
  if (s && (view & VIEW_TABLE) && (o & OPT_TABLE) && s->x.resizable && !s->x.collapsed) {
    // LayoutViews refreshes table_ first, so the buttons sit right of the current last column,
    // past the vertical bar when shown.
    LayoutViews();
    const int x = table_.CellsRight() + (table_.verticalBar ? SCROLLBAR + 4 : 4);
    buttons_[23].rect = QRect(x, table_.cellsTop, 15, 15);
    buttons_[24].rect = QRect(x, table_.cellsTop + 17, 15, 15);
    buttons_[23].shown = buttons_[24].shown = true;
    buttons_[23].caption = QStringLiteral("+");
    buttons_[24].caption = QStringLiteral("-");
    // Add works below maximumCount, remove above minimumCount.
    buttons_[23].available = s->x.count < s->x.maximumCount;
    buttons_[24].available = s->x.count > s->x.minimumCount;
  }
}

}  // namespace ravset::mapeditor
