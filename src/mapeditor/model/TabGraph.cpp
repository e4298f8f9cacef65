/*
 * Works out the ranges the sheet graphs show and maps cells to the screen for the 2D curves, the
 * 3D surface and the on/off grid. ComputeGraphRanges gathers the value ranges of the current sheet
 * and of the sheets grouped with it, widens them, rounds them to scale steps and writes them back
 * into the current sheet's axes. Make2DPlot turns the resulting GraphRanges into pixel scales that
 * PlacePoint, CellPlace, the markers and the drag record use. Make3DProjection builds a rotation
 * matrix scaled to the plot height, and BuildSurface projects the grid through it and hands
 * triangles to a sink from back to front. Smaller helpers format tick labels, build hint text,
 * choose value labels and place the on/off grid's boundaries and hysteresis bands.
 */
#include "mapeditor/model/TabGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "mapeditor/model/FormatValue.h"

namespace ravset::mapeditor {

namespace {

// Saturating conversion: the test `!(v > -2^31)` also catches NaN, so NaN and values at or below
// the minimum give INT32_MIN, and values at or above INT32_MAX clamp there. Other values truncate
// toward zero, e.g. 3.9 gives 3 and -3.9 gives -3.
int32_t Sat(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Running minimum and maximum. It starts inverted so Empty is true until the first Add, which then
// sets both ends.
struct Span {
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  void Add(int64_t v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
};

// A proportional axis adds each of its point values. An index-placed axis adds only its index
// range 0..count-1, so values and indexes are never mixed within one axis.
void AddAxis(Span& sp, const CAxe& ax) {
  if (ax.proportional) {
    for (int i = 0; i < ax.count; ++i) sp.Add(ax.values[i]);
  } else {
    sp.Add(0);
    sp.Add(ax.count - 1);
  }
}

// Widens a range to at least the given width (raw units).
void Widen(Span& sp, double width) {
  // ceil makes a fractional width still count, and only hi moves: lo=10, hi=11 and width 2.5 give
  // w=3 and hi=13.
  const int64_t w = static_cast<int64_t>(std::ceil(width));
  if (sp.hi - sp.lo < w) sp.hi = sp.lo + w;
}

// The minimum is 2 raw units. When the axis has scale steps, is a data axis or is proportional,
// and has a nonzero scale, the first step's rounding is converted to raw units and used if larger,
// e.g. rounding 0.5 at scale 0.1 gives 5.
double MinWidth(const CAxe& ax) {
  double w = 2;
  if (ax.scaleStepCount > 0 && (!ax.isAxis || ax.proportional) && ax.scale != 0)
    w = std::max(w, ax.scaleSteps[0].rounding / std::fabs(ax.scale));
  return w;
}

}  // namespace

// Converts the raw bounds to display units (×k), pads each by 0.2 of a step, snaps outward to a
// multiple of s, converts back and rounds to the nearest raw unit. Example: lo=0, hi=95, s=10,
// k=0.1 gives -100 and 200; lo stays 0 because the range did not reach below zero, so the result
// is [0, 200].
void NiceRange(int32_t& lo, int32_t& hi, double s, double k) {
  // A step that is not positive (NaN included), a zero scale or a non-finite scale leaves the
  // range untouched.
  if (!(s > 0) || k == 0 || !std::isfinite(k)) return;
  const double newMin = std::floor(s * std::floor((lo * k - 0.2 * s) / s) / k + 0.5);
  const double newMax = std::floor(s * std::ceil((hi * k + 0.2 * s) / s) / k + 0.5);
  int32_t a = Sat(newMin), b = Sat(newMax);
  // Padding never pushes a range across zero when it did not already cross it.
  if (lo >= 0) a = std::max(a, 0);
  if (hi <= 0) b = std::min(b, 0);
  // If rounding collapsed or inverted the range, hi is placed one step above lo, where the step is
  // converted to raw units and is at least 1.
  if (a >= b) b = Sat(static_cast<double>(a) + std::max(1.0, std::floor(s / std::fabs(k) + 0.5)));
  lo = a;
  hi = b;
}

// With no current sheet the default ranges (0..1) are returned and no axis is written. H and V
// follow the swap flag, so H is always the axis drawn across the screen.
GraphRanges ComputeGraphRanges(TTabModel& tab, bool graph2D) {
  GraphRanges g;
  CSheet* s = tab.Current();
  if (!s) return g;
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  CAxe& H = swap ? s->y : s->x;
  CAxe& V = swap ? s->x : s->y;
  CAxe& D = s->data;

  Span hs, vs, ds;
  // These feed the 2D stacking. maxIncrease is the largest rise of a cell from one used line to
  // the next; largestFirst is the largest cell of the first used line.
  int64_t maxIncrease = INT64_MIN, largestFirst = INT64_MIN;
  for (int si = 0; si < tab.SheetCount(); ++si) {
    const CSheet& o = *tab.Sheet(si);
    const bool cur = &o == s;
    // The current sheet always counts. Other sheets count only when they are enabled, not hidden
    // and available.
    if (!cur && (!o.enabled || o.hidden || !o.available)) continue;
    const bool oswap = (o.flags & SF_SWAP_AXES) != 0;
    const CAxe& oh = oswap ? o.y : o.x;
    const CAxe& ov = oswap ? o.x : o.y;
    // Another sheet's axis joins only if it shares a graph-group bit and the same placement, so
    // one range never mixes values with indexes.
    if (cur || ((oh.graphGroup & H.graphGroup) && oh.proportional == H.proportional))
      AddAxis(hs, oh);
    if (cur || ((ov.graphGroup & V.graphGroup) && ov.proportional == V.proportional))
      AddAxis(vs, ov);
    // Data joins only with a shared data graph group. Axis ranges were already gathered above even
    // for sheets whose data is skipped here.
    if (!cur && !(o.data.graphGroup & D.graphGroup)) continue;
    // Used cells only: a collapsed axis contributes its used line.
    const int h0 = oh.collapsed ? oh.UsedIndex() : 0, h1 = oh.collapsed ? h0 : oh.count - 1;
    const int v0 = ov.collapsed ? ov.UsedIndex() : 0, v1 = ov.collapsed ? v0 : ov.count - 1;
    for (int j = v0; j <= v1; ++j)
      for (int i = h0; i <= h1; ++i) {
        // Cell takes (column, row) in sheet terms; with swapped axes the horizontal index is the
        // row, hence the swapped arguments.
        const int64_t v = oswap ? o.Cell(j, i) : o.Cell(i, j);
        ds.Add(v);
        if (j == v0) largestFirst = std::max(largestFirst, v);
        // Rises are compared only between lines j and j+1 of the same sheet and the same
        // horizontal point.
        if (j < v1) {
          const int64_t next = oswap ? o.Cell(j + 1, i) : o.Cell(i, j + 1);
          maxIncrease = std::max(maxIncrease, next - v);
        }
      }
  }
  // When no cell was read, the data range becomes 0..0 so that the widening below has a start.
  if (ds.Empty()) ds.Add(0);
  if (largestFirst == INT64_MIN) largestFirst = ds.hi;

  // For a horizontal axis named RPM with the base flag, the horizontal range reaches down to 0.
  // The data range takes in the base advance divided by the data scale, which is where
  // CurveStartPoint draws the curve's start.
  if ((s->flags & SF_BASE_BELOW_FIRST) && H.NameIs("RPM")) {
    hs.Add(std::min<int64_t>(hs.lo, 0));
    ds.Add(static_cast<int64_t>(tab.baseAdvance / D.scale));
  }
  // The limiter speeds are divided by the horizontal scale into raw units so that they lie inside
  // the horizontal range.
  if ((s->flags & SF_RANGE_LIMITER) && H.NameIs("RPM"))
    hs.Add(static_cast<int64_t>(tab.limiterRpm / H.scale));
  if ((s->flags & SF_RANGE_START_LIMITER) && H.NameIs("RPM"))
    hs.Add(static_cast<int64_t>(tab.startLimiterRpm / H.scale));
  // In 3D with a fixed graph range, the gathered data values are discarded for the axis
  // minimum..maximum. That range is also exempt from NiceRange below.
  if (!graph2D && D.fixedGraphRange) {
    ds = Span();
    ds.Add(D.minimum);
    ds.Add(D.maximum);
  }
  // Widening comes after every Add, so a flat or single-point range still gets a drawable width.
  Widen(hs, MinWidth(H));
  Widen(vs, MinWidth(V));
  Widen(ds, MinWidth(D));

  // Clamping to half the int32 range keeps the difference of any two clamped bounds within int32:
  // at most 1073741823 - (-1073741824) = 2147483647.
  auto clamp32 = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  g.hMin = clamp32(hs.lo), g.hMax = clamp32(hs.hi);
  g.vMin = clamp32(vs.lo), g.vMax = clamp32(vs.hi);
  g.dMin = clamp32(ds.lo), g.dMax = clamp32(ds.hi);
  // Each step is chosen from the span in display units, i.e. the raw span times |scale|.
  g.hStep = H.ChooseScaleStep((static_cast<double>(g.hMax) - g.hMin) * std::fabs(H.scale));
  g.vStep = V.ChooseScaleStep((static_cast<double>(g.vMax) - g.vMin) * std::fabs(V.scale));
  g.dStep = D.ChooseScaleStep((static_cast<double>(g.dMax) - g.dMin) * std::fabs(D.scale));
  // Only proportional axes are rounded; an index-placed axis keeps its exact index range.
  if (H.proportional) NiceRange(g.hMin, g.hMax, g.hStep.rounding, H.scale);
  if (V.proportional) NiceRange(g.vMin, g.vMax, g.vStep.rounding, V.scale);
  if (!(!graph2D && D.fixedGraphRange)) NiceRange(g.dMin, g.dMax, g.dStep.rounding, D.scale);

  // There is one curve per line of the vertical axis, or a single curve when that axis is
  // collapsed.
  g.curveCount = V.collapsed ? 1 : V.count;
  g.stackTop = g.dMax;
  // Curve k is raised stackOffset more than curve k+1. Because stackOffset is at least the largest
  // rise, no curve dips below the next one. Example: rounding 5 at scale 0.5 gives stepRaw 10, a
  // rise of 23 gives an offset of 30, and 4 curves with largestFirst 47 give a top of 3×30+50=140,
  // unless dMax is higher.
  if (graph2D && g.curveCount > 1) {
    const double stepRaw = std::max(1.0, g.dStep.rounding / std::fabs(D.scale));
    auto roundUp = [&](double v) { return std::ceil(v / stepRaw) * stepRaw; };
    g.stackOffset =
        Sat(std::max(0.0, roundUp(static_cast<double>(std::max<int64_t>(maxIncrease, 0)))));
    const double top =
        (g.curveCount - 1.0) * g.stackOffset + roundUp(static_cast<double>(largestFirst));
    g.stackTop = Sat(std::max<double>(top, g.dMax));
  }
  // Keeps stackTop above dMin so that Make2DPlot gets a positive vertical span.
  if (g.stackTop <= g.dMin) g.stackTop = g.dMin + 1;

  // Side effect: the current sheet's axes receive the ranges and steps, with H and V taken after
  // the swap.
  H.graphMin = g.hMin, H.graphMax = g.hMax, H.currentScaleStep = g.hStep;
  V.graphMin = g.vMin, V.graphMax = g.vMax, V.currentScaleStep = g.vStep;
  D.graphMin = g.dMin, D.graphMax = g.dMax, D.currentScaleStep = g.dStep;
  return g;
}

// Decimals and unit prefix follow the step s, not the value: s=0.005 and v=0.02 give "20m"; s=2500
// and v=12000 give "12k". The return value is the length written.
int LabelStepText(char* out, int size, double s, double v) {
  char num[400];
  int n;
  const char* suffix = "";
  if (s < 0.001)
    n = FormatFixed(num, sizeof num, v * 1000, 2), suffix = "m";
  else if (s < 0.01)
    n = FormatFixed(num, sizeof num, v * 1000, 0), suffix = "m";
  else if (s < 0.1)
    n = FormatFixed(num, sizeof num, v, 2);
  else if (s < 1)
    n = FormatFixed(num, sizeof num, v, 1);
  else if (s < 1000)
    n = FormatFixed(num, sizeof num, v, 0);
  else if (s < 1000000)
    n = FormatFixed(num, sizeof num, v * 0.001, 0), suffix = "k";
  else
    n = FormatFixed(num, sizeof num, v * 0.000001, 0), suffix = "M";
  // With no room nothing is written and 0 is returned. Otherwise room is taken from the number, so
  // the suffix keeps its place before the terminating NUL.
  if (size <= 0) return 0;
  const int sl = static_cast<int>(std::strlen(suffix));
  n = std::min(n, size - 1 - sl);
  if (n < 0) n = 0;
  std::memcpy(out, num, static_cast<size_t>(n));
  std::memcpy(out + n, suffix, static_cast<size_t>(sl));
  out[n + sl] = 0;
  return n + sl;
}

// ---------------------------------------------------------------- 2D

Plot2D Make2DPlot(const GraphRect& view, const GraphRanges& r) {
  // The plot is inset from the view by fixed pixel margins, and a single curve gets 15 px more
  // width. Spans are at least 1 raw unit so the scales stay finite. The vertical span runs to
  // stackTop so that the raised curves fit.
  Plot2D p;
  p.ranges = r;
  p.left = view.left + 45;
  p.bottom = view.Bottom() - 18;
  p.width = std::max(1, view.width - 75 + (r.curveCount <= 1 ? 15 : 0));
  p.height = std::max(1, view.height - 26);
  const double hs = std::max(1.0, static_cast<double>(r.hMax) - r.hMin);
  const double vs = std::max(1.0, static_cast<double>(r.stackTop) - r.dMin);
  p.xScale = p.width / hs;
  p.yScale = p.height / vs;
  return p;
}

// Curve k is raised by (curveCount-1-k)×stackOffset, so the first curve sits highest and the last
// is unraised. Screen y grows downward. Example: bottom 300, dMin 0, yScale 2, three curves,
// offset 30, curve 0 with value 10 gives raise 60 and y=300-70×2=160.
ScreenPoint PlacePoint(const Plot2D& p, int32_t pos, int32_t value, int curve) {
  const GraphRanges& r = p.ranges;
  const double raise = static_cast<double>(std::max(r.curveCount - curve - 1, 0)) * r.stackOffset;
  ScreenPoint s;
  s.x = Sat(p.left + (static_cast<double>(pos) - r.hMin) * p.xScale);
  s.y = Sat(p.bottom - (static_cast<double>(value) - r.dMin + raise) * p.yScale);
  return s;
}

// An inclusive 5×5 pixel box centred on the point.
bool PointHit(const ScreenPoint& pt, int mx, int my) {
  return mx >= pt.x - 2 && mx <= pt.x + 2 && my >= pt.y - 2 && my <= pt.y + 2;
}

bool InTriangle(const ScreenTriangle& t, int mx, int my) {
  // Same side of all three edges (or on one), whichever way the corners run.
  bool neg = false, pos = false;
  for (int i = 0; i < 3; ++i) {
    const ScreenPoint& a = t.p[i];
    const ScreenPoint& b = t.p[(i + 1) % 3];
    // Each edge's cross product with the mouse point; int64 keeps the product of two pixel
    // differences from overflowing int.
    const int64_t cross =
        static_cast<int64_t>(b.x - a.x) * (my - a.y) - static_cast<int64_t>(b.y - a.y) * (mx - a.x);
    neg = neg || cross < 0;
    pos = pos || cross > 0;
  }
  return !(neg && pos);
}

// Searches every curve point for the one CurvePointCell maps to (column, row), and the first match
// wins. The place comes from the horizontal point i and the cell's value, with that curve's
// stacking.
bool CellPlace(const Plot2D& p, const TTabModel& tab, int column, int row, ScreenPoint& out) {
  const CSheet* s = tab.Current();
  if (!s) return false;
  const CAxe& h = (s->flags & SF_SWAP_AXES) ? s->y : s->x;
  const int curves = tab.CurveCount();
  for (int k = 0; k < curves; ++k)
    for (int i = 0; i < h.count; ++i) {
      int c, r;
      if (!tab.CurvePointCell(k, i, c, r) || c != column || r != row) continue;
      out = PlacePoint(p, HorizontalPos(h, i), s->Cell(c, r), k);
      return true;
    }
  return false;
}

int GraphInterpolationMarkers(const Plot2D& p, const TTabModel& tab, ScreenTriangle out[4]) {
  const CSheet* s = tab.Current();
  // Only a rectangular cell selection has markers; anything else returns 0.
  if (!s || !s->sel.rectFlag || s->sel.kind != SEL_CELLS) return 0;
  const TSel& t = s->sel;
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  const int cs[2] = {t.rectC1, t.rectC2}, rs[2] = {t.rectR1, t.rectR2};
  int n = 0;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b) {
      ScreenPoint pt;
      // A run along one axis has two corners, not four.
      if ((a == 1 && cs[1] == cs[0]) || (b == 1 && rs[1] == rs[0])) continue;
      if (!CellPlace(p, tab, cs[a], rs[b], pt)) continue;
      // The flag points from its end of the rectangle toward the other end.
      const bool low = swap ? rs[b] == std::min(rs[0], rs[1]) : cs[a] == std::min(cs[0], cs[1]);
      const int dir = low ? 1 : -1;
      // The flag's corner sits 4 px to its side of the point and 5 px above it, with legs of 9 px
      // sideways and upward.
      const ScreenPoint corner{pt.x + dir * 4, pt.y - 5};
      out[n++] = ScreenTriangle{
          {corner, ScreenPoint{corner.x + dir * 9, corner.y}, ScreenPoint{corner.x, corner.y - 9}}};
    }
  return n;
}

GraphDragScales DragScalesOf(const Plot2D& p) {
  GraphDragScales d;
  d.xScale = p.xScale;
  d.yScale = p.yScale;
  d.horizontalMin = p.ranges.hMin;
  d.dataMin = p.ranges.dMin;
  d.stackOffset = p.ranges.stackOffset;
  d.curveCount = p.ranges.curveCount;
  return d;
}

// No bounds check: i must be within the axis's points.
int32_t HorizontalPos(const CAxe& h, int i) {
  return h.proportional ? h.values[i] : i;
}

ScreenPoint CurveStartPoint(const Plot2D& p, const TTabModel& tab, int curve) {
  ScreenPoint pt{p.left, p.bottom};
  const CSheet* s = tab.Current();
  int c, r;
  // With no sheet, or no first point for the curve, the plot's bottom-left corner is returned.
  if (!s || !tab.CurvePointCell(curve, 0, c, r)) return pt;
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  const CAxe& h = swap ? s->y : s->x;
  int32_t v = s->Cell(c, r);
  // With the base flag on an RPM axis, the start shows the base advance converted into raw data
  // units instead of the first cell.
  if ((s->flags & SF_BASE_BELOW_FIRST) && h.NameIs("RPM"))
    v = Sat(static_cast<double>(tab.baseAdvance) / s->data.scale);
  pt = PlacePoint(p, p.ranges.hMin, v, curve);
  pt.x = p.left;
  return pt;
}

int GhostCurve(const TTabModel& tab, int curve, GhostPoint* out, int size) {
  const CSheet* s = tab.Current();
  int c, r;
  // A missing sheet, output or room, or a curve without a first point, gives no ghost.
  if (!s || !out || size <= 0 || !tab.CurvePointCell(curve, 0, c, r)) return 0;
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  const CAxe& h = swap ? s->y : s->x;
  const CAxe& v = swap ? s->x : s->y;
  const CAxe& d = s->data;
  if (!h.companionValues || !d.companionValues || h.companionCount <= 0) return 0;
  // The companion line nearest the curve's own load point; the first without a load axis.
  int line = 0;
  if (v.companionValues && v.companionCount > 0 && !v.collapsed) {
    const int32_t own = v.values[swap ? c : r];
    for (int j = 1; j < std::min(v.companionCount, swap ? MAX_X : MAX_Y); ++j)
      if (std::llabs(int64_t{v.companionValues[j]} - own) <
          std::llabs(int64_t{v.companionValues[line]} - own))
        line = j;
  }
  // The number of points is capped by the companion's horizontal count, the axis capacity and the
  // output size.
  const int n = std::min({h.companionCount, swap ? MAX_Y : MAX_X, size});
  int written = 0;
  for (int i = 0; i < n; ++i) {
    // Indexes the companion cells with the row stride. The first index past the companion's cell
    // count ends the ghost, so a short data array shortens it.
    const int cell = swap ? i * ROW_STRIDE + line : line * ROW_STRIDE + i;
    if (cell >= d.companionCount) break;
    out[written].pos = h.proportional ? h.companionValues[i] : i;
    out[written].value = d.companionValues[cell];
    ++written;
  }
  return written;
}

int GraphHintText(const TTabModel& tab, int target, bool dragging, char* out, int size) {
  // With room, the output is always terminated (empty on failure). The result is capped at size-1
  // even when snprintf reports a longer, truncated string.
  if (size <= 0) return 0;
  out[0] = 0;
  const CSheet* s = tab.Current();
  if (!s) return 0;
  const int lang = tab.Language();
  char prefix[64] = "";
  if (dragging) LangPart("###Dragging: ##Ziehen: ##Tažení: ", lang, prefix, sizeof prefix);
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  const CAxe& h = swap ? s->y : s->x;
  const CAxe& v = swap ? s->x : s->y;
  char a[96], b[96], c[96], name[96];
  int n = 0;
  // The base advance is formatted with the data scale and unit. The limiter speeds use scale 1 and
  // the horizontal unit, since they are held in display units.
  if (target == GRAPH_BASE_POINT || target == GRAPH_LIMITER || target == GRAPH_START_LIMITER) {
    const char* label =
        target == GRAPH_BASE_POINT ? "###Base advance##Base vorrücken##Základní předstih"
        : target == GRAPH_LIMITER  ? "###Limiter##Limiter##Omezovač"
                                   : "###Start limiter##Start limiter##Startovací omezovač";
    LangPart(label, lang, name, sizeof name);
    if (target == GRAPH_BASE_POINT)
      FormatValue(a, sizeof a, tab.baseAdvance, s->data.scale, s->data.unit, true);
    else
      FormatValue(a, sizeof a, target == GRAPH_LIMITER ? tab.limiterRpm : tab.startLimiterRpm, 1,
                  h.unit, true);
    n = std::snprintf(out, static_cast<size_t>(size), "%s%s = %s", prefix, name, a);
  } else {
    int col, row;
    // A point target is encoded as curve×MAX_X plus the point index. A negative or unmapped target
    // leaves the string empty.
    if (target < 0 || !tab.CurvePointCell(target / MAX_X, target % MAX_X, col, row)) return 0;
    const int hi = swap ? row : col, vi = swap ? col : row;
    FormatValue(a, sizeof a, h.values[hi], h.scale, h.unit, true);
    // In relative mode with a base, the output value is shown, and the cell's own value is
    // appended below as a percentage.
    const int32_t shown =
        s->relativeMode && s->HasBase() ? s->output[row * ROW_STRIDE + col] : s->Cell(col, row);
    FormatValue(b, sizeof b, shown, s->data.scale, s->data.unit, true);
    if (tab.CurveCount() > 1) {
      FormatValue(c, sizeof c, v.values[vi], v.scale, v.unit, true);
      n = std::snprintf(out, static_cast<size_t>(size), "%s%s = %s; %s = %s; %s = %s", prefix,
                        v.name, c, h.name, a, s->data.name, b);
    } else {
      n = std::snprintf(out, static_cast<size_t>(size), "%s%s = %s; %s = %s", prefix, h.name, a,
                        s->data.name, b);
    }
    // Appended only if the first part fitted. n grows by the reported length and is capped on
    // return.
    if (s->relativeMode && n >= 0 && n < size)
      n += std::snprintf(out + n, static_cast<size_t>(size - n), " (%d %%)", s->Cell(col, row));
  }
  return n < 0 ? 0 : std::min(n, size - 1);
}

// ---------------------------------------------------------------- 3D

int WrapAngle(int units) {
  // 72 units make a full turn (π/36 each in Make3DProjection). The remainder keeps the sign, then
  // folds: 40 becomes -32, -40 becomes 32, -36 becomes 36.
  int a = units % 72;
  if (a > 36) a -= 72;
  if (a < -35) a += 72;
  return a;
}

bool SameAngles(const ViewAngles& a, const ViewAngles& b) {
  return a.elevation == b.elevation && a.azimuth == b.azimuth && a.roll == b.roll;
}

// Inputs are offsets from the range minima. Row 0 gives screen x, stretched by aspect and shifted
// so that ox lands at the plot's left edge. Row 1 gives height, subtracted from oy because screen
// y grows downward.
void Projection3D::Project(double px, double pd, double pv, double& sx, double& sy) const {
  sx = viewLeft + 10 + panelWidth + (ox + r[0][0] * px + r[0][1] * pd + r[0][2] * pv) * aspect;
  sy = oy - (r[1][0] * px + r[1][1] * pd + r[1][2] * pv);
}

// True when neither screen row depends on the data value, so the data axis vanishes on screen.
bool Projection3D::IsTopView() const {
  return std::fabs(r[0][1]) < 1e-9 && std::fabs(r[1][1]) < 1e-9;
}

Projection3D Make3DProjection(const GraphRect& view, int panelWidth, const ViewAngles& a,
                              double hSpan, double dSpan, double vSpan) {
  Projection3D p;
  p.panelWidth = panelWidth;
  p.viewLeft = view.left;
  p.plot.left = view.left + panelWidth + 10;
  p.plot.top = view.top + 10;
  p.plot.width = std::max(1, view.width - panelWidth - 20);
  p.plot.height = std::max(1, view.height - 20);
  double aspect = static_cast<double>(p.plot.width) / p.plot.height * 0.95;
  // An aspect within 6% of 1 is snapped to exactly 1.
  if (aspect > 0.94 && aspect < 1.06) aspect = 1;
  p.aspect = aspect;

  auto rot = [](double& x, double& y, int units) {
    const double ang = units * std::numbers::pi / 36.0;
    const double c = std::cos(ang), s = std::sin(ang);
    const double nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
  };
  // Row `row` starts as unit vector e_row and is rotated in the planes (1,2), (0,2) and (0,1) by
  // elevation, azimuth and roll, in that order.
  for (int row = 0; row < 3; ++row) {
    double e[3] = {0, 0, 0};
    e[row] = 1;
    rot(e[1], e[2], WrapAngle(a.elevation));
    rot(e[0], e[2], WrapAngle(a.azimuth));
    rot(e[0], e[1], WrapAngle(a.roll));
    // Rows are divided by the sum of their absolute components, not by their length, e.g. (0.6,
    // 0.8, 0) becomes (0.4286, 0.5714, 0). Near-zero entries become exact zeros so that
    // IsTopView's test can succeed.
    double sum = std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]);
    if (sum == 0) sum = 1;
    for (int k = 0; k < 3; ++k) {
      double v = e[k] / sum;
      if (std::fabs(v) < 1e-12) v = 0;
      p.r[row][k] = v;
    }
  }
  const double h = p.plot.height;
  const double spans[3] = {std::max(hSpan, 1e-9), std::max(dSpan, 1e-9), std::max(vSpan, 1e-9)};
  // Column k is scaled by plot height over span k, so each axis's full span maps into plot-height
  // units. Spans are floored at 1e-9 to avoid dividing by zero.
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 3; ++k) p.r[row][k] *= h / spans[k];
  // With a zero data term, BuildSurface's back-to-front order depends only on the horizontal and
  // vertical positions.
  p.r[2][1] = 0;  // depth ignores the data

  // The most negative corner of the box sits on the plot's left and bottom edges.
  double minX = 1e300, minY = 1e300;
  // The eight box corners: bits 0, 1 and 2 of m choose 0 or the span on the horizontal, data and
  // vertical axes.
  for (int m = 0; m < 8; ++m) {
    const double px = (m & 1) ? hSpan : 0, pd = (m & 2) ? dSpan : 0, pv = (m & 4) ? vSpan : 0;
    minX = std::min(minX, p.r[0][0] * px + p.r[0][1] * pd + p.r[0][2] * pv);
    minY = std::min(minY, p.r[1][0] * px + p.r[1][1] * pd + p.r[1][2] * pv);
  }
  p.ox = -minX;
  p.oy = p.plot.Bottom() + minY;
  return p;
}

