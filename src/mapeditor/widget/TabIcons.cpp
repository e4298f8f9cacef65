/*
 * Paints the editor's small icons as vector shapes with QPainter, one picture per TabIcon value,
 * scaled to the box the caller passes. DrawTabIcon saves the painter and turns on antialiasing. It
 * then picks ink and accent colours, both grey when disabled, and builds each icon from helpers
 * for pages, text lines, grids and a clipboard. The helpers change pen and brush without restoring
 * them, so each case sets what it needs before it draws. The final restore hands the painter back
 * as it was given.
 */
#include "mapeditor/widget/TabIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace ravset::mapeditor {

namespace {

const QColor kInk(0x33, 0x3A, 0x46);
const QColor kAccent(0x2F, 0x6F, 0xC8);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kGreyInk(0xA8, 0xAC, 0xB4);

// A page with a folded corner.
void Page(QPainter& p, const QRectF& r, const QColor& ink) {
  QPainterPath path;
  // The fold is 30% of the width, cut equally across and down, so a page 10 wide loses a 3 by 3
  // corner.
  const qreal f = r.width() * 0.3;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - f, r.top());
  path.lineTo(r.right(), r.top() + f);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setBrush(kPaper);
  p.setPen(QPen(ink, 1.2));
  p.drawPath(path);
  // These two strokes draw the fold's inner edges: down from the cut's top end, then across to its
  // right end.
  p.drawLine(QPointF(r.right() - f, r.top()), QPointF(r.right() - f, r.top() + f));
  p.drawLine(QPointF(r.right() - f, r.top() + f), QPointF(r.right(), r.top() + f));
}

void TextLines(QPainter& p, const QRectF& r, const QColor& ink, int n) {
  p.setPen(QPen(ink, 1.0));
  for (int i = 0; i < n; ++i) {
    // Lines start at 40% of the height and step by 17%, so three lines sit at 40%, 57% and 74%,
    // each inset by 20% of the width on both sides.
    const qreal y = r.top() + r.height() * (0.4 + 0.17 * i);
    p.drawLine(QPointF(r.left() + r.width() * 0.2, y), QPointF(r.right() - r.width() * 0.2, y));
  }
}

// Draws only the inner dividers, cols - 1 and rows - 1 of them, so a 3 by 3 grid has lines at one
// and two thirds. Callers draw the border.
void Grid(QPainter& p, const QRectF& r, const QColor& ink, int cols, int rows) {
  p.setPen(QPen(ink, 1.0));
  for (int i = 1; i < cols; ++i) {
    const qreal x = r.left() + r.width() * i / cols;
    p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
  for (int i = 1; i < rows; ++i) {
    const qreal y = r.top() + r.height() * i / rows;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
}

void Clipboard(QPainter& p, const QRectF& r, const QColor& ink, const QColor& accent) {
  QRectF board = r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, 0);
  p.setPen(QPen(ink, 1.2));
  p.setBrush(QColor(0xE9, 0xD9, 0xB8));
  p.drawRoundedRect(board, 2, 2);
  // The clip is 44% of the board's width, centred and 5 pixels tall. It starts 2 pixels above the
  // board, so it overlaps the board's top edge.
  QRectF clip(board.center().x() - board.width() * 0.22, board.top() - 2, board.width() * 0.44, 5);
  p.setBrush(accent);
  p.drawRoundedRect(clip, 1.5, 1.5);
}

}  // namespace

