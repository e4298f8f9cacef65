// A flat gauge: the live panel's engine speed and load bars. The style's progress bar paints
// gradients and outlines on every value; this one fills two rectangles, and stays a
// QProgressBar so screen readers and tests read its value as before.
#pragma once

#include <QProgressBar>

namespace ravset::monitor {

class GaugeBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit GaugeBar(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace ravset::monitor