namespace {

// Each channel is interpolated linearly between neighbouring stops with truncating division, and
// indexes 61 and 62 are pure red. Example: index 15 lies between 0x0000FF and 0x00FFFF, so green =
// 255×5/10 = 127, giving 0x007FFF.
std::array<uint32_t, 63> MakeHeightColours() {
  struct Stop {
    int at;
    uint32_t rgb;
  };
  static constexpr Stop stops[] = {{0, 0x000055},  {10, 0x0000FF}, {20, 0x00FFFF}, {30, 0x00FF00},
                                   {38, 0xFFFF00}, {50, 0xCCCC00}, {61, 0xFF0000}};
  std::array<uint32_t, 63> table{};
  for (int index = 0; index < 63; ++index) {
    if (index >= 61) {
      table[index] = 0xFF0000;
      continue;
    }
    int k = 0;
    while (stops[k + 1].at <= index) ++k;
    const Stop a = stops[k], b = stops[k + 1];
    uint32_t out = 0;
    for (int sh = 16; sh >= 0; sh -= 8) {
      const int ca = static_cast<int>((a.rgb >> sh) & 0xFF),
                cb = static_cast<int>((b.rgb >> sh) & 0xFF);
      const int c = ca + (cb - ca) * (index - a.at) / (b.at - a.at);
      out |= static_cast<uint32_t>(c) << sh;
    }
    table[index] = out;
  }
  return table;
}

}  // namespace

