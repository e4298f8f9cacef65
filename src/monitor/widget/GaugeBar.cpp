#include "monitor/widget/GaugeBar.h"

#include <QPainter>

#include "monitor/model/LiveDecoder.h"

namespace ravset::monitor {

GaugeBar::GaugeBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  // Opaque, so a new value repaints the bar alone and not the group around it (the opaque
  // paint attribute by itself does not keep the group out).
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(true);
}

void GaugeBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const QRect outer = rect();
  p.fillRect(outer, pal.color(QPalette::Mid));
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  p.fillRect(inner, pal.color(QPalette::Base));
  const int fill = GaugeFillWidth(value() - minimum(), maximum() - minimum(), inner.width());
  if (fill > 0)
    p.fillRect(QRect(inner.left(), inner.top(), fill, inner.height()),
               pal.color(QPalette::Highlight));
}

}  // namespace ravset::monitor