void DrawTabIcon(QPainter& p, TabIcon icon, const QRectF& box, bool enabled) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink = enabled ? kInk : kGreyInk;
  const QColor accent = enabled ? kAccent : kGreyInk;
  // A 2.5-pixel margin on each side, so a 16 by 16 box is drawn in 11 by 11.
  const QRectF r = box.adjusted(2.5, 2.5, -2.5, -2.5);
  switch (icon) {
    case TabIcon::Copy: {
      // Two pages of 62% by 72%, anchored at opposite corners, overlap in the middle. The front
      // one is drawn second so that it covers the back one.
      const QRectF back(r.left(), r.top(), r.width() * 0.62, r.height() * 0.72);
      const QRectF front(r.right() - r.width() * 0.62, r.bottom() - r.height() * 0.72,
                         r.width() * 0.62, r.height() * 0.72);
      Page(p, back, ink);
      Page(p, front, accent);
      TextLines(p, front, accent, 3);
      break;
    }
    case TabIcon::CopySheet: {
      const QRectF back(r.left(), r.top(), r.width() * 0.7, r.height() * 0.7);
      const QRectF front(r.right() - r.width() * 0.7, r.bottom() - r.height() * 0.7,
                         r.width() * 0.7, r.height() * 0.7);
      p.setPen(QPen(ink, 1.2));
      p.setBrush(kPaper);
      p.drawRect(back);
      p.setBrush(kPaper);
      p.setPen(QPen(accent, 1.2));
      p.drawRect(front);
      Grid(p, front, accent, 3, 3);
      break;
    }
    case TabIcon::Paste:
    case TabIcon::PasteSheet: {
      Clipboard(p, QRectF(r.left(), r.top() + 1, r.width() * 0.8, r.height() - 1), ink, accent);
      // The pasted sheet takes the lower-right 58% of the area. It is drawn after the clipboard so
      // that it lies on top.
      const QRectF sheet(r.left() + r.width() * 0.42, r.top() + r.height() * 0.42, r.width() * 0.58,
                         r.height() * 0.58);
      if (icon == TabIcon::Paste) {
        Page(p, sheet, accent);
        TextLines(p, sheet, accent, 3);
      } else {
        p.setPen(QPen(accent, 1.2));
        p.setBrush(kPaper);
        p.drawRect(sheet);
        Grid(p, sheet, accent, 3, 3);
      }
      break;
    }
    case TabIcon::ViewTable: {
      p.setPen(QPen(ink, 1.2));
      p.setBrush(kPaper);
      p.drawRect(r);
      p.fillRect(QRectF(r.left(), r.top(), r.width(), r.height() / 4), QColor(0xDC, 0xE4, 0xF2));
      p.setBrush(Qt::NoBrush);
      // Drawn again without a brush because the header band was painted over the top of the first
      // outline.
      p.drawRect(r);
      Grid(p, r, ink, 4, 4);
      break;
    }
    case TabIcon::View2D: {
      p.setPen(QPen(ink, 1.4));
      p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
      p.drawLine(QPointF(r.left(), r.bottom()), QPointF(r.right(), r.bottom()));
      QPainterPath c;
      c.moveTo(r.left() + 1, r.bottom() - r.height() * 0.2);
      c.cubicTo(r.left() + r.width() * 0.4, r.bottom() - r.height() * 0.25,
                r.left() + r.width() * 0.55, r.top() + r.height() * 0.1, r.right(),
                r.top() + r.height() * 0.2);
      p.setPen(QPen(accent, 2.0, Qt::SolidLine, Qt::RoundCap));
      p.setBrush(Qt::NoBrush);
      p.drawPath(c);
      break;
    }
    case TabIcon::View3D: {
      // A small surface in perspective: four strips in height colours.
      const QColor bands[4] = {QColor(0x20, 0x60, 0xF0), QColor(0x10, 0xC0, 0xC0),
                               QColor(0x40, 0xC8, 0x40), QColor(0xF0, 0x80, 0x20)};
      for (int i = 0; i < 4; ++i) {
        const qreal t0 = i / 4.0, t1 = (i + 1) / 4.0;
        // Maps a point of the surface to the icon. u runs across and v runs into the depth. A
        // higher v also shifts the point right by up to 30% of the width to suggest perspective,
        // and the height follows a sine of u plus a rise with v.
        auto pt = [&](qreal u, qreal v) {
          const qreal h = std::sin(u * 3.0) * 0.18 + v * 0.25;
          return QPointF(r.left() + r.width() * (0.1 + 0.6 * u + 0.3 * v),
                         r.bottom() - r.height() * (0.15 + 0.35 * v + h));
        };
        QPolygonF poly;
        // Each strip is a four-corner polygon, so its edges are straight between t0 and t1.
        poly << pt(t0, 0) << pt(t1, 0) << pt(t1, 1) << pt(t0, 1);
        p.setPen(QPen(enabled ? QColor(Qt::white) : kGreyInk, 0.8));
        p.setBrush(enabled ? bands[i] : kGreyInk.lighter(120));
        p.drawPolygon(poly);
      }
      break;
    }
    case TabIcon::CheckOff:
    case TabIcon::CheckOn: {
      const QRectF b = r.adjusted(1, 1, -1, -1);
      p.setPen(QPen(ink, 1.2));
      p.setBrush(kPaper);
      p.drawRoundedRect(b, 2.5, 2.5);
      if (icon == TabIcon::CheckOn) {
        QPainterPath tick;
        tick.moveTo(b.left() + b.width() * 0.2, b.top() + b.height() * 0.52);
        tick.lineTo(b.left() + b.width() * 0.42, b.top() + b.height() * 0.74);
        tick.lineTo(b.left() + b.width() * 0.8, b.top() + b.height() * 0.26);
        p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
      }
      break;
    }
    case TabIcon::ToGraph:
      // The nested call saves and restores the painter on its own, so the outer restore is still
      // balanced.
      DrawTabIcon(p, TabIcon::View2D, box, enabled);
      break;
    case TabIcon::ToTable:
      DrawTabIcon(p, TabIcon::ViewTable, box, enabled);
      break;
    case TabIcon::Proportional:
    case TabIcon::Even: {
      p.setPen(QPen(ink, 1.2));
      p.setBrush(kPaper);
      p.drawRect(r);
      // The first row gives uneven cuts for Proportional and the second gives quarters for Even.
      // The same fractions split both the width and the height.
      const qreal cuts[2][3] = {{0.15, 0.35, 0.7}, {0.25, 0.5, 0.75}};
      const auto& cut = cuts[icon == TabIcon::Even ? 1 : 0];
      for (qreal f : cut) {
        p.drawLine(QPointF(r.left() + r.width() * f, r.top()),
                   QPointF(r.left() + r.width() * f, r.bottom()));
        p.drawLine(QPointF(r.left(), r.top() + r.height() * f),
                   QPointF(r.right(), r.top() + r.height() * f));
      }
      break;
    }
    case TabIcon::Lambda: {
      QFont f = p.font();
      // Set to 95% of the drawing height and bold, so the letter fills the icon.
      f.setPixelSize(static_cast<int>(r.height() * 0.95));
      f.setBold(true);
      p.setFont(f);
      p.setPen(accent);
      p.drawText(r, Qt::AlignCenter, QString(QChar(0x03BB)));
      break;
    }
  }
  p.restore();
}

}  // namespace ravset::mapeditor