// A fine surface asks for a colour per triangle: the table is worked out once.
uint32_t HeightColour(int index) {
  static const std::array<uint32_t, 63> table = MakeHeightColours();
  // Indexes outside 0..62 are clamped to the nearest end.
  return table[std::clamp(index, 0, 62)];
}

// Maps into 0..61, not 62. An empty or inverted range gives 0. Example: dMin 0, dMax 200 and value
// 50 give 15.25.
double HeightIndex(int32_t value, int32_t dMin, int32_t dMax) {
  const double span = static_cast<double>(dMax) - dMin;
  if (span <= 0) return 0;
  return std::clamp((static_cast<double>(value) - dMin) / span * 61.0, 0.0, 61.0);
}

// Checks run in order: invalid input or mode ≤ 0 gives false; mode ≥ 3 gives true; then the active
// cell; mode 1 stops there; then corner marks and a selection of fewer than 5 cells; last, local
// extremes.
bool ValueLabelWanted(const TTabModel& tab, int mode, int column, int row) {
  const CSheet* s = tab.Current();
  if (!s || mode <= 0 || column < 0 || row < 0 || column >= s->x.count || row >= s->y.count)
    return false;
  if (mode >= 3) return true;
  const bool active = s->actualState != 0 && s->actualColumn == column && s->actualRow == row;
  if (active) return true;
  if (mode == 1) return false;
  const int16_t mark = s->sel.cellMarks[row * ROW_STRIDE + column];
  if (mark & MARK_CORNER) return true;
  if ((mark & MARK_SELECTED) && s->sel.count < 5) return true;
  const int32_t v = s->Cell(column, row);
  // A cell is an extreme if it is strictly above, or strictly below, every existing neighbour in
  // that direction. An edge cell compares with its one neighbour. Row 10, 20, 15 makes 20 an
  // extreme; 10, 20, 20 does not.
  auto extreme = [&](int n, int i, auto at) {
    if (n < 2) return true;  // an unused direction does not decide
    bool above = true, below = true;
    if (i > 0) above &= v > at(i - 1), below &= v < at(i - 1);
    if (i + 1 < n) above &= v > at(i + 1), below &= v < at(i + 1);
    return above || below;
  };
  // A collapsed axis counts as one line, so only the other direction decides. With neither
  // direction in use, no label is given.
  const int nx = s->x.collapsed ? 1 : s->x.count, ny = s->y.collapsed ? 1 : s->y.count;
  if (nx < 2 && ny < 2) return false;
  return extreme(nx, column, [&](int i) { return s->Cell(i, row); }) &&
         extreme(ny, row, [&](int i) { return s->Cell(column, i); });
}

