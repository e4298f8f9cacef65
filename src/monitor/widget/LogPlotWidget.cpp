/*
 * Draws a LogSeries as kStripCount stacked strips that share one time axis, and handles zoom, pan
 * and cursor input on it. SetSeries computes each strip's value range once and resets the view.
 * Each paint reduces every series to one min/max Column per pixel through ReduceColumns, using
 * columns_ and points_, which resizeEvent sizes. view_ is the visible time window in milliseconds
 * and changes only through ZoomView and PanView. cursor_ is a sample index or -1; cursor moves
 * made by the user emit CursorMoved, and SetCursorSample emits nothing. The series must stay alive
 * while it is set.
 */
#include "monitor/widget/LogPlotWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "monitor/widget/ViewerStyle.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {
// Vertical gap in pixels between neighbouring strip bands, passed to StripBand.
constexpr double kGap = 6;
}

LogPlotWidget::LogPlotWidget(QWidget* parent) : QWidget(parent) {
  setObjectName("LogPlot");
  setFocusPolicy(Qt::StrongFocus);
  // paintEvent fills the whole rectangle with the window brush first, so Qt does not need to erase
  // the widget before painting.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, mouseMoveEvent arrives only while a button is held, which is when panning or
  // cursor dragging happens.
  setMouseTracking(false);
}

void LogPlotWidget::SetSeries(const LogSeries* series) {
  series_ = series;
  // The old cursor index may not exist in the new series.
  cursor_ = -1;
  for (int s = 0; s < kStripCount; ++s) {
    // A strip with no finite value (no series, or only NaN samples) keeps lo at +inf and hi at
    // -inf, and NiceRange gets them as they are.
    double lo = INFINITY, hi = -INFINITY;
    for (int8_t k : Strips()[static_cast<size_t>(s)].series) {
      // A negative entry marks an unused slot; with a null series every slot is skipped.
      if (k < 0 || !series) continue;
      for (float v : series->values[static_cast<size_t>(k)]) {
        if (std::isnan(v)) continue;
        lo = std::min(lo, static_cast<double>(v));
        hi = std::max(hi, static_cast<double>(v));
      }
    }
    // Engine speed and servo read best from zero.
    if (s == 0 || s == 5) lo = std::min(lo, 0.0);
    // Step strips show on/off states and always use 0..1, whatever the samples hold.
    ranges_[static_cast<size_t>(s)] =
        Strips()[static_cast<size_t>(s)].steps ? Range{0, 1} : NiceRange(lo, hi);
  }
  ShowAll();
}

void LogPlotWidget::ShowAll() {
  // The span is at least 100 ms, so with no series or a very short recording the axis still covers
  // 0..100 ms.
  view_ = {0, std::max<double>(series_ ? static_cast<double>(series_->EndMs()) : 0, 100.0)};
  update();
}

void LogPlotWidget::ZoomBy(double factor) {
  if (!series_) return;
  // Zooming centres on the cursor's time when a cursor is set, otherwise on the middle of the
  // view; the + key passes 0.5 and the - key passes 2.
  const double centre = cursor_ >= 0
                            ? static_cast<double>(series_->timeMs[static_cast<size_t>(cursor_)])
                            : (view_.t0 + view_.t1) / 2;
  view_ = ZoomView(view_, centre, factor, static_cast<double>(series_->EndMs()));
  update();
}

void LogPlotWidget::SetCursorSample(int sample) {
  // Any index at or past the end, or any index when no series is set, clears the cursor.
  if (!series_ || sample >= series_->Count()) sample = -1;
  if (sample == cursor_) return;
  cursor_ = sample;
  // Keep the cursor in sight while playback moves it.
  if (cursor_ >= 0) {
    const double t = static_cast<double>(series_->timeMs[static_cast<size_t>(cursor_)]);
    // The view is shifted so the cursor lands in the middle. Example: view 0..10000 ms with the
    // cursor at 15000 ms shifts by 10000 to 10000..20000, and PanView bounds it by the series end.
    if (t < view_.t0 || t > view_.t1)
      view_ = PanView(view_, t - (view_.t0 + view_.t1) / 2, static_cast<double>(series_->EndMs()));
  }
  update();
}

