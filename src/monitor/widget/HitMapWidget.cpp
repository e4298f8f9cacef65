/*
 * Paints a HitGrid as a heat map: a title and RPM labels on top, load labels on the left, and each
 * cell filled by its count relative to grid_.max, with the count written inside when it fits and
 * an outline around the cursor cell. Area() reserves the label margins and Cell() cuts what
 * remains into bands through StripBand. Painting and the tool tip both go through these two, so
 * the hover test matches what is drawn. Setting a grid or moving the cursor to a new cell
 * schedules a repaint.
 */
#include "monitor/widget/HitMapWidget.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "monitor/widget/ViewerStyle.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {

QColor Heat(int count, int max) {
  // A count of zero or less, or a grid with max 0, uses the no-hit colour; this also keeps the
  // division below from dividing by zero.
  if (count <= 0 || max <= 0) return colours::kHeatNone;
  // Square root: a cell visited a few times still shows against the busiest one.
  const double f = std::sqrt(static_cast<double>(count) / max);
  auto mix = [&](int a, int b) { return static_cast<int>(a + (b - a) * f); };
  const QColor& lo = colours::kHeatLow;
  const QColor& hi = colours::kHeatHigh;
  return QColor(mix(lo.red(), hi.red()), mix(lo.green(), hi.green()), mix(lo.blue(), hi.blue()));
}

}  // namespace

HitMapWidget::HitMapWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("HitMap");
  // paintEvent fills the whole widget first, so Qt need not clear it beforehand.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void HitMapWidget::SetGrid(const HitGrid& grid) {
  grid_ = grid;
  update();
}

void HitMapWidget::SetCursorCell(int row, int col) {
  // An unchanged cell schedules no repaint.
  if (row == cursorRow_ && col == cursorCol_) return;
  cursorRow_ = row;
  cursorCol_ = col;
  update();
}

QRectF HitMapWidget::Area() const {
  const QFontMetricsF fm(font());
  // The left margin fits a four-digit load label plus 12 px, and the top margin is 2.4 lines for
  // the title and the RPM labels; 6 px stay free on the right and at the bottom.
  const double left = fm.horizontalAdvance(QStringLiteral("0000")) + 12;
  const double top = fm.height() * 2.4;
  return QRectF(left, top, width() - left - 6, height() - top - 6);
}

QRectF HitMapWidget::Cell(const QRectF& area, int row, int col) const {
  // Rows share the area's height and columns its width: the cell's x and width come from the
  // column band, its y and height from the row band.
  const Band rb = StripBand(row, grid_.rows, area.top(), area.height(), 0);
  const Band cb = StripBand(col, grid_.cols, area.left(), area.width(), 0);
  return QRectF(cb.top, rb.top, cb.bottom - cb.top, rb.bottom - rb.top);
}

// The count of the cell under the mouse, with its RPM and load point.
bool HitMapWidget::event(QEvent* e) {
  // Only tool-tip events are handled here; every other event goes to QWidget.
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  const auto* help = static_cast<QHelpEvent*>(e);
  const QRectF area = Area();
  // Linear search over all cells for the one under the mouse.
  for (int r = 0; r < grid_.rows; ++r) {
    for (int c = 0; c < grid_.cols; ++c) {
      if (!Cell(area, r, c).contains(help->pos())) continue;
      // RPM is indexed by column and load by row; the load is named only when the grid has more
      // than one row.
      QString where = QString::number(grid_.rpm[static_cast<size_t>(c)]) + QStringLiteral(" rpm");
      if (grid_.rows > 1)
        where += QStringLiteral(", ") + Tr("###load##Last##zatížení") + u' ' +
                 QString::number(grid_.load[static_cast<size_t>(r)]);
      QToolTip::showText(help->globalPos(),
                         Tr("###%1: %2 live records##%1: %2 Live-Datensätze##%1: %2 živých "
                            "záznamů")
                             .arg(where)
                             .arg(grid_.At(r, c)),
                         this);
      return true;
    }
  }
  // Outside every cell any shown tip is hidden; the event is marked ignored yet still reported as
  // handled.
  QToolTip::hideText();
  e->ignore();
  return true;
}

void HitMapWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QFontMetricsF fm(font());
  const QRectF area = Area();
  const double left = area.left();
  // Below 20 px in either direction no grid is drawn; only the cleared background stays.
  if (area.width() < 20 || area.height() < 20) return;
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(QRectF(0, 0, width(), fm.height() * 1.2), Qt::AlignHCenter | Qt::AlignTop,
             QString::fromUtf8(text::ResolveLangText("###RPM##Drehzahl##Otáčky")));
  QFont small = font();
  small.setPointSizeF(font().pointSizeF() * 0.85);
  const QFontMetricsF sfm(small);
  p.setFont(small);
  for (int c = 0; c < grid_.cols; ++c) {
    const Band b = StripBand(c, grid_.cols, area.left(), area.width(), 0);
    // When a label is wider than its column less 2 px, odd columns are skipped, so only columns 0,
    // 2, 4 and so on keep their numbers.
    const QString label = QString::number(grid_.rpm[static_cast<size_t>(c)]);
    // Thin columns label every second point so the numbers never overlap.
    if (sfm.horizontalAdvance(label) > b.bottom - b.top - 2 && c % 2 == 1) continue;
    p.drawText(QRectF(b.top - 20, fm.height() * 1.2, b.bottom - b.top + 40, fm.height()),
               Qt::AlignHCenter | Qt::AlignVCenter, label);
  }
  for (int r = 0; r < grid_.rows; ++r) {
    const Band b = StripBand(r, grid_.rows, area.top(), area.height(), 0);
    // A single-row grid gets no load label.
    const QString label =
        grid_.rows > 1 ? QString::number(grid_.load[static_cast<size_t>(r)]) : QString();
    p.drawText(QRectF(0, b.top, left - 6, b.bottom - b.top), Qt::AlignRight | Qt::AlignVCenter,
               label);
  }
  for (int r = 0; r < grid_.rows; ++r) {
    for (int c = 0; c < grid_.cols; ++c) {
      const QRectF cell = Cell(area, r, c);
      const int n = grid_.At(r, c);
      const QColor back = Heat(n, grid_.max);
      p.fillRect(cell, back);
      p.setPen(colours::kFrame);
      p.drawRect(cell);
      // The count is written only when it is nonzero and fits both ways inside the cell, white on
      // dark fills (lightness below 140) and black otherwise.
      if (n > 0 && sfm.horizontalAdvance(QString::number(n)) < cell.width() - 2 &&
          sfm.height() < cell.height()) {
        p.setPen(back.lightness() < 140 ? Qt::white : Qt::black);
        p.drawText(cell, Qt::AlignCenter, QString::number(n));
      }
    }
  }
  // A -1, or an index beyond the grid, outlines nothing.
  if (cursorRow_ >= 0 && cursorCol_ >= 0 && cursorRow_ < grid_.rows && cursorCol_ < grid_.cols) {
    const Band rb = StripBand(cursorRow_, grid_.rows, area.top(), area.height(), 0);
    const Band cb = StripBand(cursorCol_, grid_.cols, area.left(), area.width(), 0);
    p.setPen(QPen(colours::kCursor, 2.5));
    p.setBrush(Qt::NoBrush);
    // Inset by 1 px so the 2.5 px pen stays mostly inside the cell.
    p.drawRect(
        QRectF(cb.top, rb.top, cb.bottom - cb.top, rb.bottom - rb.top).adjusted(1, 1, -1, -1));
  }
}

}  // namespace ravset::monitor
