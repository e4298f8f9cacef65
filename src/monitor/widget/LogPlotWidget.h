// The recorded live values as strips of plots over one time axis, drawn by hand: each series is
// reduced to one min/max span per pixel column, so a frame costs the same for any length.
// Wheel zooms around the mouse, dragging with Shift or the right button pans, a click or a
// drag with the left button moves the cursor; arrow keys step the cursor, +/- zoom, Home shows
// all.
#pragma once

#include <QWidget>
#include <vector>

#include "monitor/model/LogPlot.h"

namespace ravset::monitor {

class LogPlotWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LogPlotWidget(QWidget* parent = nullptr);
  // The series stay owned by the caller.
  void SetSeries(const LogSeries* series);
  // Sample under the cursor (-1 none); moving it here sends no signal.
  void SetCursorSample(int sample);
  int CursorSample() const { return cursor_; }
  void ZoomBy(double factor);
  void ShowAll();
  const TimeView& View() const { return view_; }
  QSize sizeHint() const override { return {720, 520}; }
  QSize minimumSizeHint() const override { return {320, 300}; }

 signals:
  void CursorMoved(int sample);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  QRectF PlotArea() const;
  void MoveCursorTo(double x);
  void DrawStrip(class QPainter& p, int strip, const Band& band, const QRectF& area);
  void DrawTimeAxis(QPainter& p, const QRectF& area);

  const LogSeries* series_ = nullptr;
  TimeView view_;
  std::array<Range, kStripCount> ranges_{};
  int cursor_ = -1;
  // Per-frame buffers sized with the widget, so painting allocates nothing.
  std::vector<Column> columns_;
  std::vector<QPointF> points_;
  bool panning_ = false;
  double panFromX_ = 0;
  TimeView panFrom_;
};

}  // namespace ravset::monitor