QRectF LogPlotWidget::PlotArea() const {
  const QFontMetricsF fm(font());
  // The left margin holds the tick labels, which DrawStrip right-aligns up to 5 px left of the
  // plot.
  const double left = fm.horizontalAdvance(QStringLiteral("00000.0")) + 10;
  const double bottom = fm.height() * 1.6 + 4;
  // Both sides are at least 10 px, so a tiny widget still gets a non-empty plot area.
  return QRectF(left, 4, std::max(10.0, width() - left - 10),
                std::max(10.0, height() - bottom - 4));
}

void LogPlotWidget::resizeEvent(QResizeEvent*) {
  // One Column per pixel of widget width; points_ can take a max and a min point for each column.
  const size_t cols = static_cast<size_t>(std::max(1, width()));
  columns_.resize(cols);
  points_.reserve(2 * cols + 2);
}

void LogPlotWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const QRectF area = PlotArea();
  if (!series_ || series_->Count() == 0) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter,
               QString::fromUtf8(text::ResolveLangText(
                   "###No live records##Keine Live-Daten##Žádné živé záznamy")));
    return;
  }
  // Resizes the buffers when painting happens before any resize or with an area wider than the
  // buffer.
  if (columns_.size() < static_cast<size_t>(area.width())) resizeEvent(nullptr);
  for (int s = 0; s < kStripCount; ++s)
    DrawStrip(p, s, StripBand(s, kStripCount, area.top(), area.height(), kGap), area);
  DrawTimeAxis(p, area);
  if (cursor_ >= 0) {
    const double x =
        XOfTime(view_, static_cast<double>(series_->timeMs[static_cast<size_t>(cursor_)]),
                area.left(), area.width());
    // The cursor line is drawn only while the cursor's time lies inside the plot horizontally.
    if (x >= area.left() && x <= area.right()) {
      p.setPen(QPen(colours::kCursor, 1.5));
      p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
  }
}