// Even spacing is (i+1)/(n+1), e.g. 0.25, 0.5 and 0.75 for n=3. Proportional X runs from 0 and Y
// from the axis minimum; an empty or inverted range falls back to even spacing.
double OnOffBoundary(const CAxe& axis, bool isX, int i, bool proportional) {
  const int n = std::max(axis.count, 1);
  i = std::clamp(i, 0, n - 1);
  if (!proportional) return static_cast<double>(i + 1) / (n + 1);
  const double lo = isX ? 0.0 : axis.minimum, hi = axis.maximum;
  if (hi <= lo) return static_cast<double>(i + 1) / (n + 1);
  return std::clamp((axis.values[i] - lo) / (hi - lo), 0.0, 1.0);
}

OnOffBand OnOffHysteresisBand(const CAxe& x, int i, bool proportional, double hysteresis) {
  const int n = std::max(x.count, 1);
  i = std::clamp(i, 0, n - 1);
  const double to = OnOffBoundary(x, true, i, proportional);
  // Without a positive hysteresis and a positive scale the band is empty, from equal to to.
  if (!(hysteresis > 0) || !(x.scale > 0)) return {to, to};
  const double off = x.values[i] - hysteresis / x.scale;  // raw
  // If the fall-back reaches 0 or below, the band starts at the grid's left edge.
  if (off <= 0) return {0, to};
  // The grid places value 0 at its left edge and every boundary at its own place; values in
  // between are placed linearly between the two boundaries around them.
  double lowValue = 0, lowPlace = 0;
  // Finds the first boundary whose value reaches off and interpolates from the previous boundary
  // (or value 0 at place 0). Example: values 1000 and 2000 at places 0.25 and 0.5, i=1, hysteresis
  // 300 at scale 1 give off=1700 and from=0.25+0.7×0.25=0.425.
  for (int j = 0; j <= i; ++j) {
    const double value = x.values[j], place = OnOffBoundary(x, true, j, proportional);
    if (off <= value) {
      const double span = value - lowValue;
      const double from =
          span > 0 ? lowPlace + (off - lowValue) / span * (place - lowPlace) : place;
      return {std::clamp(from, 0.0, to), to};
    }
    lowValue = value;
    lowPlace = place;
  }
  return {to, to};
}

