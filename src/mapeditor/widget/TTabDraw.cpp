// Drawing of the editor into its off-screen picture.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapeditor/model/FormatValue.h"
#include "mapeditor/widget/SurfaceRaster.h"
#include "mapeditor/widget/TTab.h"
#include "mapeditor/widget/TabIcons.h"

namespace ravset::mapeditor {

namespace {

// Unpacks a packed 0xRRGGBB value: bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue. Any top
// byte is ignored, so the colour is always opaque. For example, 0x123456 gives red 0x12, green
// 0x34 and blue 0x56.
QColor Rgb(uint32_t c) {
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Edge pair of Raised(): the first colour lines the top and left of a raised face, the second its
// bottom and right. A sunken face swaps them and darkens the dark one further.
const QColor kLightEdge(0xFF, 0xFF, 0xFF);
const QColor kDarkEdge(0xC0, 0xC0, 0xC0);
// Lines between the table's cells.
const QColor kGridLine(0xD4, 0xD6, 0xE4);
// Fill of selected cells, laid under their values. The selection colours below stay fixed and do
// not follow the palette.
const QColor kSelTint(0xEC, 0xEE, 0xF4);
// Background of the in-place editor's selected text.
const QColor kTextSel(0x44, 0x88, 0xFF);
// Face of a fully selected header. It is also the grey of disabled or read-only text, inactive
// curves and points, and the frame of the spin lamp.
const QColor kFullSel(0x80, 0x80, 0x80);
// Interpolation markers; the hovered colour also paints the preview values shown while a marker is
// hovered.
const QColor kMarker(0x44, 0xF4, 0x88);
const QColor kMarkerHover(0xAA, 0xAA, 0x00);
// Actual-position colours chosen by ActualColour(): state 1 gets the first one, every other state
// the second.
const QColor kActive(0x44, 0xF4, 0x44);
const QColor kOther(0xF4, 0xF4, 0x44);
// Background of the 2D graph's range right of the limiter RPM.
const QColor kLightGrey(0xDD, 0xDD, 0xDD);
// Flagged cells' inner fill and the 2D points whose shown value differs from the stored one.
const QColor kHighlight(0xFF, 0xFF, 0x00);
// Selection outline, fill handle, dashed drag target and in-place editor frame.
const QColor kSelFrame(0x2F, 0x5F, 0xB0);

// Converts the three integer corners into QPoints; the caller sets the pen and brush first.
void DrawTriangle(QPainter& p, const ScreenTriangle& t) {
  const QPoint pts[3] = {{t.p[0].x, t.p[0].y}, {t.p[1].x, t.p[1].y}, {t.p[2].x, t.p[2].y}};
  p.drawPolygon(pts, 3);
}

// Any state other than 1 gives the second colour. Callers in this file draw with it only when
// actualState is above 0, or when the model reports a valid actual value.
QColor ActualColour(int state) {
  return state == 1 ? kActive : kOther;
}

// Fills the whole rect, then draws four one-pixel edges. QRect's right() and bottom() are
// inclusive, so the edges lie on the rect's own outer pixels and never outside it.
void Raised(QPainter& p, const QRect& r, const QColor& face, bool sunken = false) {
  p.fillRect(r, face);
  const QColor a = sunken ? kDarkEdge.darker(130) : kLightEdge;
  const QColor b = sunken ? kLightEdge : kDarkEdge;
  p.setPen(a);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(b);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// FormatValue writes into the 64-byte buffer, and the QString takes exactly the n bytes it
// reports.
QString Fmt(int32_t v, double scale) {
  char buf[64];
  const int n = FormatValue(buf, sizeof buf, v, scale);
  return QString::fromUtf8(buf, n);
}

// LangPart copies language `lang`'s part of a multi-part text into a 512-byte buffer, which is
// then read as null-terminated UTF-8.
QString LangQ(const char* text, int lang) {
  char out[512];
  LangPart(text, lang, out, sizeof out);
  return QString::fromUtf8(out);
}

// An empty label (first byte zero) falls back to the axis name.
QString AxisLabel(const CAxe& a, int lang) {
  return LangQ(a.label[0] ? a.label : a.name, lang);
}

// The label with its unit in brackets, unless the label already names the unit ("STPS [V]").
QString AxisCaption(const CAxe& a, int lang) {
  // With label "STPS" and unit "V" this gives "STPS [V]". A label that already ends in "[V]" is
  // returned unchanged, and an axis without a unit gives the label alone.
  const QString label = AxisLabel(a, lang);
  if (!a.unit[0]) return label;
  const QString unit = QStringLiteral("[%1]").arg(QString::fromUtf8(a.unit));
  return label.endsWith(unit) ? label : label + QLatin1Char(' ') + unit;
}

// The pixel size is at least 6, so a computed size of 0 or less still draws readable text. Bold
// and italic are always set explicitly, overriding whatever the base font had.
QFont PixelFont(const QFont& base, int px, bool bold = false, bool italic = false) {
  QFont f = base;
  f.setPixelSize(std::max(6, px));
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

// Label text of a graph axis tick: proportional axes by the label step, others by point.
QString TickText(double step, double value, const char* unit) {
  // LabelStepText decides the decimals from the step. The unit is appended directly, with no space
  // between it and the number.
  char buf[64];
  LabelStepText(buf, sizeof buf, step, value);
  QString t = QString::fromUtf8(buf);
  if (unit && unit[0]) t += QString::fromUtf8(unit);
  return t;
}

}  // namespace

// ---------------------------------------------------------------- layout

void TTab::LayoutViews() {
  // Every view rect is reset first, so a view not chosen below stays empty. GraphRect(),
  // RenderBase() and the live drawing test these rects for emptiness to learn which view is shown.
  table_ = TableLayout();
  plotView_ = view3D_ = onOffView_ = QRect();
  const CSheet* s = model_->Current();
  if (!s) return;
  const QRect v = ViewRect();
  const int view = model_->View();
  // Only one branch runs, tested in the order on/off, table, 2D, 3D. The 2D graph appears next to
  // a table only as the table's side graph.
  if (view & VIEW_ONOFF) {
    onOffView_ = v;
    // The inset leaves 64 px on the left for the Y values and the rotated Y caption, and 40 px at
    // the bottom for the X values and the X caption that DrawOnOff() puts there.
    onOffGrid_ = v.adjusted(64, 10, -20, -40);
  } else if (view & VIEW_TABLE) {
    // MakeTableLayout fits headers, cells and scrollbars into the view for the requested visible
    // counts. It may leave a side area, which then holds a 2D graph.
    table_ = MakeTableLayout(*s, mapeditor::GraphRect{v.left(), v.top(), v.width(), v.height()},
                             model_->visibleColumns, model_->visibleRows, model_->Compact());
    // A side graph exists only when the layout left room for one; its plot view starts 22 px
    // lower.
    if (table_.side.width > 0)
      plotView_ = QRect(table_.side.left, table_.side.top, table_.side.width, table_.side.height)
                      .adjusted(0, 22, 0, 0);
  } else if (view & VIEW_GRAPH2D) {
    // A standalone 2D graph keeps a 16 px strip at its top.
    plotView_ = v.adjusted(0, 16, 0, 0);
  } else if (view & VIEW_GRAPH3D) {
    view3D_ = v;
  }
}

// The 3D area leaves out the projection's left panel, so Copy graph gets the surface without the
// colour legend. With no graph shown the rect is empty and CopyGraph copies nothing.
QRect TTab::GraphRect() const {
  if (!view3D_.isEmpty()) return view3D_.adjusted(projection_.panelWidth, 0, 0, 0);
  if (!plotView_.isEmpty()) return plotView_;
  if (!onOffView_.isEmpty()) return onOffView_;
  return {};
}

// Only values scrolled into view get a rect. For example, with firstColumn 3 and 5 visible
// columns, columns 3 to 7 have one and column 8 has none. Header rects are shifted by compactShift
// or compactShiftY; cell rects are not. (-1, -1) gives an empty rect.
QRect TTab::ValueRect(int column, int row) const {
  const CSheet* s = model_->Current();
  if (!s || table_.cellWidth <= 0 || !(model_->View() & VIEW_TABLE)) return {};
  const TableLayout& l = table_;
  const bool colVisible = column >= l.firstColumn && column < l.firstColumn + l.visibleColumns;
  const bool rowVisible = row >= l.firstRow && row < l.firstRow + l.visibleRows;
  if (row == -1 && column >= 0 && colVisible)
    return QRect(l.ColumnLeft(column) + l.compactShift, l.headerTop, l.cellWidth, l.xRowHeight);
  if (column == -1 && row >= 0 && rowVisible)
    return QRect(l.headerLeft, l.RowTop(row) + l.compactShiftY, l.yColumnWidth, l.cellHeight);
  if (column >= 0 && row >= 0 && colVisible && rowVisible)
    return QRect(l.ColumnLeft(column), l.RowTop(row), l.cellWidth, l.cellHeight);
  return {};
}

// The spin is 15 px wide. A Y header (column -1) has it just outside its right edge. A cell or X
// header has it inside the rect's right edge: a rect from x 100 with width 50 ends at 149, so its
// spin covers 135 to 149.
QRect TTab::SpinRect(int column, int row) const {
  const QRect r = ValueRect(column, row);
  if (r.isEmpty()) return {};
  if (column == -1) return QRect(r.right() + 1, r.top(), 15, r.height());
  return QRect(r.right() - 14, r.top(), 15, r.height());
}

// Empty text means "nothing there" to the accessibility methods and to the table's font sizing,
// which then measure nothing.
QString TTab::CellText(int column, int row) const {
  const CSheet* s = model_->Current();
  if (!s) return {};
  // An axis with string views shows the text looked up by the stored value rather than the number.
  if (row == -1 && column >= 0 && column < s->x.count) {
    if (s->x.stringViewCount > 0)
      return LangQ(s->x.StringViewText(s->x.values[column]), model_->Language());
    return Fmt(s->x.values[column], s->x.scale);
  }
  if (column == -1 && row >= 0 && row < s->y.count) {
    if (s->y.stringViewCount > 0)
      return LangQ(s->y.StringViewText(s->y.values[row]), model_->Language());
    return Fmt(s->y.values[row], s->y.scale);
  }
  // In relative mode cell values are formatted with scale 1, not with the data scale.
  if (column >= 0 && row >= 0 && column < s->CellsX() && row < s->CellsY())
    return Fmt(s->Cell(column, row), s->relativeMode ? 1.0 : s->data.scale);
  return {};
}

// The header lambda gives "label value unit", for example "RPM 4 000 rpm". The unit is left out on
// string-view axes, and an empty value gives an empty part.
QString TTab::AccessibleName(int column, int row) const {
  const CSheet* s = model_->Current();
  if (!s) return {};
  const int lang = model_->Language();
  auto header = [&](const CAxe& ax, int c, int r) {
    const QString value = CellText(c, r);
    if (value.isEmpty()) return QString();
    const QString unit = ax.stringViewCount > 0 ? QString() : QString::fromUtf8(ax.unit);
    return AxisLabel(ax, lang) + QLatin1Char(' ') + value +
           (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
  };
  if (row == -1) return header(s->x, column, -1);
  if (column == -1) return header(s->y, -1, row);
  // A cell is named by where it stands; a collapsed axis says nothing.
  QStringList parts;
  // A collapsed axis adds nothing. Empty parts are dropped before joining, so a cell on two
  // collapsed axes gets an empty name.
  if (!s->x.collapsed) parts << header(s->x, column, -1);
  if (!s->y.collapsed) parts << header(s->y, -1, row);
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

// An out-of-range position or an empty value is returned as it is, without the data unit or the
// overlay text.
QString TTab::AccessibleValue(int column, int row) const {
  const CSheet* s = model_->Current();
  QString v = CellText(column, row);
  if (!s || v.isEmpty()) return v;
  if (s->data.unit[0] != 0) v += QLatin1Char(' ') + QString::fromUtf8(s->data.unit);
  return v + OverlayText(column, row);
}

// ---------------------------------------------------------------- render

void TTab::Render() {
  // A positive picture scale overrides the screen's ratio. For example, a 300 x 200 widget at
  // scale 2 becomes a 600 x 400 image. Each side is at least one pixel, so a zero-size widget
  // still has an image to paint.
  const qreal dpr = pictureScale_ > 0 ? pictureScale_ : devicePixelRatioF();
  const QSize px(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
  // A sheet that follows the engine (or columns that follow temperatures) keeps the picture
  // without its live marks, so a new operating point only copies it and draws the marks.
  const CSheet* cur = model_->Current();
  // Decided again on every render from the current sheet, so changing sheets switches between one
  // picture and the base-plus-live pair.
  liveLayer_ = cur && ((cur->flags & SF_FOLLOW_ACTUAL) || cur->x.stringViewCount > 0);
  QImage& target = liveLayer_ ? base_ : image_;
  // Without a live layer base_ is released, so ComposeLive(), finding it null, renders everything
  // again.
  if (!liveLayer_) base_ = QImage();
  // Memory is reallocated only when the pixel size changes; otherwise RenderBase's background fill
  // overwrites the old picture.
  if (target.size() != px) target = QImage(px, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(dpr);
  frameBits_ = target.bits();  // taken before the painter starts, so the image never detaches
  frame_ = &target;
  // Marks the model's redraw as done only after both layers are drawn.
  RenderBase(target);
  if (liveLayer_) PaintLive();
  model_->ClearRedraw();
}

void TTab::RenderBase(QImage& target) {
  QPainter p(&target);
  // The white background is used only while CopyGraph() draws.
  const QColor bg = whiteBackground_ ? QColor(Qt::white) : palette().color(QPalette::Window);
  // rect() is in logical pixels; the image's device pixel ratio scales the painter to cover every
  // physical pixel.
  p.fillRect(rect(), bg);
  // Button availability is brought up to date before DrawToolbar() reads b.available. The layout
  // comes next, because every draw call uses table_ and the view rects.
  UpdateAvailability();
  LayoutViews();
  p.setFont(PixelFont(font(), 12));
  const CSheet* s = model_->Current();
  toggleRect_ = QRect();
  // Views are drawn only for a sheet that is enabled, not hidden and available.
  if (s && s->enabled && !s->hidden && s->available) {
    const int view = model_->View();
    // The on/off grid replaces all other views. Otherwise the table, the 2D graph (standalone or
    // beside the table) and the 3D graph are each drawn when their view rect or bit is set.
    if (view & VIEW_ONOFF) {
      DrawOnOff(p, onOffView_);
    } else {
      if (view & VIEW_TABLE) DrawTable(p);
      if (!plotView_.isEmpty()) Draw2D(p, plotView_);
      if (view & VIEW_GRAPH3D) Draw3D(p, view3D_);
    }
  } else if (s) {
    // A disabled sheet says so instead of leaving an empty area.
    p.setPen(kFullSel);
    p.setFont(PixelFont(font(), 14, false, true));
    // An enabled sheet that is hidden or unavailable gets empty text, so its area stays blank.
    const QString t =
        !s->enabled ? LangQ("###Disabled##Deaktiviert##Zakázáno", model_->Language()) : QString();
    p.drawText(ViewRect(), Qt::AlignCenter, t);
  }
  // Tabs, title and toolbar come after the views and lie over them.
  DrawTabs(p);
  DrawTitle(p);
  if (!printMode_) DrawToolbar(p);
  // SF_BIG_UNIT sheets show the data unit in large bold type in the band above the views.
  if (s && (s->flags & SF_BIG_UNIT)) {
    p.setFont(PixelFont(font(), 26, true));
    p.setPen(Qt::black);
    p.drawText(QRect(10, TopBand() - 30, width() - 20, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(s->data.unit));
  }
}

// Fewer than two visible sheets draw no tabs. With exactly one visible sheet, DrawTitle() shows
// its name instead.
void TTab::DrawTabs(QPainter& p) {
  int visible = 0;
  for (int i = 0; i < model_->SheetCount(); ++i) visible += model_->Sheet(i)->hidden ? 0 : 1;
  if (visible < 2) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor face = palette().color(QPalette::Button);
  // Inactive tabs first, then the current one over the line toward the table.
  const int cur = model_->CurrentIndex();
  // The line under the tabs runs at the current tab's bottom.
  const int lineY = TabRect(cur).bottom() + 1;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < model_->SheetCount(); ++i) {
      // Pass 0 draws every tab but the current one, and pass 1 only the current one, so it lies on
      // top.
      if ((i == cur) != (pass == 1)) continue;
      const CSheet* s = model_->Sheet(i);
      const QRect r = TabRect(i);
      // A sheet whose tab rect is empty gets no tab.
      if (r.isEmpty()) continue;
      // The outline is open at the bottom and has corners of about 3 px. The half-pixel offsets
      // put the one-pixel antialiased lines on pixel centres.
      QPainterPath path;
      path.moveTo(r.left() + 0.5, r.bottom() + 1);
      path.lineTo(r.left() + 0.5, r.top() + 3.5);
      path.quadTo(r.left() + 0.5, r.top() + 0.5, r.left() + 3.5, r.top() + 0.5);
      path.lineTo(r.right() - 3.5, r.top() + 0.5);
      path.quadTo(r.right() + 0.5, r.top() + 0.5, r.right() + 0.5, r.top() + 3.5);
      path.lineTo(r.right() + 0.5, r.bottom() + 1);
      // hoverTab_ holds the sheet index plus one, so 0 means no tab is hovered.
      const bool hovered = hoverTab_ == i + 1;
      p.setBrush(i == cur  ? palette().color(QPalette::Base)
                 : hovered ? face.lighter(104)
                           : face.darker(104));
      p.setPen(QPen(QColor(0xA0, 0xA4, 0xAC), 1));
      p.drawPath(path);
      // Disabled sheets are named in grey. The name is italic when the sheet is disabled or no
      // axis is editable, and bold on the current tab.
      p.setPen(s->enabled ? QColor(Qt::black) : kFullSel);
      const bool editable = s->x.editable || s->y.editable || s->data.editable;
      p.setFont(PixelFont(font(), 12, i == cur, !s->enabled || !editable));
      p.drawText(r, Qt::AlignCenter, LangQ(s->name, model_->Language()));
      // The line is drawn left and right of the current tab but not under it, so that tab opens
      // into the area below.
      if (i == cur) {
        p.setPen(QPen(QColor(0xA0, 0xA4, 0xAC), 1));
        p.drawLine(QPointF(0, lineY + 0.5), QPointF(r.left() + 0.5, lineY + 0.5));
        p.drawLine(QPointF(r.right() + 0.5, lineY + 0.5), QPointF(width(), lineY + 0.5));
      }
    }
  p.restore();
}

// Shown only with exactly one visible sheet, a current sheet and OPT_TITLE; it stands where
// DrawTabs() would draw.
void TTab::DrawTitle(QPainter& p) {
  int visible = 0;
  for (int i = 0; i < model_->SheetCount(); ++i) visible += model_->Sheet(i)->hidden ? 0 : 1;
  const CSheet* s = model_->Current();
  if (visible != 1 || !s || !(model_->Options() & OPT_TITLE)) return;
  // A narrow table starts the title at the left edge. For example, 4 columns of 40 px plus a 30 px
  // Y column make 190, under 200, so x is 0.
  int x = table_.visibleColumns * table_.cellWidth + table_.yColumnWidth < 200 ? 0 : 10;
  const QRect check = TitleCheckRect();
  // With an enable check box the name moves 25 px to the right.
  if (!check.isEmpty()) {
    DrawTabIcon(p, s->enabled ? TabIcon::CheckOn : TabIcon::CheckOff, check, true);
    x += 25;
  }
  p.setPen(Qt::black);
  // The pixel size is four thirds of titleFontSize in integer division: 9 gives 12, 10 gives 13.
  p.setFont(PixelFont(font(), s->titleFontSize * 4 / 3, true));
  p.drawText(QRect(x + 6, 2, width() - x - 20, 26), Qt::AlignLeft | Qt::AlignVCenter,
             LangQ(s->name, model_->Language()));
}

void TTab::DrawToolbar(QPainter& p) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor face = palette().color(QPalette::Button);
  // All button slots are visited; only shown ones are drawn, in slot order.
  for (const Button& b : buttons_) {
    if (!b.shown) continue;
    // Unavailable buttons never look hovered.
    const bool hovered = hoverButton_ == b.command && b.available;
    const bool down = b.pressed || (b.toggle && b.checked);
    // The half-pixel inset keeps the one-pixel antialiased frame crisp.
    const QRectF r = QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Commands 3, 4, 23 and 24 are drawn as line glyphs in their own boxes: a plus for 3 and 23, a
    // minus for 4 and 24.
    if (b.command == 3 || b.command == 4 || b.command == 23 || b.command == 24) {
      p.setPen(QPen(QColor(0xA0, 0xA4, 0xAC), 1));
      p.setBrush(down ? face.darker(112) : hovered ? face.lighter(106) : face);
      p.drawRoundedRect(r, 2, 2);
      // Plus and minus as glyphs of lines: exact at any scale.
      p.setPen(QPen(b.available ? QColor(0x20, 0x24, 0x2C) : QColor(0xA8, 0xAC, 0xB4), 1.6));
      const QPointF c = r.center();
      // Each stroke reaches 28% of the width from the centre; on a 20 px button that is 5.6 px
      // either way.
      const qreal h = r.width() * 0.28;
      p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
      const bool plus = b.command == 3 || b.command == 23;
      if (plus) p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
      continue;
    }
    // Other buttons are framed only when down or hovered, when they have a caption, or for
    // commands 5 to 7, the view buttons.
    if (down || hovered) {
      p.setPen(QPen(down ? QColor(0x6A, 0x8E, 0xC8) : QColor(0xB0, 0xB6, 0xC0), 1));
      p.setBrush(down ? QColor(0xD8, 0xE4, 0xF6) : face.lighter(106));
      p.drawRoundedRect(r, 3, 3);
    } else if (!b.caption.isEmpty() || (b.command >= 5 && b.command <= 7)) {
      p.setPen(QPen(QColor(0xB8, 0xBC, 0xC4), 1));
      p.setBrush(face);
      p.drawRoundedRect(r, 3, 3);
    }
    // The paste icon depends on whether the clipboard offered the private sheet format at its last
    // change, as recorded by ClipboardChanged().
    TabIcon icon{};
    bool hasIcon = true;
    switch (b.command) {
      case 0:
        icon = TabIcon::Copy;
        break;
      case 1:
        icon = TabIcon::CopySheet;
        break;
      case 2:
        icon = ClipboardHasPrivate() ? TabIcon::PasteSheet : TabIcon::Paste;
        break;
      case 5:
        icon = TabIcon::ViewTable;
        break;
      case 6:
        icon = TabIcon::View2D;
        break;
      case 7:
        icon = TabIcon::View3D;
        break;
      case 25:
        icon = TabIcon::Lambda;
        break;
      default:
        hasIcon = false;
    }
    if (hasIcon) {
      QRectF ir = r;
      // Buttons wider than 30 px draw a 24 x 24 icon centred at their top.
      if (b.rect.width() > 30) ir = QRectF(r.center().x() - 12, r.top(), 24, 24);
      DrawTabIcon(p, icon, ir, b.available);
    } else {
      p.setPen(b.available ? QColor(Qt::black) : kFullSel);
      // Captions start at 10 or 11 px depending on button height and shrink to 8 px. Only then is
      // the text elided, with 4 px of margin.
      int size = b.rect.height() < 20 ? 10 : 11;
      QFont f = PixelFont(font(), size, down);
      // A long caption ("RPM und IAP") takes a smaller type before it loses letters.
      while (size > 8 && QFontMetrics(f).horizontalAdvance(b.caption) > b.rect.width() - 4)
        f = PixelFont(font(), --size, down);
      p.setFont(f);
      p.drawText(b.rect, Qt::AlignCenter,
                 QFontMetrics(f).elidedText(b.caption, Qt::ElideRight, b.rect.width() - 4));
    }
  }
  // The light left of the increment buttons: a frame while the spin runs (the actual state
  // is a live mark).
  if (buttons_[3].shown && model_->spin.pressed) {
    p.setPen(QPen(kFullSel, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(LampRect());
  }
  p.restore();
}

// An 8 x 8 square 13 px left of button 3. DrawToolbar() frames it while a spin runs, and
// DrawLive() fills a circle in it only when no spin runs, so the two marks never meet.
QRectF TTab::LampRect() const {
  return QRectF(buttons_[3].rect.left() - 13, buttons_[3].rect.top() + 8, 8, 8);
}

// ---------------------------------------------------------------- table

void TTab::DrawTable(QPainter& p) {
  // Called only from RenderBase() with a current sheet. cx2 and cy2 are exclusive bounds of the
  // visible cell range.
  const CSheet& s = *model_->Current();
  const TableLayout& l = table_;
  const int lang = model_->Language();
  const TSel& t = s.sel;
  const bool compact = model_->Compact();
  const int cx1 = l.firstColumn, cx2 = l.firstColumn + l.visibleColumns;  // cell columns
  const int cy1 = l.firstRow, cy2 = l.firstRow + l.visibleRows;
  const int cellsW = l.visibleColumns * l.cellWidth, cellsH = l.visibleRows * l.cellHeight;

  // Selection per column and row decides the header shades.
  int colSel[MAX_X] = {}, rowSel[MAX_Y] = {};
  // Counts selected cells per column and per row for the header shades. The counts stay zero
  // unless the selection is of cells.
  if (t.kind == SEL_CELLS)
    for (int r = 0; r < s.CellsY(); ++r)
      for (int c = 0; c < s.CellsX(); ++c)
        if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) ++colSel[c], ++rowSel[r];
  // In print mode a header always keeps its axis colour. A header selected itself, or whose whole
  // column or row is selected, gets the full-selection face; a partly selected one gets the dark
  // edge grey. For example, 3 of 10 rows selected gives grey, 10 of 10 gives full.
  auto headerFace = [&](const CAxe& ax, int selected, int total, bool self) {
    if (printMode_) return Rgb(ax.colour);
    if (self || (total > 0 && selected >= total)) return kFullSel;
    if (selected > 0) return kDarkEdge;
    return Rgb(ax.colour);
  };

  // Header type is 45% of the X header height, held between 9 and 13 px; a 24 px header row gives
  // 10 px.
  const int headerPx = std::clamp(l.xRowHeight * 45 / 100, 9, 13);
  const QFont headerFont = PixelFont(font(), headerPx);
  // Column headers share one type, smaller when the widest ("14 000" in a narrow pane) would
  // not fit, so none loses its digits.
  QFont xHeaderFont = headerFont;
  // The widest visible column header sets one shared size. For example, at 12 px with cellWidth 40
  // and widest 45 the size becomes 12 x 36 / 45 = 9 px, and never less than 7.
  if (!s.x.collapsed) {
    const QFontMetrics fm(headerFont);
    int widest = 1;
    for (int c = cx1; c < std::min(cx2, s.x.count); ++c)
      widest = std::max(widest, fm.horizontalAdvance(CellText(c, -1)));
    if (widest > l.cellWidth - 4)
      xHeaderFont = PixelFont(font(), std::max(7, headerPx * (l.cellWidth - 4) / widest));
  }
  // The corner and collapsed-axis labels use the header size, bold unless the layout is compact.
  const QFont labelFont = PixelFont(font(), std::clamp(l.xRowHeight * 45 / 100, 9, 13), !compact);
  // One value font for the whole table: 1.4 x the base size, smaller when a value would not fit.
  int valuePx = std::clamp(std::min(17, l.cellHeight * 60 / 100), 8, 17);
  {
    const QFontMetrics fm(PixelFont(font(), valuePx, !compact));
    int widest = 1;
    for (int r = cy1; r < cy2; ++r)
      for (int c = cx1; c < cx2; ++c)
        widest = std::max(widest, fm.horizontalAdvance(CellText(c, r)));
    if (widest > l.cellWidth - 6) valuePx = std::max(7, valuePx * (l.cellWidth - 6) / widest);
  }
  // Read-only data is drawn in italic, never bold and at most 12 px.
  const bool editable = s.data.editable != 0;
  const QFont valueFont = editable ? PixelFont(font(), valuePx, !compact)
                                   : PixelFont(font(), std::min(valuePx, 12), false, true);

  // Header strips.
  const QRect xStrip(l.cellsLeft, l.headerTop, cellsW, l.xRowHeight);
  const QRect yStrip(l.headerLeft, l.cellsTop, l.yColumnWidth, cellsH);
  p.setFont(headerFont);
  // A collapsed X axis has no column values; its strip shows the data label instead.
  if (s.x.collapsed) {
    Raised(p, xStrip, Rgb(s.data.colour));
    p.setFont(labelFont);
    p.setPen(Qt::black);
    p.drawText(xStrip, Qt::AlignCenter, AxisLabel(s.data, lang));
  } else {
    // Print mode draws no raised faces, only the header text.
    if (!printMode_) Raised(p, xStrip, Rgb(s.x.colour));
    for (int c = cx1; c < std::min(cx2, s.x.count); ++c) {
      const QRect r = ValueRect(c, -1);
      const bool self = (t.xMarks[c] & MARK_SELECTED) != 0;
      const QColor face = headerFace(s.x, colSel[c], s.CellsY(), self);
      if (!printMode_) Raised(p, r, face);
      p.setFont(xHeaderFont);
      // Headers on the full-selection face get white text.
      p.setPen(face == kFullSel ? Qt::white : Qt::black);
      p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter, CellText(c, -1));
    }
  }
  if (s.y.collapsed) {
    Raised(p, yStrip, Rgb(s.data.colour));
    p.setFont(labelFont);
    p.setPen(Qt::black);
    p.drawText(yStrip, Qt::AlignCenter | Qt::TextWordWrap, AxisLabel(s.data, lang));
  } else {
    if (!printMode_) Raised(p, yStrip, Rgb(s.y.colour));
    for (int r = cy1; r < std::min(cy2, s.y.count); ++r) {
      const QRect rr = ValueRect(-1, r);
      const bool self = (t.yMarks[r] & MARK_SELECTED) != 0;
      const QColor face = headerFace(s.y, rowSel[r], s.CellsX(), self);
      if (!printMode_) Raised(p, rr, face);
      p.setFont(headerFont);
      p.setPen(face == kFullSel ? Qt::white : Qt::black);
      // Y header values are right-aligned with 4 px of margin on the left and 6 px on the right.
      p.drawText(rr.adjusted(4, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter, CellText(-1, r));
    }
  }

  // Corner box split along its diagonal: X label top right, Y label bottom left.
  {
    const QRect corner(l.headerLeft, l.headerTop, l.yColumnWidth, l.xRowHeight);
    // Corner shading counts the selected header marks over the whole axis, not only the visible
    // part: all of them selected gives the full face, some give grey.
    int xs = 0, ys = 0;
    for (int i = 0; i < s.x.count; ++i) xs += (t.xMarks[i] & MARK_SELECTED) ? 1 : 0;
    for (int i = 0; i < s.y.count; ++i) ys += (t.yMarks[i] & MARK_SELECTED) ? 1 : 0;
    const QColor xFace = printMode_        ? Rgb(s.x.colour)
                         : xs == 0         ? Rgb(s.x.colour)
                         : xs >= s.x.count ? kFullSel
                                           : kDarkEdge;
    const QColor yFace = printMode_        ? Rgb(s.y.colour)
                         : ys == 0         ? Rgb(s.y.colour)
                         : ys >= s.y.count ? kFullSel
                                           : kDarkEdge;
    // The two triangles split the corner from top-left to bottom-right. The +1 offsets reach the
    // rect's inclusive right and bottom pixels.
    QPolygon upper, lower;
    upper << corner.topLeft() << corner.topRight() + QPoint(1, 0)
          << corner.bottomRight() + QPoint(1, 1);
    lower << corner.topLeft() << corner.bottomRight() + QPoint(1, 1)
          << corner.bottomLeft() + QPoint(0, 1);
    p.setPen(Qt::NoPen);
    p.setBrush(xFace);
    p.drawPolygon(upper);
    p.setBrush(yFace);
    p.drawPolygon(lower);
    p.setPen(kDarkEdge);
    p.drawLine(corner.bottomLeft(), corner.topRight());
    p.drawRect(corner);
    p.setFont(labelFont);
    // A collapsed axis leaves its half of the corner without a label.
    if (!s.x.collapsed) {
      p.setPen(xFace == kFullSel ? Qt::white : Qt::black);
      p.drawText(corner.adjusted(2, 1, -3, 0), Qt::AlignRight | Qt::AlignTop, AxisLabel(s.x, lang));
    }
    if (!s.y.collapsed) {
      p.setPen(yFace == kFullSel ? Qt::white : Qt::black);
      p.drawText(corner.adjusted(3, 0, -2, -1), Qt::AlignLeft | Qt::AlignBottom,
                 AxisLabel(s.y, lang));
    }
  }

  // Selector strips: a thin band per column and row, shaded like the headers.
  if (!printMode_) {
    // Selector bands sit in the gap before the cells. With a gap of 10 a column band starts 7 px
    // above cellsTop and is 5 px tall, ending 2 px above the cells.
    for (int c = cx1; c < cx2; ++c) {
      const QRect r(l.ColumnLeft(c), l.cellsTop - l.gap + 3, l.cellWidth, l.gap - 5);
      // A column band is full when every row of that column is selected, and grey when some are.
      const QColor face = colSel[c] >= s.CellsY() ? kFullSel
                          : colSel[c] > 0         ? kDarkEdge
                                                  : QColor(0xE6, 0xE8, 0xEE);
      p.fillRect(r.adjusted(1, 0, -1, 0), face);
    }
    for (int r = cy1; r < cy2; ++r) {
      const QRect rr(l.cellsLeft - l.gap + 3, l.RowTop(r), l.gap - 5, l.cellHeight);
      const QColor face = rowSel[r] >= s.CellsX() ? kFullSel
                          : rowSel[r] > 0         ? kDarkEdge
                                                  : QColor(0xE6, 0xE8, 0xEE);
      p.fillRect(rr.adjusted(0, 1, 0, -1), face);
    }
  }

  // Cells.
  const QRect cellsRect(l.cellsLeft, l.cellsTop, cellsW, cellsH);
  // Cells are painted in layers: the data colour under the whole area, then per cell the selection
  // tint, the flag highlight inset by 2 px, and the record ellipse at 8/9 of the cell's size.
  p.fillRect(cellsRect, Rgb(s.data.colour));
  for (int r = cy1; r < cy2; ++r)
    for (int c = cx1; c < cx2; ++c) {
      const QRect cr = ValueRect(c, r);
      // Marks, flags and records share one layout, ROW_STRIDE entries per row.
      const int k = r * ROW_STRIDE + c;
      if (t.cellMarks[k] & MARK_SELECTED) p.fillRect(cr, kSelTint);
      if (s.data.flags[k]) p.fillRect(cr.adjusted(2, 2, -2, -2), kHighlight);
      if (s.cellRecord[k]) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x00, 0xFF));
        const QRectF e(cr.center().x() - cr.width() * 4.0 / 9,
                       cr.center().y() - cr.height() * 4.0 / 9, cr.width() * 8.0 / 9,
                       cr.height() * 8.0 / 9);
        p.drawEllipse(e);
        p.restore();
      }
    }
  // The overlay goes over the fills but under the grid and the values, so its shading never hides
  // a number.
  DrawCellOverlay(p);
  p.setPen(kGridLine);
  // Compact tables leave out the outer lines on all four sides.
  for (int c = 0; c <= l.visibleColumns; ++c) {
    if (compact && (c == 0 || c == l.visibleColumns)) continue;
    const int x = l.cellsLeft + c * l.cellWidth;
    p.drawLine(x, l.cellsTop, x, l.cellsTop + cellsH);
  }
  for (int r = 0; r <= l.visibleRows; ++r) {
    if (compact && (r == 0 || r == l.visibleRows)) continue;
    const int y = l.cellsTop + r * l.cellHeight;
    p.drawLine(l.cellsLeft, y, l.cellsLeft + cellsW, y);
  }
  const InPlaceEditor& ed = model_->editor;
  p.setFont(valueFont);
  for (int r = cy1; r < cy2; ++r)
    for (int c = cx1; c < cx2; ++c) {
      // The cell under the in-place editor is left out here; the editor draws over it further
      // down.
      if (ed.active && ed.column == c && ed.row == r) continue;
      const QRect cr = ValueRect(c, r);
      const bool rec = s.cellRecord[r * ROW_STRIDE + c] != 0;
      // While the interpolation marker is hovered the cells show what they would become.
      const int32_t preview = hoverMarker_ ? InterpolatedValue(s, c, r) : s.Cell(c, r);
      if (preview != s.Cell(c, r)) {
        p.setPen(kMarkerHover);
        p.drawText(cr, Qt::AlignCenter, Fmt(preview, s.relativeMode ? 1.0 : s.data.scale));
        continue;
      }
      // Read-only values are grey. Recorded cells get white text over their filled ellipse.
      p.setPen(!editable ? kFullSel : rec ? QColor(Qt::white) : QColor(Qt::black));
      p.drawText(cr, Qt::AlignCenter, CellText(c, r));
    }

  // The selection's outline: it carries the move edges and the fill handle.
  if (!printMode_ && t.kind == SEL_CELLS && t.count > 0) {
    // Takes the bounding box of every selected cell, including one made of separate parts.
    // Intersecting it with the cell area widened by one pixel clips a selection that is partly
    // scrolled out.
    int c1 = MAX_X, r1 = MAX_Y, c2 = -1, r2 = -1;
    for (int r = 0; r < s.CellsY(); ++r)
      for (int c = 0; c < s.CellsX(); ++c)
        if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED)
          c1 = std::min(c1, c), c2 = std::max(c2, c), r1 = std::min(r1, r), r2 = std::max(r2, r);
    QRect box(l.ColumnLeft(c1), l.RowTop(r1), (c2 - c1 + 1) * l.cellWidth,
              (r2 - r1 + 1) * l.cellHeight);
    box = box.intersected(cellsRect.adjusted(-1, -1, 1, 1));
    if (!box.isEmpty()) {
      p.setPen(QPen(kSelFrame, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(box.adjusted(1, 1, -1, -1));
      // The fill handle, a 6 px square at the box's bottom-right corner, appears only on editable
      // data.
      if (editable) p.fillRect(QRect(box.right() - 3, box.bottom() - 3, 6, 6), kSelFrame);
    }
  }
  // Fill and move drags show their target.
  if (model_->DragKind()) {
    // The model gives the target range of the running fill or move drag in cell coordinates.
    int c1, r1, c2, r2;
    model_->DragTarget(c1, r1, c2, r2);
    p.setPen(QPen(kSelFrame, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(l.ColumnLeft(c1), l.RowTop(r1), (c2 - c1 + 1) * l.cellWidth,
                     (r2 - r1 + 1) * l.cellHeight)
                   .adjusted(1, 1, -2, -2));
  }

  // Interpolation corner markers.
  if (t.rectFlag && t.kind == SEL_CELLS) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(hoverMarker_ ? kMarkerHover : kMarker);
    ScreenTriangle tri[4];
    const int n = TableInterpolationMarkers(l, s, tri);
    for (int k = 0; k < n; ++k) DrawTriangle(p, tri[k]);
    p.restore();
  }

  // The keyboard cursor.
  if (hasFocus() && !printMode_ && !ed.active) {
    const QRect cr = ValueRect(t.cursorC, t.cursorR);
    if (!cr.isEmpty()) {
      p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1, Qt::DotLine));
      p.setBrush(Qt::NoBrush);
      p.drawRect(cr.adjusted(2, 2, -3, -3));
    }
  }

  // The in-place editor.
  if (ed.active) {
    const QRect r = ValueRect(ed.column, ed.row);
    if (!r.isEmpty()) {
      Raised(p, r, Qt::white);
      p.setPen(QPen(kSelFrame, 1));
      p.drawRect(r.adjusted(0, 0, -1, -1));
      const QFont f = EditorFont(r);
      p.setFont(f);
      const QFontMetrics fm(f);
      // The editor text is Latin-1 of ed.length bytes, centred in the cell. The selection spans
      // the widths of the text before selStart and before selEnd, clamped to the length. With
      // "123.5" and a selection from 1 to 3, it covers from the width of "1" to the width of
      // "123".
      const QString text = QString::fromLatin1(ed.text, ed.length);
      const int x0 = r.center().x() - fm.horizontalAdvance(text) / 2;
      if (ed.selStart >= 0 && ed.selEnd > ed.selStart) {
        const int a = fm.horizontalAdvance(text.left(ed.selStart));
        const int b = fm.horizontalAdvance(text.left(std::min(ed.selEnd, ed.length)));
        p.fillRect(QRect(x0 + a, r.center().y() - fm.height() / 2, b - a, fm.height()), kTextSel);
      }
      p.setPen(Qt::black);
      // The two extra pixels keep the last glyph from being clipped.
      p.drawText(QRect(x0, r.top(), fm.horizontalAdvance(text) + 2, r.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, text);
    }
  }

  // The active-value spin beside the hovered value.
  if (!printMode_ && !ed.active && drag_ == Drag::None) {
    // The spin belongs to the active value, a cell or a header. It is drawn only when no editor or
    // drag runs, outside print mode, and while that value is in view.
    const QRect sr = SpinRect(t.activeC, t.activeR);
    if (!sr.isEmpty()) {
      // A pressed half shows sunken only for the value that owns the running spin: 1 is up, 2 is
      // down.
      const bool mine = model_->spin.column == t.activeC && model_->spin.row == t.activeR;
      // With an odd height the lower half gets the extra pixel: a height of 21 gives 10 and 11.
      const QRect up(sr.left(), sr.top(), sr.width(), sr.height() / 2);
      const QRect dn(sr.left(), sr.top() + sr.height() / 2, sr.width(),
                     sr.height() - sr.height() / 2);
      Raised(p, up, palette().color(QPalette::Button), mine && model_->spin.pressed == 1);
      Raised(p, dn, palette().color(QPalette::Button), mine && model_->spin.pressed == 2);
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      p.setBrush(kFullSel);
      const QPointF cu = QRectF(up).center(), cd = QRectF(dn).center();
      const QPointF triUp[3] = {
          {cu.x() - 3.5, cu.y() + 2}, {cu.x() + 3.5, cu.y() + 2}, {cu.x(), cu.y() - 2.5}};
      const QPointF triDn[3] = {
          {cd.x() - 3.5, cd.y() - 2}, {cd.x() + 3.5, cd.y() - 2}, {cd.x(), cd.y() + 2.5}};
      p.drawConvexPolygon(triUp, 3);
      p.drawConvexPolygon(triDn, 3);
      p.restore();
    }
  }

  // Counts.
  p.setFont(PixelFont(font(), 13, true));
  p.setPen(Qt::black);
  // The row count sits under the Y header, below the horizontal scrollbar when there is one.
  if (s.y.resizable && !s.y.collapsed)
    p.drawText(QRect(l.headerLeft, l.CellsBottom() + (l.horizontalBar ? SCROLLBAR + 2 : 2),
                     l.yColumnWidth, 18),
               Qt::AlignCenter, QStringLiteral("(%1)").arg(s.y.count));
  // The column count is drawn only for a resizable, uncollapsed X axis whose button 23 is shown.
  // It runs down from button 24.
  if (s.x.resizable && !s.x.collapsed && buttons_[23].shown) {
    // Turned by 90 degrees below the buttons, down to the side graph or the bottom edge: on
    // one line, else the count and the words on two, smaller until they fit.
    const int x = buttons_[23].rect.left(), top = buttons_[24].rect.bottom() + 6;
    // The text may run to the bottom edge, or stop 4 px above a side graph below that reaches this
    // x; the room is at least 20 px.
    int bottom = height() - 4;
    if (!plotView_.isEmpty() && plotView_.top() > top && plotView_.right() >= x)
      bottom = std::min(bottom, plotView_.top() - 4);
    const int room = std::max(20, bottom - top);
    const QString count = QStringLiteral("(%1)").arg(s.x.count);
    QString words = LangQ("###Number of columns##Anzahl der Spalten##Počet sloupců", lang);
    // Two lines need 32 px of width from x + 1 to the widget's edge.
    const bool twoLinesFit = x + 1 + 32 <= width();
    int px = 11;
    bool twoLines = false;
    // From 11 px down to 8 px, each size first tries count and words on one line, then on two
    // lines. The first size that fits ends the loop.
    for (; px >= 8; --px) {
      const QFontMetrics fm(PixelFont(font(), px, true));
      if (fm.horizontalAdvance(count + QStringLiteral("  ") + words) <= room) break;
      if (twoLinesFit &&
          std::max(fm.horizontalAdvance(count), fm.horizontalAdvance(words)) <= room) {
        twoLines = true;
        break;
      }
    }
    // Where even that does not fit, the count stands alone rather than run into the graph.
    if (px < 8) words.clear();
    px = std::max(px, 8);
    const QFont f = PixelFont(font(), px, true);
    p.save();
    // After the 90 degree turn local x runs down the screen and negative local y lies to the
    // right. The first line therefore lands just right of x + 1 and the second one line further
    // right.
    p.translate(x + 1, top);
    p.rotate(90);
    p.setFont(f);
    const int line = QFontMetrics(f).height();
    if (twoLines) {
      p.drawText(QRect(0, -line, room, line), Qt::AlignLeft | Qt::AlignVCenter, count);
      p.drawText(QRect(0, -2 * line, room, line), Qt::AlignLeft | Qt::AlignVCenter, words);
    } else {
      // The single-line box is never narrower than the count, so the count itself is never cut.
      p.drawText(QRect(0, -line, std::max(room, QFontMetrics(f).horizontalAdvance(count)), line),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 words.isEmpty() ? count : count + QStringLiteral("  ") + words);
    }
    p.restore();
  }

  // The small toggles of an editor without a toolbar.
  if (!(model_->Options() & OPT_TOOLBAR) && !printMode_) {
    // The toggles sit below the cells, or below the horizontal scrollbar. A compact table puts the
    // spacing toggle at the right end of the Y column; otherwise the to-graph button appears when
    // the 2D view is allowed. toggleRect_ records where it lies.
    const int y = l.CellsBottom() + (l.horizontalBar ? SCROLLBAR + 2 : 2);
    if (compact) {
      toggleRect_ = QRect(l.headerLeft + l.yColumnWidth - 20, y, 20, 20);
      DrawTabIcon(p, proportional_ ? TabIcon::Proportional : TabIcon::Even, toggleRect_, true);
    } else if (model_->Options() & OPT_GRAPH2D) {
      toggleRect_ = QRect(l.headerLeft, y, 20, 20);
      DrawTabIcon(p, TabIcon::ToGraph, toggleRect_, true);
    }
  }
  DrawScrollbars(p);
}

void TTab::DrawScrollbars(QPainter& p) {
  const CSheet& s = *model_->Current();
  const TableLayout& l = table_;
  // Each bar has square arrow boxes at both ends. The thumb comes from ThumbOf and is placed after
  // the first arrow, inset 2 px across the bar.
  auto bar = [&](const mapeditor::GraphRect& g, bool vertical, int first, int visible, int count) {
    const QRect r(g.left, g.top, g.width, g.height);
    p.fillRect(r, QColor(0xEE, 0xEF, 0xF2));
    const int len = vertical ? r.height() : r.width();
    const ScrollThumb th = ThumbOf(len, first, visible, count);
    const QRect a1 = vertical ? QRect(r.left(), r.top(), r.width(), SCROLLBAR)
                              : QRect(r.left(), r.top(), SCROLLBAR, r.height());
    const QRect a2 = vertical ? QRect(r.left(), r.bottom() - SCROLLBAR + 1, r.width(), SCROLLBAR)
                              : QRect(r.right() - SCROLLBAR + 1, r.top(), SCROLLBAR, r.height());
    const QRect thumb =
        vertical ? QRect(r.left() + 2, r.top() + SCROLLBAR + th.start, r.width() - 4, th.length)
                 : QRect(r.left() + SCROLLBAR + th.start, r.top() + 2, th.length, r.height() - 4);
    Raised(p, a1, palette().color(QPalette::Button));
    Raised(p, a2, palette().color(QPalette::Button));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB4, 0xB8, 0xC2));
    p.drawRoundedRect(QRectF(thumb), 3, 3);
    p.setBrush(QColor(0x50, 0x54, 0x5C));
    const QPointF c1 = QRectF(a1).center(), c2 = QRectF(a2).center();
    if (vertical) {
      const QPointF u[3] = {
          {c1.x() - 4, c1.y() + 2}, {c1.x() + 4, c1.y() + 2}, {c1.x(), c1.y() - 2.5}};
      const QPointF d[3] = {
          {c2.x() - 4, c2.y() - 2}, {c2.x() + 4, c2.y() - 2}, {c2.x(), c2.y() + 2.5}};
      p.drawConvexPolygon(u, 3);
      p.drawConvexPolygon(d, 3);
    } else {
      const QPointF u[3] = {
          {c1.x() + 2, c1.y() - 4}, {c1.x() + 2, c1.y() + 4}, {c1.x() - 2.5, c1.y()}};
      const QPointF d[3] = {
          {c2.x() - 2, c2.y() - 4}, {c2.x() - 2, c2.y() + 4}, {c2.x() + 2.5, c2.y()}};
      p.drawConvexPolygon(u, 3);
      p.drawConvexPolygon(d, 3);
    }
    p.restore();
  };
  // The horizontal bar scrolls cell columns and the vertical bar rows, each over the sheet's full
  // cell count.
  if (l.horizontalBar) bar(l.horizontalBarRect, false, l.firstColumn, l.visibleColumns, s.CellsX());
  if (l.verticalBar) bar(l.verticalBarRect, true, l.firstRow, l.visibleRows, s.CellsY());
}

// ---------------------------------------------------------------- 2D graph

void TTab::Draw2D(QPainter& p, const QRect& view) {
  // ranges_ and plot_ are worked out again on every render and kept, so Draw2DLive(), DrawTrail()
  // and hit testing place points as this picture did. plotValid_ tells them a plot exists.
  CSheet& s = *model_->Current();
  const int lang = model_->Language();
  ranges_ = ComputeGraphRanges(*model_, true);
  plot_ = Make2DPlot(mapeditor::GraphRect{view.left(), view.top(), view.width(), view.height()},
                     ranges_);
  plotValid_ = true;
  // With SF_SWAP_AXES the Y axis runs horizontally and each curve follows one X value.
  const bool swap = (s.flags & SF_SWAP_AXES) != 0;
  const CAxe& H = swap ? s.y : s.x;
  const CAxe& V = swap ? s.x : s.y;
  const CAxe& D = s.data;
  const Plot2D& pl = plot_;
  const int curves = model_->CurveCount();
  // Without a toolbar, the picture button back to the table sits in the lower left corner.
  const QRect toTable = !(model_->Options() & OPT_TOOLBAR) && !printMode_ &&
                                !(model_->View() & VIEW_TABLE) && (model_->Options() & OPT_TABLE)
                            ? QRect(view.left(), view.bottom() - 20, 20, 20)
                            : QRect();
  const QRect area(pl.left, pl.bottom - pl.height, pl.width, pl.height);
  // Limiter bands and lines are drawn only when the horizontal axis is named RPM.
  const bool rpmX = H.NameIs("RPM");

  // Active curve: the one with the cursor, else the actual row.
  activeCurve_ = 0;
  // The active curve is the one whose first point lies in the cursor's row (its column when
  // swapped). With no match it is curve 0; with several matches the last one wins.
  for (int k = 0; k < curves; ++k) {
    int c, r;
    if (!model_->CurvePointCell(k, 0, c, r)) continue;
    const int vi = swap ? c : r;
    if (vi == (swap ? s.sel.cursorC : s.sel.cursorR)) activeCurve_ = k;
  }

  // 1. Plot area; several curves get ivory with the active band white.
  p.fillRect(area, curves > 1 ? QColor(0xFF, 0xFB, 0xF0) : QColor(Qt::white));
  // With stacked curves only the active curve's band, from dMin to dMin plus the stack offset, is
  // white.
  if (curves > 1 && ranges_.stackOffset > 0) {
    const ScreenPoint lo = PlacePoint(pl, ranges_.hMin, ranges_.dMin, activeCurve_);
    const ScreenPoint hi =
        PlacePoint(pl, ranges_.hMin, ranges_.dMin + ranges_.stackOffset, activeCurve_);
    p.fillRect(QRect(area.left(), hi.y, area.width(), lo.y - hi.y).intersected(area), Qt::white);
  }
  // 2. Limiter bands.
  if ((s.flags & SF_RANGE_LIMITER) && rpmX && model_->limiterRpm > 0) {
    // The limiter RPM is in shown units and is divided by the axis scale into raw units before
    // placing. Everything from its x to the plot's right edge is shaded.
    const int x = PlacePoint(pl, static_cast<int32_t>(model_->limiterRpm / H.scale), 0, 0).x;
    if (x < area.right())
      p.fillRect(QRect(x, area.top(), area.right() - x, area.height()), kLightGrey);
  }
  // The start limiter gets a 20 px band centred on its RPM, clipped to the plot.
  if ((s.flags & SF_RANGE_START_LIMITER) && rpmX && model_->startLimiterRpm > 0) {
    const int x = PlacePoint(pl, static_cast<int32_t>(model_->startLimiterRpm / H.scale), 0, 0).x;
    p.fillRect(QRect(x - 10, area.top(), 20, area.height()).intersected(area),
               QColor(0xFF, 0xFF, 0xC0));
  }

  // 3. Grid and labels.
  const QFont tickFont = PixelFont(font(), 11);
  p.setFont(tickFont);
  const QFontMetrics fm(tickFont);
  {
    // A zero scale counts as 1, so the raw steps below never divide by zero.
    const double hs = std::fabs(H.scale) > 0 ? std::fabs(H.scale) : 1;
    // Proportional axes step in raw units of step divided by scale; a 500 rpm grid at scale 1
    // gives lines every 500 raw units. Point axes step one index at a time.
    const double gridRaw = H.proportional ? std::max(1e-9, ranges_.hStep.grid / hs) : 1;
    const double labelRaw = H.proportional ? std::max(1e-9, ranges_.hStep.label / hs) : 1;
    int lastRight = INT32_MIN;
    // At most 401 grid lines are drawn, whatever the range.
    const int n = static_cast<int>(std::min(400.0, (ranges_.hMax - ranges_.hMin) / gridRaw)) + 1;
    for (int i = 0; i < n; ++i) {
      const double raw = ranges_.hMin + i * gridRaw;
      const int x = PlacePoint(pl, static_cast<int32_t>(std::lround(raw)), 0, 0).x;
      if (x > area.right() + 1) break;
      p.setPen(QColor(0xC0, 0xC0, 0xC0));
      p.drawLine(x, area.top(), x, area.bottom());
      // Labels go only on lines a whole number of label steps from hMin, within 1e-6.
      const double k = (raw - ranges_.hMin) / labelRaw;
      if (std::fabs(k - std::round(k)) > 1e-6) continue;
      QString text;
      if (H.proportional) {
        text = TickText(ranges_.hStep.label, raw * H.scale, nullptr);
      } else {
        const int idx = static_cast<int>(std::lround(raw));
        // Point axes label each line with that point's axis value; indexes outside the axis get
        // none.
        if (idx < 0 || idx >= H.count) continue;
        text = Fmt(H.values[idx], H.scale);
      }
      const int w = fm.horizontalAdvance(text);
      // A label that would start within 4 px of the last one's right end is skipped.
      if (x - w / 2 <= lastRight + 4) continue;
      p.setPen(Qt::black);
      p.drawText(QRect(x - w / 2 - 2, area.bottom() + 3, w + 4, 14), Qt::AlignCenter, text);
      lastRight = x + w / 2;
    }
    // Axis unit at the end of the labels.
    const QString unitText = AxisCaption(H, lang);
    p.setFont(PixelFont(font(), 11, true));
    p.drawText(QRect(area.right() - 200, area.top() - 16, 200, 14),
               Qt::AlignRight | Qt::AlignVCenter, unitText);
    p.setFont(tickFont);
  }
  {
    const double ds = std::fabs(D.scale) > 0 ? std::fabs(D.scale) : 1;
    const double gridRaw = std::max(1e-9, ranges_.dStep.grid / ds);
    const double labelRaw = std::max(1e-9, ranges_.dStep.label / ds);
    // Grid lines are placed with the last curve's offset. Labels subtract raise = (curves - active
    // - 1) x stackOffset, so they read in the active curve's values. For example, 3 curves, active
    // 0 and offset 100 give labels 200 raw units lower.
    const int32_t raise =
        static_cast<int32_t>(std::max(curves - activeCurve_ - 1, 0) * ranges_.stackOffset);
    const int top = ranges_.stackTop;
    int lastTop = INT32_MAX;
    // The grid runs from dMin up to stackTop, capped at 401 lines.
    const int n = static_cast<int>(std::min(400.0, (top - ranges_.dMin) / gridRaw)) + 1;
    for (int i = 0; i < n; ++i) {
      const double raw = ranges_.dMin + i * gridRaw;
      const int y =
          PlacePoint(pl, ranges_.hMin, static_cast<int32_t>(std::lround(raw)), curves - 1).y;
      if (y < area.top() - 1) break;
      p.setPen(QColor(0xC0, 0xC0, 0xC0));
      p.drawLine(area.left(), y, area.right(), y);
      const double k = (raw - ranges_.dMin) / labelRaw;
      if (std::fabs(k - std::round(k)) > 1e-6) continue;
      // Labels closer than 7 px to the previous one are skipped.
      if (y + 7 > lastTop) continue;
      const QString text = TickText(ranges_.dStep.label, (raw - raise) * D.scale, D.unit);
      // With several curves the value labels move to the right side, because the curve names take
      // the left.
      const QRect place = curves > 1 ? QRect(area.right() + 4, y - 7, 40, 14)
                                     : QRect(area.left() - 45, y - 7, 40, 14);
      if (place.intersects(toTable)) continue;  // the picture button keeps its corner
      p.setPen(Qt::black);
      p.drawText(place, (curves > 1 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
      lastTop = y - 7;
    }
    p.setFont(PixelFont(font(), 11, true));
    p.drawText(QRect(area.left() + 4, area.top() - 16, 200, 14), Qt::AlignLeft | Qt::AlignVCenter,
               AxisLabel(D, lang));
    p.setFont(tickFont);
  }
  // 4. Axes.
  p.setPen(QPen(Qt::black, 2));
  // The 2 px axes run along the plot's left and bottom edges.
  p.drawLine(area.left(), area.top(), area.left(), area.bottom() + 1);
  p.drawLine(area.left(), area.bottom() + 1, area.right(), area.bottom() + 1);

  // Each curve is named at its left end by its Y value; labels that would collide are left out.
  if (curves > 1) {
    int lastLabelY = -100000;  // far above any label
    const QString unit = QString::fromUtf8(V.unit);
    // Pass 0 names the active curve, so its label is placed first and never loses a collision.
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < curves; ++k) {
        const bool active = k == activeCurve_;
        if (active != (pass == 0)) continue;
        int c, r;
        const ScreenPoint st = CurveStartPoint(pl, *model_, k);
        // Kept above the horizontal axis's labels.
        const QRect place(area.left() - 44, std::min(st.y, area.bottom() - 7) - 7, 40, 14);
        // A name is skipped when the curve has no first point, lies within 12 px of the last name
        // placed, or would cover the to-table button.
        if (!model_->CurvePointCell(k, 0, c, r) || std::abs(st.y - lastLabelY) < 12 ||
            place.intersects(toTable))
          continue;
        lastLabelY = st.y;
        p.setPen(active ? QColor(Qt::black) : kFullSel);
        p.setFont(PixelFont(font(), 10, active));
        p.drawText(place, Qt::AlignRight | Qt::AlignVCenter,
                   CellText(swap ? c : -1, swap ? -1 : r) + unit);
        if (pass == 0) lastLabelY = st.y;
      }
  }
  p.save();
  // The clip reaches 8 px past the plot, so points and rings on its edges are drawn whole.
  p.setClipRect(area.adjusted(-8, -8, 8, 8));
  p.setRenderHint(QPainter::Antialiasing, true);
  // Limiter lines: hovered ones thicker.
  auto limiterLine = [&](int32_t rpm, int target, const QColor& c) {
    if (rpm <= 0) return;
    const int x = PlacePoint(pl, static_cast<int32_t>(rpm / H.scale), 0, 0).x;
    p.setPen(QPen(c, hoverTarget_ == target || dragTarget_ == target ? 2.5 : 1.2, Qt::DashLine));
    p.drawLine(x, area.top(), x, area.bottom());
  };
  if ((s.flags & SF_RANGE_LIMITER) && rpmX)
    limiterLine(model_->limiterRpm, GRAPH_LIMITER, QColor(0xA0, 0x30, 0x30));
  if ((s.flags & SF_RANGE_START_LIMITER) && rpmX)
    limiterLine(model_->startLimiterRpm, GRAPH_START_LIMITER, QColor(0xA0, 0x80, 0x10));

  // 6. Ghost curve: the companion sheet's curve behind the active one.
  {
    // The model fills up to MAX_X points of the companion sheet's curve, which are placed on the
    // active curve's offset.
    GhostPoint ghostPoints[MAX_X];
    const int n = GhostCurve(*model_, activeCurve_, ghostPoints, MAX_X);
    if (n > 0) {
      QPolygonF ghost;
      for (int i = 0; i < n; ++i) {
        const ScreenPoint sp =
            PlacePoint(pl, ghostPoints[i].pos, ghostPoints[i].value, activeCurve_);
        ghost << QPointF(sp.x, sp.y);
      }
      p.setPen(QPen(Rgb(s.colours[1]), 2));
      p.drawPolyline(ghost);
    }
  }
  // 7. Curves, inactive first so the active one lies on top.
  const bool leftExtend = !(s.flags & SF_NO_LEFT_EXTEND),
             rightExtend = !(s.flags & SF_NO_RIGHT_EXTEND);
  auto cellMark = [&](int c, int r) { return s.sel.cellMarks[r * ROW_STRIDE + c]; };
  for (int pass = 0; pass < 2; ++pass)
    for (int k = 0; k < curves; ++k) {
      const bool active = k == activeCurve_;
      if (active != (pass == 1)) continue;
      const QColor main = active ? Rgb(s.colours[0]) : QColor(0x80, 0x80, 0x80);
      QPointF prev;
      bool prevSel = false;
      // A collapsed horizontal axis gives each curve one point, at the axis's used index.
      const int n = H.collapsed ? 1 : H.count;
      for (int i = 0; i < n; ++i) {
        int c, r;
        if (!model_->CurvePointCell(k, H.collapsed ? H.UsedIndex() : i, c, r)) continue;
        const ScreenPoint sp =
            PlacePoint(pl, HorizontalPos(H, H.collapsed ? H.UsedIndex() : i), s.Cell(c, r), k);
        const QPointF pt(sp.x, sp.y);
        const bool sel = (cellMark(c, r) & MARK_SELECTED) != 0;
        if (i == 0 && leftExtend) {
          const ScreenPoint st = CurveStartPoint(pl, *model_, k);
          p.setPen(QPen(main, 2));
          p.drawLine(QPointF(st.x, st.y), pt);
        } else if (i > 0) {
          // A segment between two selected points takes the selection colour.
          p.setPen(QPen(sel && prevSel ? Rgb(s.colours[2]) : main, 2));
          p.drawLine(prev, pt);
        }
        if (i == n - 1 && rightExtend) {
          p.setPen(QPen(main, 2));
          p.drawLine(pt, QPointF(area.right(), pt.y()));
        }
        prev = pt;
        prevSel = sel;
      }
    }
  // 8. Points.
  for (int k = 0; k < curves; ++k) {
    const bool active = k == activeCurve_;
    const int n = H.collapsed ? 1 : H.count;
    for (int i = 0; i < n; ++i) {
      int c, r;
      const int hi = H.collapsed ? H.UsedIndex() : i;
      if (!model_->CurvePointCell(k, hi, c, r)) continue;
      const int32_t shown = hoverMarker_ ? InterpolatedValue(s, c, r) : s.Cell(c, r);
      const ScreenPoint sp = PlacePoint(pl, HorizontalPos(H, hi), shown, k);
      const int16_t m = cellMark(c, r);
      const bool sel = (m & MARK_SELECTED) != 0;
      const bool corner = s.sel.rectFlag && ((c == s.sel.rectC1 || c == s.sel.rectC2) &&
                                             (r == s.sel.rectR1 || r == s.sel.rectR2));
      QColor fill = shown != s.Cell(c, r) ? kHighlight
                    : corner              ? QColor(0x00, 0x80, 0x00)
                    : sel                 ? Rgb(s.colours[2])
                    : active              ? Rgb(s.colours[0])
                                          : kFullSel;
      if (!active && !sel && curves > 4) continue;  // keep many stacked curves readable
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(QRectF(sp.x - 3, sp.y - 3, 6, 6), 3, 3);
      // Selected points also get a ring 10 px across.
      if (sel) {
        p.setPen(QPen(fill, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(sp.x - 5, sp.y - 5, 10, 10));
      }
    }
  }
  // Interpolation markers beside the corner points.
  {
    ScreenTriangle tri[4];
    const int n = GraphInterpolationMarkers(pl, *model_, tri);
    p.setPen(QPen(QColor(0x20, 0x80, 0x40), 1));
    p.setBrush(hoverMarker_ ? kMarkerHover : kMarker);
    for (int k = 0; k < n; ++k) DrawTriangle(p, tri[k]);
  }
  // 10. Hover cross and rubber band.
  if (hoverTarget_ >= 0 && !printMode_) {
    int c, r;
    if (model_->CurvePointCell(hoverTarget_ / MAX_X, hoverTarget_ % MAX_X, c, r)) {
      const ScreenPoint sp = PlacePoint(pl, HorizontalPos(H, hoverTarget_ % MAX_X), s.Cell(c, r),
                                        hoverTarget_ / MAX_X);
      p.setPen(QPen(Qt::black, 1.2));
      p.drawLine(QPointF(sp.x - 6, sp.y), QPointF(sp.x + 6, sp.y));
      p.drawLine(QPointF(sp.x, sp.y - 6), QPointF(sp.x, sp.y + 6));
    }
  }
  p.restore();
  // The rubber band is drawn after the clip is restored, so it can reach outside the plot.
  if (drag_ == Drag::Rubber && !rubber_.isEmpty()) {
    p.setPen(QPen(QColor(0xFF, 0x00, 0x00), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rubber_.normalized());
  }
  // Setting toggleRect_ here lets a click find the to-table button that is drawn here.
  if (!toTable.isNull()) {
    toggleRect_ = toTable;
    DrawTabIcon(p, TabIcon::ToTable, toggleRect_, true);
  }
}

// ---------------------------------------------------------------- 3D graph

void TTab::Draw3D(QPainter& p, const QRect& view) {
  // Each span is at least one raw unit, so the projection never gets a zero extent.
  CSheet& s = *model_->Current();
  const int lang = model_->Language();
  ranges_ = ComputeGraphRanges(*model_, false);
  const bool swap = (s.flags & SF_SWAP_AXES) != 0;
  const CAxe& H = swap ? s.y : s.x;
  const CAxe& V = swap ? s.x : s.y;
  const CAxe& D = s.data;
  const double hSpan = std::max(1, ranges_.hMax - ranges_.hMin);
  const double vSpan = std::max(1, ranges_.vMax - ranges_.vMin);
  const double dSpan = std::max(1, ranges_.dMax - ranges_.dMin);
  // Room at the top for the view buttons and at the bottom for the axis names.
  const QRect v = view.adjusted(0, 26, 0, -6);
  // The projection is told about the 140 px legend panel, which plotArea also leaves out on the
  // left.
  projection_ = Make3DProjection(mapeditor::GraphRect{v.left(), v.top(), v.width(), v.height()},
                                 140, angles_, hSpan, dSpan, vSpan);
  const Projection3D& pr = projection_;
  const QRect plotArea(view.left() + 140, view.top(), view.width() - 140, view.height());
  if (whiteBackground_ || true) p.fillRect(plotArea, Qt::white);
  p.setPen(QColor(0xC8, 0xCC, 0xD4));
  p.drawRect(plotArea.adjusted(0, 0, -1, -1));

  // Takes positions relative to the range minimums, in the order horizontal, data, vertical.
  auto proj = [&](double px, double pd, double pv) {
    double sx, sy;
    pr.Project(px, pd, pv, sx, sy);
    return QPointF(sx, sy);
  };
  const QFont small = PixelFont(font(), 11);
  const QFont bold = PixelFont(font(), 11, true);
  p.save();
  p.setClipRect(plotArea);
  // The base box: floor grid for orientation.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0xD8, 0xDA, 0xE2), 0));
  // A 4 x 4 floor grid at data height 0.
  for (int i = 0; i <= 4; ++i) {
    p.drawLine(proj(hSpan * i / 4, 0, 0), proj(hSpan * i / 4, 0, vSpan));
    p.drawLine(proj(0, 0, vSpan * i / 4), proj(hSpan, 0, vSpan * i / 4));
  }
  // Axes from the origin, under the surface.
  const QPointF o = proj(0, 0, 0);
  // The three axis end points are kept for the name boxes further down.
  const QPointF ends[3] = {proj(hSpan, 0, 0), proj(0, dSpan, 0), proj(0, 0, vSpan)};
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
  for (const QPointF& e : ends) p.drawLine(o, e);
  // Surface, back to front.
  // The picture drawn may be the kept one without live marks, not yet of image_'s size.
  SurfaceRaster sink(frameBits_, frame_->width(), frame_->height(), frame_->bytesPerLine(),
                     frame_->devicePixelRatio(), plotArea.adjusted(1, 1, -1, -1));
  BuildSurface(s, ranges_, pr, colourMode_, *surface_, sink);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Axis points along the floor edges, thinned out; over the surface so they stay readable.
  p.setFont(small);
  p.setPen(QColor(0x40, 0x40, 0x48));
  {
    // Labels are thinned to about every sixth horizontal and every fifth vertical point: 16 points
    // give a step of 2 and labels at 0, 2, ..., 14.
    const int nh = H.collapsed ? 1 : H.count;
    const int stepH = std::max(1, nh / 6);
    for (int i = 0; i < nh; i += stepH) {
      const QPointF at = proj(HorizontalPos(H, i) - ranges_.hMin, 0, 0);
      p.drawText(QRectF(at.x() - 24, at.y() + 2, 48, 14), Qt::AlignCenter,
                 Fmt(H.values[i], H.scale));
    }
    const int nv = V.collapsed ? 1 : V.count;
    const int stepV = std::max(1, nv / 5);
    for (int j = 0; j < nv; j += stepV) {
      // Vertical axis values stand along the floor's far horizontal edge.
      const QPointF at = proj(hSpan, 0, HorizontalPos(V, j) - ranges_.vMin);
      p.drawText(QRectF(at.x() + 4, at.y() - 7, 48, 14), Qt::AlignLeft | Qt::AlignVCenter,
                 Fmt(V.values[j], V.scale));
    }
  }

  // Value labels.
  if (valueLabels_ > 0) {
    p.setFont(bold);
    const QFontMetrics fm(bold);
    const int nh = H.count, nv = V.count;
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nh; ++i) {
        const int c = swap ? j : i, r = swap ? i : j;
        // The model decides per cell which values get a label. The actual cell is left out and
        // gets its own label further down.
        if (!ValueLabelWanted(*model_, valueLabels_, c, r)) continue;
        if (s.actualState > 0 && c == s.actualColumn && r == s.actualRow)
          continue;  // labelled below
        const QPointF at = proj(HorizontalPos(H, i) - ranges_.hMin, s.Cell(c, r) - ranges_.dMin,
                                HorizontalPos(V, j) - ranges_.vMin);
        const QString t = CellText(c, r);
        const bool corner = s.sel.rectFlag && (c == s.sel.rectC1 || c == s.sel.rectC2) &&
                            (r == s.sel.rectR1 || r == s.sel.rectR2);
        const bool special = (s.sel.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) != 0;
        // Each label sits 16 px above its point. It is drawn twice, dark and then light one pixel
        // up and left, so it stays readable on any surface colour. Rectangle corners are green and
        // selected cells blue.
        const QRectF box(at.x() - fm.horizontalAdvance(t) / 2.0, at.y() - 16,
                         fm.horizontalAdvance(t) + 2, 14);
        p.setPen(corner    ? QColor(0x00, 0x44, 0x00)
                 : special ? QColor(0x00, 0x00, 0x44)
                           : QColor(Qt::black));
        p.drawText(box, Qt::AlignCenter, t);
        p.setPen(corner    ? QColor(0x00, 0xDD, 0x00)
                 : special ? QColor(0x00, 0x00, 0xDD)
                           : QColor(Qt::white));
        p.drawText(box.translated(-1, -1), Qt::AlignCenter, t);
      }
  }
  // Actual position.
  if (s.actualState > 0 && s.actualColumn >= 0 && s.actualRow >= 0 && s.actualColumn < s.CellsX() &&
      s.actualRow < s.CellsY()) {
    // Swapped axes map the actual column and row back to horizontal and vertical indexes.
    const int hi = swap ? s.actualRow : s.actualColumn, vi = swap ? s.actualColumn : s.actualRow;
    const QPointF at = proj(HorizontalPos(H, hi) - ranges_.hMin,
                            s.Cell(s.actualColumn, s.actualRow) - ranges_.dMin,
                            HorizontalPos(V, vi) - ranges_.vMin);
    p.setPen(QPen(ActualColour(s.actualState).darker(150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(at, 6, 6);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRectF(at.x() + 8, at.y() - 18, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
               CellText(s.actualColumn, s.actualRow));
  }
  // Axis names in rounded boxes at the axis ends; drawn over the surface so they stay readable.
  p.setFont(bold);
  const QFontMetrics fm(bold);
  const QString names[3] = {AxisLabel(H, lang), AxisLabel(D, lang), AxisLabel(V, lang)};
  for (int k = 0; k < 3; ++k) {
    // The top view shows no data axis name.
    if (k == 1 && pr.IsTopView()) continue;
    // Name boxes are at least 32 px wide.
    const int w = std::max(32, fm.horizontalAdvance(names[k]) + 4 + 6);
    QRectF box(ends[k].x() - w / 2.0, ends[k].y() - 8, w, 16);
    const QPointF dir = ends[k] - o;
    const double len = std::hypot(dir.x(), dir.y());
    // Each box is pushed outward along its axis's screen direction: sideways by half its width
    // plus 4 px, up or down by up to 12 px. Axes shorter than one pixel are not pushed.
    if (len > 1) box.translate(dir.x() / len * (w / 2.0 + 4), dir.y() / len * 12);
    const QRectF inside = QRectF(plotArea).adjusted(3, 3, -3, -3);
    // Boxes are kept 3 px inside the plot and at least 22 px below its top.
    box.moveLeft(std::clamp(box.left(), inside.left(), inside.right() - box.width()));
    box.moveTop(std::clamp(box.top(), inside.top() + 22, inside.bottom() - box.height()));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(QColor(0xFF, 0xFF, 0xF4));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignCenter, names[k]);
  }
  p.restore();

  // Left panel: the colour legend of the data range.
  const QRect panel(view.left(), view.top(), 140, view.height());
  // The legend panel is painted over anything the surface drew there.
  p.fillRect(panel, whiteBackground_ ? QColor(Qt::white) : palette().color(QPalette::Window));
  p.setFont(bold);
  p.setPen(Qt::black);
  p.drawText(QRect(panel.left(), panel.top() + 2, panel.width(), 18), Qt::AlignCenter,
             AxisCaption(D, lang));
  // The colour bar is 22 px wide and at least 40 px tall.
  const QRect bar(panel.left() + 14, panel.top() + 26, 22, std::max(40, panel.height() - 40));
  // 61 bands of HeightColour(0) at the bottom to HeightColour(60) at the top. Integer boundaries
  // make them tile the bar exactly; a 122 px bar gives 2 px each.
  for (int b = 0; b < 61; ++b) {
    const int y0 = bar.bottom() + 1 - (b + 1) * bar.height() / 61;
    const int y1 = bar.bottom() + 1 - b * bar.height() / 61;
    p.fillRect(QRect(bar.left(), y0, bar.width(), y1 - y0), Rgb(HeightColour(b)));
  }
  p.setPen(QColor(0x60, 0x60, 0x60));
  p.setBrush(Qt::NoBrush);
  p.drawRect(bar.adjusted(0, 0, -1, -1));
  {
    const double ds = std::fabs(D.scale) > 0 ? std::fabs(D.scale) : 1;
    const double labelRaw = std::max(1e-9, ranges_.dStep.label / ds);
    // Labels start at the first label multiple at or above dMin: with dMin 7 and a step of 5 they
    // read 10, 15 and so on.
    const double first = std::ceil(ranges_.dMin / labelRaw) * labelRaw;
    p.setFont(small);
    int lastY = INT32_MAX;
    for (double raw = first; raw <= ranges_.dMax + 1e-9; raw += labelRaw) {
      const int y = bar.bottom() - static_cast<int>((raw - ranges_.dMin) / dSpan * bar.height());
      p.setPen(kFullSel);
      p.drawLine(bar.right() + 1, y, bar.right() + 5, y);
      // Ticks are always drawn; text that would come within 7 px of the previous label is skipped.
      if (y + 7 > lastY) continue;
      p.setPen(QColor(0x30, 0x30, 0x30));
      p.drawText(QRect(bar.right() + 7, y - 7, 60, 14), Qt::AlignLeft | Qt::AlignVCenter,
                 TickText(ranges_.dStep.label, raw * D.scale, D.unit));
      lastY = y - 7;
    }
  }
  // The actual value gets a box right of the labels, clamped inside the bar's height, and a line
  // across the bar at its level.
  if (model_->ActualValid() && s.actualColumn >= 0 && s.actualRow >= 0) {
    const int32_t val = s.Cell(s.actualColumn, s.actualRow);
    const int y = bar.bottom() - static_cast<int>((val - ranges_.dMin) / dSpan * bar.height());
    const QRect box(bar.right() + 44, std::clamp(y - 10, bar.top(), bar.bottom() - 20), 50, 20);
    p.setPen(QPen(ActualColour(s.actualState).darker(130), 2));
    p.setBrush(Qt::white);
    p.drawRect(box);
    p.setPen(Qt::black);
    p.setFont(bold);
    p.drawText(box, Qt::AlignCenter, CellText(s.actualColumn, s.actualRow));
    p.drawLine(bar.left() - 4, y, bar.right() + 4, y);
  }
  // The view buttons.
  if (!printMode_)
    for (int k = 16; k <= 18; ++k) {
      // Buttons 16 to 18 are drawn over the 3D view with their captions; checked or pressed ones
      // look down.
      const Button& b = buttons_[k];
      if (!b.shown) continue;
      const bool down = b.checked || b.pressed;
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(down ? QColor(0x6A, 0x8E, 0xC8) : QColor(0xB0, 0xB6, 0xC0), 1));
      p.setBrush(down                ? QColor(0xD8, 0xE4, 0xF6)
                 : hoverButton_ == k ? QColor(0xF4, 0xF6, 0xFA)
                                     : QColor(0xEC, 0xEE, 0xF2));
      p.drawRoundedRect(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
      p.setPen(Qt::black);
      p.setFont(PixelFont(font(), 10, down));
      p.drawText(b.rect, Qt::AlignCenter, b.caption);
      p.restore();
    }
}

// ---------------------------------------------------------------- on/off grid

void TTab::DrawOnOff(QPainter& p, const QRect& view) {
  (void)view;
  // The grid rect comes from LayoutViews().
  CSheet& s = *model_->Current();
  const QRect g = onOffGrid_;
  // A collapsed load axis leaves one row over the whole height.
  const int nx = s.x.count, ny = s.y.collapsed ? 0 : s.y.count;
  // OnOffBoundary gives a fraction of the grid's width. For example, 0.25 on a 400 px grid
  // starting at 100 puts the boundary at 200.
  auto bx = [&](int i) {  // boundary i of nx + 1 columns: -1 left edge, nx right edge
    if (i < 0) return g.left();
    if (i >= nx) return g.right() + 1;
    return g.left() +
           static_cast<int>(std::lround(OnOffBoundary(s.x, true, i, proportional_) * g.width()));
  };
  auto by = [&](int i) {
    if (i < 0) return g.bottom() + 1;
    if (i >= ny) return g.top();
    return g.bottom() + 1 -
           static_cast<int>(std::lround(OnOffBoundary(s.y, false, i, proportional_) * g.height()));
  };
  const bool editable = s.data.editable != 0;
  const QRect rub = rubber_.normalized();
  // nx boundaries make nx + 1 columns: cell c runs from boundary c - 1 to one pixel before
  // boundary c. With nx 2 the cells lie between the left edge, boundary 0, boundary 1 and the
  // right edge. Both loops stop at the table limits.
  for (int r = 0; r <= ny && r < MAX_Y; ++r)
    for (int c = 0; c <= nx && c < MAX_X; ++c) {
      const QRect cr(QPoint(bx(c - 1), by(r)), QPoint(bx(c) - 1, by(r - 1) - 1));
      // Cells between coinciding boundaries have no area and are skipped.
      if (cr.width() <= 0 || cr.height() <= 0) continue;
      const int32_t v = s.Cell(c, r);
      OnOffColours col = OnOffCellColours(v, editable);
      // During a rubber drag, cells under the band show the colours they would take: value 0 and
      // other values get the two preview colours.
      if (drag_ == Drag::OnOffRubber && cr.intersects(rub))
        col.fill = col.half = v == 0 ? 0x00FF00 : 0x808080;
      p.fillRect(cr, Rgb(col.fill));
      // A second colour fills the cell's lower-right triangle.
      if (col.half != col.fill) {
        QPolygon tri;
        tri << cr.bottomLeft() << cr.topRight() << cr.bottomRight();
        p.setPen(Qt::NoPen);
        p.setBrush(Rgb(col.half));
        p.drawPolygon(tri);
      }
    }
  // The hysteresis left of each speed boundary, hatched in orange, which shows on both
  // the off and the on colour.
  if (model_->onOffHysteresis > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(QColor(0xF0, 0x80, 0x00), Qt::BDiagPattern));
    for (int i = 0; i < nx; ++i) {
      // Each X boundary's hysteresis band runs from the model's band start to the boundary itself;
      // an empty or inverted band draws nothing.
      const OnOffBand band = OnOffHysteresisBand(s.x, i, proportional_, model_->onOffHysteresis);
      const int left = g.left() + static_cast<int>(std::lround(band.from * g.width()));
      const int right = bx(i);
      if (right > left) p.drawRect(QRect(left, g.top(), right - left, g.height()));
    }
    p.setBrush(Qt::NoBrush);
  }
  // Boundaries with their values.
  const QFont tickFont = PixelFont(font(), 11);
  p.setFont(tickFont);
  const QFontMetrics fm(tickFont);
  int lastRight = INT32_MIN;
  for (int i = 0; i < nx; ++i) {
    const int x = bx(i);
    // hoverBoundary_ is i for X boundary i, and 100 + i for Y boundary i.
    const bool hot = hoverBoundary_ == i;
    p.setPen(QPen(hot ? QColor(0x20, 0x40, 0xC0) : QColor(0x60, 0x64, 0x6C), hot ? 2 : 1));
    p.drawLine(x, g.top(), x, g.bottom());
    const QString t = Fmt(s.x.values[i], s.x.scale);
    const int w = fm.horizontalAdvance(t);
    // A value label is skipped when it would start within 3 px of the previous one.
    if (x - w / 2 > lastRight + 3) {
      p.setPen(Qt::black);
      p.drawText(QRect(x - w / 2 - 2, g.bottom() + 4, w + 4, 14), Qt::AlignCenter, t);
      lastRight = x + w / 2;
    }
  }
  int lastTop = INT32_MAX;
  for (int i = 0; i < ny; ++i) {
    const int y = by(i);
    const bool hot = hoverBoundary_ == 100 + i;
    p.setPen(QPen(hot ? QColor(0x20, 0x40, 0xC0) : QColor(0x60, 0x64, 0x6C), hot ? 2 : 1));
    p.drawLine(g.left(), y, g.right(), y);
    // Y labels closer than 7 px to the previous one are skipped.
    if (y + 7 <= lastTop) {
      p.setPen(Qt::black);
      p.drawText(QRect(g.left() - 62, y - 7, 56, 14), Qt::AlignRight | Qt::AlignVCenter,
                 Fmt(s.y.values[i], s.y.scale));
      lastTop = y - 7;
    }
  }
  p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(g.adjusted(0, 0, -1, -1));
  const int lang = model_->Language();
  p.setFont(PixelFont(font(), 11, true));
  p.drawText(QRect(g.left(), g.bottom() + 20, g.width(), 16), Qt::AlignCenter,
             AxisCaption(s.x, lang));
  if (!s.y.collapsed) {
    p.save();
    // The Y caption is turned by -90 degrees and centred beside the grid's middle.
    p.translate(g.left() - 62, g.center().y());
    p.rotate(-90);
    p.drawText(QRect(-g.height() / 2, -2, g.height(), 16), Qt::AlignCenter, AxisCaption(s.y, lang));
    p.restore();
  }
  if (drag_ == Drag::OnOffRubber) {
    p.setPen(QPen(QColor(0xFF, 0, 0), 1));
    p.drawRect(rub);
  }
  if (!(model_->Options() & OPT_TOOLBAR) && !printMode_) {
    // Without a toolbar, the spacing toggle sits below the grid's left corner and toggleRect_
    // records it.
    toggleRect_ = QRect(g.left() - 26, g.bottom() + 18, 20, 20);
    DrawTabIcon(p, proportional_ ? TabIcon::Proportional : TabIcon::Even, toggleRect_, true);
  }
}

// ---------------------------------------------------------------- live marks

void TTab::ComposeLive() {
  // The 3D graph labels the actual value among its other labels: it is drawn whole.
  if (!liveLayer_ || base_.isNull() || (model_->View() & VIEW_GRAPH3D))
    Render();
  else
    PaintLive();
}

// image_ is rebuilt only when its size or format differ from base_. After that both have the same
// byte count, and the whole base is copied into image_'s own buffer before the marks are drawn.
void TTab::PaintLive() {
  if (image_.size() != base_.size() || image_.format() != base_.format())
    image_ = QImage(base_.size(), base_.format());
  image_.setDevicePixelRatio(base_.devicePixelRatio());
  std::memcpy(image_.bits(), base_.constBits(), static_cast<size_t>(base_.sizeInBytes()));
  QPainter p(&image_);
  DrawLive(p);
  model_->ClearRedraw();
}

// liveRpmDrawn_ is reset here and set again only when Draw2DLive() draws the live RPM line.
void TTab::DrawLive(QPainter& p) {
  const CSheet* sp = model_->Current();
  liveRpmDrawn_ = -1;
  if (!sp) return;
  const CSheet& s = *sp;
  // The lamp is filled only when button 3 is shown, outside print mode, while no spin runs and the
  // actual value is valid.
  if (buttons_[3].shown && !printMode_ && !model_->spin.pressed && model_->ActualValid()) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ActualColour(s.actualState).darker(140), 1));
    p.setBrush(ActualColour(s.actualState));
    p.drawEllipse(LampRect());
    p.restore();
  }
  if (!s.enabled || s.hidden || !s.available) return;
  const int view = model_->View();
  // On/off and 3D views draw no live marks here. ComposeLive() renders the 3D view whole instead.
  if (view & (VIEW_ONOFF | VIEW_GRAPH3D)) return;
  if (view & VIEW_TABLE) DrawTableLive(p, s);
  if (!plotView_.isEmpty()) Draw2DLive(p, s);
}

// Frames are drawn on the X header, the Y header and the cell of the actual position, and are
// thicker on the cell. The frame is skipped on a cell being edited.
void TTab::DrawTableLive(QPainter& p, const CSheet& s) {
  const InPlaceEditor& ed = model_->editor;
  p.setBrush(Qt::NoBrush);
  // Actual position: frames on the headers of its column and row, and on its cell.
  if (s.actualState > 0 && (s.flags & SF_FOLLOW_ACTUAL)) {
    const QColor a = ActualColour(s.actualState);
    p.setPen(QPen(a.darker(115), 2));
    // A value scrolled out of view has an empty rect and gets no frame.
    for (const QRect& r : {ValueRect(s.actualColumn, -1), ValueRect(-1, s.actualRow)})
      if (!r.isEmpty()) p.drawRect(r.adjusted(1, 1, -1, -1));
    const QRect cell = ValueRect(s.actualColumn, s.actualRow);
    const bool editing = ed.active && ed.column == s.actualColumn && ed.row == s.actualRow;
    if (!cell.isEmpty() && !editing) {
      p.setPen(QPen(a.darker(125), 3));
      p.drawRect(cell.adjusted(1, 1, -1, -1));
    }
  }
  // Columns that follow a temperature of their own: a frame at each one's row.
  CellRef marks[2];
  // The model gives up to two marked cells.
  const int n = StringViewMarks(s, marks);
  for (int k = 0; k < n; ++k) {
    const QRect cell = ValueRect(marks[k].column, marks[k].row);
    if (cell.isEmpty()) continue;
    p.setPen(QPen(kActive.darker(125), 3));
    p.drawRect(cell.adjusted(1, 1, -1, -1));
  }
}

// Uses plot_ as the last Draw2D() left it; with no plot yet, nothing is drawn.
void TTab::Draw2DLive(QPainter& p, const CSheet& s) {
  if (!plotValid_) return;
  const bool swap = (s.flags & SF_SWAP_AXES) != 0;
  const CAxe& H = swap ? s.y : s.x;
  const Plot2D& pl = plot_;
  const QRect area(pl.left, pl.bottom - pl.height, pl.width, pl.height);
  p.save();
  p.setClipRect(area.adjusted(-8, -8, 8, 8));
  p.setRenderHint(QPainter::Antialiasing, true);
  // Live RPM; light enough that the curves under it stay readable.
  if ((s.flags & SF_FOLLOW_ACTUAL) && H.NameIs("RPM") && model_->live.rpm > 0 &&
      !(model_->live.absentFlags & LIVE_NO_DATA)) {
    liveRpmDrawn_ = model_->live.rpm;
    const int x = PlacePoint(pl, static_cast<int32_t>(model_->live.rpm / H.scale), 0, 0).x;
    if (x >= area.left() && x <= area.right()) {
      p.setPen(QPen(QColor(0x00, 0xD0, 0x00, 170), 2));
      p.drawLine(x, area.top(), x, area.bottom());
    }
  }
  // Actual position: two circles round its point.
  ScreenPoint sp;
  // CellPlace reports false when the actual cell has no place on the plot; then no circles are
  // drawn.
  if (s.actualState > 0 && CellPlace(pl, *model_, s.actualColumn, s.actualRow, sp)) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ActualColour(s.actualState).darker(120), 1.5));
    p.drawEllipse(QPointF(sp.x, sp.y), 7, 7);
    p.setPen(QPen(ActualColour(s.actualState), 1.5));
    p.drawEllipse(QPointF(sp.x, sp.y), 8.5, 8.5);
  }
  p.restore();
}