void LogPlotWidget::DrawStrip(QPainter& p, int strip, const Band& band, const QRectF& area) {
  const Strip& st = Strips()[static_cast<size_t>(strip)];
  const Range& r = ranges_[static_cast<size_t>(strip)];
  const QRectF box(area.left(), band.top, area.width(), band.bottom - band.top);
  p.fillRect(box, colours::kStripBack);
  const QFontMetricsF fm(font());
  // The title has a row of its own, so it never hides the top of a trace or the first lane.
  const Band traces = TraceBand(band, fm.height() + 4);
  const QRectF plot(box.left(), traces.top, box.width(), traces.bottom - traces.top);
  // Maps r.lo to the plot bottom and r.hi to the top. Example: range 0..6000 on a plot 100 px high
  // with its bottom at 200 puts 3000 at y 150.
  auto yOf = [&](double v) { return plot.bottom() - (v - r.lo) * plot.height() / (r.hi - r.lo); };
  // The column count is limited to the strip's pixel width, so the span never runs past the buffer
  // or the box.
  const size_t cols = std::min(columns_.size(), static_cast<size_t>(std::max(1.0, box.width())));
  const std::span<Column> columns(columns_.data(), cols);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (!st.steps) {
    double ticks[8];
    // About one tick per 1.8 text heights, and at least one.
    const int n =
        NiceTicks(r, std::max(1, static_cast<int>(plot.height() / (fm.height() * 1.8))), ticks);
    for (int i = 0; i < n; ++i) {
      const double y = yOf(ticks[i]);
      p.setPen(colours::kGrid);
      p.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
      // Labels stay inside their strip so neighbouring strips never share one.
      if (y - fm.height() / 2 < box.top() - 1 || y + fm.height() / 2 > box.bottom() + 1) continue;
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(QRectF(0, y - fm.height() / 2, box.left() - 5, fm.height()),
                 Qt::AlignRight | Qt::AlignVCenter, QString::number(ticks[i], 'g', 6));
    }
  }
  p.save();
  // Clipping keeps traces outside the range off the neighbouring strips; restore below removes the
  // clip.
  p.setClipRect(box);
  int lane = 0;
  for (int8_t k : st.series) {
    // The first negative entry ends the strip's series list.
    if (k < 0) break;
    // Fills each pixel column with the min, the max and an any flag for the samples that fall
    // inside the view.
    ReduceColumns(series_->timeMs, series_->values[static_cast<size_t>(k)], view_, columns);
    const QColor colour = colours::Series(k);
    if (st.steps) {
      // One lane per output, filled where it was on.
      const double h = plot.height() / 4;
      const double top = plot.top() + lane * h;
      // A state holds until the next sample, also across columns without one.
      const auto& values = series_->values[static_cast<size_t>(k)];
      // The state at the view's start is taken from the sample at t0, so a run that began left of
      // the view is filled from the left edge.
      bool held = values[static_cast<size_t>(SampleAt(*series_, view_.t0))] > 0.5f;
      size_t runStart = 0;
      bool on = false;
      // The loop runs one step past the last column, where now is false, so a run still open at
      // the right edge is closed. Example: columns 3 to cols-1 on gives one fill from x 3 with
      // width cols-3.
      for (size_t c = 0; c <= cols; ++c) {
        // A column without samples keeps the previous state.
        if (c < cols && columns[c].any) held = columns[c].max > 0.5f;
        const bool now = c < cols && held;
        if (now && !on) runStart = c;
        if (!now && on)
          p.fillRect(QRectF(box.left() + runStart, top + 2, c - runStart, h - 4), colour);
        on = now;
      }
      p.setPen(colours::kGrid);
      p.drawLine(QPointF(box.left(), top + h), QPointF(box.right(), top + h));
    } else {
      points_.clear();
      for (size_t c = 0; c < cols; ++c) {
        if (!columns[c].any) continue;
        const double x = box.left() + c + 0.5;
        points_.emplace_back(x, yOf(columns[c].max));
        // A second point is added only where the column's min and max differ, which draws that
        // column's vertical span.
        if (columns[c].min != columns[c].max) points_.emplace_back(x, yOf(columns[c].min));
      }
      // Dense traces (a min/max span in most columns) go through the fast one-pixel line
      // rasteriser; smoothing pays off only where single samples are joined.
      const bool sparse = points_.size() < cols;
      p.setPen(QPen(colour, sparse ? 1.4 : 1.0));
      p.setRenderHint(QPainter::Antialiasing, sparse);
      p.drawPolyline(points_.data(), static_cast<int>(points_.size()));
      p.setRenderHint(QPainter::Antialiasing, false);
    }
    ++lane;
  }
  p.restore();
  p.setPen(colours::kFrame);
  p.drawRect(box);
  // Title with a key of the series colours, top left inside the strip.
  const QString title = QString::fromUtf8(text::ResolveLangText(st.title));
  QRectF t(box.left() + 6, box.top() + 2, fm.horizontalAdvance(title) + 8, fm.height());
  // The white backdrop is widened by 64 px (four key swatches at 16 px) whenever the strip has a
  // second series.
  p.fillRect(t.adjusted(-3, 0, 3 + 16 * (st.series[1] >= 0 ? 4 : 0), 0),
             QColor(255, 255, 255, 215));
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(t, Qt::AlignLeft | Qt::AlignVCenter, title);
  if (st.series[1] >= 0) {
    double x = t.right() + 2;
    for (int8_t k : st.series) {
      if (k < 0) break;
      // Each key is a 12 by 4 px swatch in the series colour, placed 16 px apart.
      p.fillRect(QRectF(x, t.center().y() - 2, 12, 4), colours::Series(k));
      x += 16;
    }
  }
}