OnOffColours OnOffCellColours(int32_t value, bool editable) {
  // Scales red and green by rg and blue by b, truncating each channel.
  auto dim = [](uint32_t rgb, double rg, double b) {
    const auto ch = [&](int sh, double f) {
      return static_cast<uint32_t>(static_cast<int>(((rgb >> sh) & 0xFF) * f)) << sh;
    };
    return ch(16, rg) | ch(8, rg) | ch(0, b);
  };
  const uint32_t off = editable ? 0xF0F0E0 : dim(0xF0F0E0, 0.9, 0.98);
  const uint32_t on = editable ? 0x008000 : dim(0x008000, 0.5, 0.5);
  if (value == 0) return {off, off};
  if (value == 1) return {on, on};
  return {off, on};
}

namespace {

// A vertex with its screen x and y, its depth and its height-colour index.
struct V3 {
  float x, y, d, c;
};

// grain is the deepest allowed subdivision level; count tallies the triangles passed to the sink.
struct SurfaceEmitter {
  int mode;
  int grain;
  TriangleSink& sink;
  int count = 0;

  void Emit(const V3& a, const V3& b, const V3& c, int level, bool outer = true) {
    // A triangle of a few pixels shows one colour however finely it is split: below about
    // 24 square pixels the halves would differ by less than a band of the colour table.
    const float area2 = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    // area2 is twice the triangle's area, hence 48 for about 24 square pixels. Splitting happens
    // only in modes 3 and up, below grain, and where the colour index differs by at least 1 along
    // edge ab or bc. The four midpoint triangles go one level deeper.
    if (mode >= 3 && level < grain && area2 > 48.0f &&
        (static_cast<int>(std::fabs(a.c - b.c)) >= 1 ||
         static_cast<int>(std::fabs(b.c - c.c)) >= 1)) {
      auto mid = [](const V3& p, const V3& q) {
        return V3{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.d + q.d) / 2, (p.c + q.c) / 2};
      };
      const V3 ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      // Only the halves of the outer edge stay on the grid line.
      Emit(a, ab, ca, level + 1, outer);
      Emit(ab, b, bc, level + 1, outer);
      Emit(ca, bc, c, level + 1, false);
      Emit(ab, bc, ca, level + 1, false);
      return;
    }
    SurfaceTriangle t;
    t.x[0] = a.x, t.x[1] = b.x, t.x[2] = c.x;
    t.y[0] = a.y, t.y[1] = b.y, t.y[2] = c.y;
    t.depth = (a.d + b.d + c.d) / 3;
    // The winding sign decides front or back, and back faces are filled grey in the coloured
    // modes.
    const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    t.front = cross > 0;  // seen from above with screen y growing downward
    t.outer = outer;
    // Mode 0 gives unfilled black edges, mode 1 one fill colour, and higher modes the height
    // colour of the mean index, rounded to nearest.
    if (mode == 0) {
      t.fill = 0xFFFFFFFF;
      t.edge = 0x000000;
    } else if (mode == 1) {
      t.fill = t.front ? 0x8888FF : 0xC0C0C0;
      t.edge = 0xFFFFFF;
    } else {
      const int idx = static_cast<int>(std::floor((a.c + b.c + c.c) / 3 + 0.5f));
      t.fill = t.front ? HeightColour(idx) : 0xC0C0C0;
      t.edge = 0xFFFFFF;
    }
    sink.Add(t);
    ++count;
  }
};

}  // namespace

