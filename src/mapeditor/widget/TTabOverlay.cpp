// Counts laid over the table view: a shade per cell that grows with its count, and the count
// in small figures in the cell's top-left corner, under the cell's own value.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "mapeditor/widget/TTab.h"

namespace ravset::mapeditor {
namespace {

const QColor kOverlayShade(0xFF, 0x8C, 0x00);  // orange, its alpha following the count
const QColor kOverlayFigure(0x5A, 0x28, 0x00);

}  // namespace

void TTab::SetCellOverlay(std::vector<int> counts, int columns) {
  overlay_ = std::move(counts);
  overlayColumns_ = std::max(columns, 1);
  overlayMax_ =
      overlay_.empty() ? 0 : std::max(0, *std::max_element(overlay_.begin(), overlay_.end()));
  Redraw();
}

void TTab::DrawCellOverlay(QPainter& p) {
  if (overlay_.empty() || overlayMax_ <= 0) return;
  const TableLayout& l = table_;
  const int rows = static_cast<int>(overlay_.size()) / overlayColumns_;
  const int c2 = std::min(l.firstColumn + l.visibleColumns, overlayColumns_);
  const int r2 = std::min(l.firstRow + l.visibleRows, rows);
  p.save();
  QFont figures = font();
  figures.setPixelSize(std::clamp(l.cellHeight * 30 / 100, 7, 10));
  p.setFont(figures);
  for (int r = l.firstRow; r < r2; ++r)
    for (int c = l.firstColumn; c < c2; ++c) {
      const int n = overlay_[static_cast<size_t>(r * overlayColumns_ + c)];
      if (n <= 0) continue;
      // Square root: a cell visited a few times still shows beside the busiest one.
      const double f = std::sqrt(static_cast<double>(n) / overlayMax_);
      QColor shade = kOverlayShade;
      shade.setAlpha(static_cast<int>(40 + 150 * f));
      const QRect cr = ValueRect(c, r);
      p.fillRect(cr.adjusted(1, 1, 0, 0), shade);
      p.setPen(kOverlayFigure);
      p.drawText(cr.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop, QString::number(n));
    }
  p.restore();
}

QString TTab::OverlayText(int column, int row) const {
  if (overlay_.empty() || column < 0 || row < 0 || column >= overlayColumns_) return {};
  const size_t i =
      static_cast<size_t>(row) * static_cast<size_t>(overlayColumns_) + static_cast<size_t>(column);
  if (i >= overlay_.size()) return {};
  // Screen readers hear the figure the picture prints in the cell.
  return QStringLiteral(", ") +
         Lang("###hit count %1##Trefferzahl %1##počet zásahů %1").arg(overlay_[i]);
}

}  // namespace ravset::mapeditor
