/*
 * Builds the pick-up monitor's picture as fixed arrays of lines, boxes, texts and circles from a
 * CMonPickup capture, a MonView and the mouse, and answers mouse hits on dimension labels. Angles
 * map to pixels through XOf and AngleAt around originX, scaled by the monitor's range and zoomX.
 * BuildPicture clears the Picture, then appends band, axis, ignitions, curves, grid, edges,
 * dimensions, trace names and speed in that order, and any add past an array's capacity is
 * dropped. LabelOf places dimension labels both for drawing and for hit-testing, so the two agree.
 */
#include "monitor/model/MonPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "monitor/model/MonColors.h"

namespace ravset::monitor {

namespace {

constexpr int kMinAxisGap = 64;   // pixels between axis labels
constexpr int kLabelRise = 20;    // dimension label above its line
constexpr int kDegreeRadius = 2;  // the small circle standing for a degree sign
constexpr int kArrowLength = 10;  // dimension arrow heads
constexpr int kArrowSpread = 3;

// Clamping to ±1e6 before rounding keeps angles far off screen at high zoom from overflowing int.
int Px(double x) {
  return static_cast<int>(std::lround(std::clamp(x, -1e6, 1e6)));
}

// Bundles the references every drawing step needs; left and right are the inner edges of the
// margins.
struct Frame {
  const CMonPickup& mon;
  const MonView& v;
  const TextMeasure& tm;
  Picture& out;
  int left, right;
  double X(double angle) const { return XOf(v, mon, angle); }
  bool Inside(double x) const { return x >= left && x <= right; }
};

// A text followed by a small circle as degree sign.
void DegreeText(const Frame& f, int x, int y, uint8_t ink, const char* text) {
  // The degree circle is added only when the text was stored, and it sits one radius plus one
  // pixel past the measured text width.
  if (!f.out.Text(x, y, ink, InkNone, AlignLeft, "%s", text)) return;
  f.out.Circle(x + f.tm.Width(text) + kDegreeRadius + 1, y + kDegreeRadius + 2, kDegreeRadius, ink);
}

void Band(const Frame& f) {
  // With no events the band is skipped.
  if (f.mon.EventCount() == 0) return;
  // The band runs from angle 0 to the monitor's span, clipped to just outside the picture, and
  // fills down to the axis row.
  const int x0 = Px(std::max(f.X(0), -1.0));
  const int x1 = Px(std::min(f.X(f.mon.Span()), f.v.width + 1.0));
  if (x1 > x0) f.out.Rect(x0, 0, x1 - x0, kRowAxis, InkBandFill, InkBandBorder);
}

void Ignitions(const Frame& f, int capture) {
  for (int i = 0; i < capture; ++i) {
    if (!f.mon.IsIgnition(i)) continue;
    const double xd = f.X(f.mon.Event(i).angle);
    if (!f.Inside(xd)) continue;
    const int x = Px(xd);
    // A vertical stroke plus two slanted strokes from its bottom up to kRowArrowHead, 8 px to each
    // side, form an arrow pointing down.
    f.out.Line(x, kRowIgnitionTop, x, kRowIgnitionBottom, 3, RoleIgnition);
    f.out.Line(x, kRowIgnitionBottom, x - 8, kRowArrowHead, 3, RoleIgnition);
    f.out.Line(x, kRowIgnitionBottom, x + 8, kRowArrowHead, 3, RoleIgnition);
    for (int ch = 1; ch <= 4; ++ch) {
      // Flag bits 4 to 7 select channels 1 to 4 (ch 1 tests 1 << 4). Synchronized labels stack 15
      // px apart per channel; otherwise every channel's time label goes to the top row.
      if ((f.mon.Event(i).flags & (1u << (3 + ch))) == 0) continue;
      char text[40];
      if (f.mon.Synchronized()) {
        std::snprintf(text, sizeof text, "CH%i=%.1f", ch, f.mon.Event(i).angle);
        DegreeText(f, x + 10, kRowIgnitionTop + 15 * (ch - 1), RoleIgnition, text);
      } else {
        f.out.Text(x + 10, kRowIgnitionTop, RoleIgnition, InkNone, AlignLeft, "%.1fms",
                   AngleToMs(f.mon.Event(i).angle, f.mon.Rpm()));
      }
    }
  }
}

// One pick-up's curve; each in its own pass so that the window paints long runs of one pen.
void Curve(const Frame& f, int capture, uint32_t bit, int high, int low, uint8_t ink) {
  // Segment i runs from event i to event i + 1 at the level of the pick-up bit at event i.
  // Clamping to the margins collapses off-screen segments to zero width, and b <= a skips them.
  for (int i = 0; i + 1 < capture; ++i) {
    const double a = std::clamp(f.X(f.mon.Event(i).angle), 1.0 * f.left, 1.0 * f.right);
    const double b = std::clamp(f.X(f.mon.Event(i + 1).angle), 1.0 * f.left, 1.0 * f.right);
    if (b <= a) continue;
    const int y = f.mon.Event(i).flags & bit ? high : low;
    f.out.Line(Px(a), y, Px(b), y, 2, ink);
  }
}

void Curves(const Frame& f, int capture) {
  Curve(f, capture, kFlagPickup1, kRowCurve1High, kRowCurve1Low, RoleCurve1);
  Curve(f, capture, kFlagPickup2, kRowCurve2High, kRowCurve2Low, RoleCurve2);
}

void Grid(const Frame& f, int capture) {
  // Pick-up changes get a full-height grid line; ignitions get one from the ignition arrow down to
  // the grid bottom.
  for (int i = 1; i < capture; ++i) {
    const double xd = f.X(f.mon.Event(i).angle);
    if (!f.Inside(xd)) continue;
    const int x = Px(xd);
    if (f.mon.IsPickup1Change(i) || f.mon.IsPickup2Change(i))
      f.out.Line(x, kRowGridTop, x, kRowGridBottom, 1, RoleGrid);
    if (f.mon.IsIgnition(i)) f.out.Line(x, kRowIgnitionBottom, x, kRowGridBottom, 1, RoleGrid);
  }
}

// The strokes of one kind of edge (one pen), where the pick-up goes `high` or low.
void EdgeStrokes(const Frame& f, int capture, bool second, bool high, uint8_t ink) {
  const uint32_t bit = second ? kFlagPickup2 : kFlagPickup1;
  const int top = second ? kRowCurve2High : kRowCurve1High;
  const int bottom = second ? kRowCurve2Low : kRowCurve1Low;
  for (int i = 1; i < capture; ++i) {
    const bool change = second ? f.mon.IsPickup2Change(i) : f.mon.IsPickup1Change(i);
    // high picks rising edges (bit set at the change) or falling ones, so each pen is drawn in its
    // own pass.
    if (!change || ((f.mon.Event(i).flags & bit) != 0) != high) continue;
    const double xd = f.X(f.mon.Event(i).angle);
    if (f.Inside(xd)) f.out.Line(Px(xd), top, Px(xd), bottom, 5, ink);
  }
}

void Edges(const Frame& f, int capture) {
  EdgeStrokes(f, capture, false, true, RoleRise1);
  EdgeStrokes(f, capture, false, false, RoleFall1);
  EdgeStrokes(f, capture, true, true, RoleRise2);
  EdgeStrokes(f, capture, true, false, RoleFall2);
}

// Label text of a dimension (without its degree circle).
void DimensionText(const CMonPickup& mon, const Dimension& d, char* out, int size) {
  // The value is negative when the end is a mark but the start is not. Start 10 and end 25 give
  // "15.0 " when synchronized, with the trailing space measured as part of the text; otherwise the
  // difference is converted to ms at the current rpm.
  const bool minus = (d.startType & kFlagMarks) == 0 && (d.endType & kFlagMarks) != 0;
  const double diff = d.end - d.start;
  if (mon.Synchronized())
    std::snprintf(out, static_cast<size_t>(size), minus ? "-%.1f " : "%.1f ", diff);
  else
    std::snprintf(out, static_cast<size_t>(size), minus ? "-%.1fms" : "%.1fms",
                  AngleToMs(diff, mon.Rpm()));
}

struct LabelBox {
  int left, top, width;
};
LabelBox LabelOf(const CMonPickup& mon, const MonView& v, const TextMeasure& tm, const Dimension& d,
                 char* text, int size) {
  DimensionText(mon, d, text, size);
  const int w = tm.Width(text);
  // The label is centred between the two ends and sits kLabelRise pixels above the dimension line.
  const int centre = Px((XOf(v, mon, d.start) + XOf(v, mon, d.end)) / 2);
  return {centre - w / 2, d.y - kLabelRise, w};
}

void DimensionEnd(const Frame& f, int x, int y, uint32_t type, int inward) {
  const bool mark = (type & kFlagMarks) != 0;
  // An end that is neither a mark nor an ignition counts as a pick-up change and, above curve 1,
  // gets an extension line down to curve 1's high row.
  const bool pickupChange = !mark && (type & kFlagIgnitions) == 0;
  if (y < kRowCurve1High && pickupChange)
    f.out.Line(x, y - 5, x, kRowCurve1High, 1, RoleDimensions);
  // A non-mark end below curve 2 gets an extension line up to curve 2's low row.
  if (y > kRowCurve2Low && !mark) f.out.Line(x, y + 5, x, kRowCurve2Low, 1, RoleDimensions);
  if (mark) {
    f.out.Line(x, y - 5, x, y + 5, 1, RoleDimensions);
  } else {
    // The arrowhead points inward: +1 at the start, -1 at the end, each stroke 10 px long and 3 px
    // up or down.
    f.out.Line(x, y, x + inward * kArrowLength, y - kArrowSpread, 1, RoleDimensions);
    f.out.Line(x, y, x + inward * kArrowLength, y + kArrowSpread, 1, RoleDimensions);
  }
}

void DrawDimension(const Frame& f, const Dimension& d) {
  const int x1 = Px(f.X(d.start));
  const int x2 = Px(f.X(d.end));
  f.out.Line(x1, d.y, x2, d.y, 1, RoleDimensions);
  DimensionEnd(f, x1, d.y, d.startType, +1);
  DimensionEnd(f, x2, d.y, d.endType, -1);
  char text[40];
  const LabelBox box = LabelOf(f.mon, f.v, f.tm, d, text, sizeof text);
  if (f.mon.Synchronized())
    DegreeText(f, box.left, box.top, RoleDimensions, text);
  else
    f.out.Text(box.left, box.top, RoleDimensions, InkNone, AlignLeft, "%s", text);
}

void Dimensions(const Frame& f, const MouseState& m) {
  for (int k = 0; k < f.mon.DimensionCount(); ++k) DrawDimension(f, f.mon.DimensionAt(k));
  Dimension preview;
  // While the left button is held, a preview runs from the press point to the current mouse, drawn
  // only if MakeDimension accepts it.
  if (m.leftHeld && f.mon.MakeDimension(AngleAt(f.v, f.mon, m.pressX), m.pressY,
                                        AngleAt(f.v, f.mon, m.x), m.y, &preview))
    DrawDimension(f, preview);
}

void Axis(const Frame& f) {
  // Without synchronization but with rpm at or below 0, ms cannot be computed, so the axis stays
  // in degrees.
  const bool degrees = f.mon.Synchronized() || f.mon.Rpm() <= 0;
  const double unit = degrees ? 1.0 : AngleToMs(1.0, f.mon.Rpm());  // axis units per degree
  const double ppd = PixelsPerDegree(f.v, f.mon);
  // ppd / unit is pixels per axis unit. Synchronized at 2 px per degree, 30 gives 60 < 64 and 45
  // gives 90, so the step is 45.
  const double step = AxisStep(ppd / unit, degrees);
  f.out.Line(f.left, kRowAxis, f.right, kRowAxis, 1, InkAxis);
  // first and last are tick indices, so tick k lies at angle k * step / unit.
  const double first = std::ceil(AngleAt(f.v, f.mon, f.left) * unit / step);
  const double last = std::floor(AngleAt(f.v, f.mon, f.right) * unit / step);
  const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
  // The loop leaves at least eight line slots free for the steps drawn after the axis.
  for (double k = first; k <= last && f.out.lineCount < Picture::kLines - 8; ++k) {
    const int x = Px(f.X(k * step / unit));
    f.out.Line(x, kRowAxis, x, kRowAxis + 5, 1, InkAxis);
    // -0.0 == 0 is true, so a negative zero is replaced by positive 0.
    const double value = k * step == 0 ? 0.0 : k * step;  // no "-0"
    f.out.Text(x, kRowAxis + 7, InkAxis, InkNone, AlignCentre, "%.*f", decimals, value);
  }
  f.out.Text(f.right, kRowAxis - 4 - f.tm.Height(), InkAxis, InkNone, AlignRight, "%s",
             degrees ? "crank angle [\xC2\xB0]" : "time [ms]");
}

void TraceNames(const Frame& f) {
  // Under each trace's low row, on black so that grid lines do not cross the letters.
  const int x = f.right - 4;
  f.out.Text(x, kRowIgnitionBottom + 4, RoleIgnition, InkBackground, AlignRight, "Ignition");
  f.out.Text(x, kRowCurve1Low + 4, RoleCurve1, InkBackground, AlignRight, "Pick-up 1");
  f.out.Text(x, kRowCurve2Low + 4, RoleCurve2, InkBackground, AlignRight, "Pick-up 2");
}

void Speed(const Frame& f) {
  // The same text is drawn on a black background when synchronized and on the no-synchro red
  // otherwise.
  if (f.mon.Synchronized())
    f.out.Text(1, 1, InkText, InkBackground, AlignLeft, "RPM=%.1f (synchro)", f.mon.Rpm());
  else
    f.out.Text(1, 1, InkText, InkNoSynchro, AlignLeft, "RPM=%.1f (no synchro)", f.mon.Rpm());
}

}  // namespace

int FixedWidthText::Width(const char* text) const {
  // Width is character count times the fixed width: "15.0 " at 7 px gives 35.
  return w_ * static_cast<int>(std::strlen(text));
}

// ---- view

double DefaultOriginX(int width, int margin) {
  // Integer arithmetic: width 800 and margin 20 give 20 + 760 * 25 / 100 = 210.
  return margin + (width - 2 * margin) * 25 / 100;
}

bool ResizeView(MonView& v, int width, int height) {
  // The size is raised to the minimum before comparing, so repeated tiny sizes do not count as
  // changes.
  width = std::max(width, v.margin + 10);
  height = std::max(height, 25);
  if (width == v.width && height == v.height) return false;
  v.width = width;
  v.height = height;
  // Any real size change resets the origin, even when zoomed.
  v.originX = DefaultOriginX(width, v.margin);
  return true;
}

void PrepareView(MonView& v) {
  // At zoomX 1 any horizontal pan is undone before each picture.
  if (v.zoomX == 1) v.originX = DefaultOriginX(v.width, v.margin);
}

double PixelsPerDegree(const MonView& v, const CMonPickup& mon) {
  // At zoom 1 the full width covers the monitor's range: a range of 720 degrees over 800 px gives
  // about 1.11 px per degree.
  return v.width / (mon.RangeEnd() - mon.RangeStart()) * v.zoomX;
}

double XOf(const MonView& v, const CMonPickup& mon, double angle) {
  return v.originX + angle * PixelsPerDegree(v, mon);
}

double AngleAt(const MonView& v, const CMonPickup& mon, double x) {
  return (x - v.originX) / PixelsPerDegree(v, mon);
}

void WheelZoom(MonView& v, const CMonPickup& mon, int notches, bool shift, bool ctrl, int mouse_x) {
  if (notches == 0) return;
  // Each notch doubles or halves the zoom: 2 notches give ×4, -1 gives ×0.5.
  const double factor = std::pow(2.0, notches);
  // The angle under the mouse is taken before zooming, and the origin is recomputed afterwards so
  // that angle stays at mouse_x.
  const double angle = AngleAt(v, mon, mouse_x);
  if (!ctrl) v.zoomX = std::clamp(v.zoomX * factor, kZoomMin, kZoomMax);
  if (!shift) v.zoomY = std::clamp(v.zoomY * factor, kZoomMin, kZoomMax);
  v.originX = mouse_x - angle * PixelsPerDegree(v, mon);
}

void PanView(MonView& v, int dx, int dy) {
  // Both origins move in pixels; PrepareView undoes the X part while zoomX is 1.
  v.originX += dx;
  v.originY += dy;
}

double AxisStep(double pixels_per_unit, bool degrees) {
  static constexpr double kDegreeSteps[] = {0.1, 0.2, 0.5, 1,   2,   5,   10,  15,
                                            30,  45,  90,  180, 360, 720, 1440};
  if (degrees) {
    // Returns the first listed step whose pixel gap reaches kMinAxisGap, else the largest.
    for (double s : kDegreeSteps)
      if (s * pixels_per_unit >= kMinAxisGap) return s;
    return kDegreeSteps[std::size(kDegreeSteps) - 1];
  }
  // 1-2-5 steps from 0.001 upward, with the first that reaches the gap winning.
  for (int e = -3; e < 27; ++e) {
    const double s = std::pow(10.0, e);
    for (double m : {1.0, 2.0, 5.0})
      if (m * s * pixels_per_unit >= kMinAxisGap) return m * s;
  }
  return 1e27;
}

// ---- picture

void Picture::Line(int x1, int y1, int x2, int y2, int width, uint8_t ink) {
  // Lines past kLines are dropped without notice; Rect and Circle below do the same.
  if (lineCount < kLines) lines[lineCount++] = {x1, y1, x2, y2, static_cast<uint8_t>(width), ink};
}

void Picture::Rect(int x, int y, int w, int h, uint8_t fill, uint8_t border) {
  if (rectCount < kRects) rects[rectCount++] = {x, y, w, h, fill, border};
}

PicText* Picture::Text(int x, int y, uint8_t ink, uint8_t background, uint8_t align,
                       const char* fmt, ...) {
  // When full, no text is stored and null tells the caller to skip its degree circle. vsnprintf
  // cuts longer texts to 39 characters.
  if (textCount >= kTexts) return nullptr;
  PicText& t = texts[textCount++];
  t.x = x;
  t.y = y;
  t.ink = ink;
  t.background = background;
  t.align = align;
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(t.text, sizeof t.text, fmt, args);
  va_end(args);
  return &t;
}

void Picture::Circle(int x, int y, int r, uint8_t ink) {
  if (circleCount < kCircles) circles[circleCount++] = {x, y, r, ink};
}

void BuildPicture(const CMonPickup& mon, const MonView& v, const MouseState& m,
                  const TextMeasure& tm, Picture& out) {
  out.Clear();
  const Frame f{mon, v, tm, out, v.margin, v.width - v.margin};
  // One capture count is shared by every event loop, so all traces show the same events.
  const int capture = mon.CaptureEventCount();
  Band(f);
  Axis(f);
  Ignitions(f, capture);
  Curves(f, capture);
  Grid(f, capture);
  Edges(f, capture);
  Dimensions(f, m);
  TraceNames(f);
  Speed(f);
}

int DimensionLabelAt(const CMonPickup& mon, const MonView& v, const TextMeasure& tm, int x, int y) {
  for (int k = 0; k < mon.DimensionCount(); ++k) {
    const Dimension& d = mon.DimensionAt(k);
    char text[40];
    const LabelBox box = LabelOf(mon, v, tm, d, text, sizeof text);
    // The hit box spans the label's width and runs from the label's top down to the dimension line
    // inclusive; the first match in index order wins.
    if (x >= box.left && x < box.left + box.width && y >= box.top && y <= d.y) return k;
  }
  return -1;
}

bool FinishDimension(CMonPickup& mon, const MonView& v, const MouseState& m) {
  Dimension d;
  // Press and release go through the same conversion as the preview in Dimensions, so the kept
  // dimension matches what was shown.
  if (!mon.MakeDimension(AngleAt(v, mon, m.pressX), m.pressY, AngleAt(v, mon, m.x), m.y, &d))
    return false;
  return mon.AddDimension(d);
}

bool DeleteUnderMouse(CMonPickup& mon, const MonView& v, const MouseState& m,
                      const TextMeasure& tm) {
  // Deletion happens only while the right button is held over a label.
  if (!m.rightHeld) return false;
  const int k = DimensionLabelAt(mon, v, tm, m.x, m.y);
  if (k < 0) return false;
  mon.RemoveDimension(k);
  return true;
}

}  // namespace ravset::monitor
