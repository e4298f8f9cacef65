// How often the engine ran in each cell of an advance map, as a heat grid with the counts:
// RPM columns across, load rows down, the cell under the viewer's cursor outlined.
#pragma once

#include <QWidget>

#include "monitor/model/LogPlot.h"

namespace ravset::monitor {

class HitMapWidget : public QWidget {
  Q_OBJECT

 public:
  explicit HitMapWidget(QWidget* parent = nullptr);
  void SetGrid(const HitGrid& grid);
  // The cell to outline, -1 for none.
  void SetCursorCell(int row, int col);
  const HitGrid& Grid() const { return grid_; }
  QSize sizeHint() const override { return {460, 360}; }
  QSize minimumSizeHint() const override { return {260, 200}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool event(QEvent* e) override;

 private:
  QRectF Area() const;
  QRectF Cell(const QRectF& area, int row, int col) const;

  HitGrid grid_;
  int cursorRow_ = -1, cursorCol_ = -1;
};

}  // namespace ravset::monitor