// ---------------------------------------------------------------- live trail

void TTab::DrawTrail(QPainter& p) {
  // The newest point sits just before trailHead_. Index (trailHead_ - trailCount_ + n + TRAIL) %
  // TRAIL runs from oldest to newest: head 5 with count 3 visits 2, 3 and 4.
  const CSheet* sp = model_->Current();
  if (!sp || trailCount_ == 0) return;
  const CSheet& s = *sp;
  const int view = model_->View();
  const bool swap = (s.flags & SF_SWAP_AXES) != 0;
  const CAxe& H = swap ? s.y : s.x;
  const CAxe& V = swap ? s.x : s.y;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QPointF prev;
  for (int n = 0; n < trailCount_; ++n) {
    const TrailPoint& t = trail_[(trailHead_ - trailCount_ + n + TRAIL) % TRAIL];
    // Raw axis values become fractional cell indexes; a collapsed Y axis uses its used index.
    const double fc = FractionalIndex(s.x, t.h);
    const double fr = s.y.collapsed ? s.y.UsedIndex() : FractionalIndex(s.y, t.v);
    QPointF at;
    // In the table, a point goes to the middle of its fractional cell. Points outside the visible
    // cells are skipped.
    if ((view & VIEW_TABLE) && !(view & VIEW_ONOFF) && table_.cellWidth > 0 && !s.x.collapsed) {
      at = QPointF(table_.cellsLeft + (fc - table_.firstColumn + 0.5) * table_.cellWidth,
                   table_.cellsTop + (fr - table_.firstRow + 0.5) * table_.cellHeight);
      if (!QRectF(table_.cellsLeft, table_.cellsTop, table_.visibleColumns * table_.cellWidth,
                  table_.visibleRows * table_.cellHeight)
               .contains(at))
        continue;
    } else if (!plotView_.isEmpty() && plotValid_) {
      // A proportional horizontal axis places by raw value, a point axis by fractional index. The
      // curve is the nearest row (column when swapped), clamped to the existing curves.
      const double hpos = H.proportional ? (swap ? t.v : t.h) : (swap ? fr : fc);
      const double val = InterpolateCell(s, fc, fr);
      const int curve =
          std::clamp(static_cast<int>(std::lround(swap ? fc : fr)), 0, model_->CurveCount() - 1);
      const ScreenPoint a = PlacePoint(plot_, static_cast<int32_t>(std::lround(hpos)),
                                       static_cast<int32_t>(std::lround(val)), curve);
      at = QPointF(a.x, a.y);
    } else if (!view3D_.isEmpty()) {
      // The 3D view places the point by the same rules on both floor axes, at the cell value
      // interpolated between its neighbours.
      const double hpos = H.proportional ? (swap ? t.v : t.h) : (swap ? fr : fc);
      const double vpos = V.proportional ? (swap ? t.h : t.v) : (swap ? fc : fr);
      double sx, sy;
      projection_.Project(hpos - ranges_.hMin, InterpolateCell(s, fc, fr) - ranges_.dMin,
                          vpos - ranges_.vMin, sx, sy);
      at = QPointF(sx, sy);
    } else {
      continue;
    }
    // Older points fade out; the newest is the brightest.
    const double age = static_cast<double>(n + 1) / trailCount_;
    QColor c(0xE0, 0x30, 0x90);
    c.setAlphaF(0.15 + 0.75 * age);
    // Each point after the first is joined to the point drawn before it.
    if (n > 0) {
      p.setPen(QPen(c, 1.5));
      p.drawLine(prev, at);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double rad = 2 + 2.5 * age;
    p.drawEllipse(at, rad, rad);
    prev = at;
  }
  p.restore();
}

}  // namespace ravset::mapeditor