void LogPlotWidget::DrawTimeAxis(QPainter& p, const QRectF& area) {
  const QFontMetricsF fm(font());
  // Ticks are chosen in seconds, then turned back to milliseconds for XOfTime.
  const Range secs{view_.t0 / 1000, view_.t1 / 1000};
  double ticks[16];
  const int n = NiceTicks(
      secs, std::max(2, static_cast<int>(area.width() / (fm.horizontalAdvance("0000.0 s") * 1.6))),
      ticks);
  p.setPen(palette().color(QPalette::WindowText));
  for (int i = 0; i < n; ++i) {
    const double x = XOfTime(view_, ticks[i] * 1000, area.left(), area.width());
    p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
    const QString label = QString::number(ticks[i], 'g', 7) + QStringLiteral(" s");
    p.drawText(QRectF(x - 60, area.bottom() + 4, 120, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               label);
  }
}

void LogPlotWidget::MoveCursorTo(double x) {
  if (!series_ || series_->Count() == 0) return;
  const QRectF area = PlotArea();
  // SampleAt picks the sample for the time under x; the signal goes out only when that sample
  // differs from the current cursor.
  const int sample = SampleAt(*series_, TimeOfX(view_, x, area.left(), area.width()));
  if (sample == cursor_) return;
  cursor_ = sample;
  update();
  emit CursorMoved(sample);
}

void LogPlotWidget::wheelEvent(QWheelEvent* e) {
  if (!series_) return;
  const QRectF area = PlotArea();
  const double centre = TimeOfX(view_, e->position().x(), area.left(), area.width());
  const double steps = e->angleDelta().y() / 120.0;
  // One wheel notch is 120 units; a notch away from the user multiplies by 0.8 and one towards the
  // user by 1.25, so two notches away give 0.64.
  view_ = ZoomView(view_, centre, std::pow(0.8, steps), static_cast<double>(series_->EndMs()));
  update();
  e->accept();
}

void LogPlotWidget::mousePressEvent(QMouseEvent* e) {
  // Right, middle, or Shift with the left button starts a pan; the left button alone moves the
  // cursor.
  if (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton ||
      (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier))) {
    panning_ = true;
    panFromX_ = e->position().x();
    // The view at the press is kept, and each move is computed from it, so rounding does not build
    // up over a drag.
    panFrom_ = view_;
    setCursor(Qt::ClosedHandCursor);
  } else if (e->button() == Qt::LeftButton) {
    MoveCursorTo(e->position().x());
  }
}

void LogPlotWidget::mouseMoveEvent(QMouseEvent* e) {
  if (panning_ && series_) {
    const QRectF area = PlotArea();
    // Pixels dragged times milliseconds per pixel of the starting view. Example: a span of 10000
    // ms over 1000 px dragged 100 px left gives +1000 ms.
    const double dt = (panFromX_ - e->position().x()) * panFrom_.Span() / area.width();
    view_ = PanView(panFrom_, dt, static_cast<double>(series_->EndMs()));
    update();
  } else if (e->buttons() & Qt::LeftButton) {
    MoveCursorTo(e->position().x());
  }
}

void LogPlotWidget::mouseReleaseEvent(QMouseEvent*) {
  if (panning_) unsetCursor();
  panning_ = false;
}

void LogPlotWidget::keyPressEvent(QKeyEvent* e) {
  // Without data, keys pass to QWidget's handler.
  if (!series_ || series_->Count() == 0) return QWidget::keyPressEvent(e);
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // From no cursor (-1), both arrows give 0 after clamping, so the first press puts the cursor
      // on the first sample.
      const int next =
          std::clamp(cursor_ + (e->key() == Qt::Key_Left ? -1 : 1), 0, series_->Count() - 1);
      SetCursorSample(next);
      // Sent here because SetCursorSample sends no signal.
      emit CursorMoved(next);
      break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      ZoomBy(0.5);
      break;
    case Qt::Key_Minus:
      ZoomBy(2);
      break;
    case Qt::Key_Home:
      ShowAll();
      break;
    default:
      QWidget::keyPressEvent(e);
  }
}

}  // namespace ravset::monitor