// Needs at least 2 points in each direction, with counts capped at the axis capacities; otherwise
// 0 is returned. The first pass projects every grid point into the workspace at j×ROW_STRIDE+i, so
// it must run before the cell pass reads neighbours k+1 and k+ROW_STRIDE.
int BuildSurface(const CSheet& s, const GraphRanges& g, const Projection3D& p, int colourMode,
                 SurfaceWorkspace& w, TriangleSink& sink) {
  const bool swap = (s.flags & SF_SWAP_AXES) != 0;
  const CAxe& H = swap ? s.y : s.x;
  const CAxe& V = swap ? s.x : s.y;
  const int nh = std::min(H.count, swap ? MAX_Y : MAX_X);
  const int nv = std::min(V.count, swap ? MAX_X : MAX_Y);
  if (nh < 2 || nv < 2) return 0;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nh; ++i) {
      const int32_t v = swap ? s.Cell(j, i) : s.Cell(i, j);
      const double px = static_cast<double>(HorizontalPos(H, i)) - g.hMin;
      const double pv = static_cast<double>(HorizontalPos(V, j)) - g.vMin;
      const double pd = static_cast<double>(v) - g.dMin;
      double sx, sy;
      p.Project(px, pd, pv, sx, sy);
      const int k = j * ROW_STRIDE + i;
      w.sx[k] = static_cast<float>(sx);
      w.sy[k] = static_cast<float>(sy);
      w.depth[k] = static_cast<float>(p.Depth(px, pd, pv));
      w.colour[k] = static_cast<float>(HeightIndex(v, g.dMin, g.dMax));
    }
  int cells = 0;
  for (int j = 0; j + 1 < nv; ++j)
    for (int i = 0; i + 1 < nh; ++i) {
      const int k = j * ROW_STRIDE + i;
      // Each cell's depth is the mean of its four corner depths; cells are then sorted largest
      // depth first.
      w.cellDepth[k] =
          (w.depth[k] + w.depth[k + 1] + w.depth[k + ROW_STRIDE] + w.depth[k + ROW_STRIDE + 1]) / 4;
      w.order[cells++] = static_cast<int16_t>(k);
    }
  // Back to front: the largest depth first.
  std::sort(w.order, w.order + cells,
            [&](int16_t a, int16_t b) { return w.cellDepth[a] > w.cellDepth[b]; });
  // grain = colourMode-2, so mode 2 gives 0 (no splitting) and mode 5 gives 3.
  SurfaceEmitter em{colourMode, std::max(0, colourMode - 2), sink};
  for (int n = 0; n < cells; ++n) {
    const int k = w.order[n];
    // The corners go round the cell, so each pair (q, q+1) is a grid edge: it becomes corner 0→1
    // of a triangle fanned to the cell centre, matching the outer flag.
    const int ids[4] = {k, k + 1, k + ROW_STRIDE + 1, k + ROW_STRIDE};
    V3 v[4];
    V3 centre{0, 0, 0, 0};
    for (int q = 0; q < 4; ++q) {
      v[q] = V3{w.sx[ids[q]], w.sy[ids[q]], w.depth[ids[q]], w.colour[ids[q]]};
      centre.x += v[q].x / 4, centre.y += v[q].y / 4, centre.d += v[q].d / 4,
          centre.c += v[q].c / 4;
    }
    int tri[4] = {0, 1, 2, 3};
    float edgeDepth[4];
    for (int q = 0; q < 4; ++q) edgeDepth[q] = (v[q].d + v[(q + 1) % 4].d) / 2;
    // Within a cell, the triangle whose grid edge lies farthest goes first, keeping the
    // back-to-front order inside the cell.
    std::sort(tri, tri + 4, [&](int a, int b) { return edgeDepth[a] > edgeDepth[b]; });
    for (int q : tri) em.Emit(v[q], v[(q + 1) % 4], centre, 0);
  }
  return em.count;
}

}  // namespace ravset::mapeditor
