#pragma once

#include <cstdint>

#include "mapeditor/model/TTabModel.h"

namespace ravset::mapeditor {

struct GraphRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
};

// Ranges the graphs show, in raw units (an axis placed by index ranges over indexes).
struct GraphRanges {
  int32_t hMin = 0, hMax = 1;  // horizontal axis
  int32_t vMin = 0, vMax = 1;  // vertical (second) axis, used by the 3D graph
  int32_t dMin = 0, dMax = 1;  // data
  int32_t stackTop = 1;        // 2D: top of the plotted range, stacking included
  int32_t stackOffset = 0;     // 2D: raise of each curve over the next
  int curveCount = 1;
  ScaleStep hStep, vStep, dStep;
};

// Recomputes the ranges of the current sheet (together with the sheets drawn with it) and
// stores them and the chosen scale steps in its axes. graph2D enables the stacking of
// curves; the 3D graph uses the fixed range of the data axis when it has one.
GraphRanges ComputeGraphRanges(TTabModel& tab, bool graph2D);

// Rounds a range outward to the rounding step (display units), as the graphs show it.
void NiceRange(int32_t& lo, int32_t& hi, double step, double scale);

// Tick-label text of a proportional axis for label step s and value v.
int LabelStepText(char* out, int size, double s, double v);

// ---- 2D graph
struct Plot2D {
  int left = 0, bottom = 0, width = 0, height = 0;
  double xScale = 1, yScale = 1;  // pixels per raw unit
  GraphRanges ranges;
};
Plot2D Make2DPlot(const GraphRect& view, const GraphRanges& r);
struct ScreenPoint {
  int x = 0, y = 0;
};
// Screen place of a point: pos is the horizontal value (or index), value the cell.
ScreenPoint PlacePoint(const Plot2D& p, int32_t pos, int32_t value, int curve);
bool PointHit(const ScreenPoint& pt, int mx, int my);  // within 2 px
struct ScreenTriangle {
  ScreenPoint p[3];
};
bool InTriangle(const ScreenTriangle& t, int mx, int my);  // edges included
GraphDragScales DragScalesOf(const Plot2D& p);
// Horizontal place (value or index) of point i of the horizontal axis.
int32_t HorizontalPos(const CAxe& h, int i);

// Where a curve starts at the plot's left edge: at its first cell, or at the base advance for
// sheets whose low RPM stands for it.
ScreenPoint CurveStartPoint(const Plot2D& p, const TTabModel& tab, int curve);

// Screen place of cell (column, row) in the 2D graph; false when no curve shows it.
bool CellPlace(const Plot2D& p, const TTabModel& tab, int column, int row, ScreenPoint& out);
// Interpolation markers of the 2D graph: a small right-angled flag above each corner point of
// the interpolation rectangle, pointing along the curve into the rectangle. Returns how many
// (0 when the selection is no interpolation rectangle).
int GraphInterpolationMarkers(const Plot2D& p, const TTabModel& tab, ScreenTriangle out[4]);

// Hint of the 2D graph over a target (curve * 50 + index or a GRAPH_* target), with the
// "Dragging: " prefix while dragging.
int GraphHintText(const TTabModel& tab, int target, bool dragging, char* out, int size);

// Ghost curve: the companion sheet's curve drawn behind curve `curve` of the current sheet.
// The companion arrays of the sheet's axes describe the other sheet (horizontal and vertical
// points with their counts in use, a vertical count of 0 when it uses only its first row;
// the data companion its cells, row stride 50, and how many there are). The ghost is the
// companion's row (column when the axes are swapped) whose load point is nearest the curve's
// own, or its first one when either sheet leaves the load axis out; its points stand at the
// companion's own horizontal places. Returns how many points were written (0: no ghost).
struct GhostPoint {
  int32_t pos = 0;  // horizontal value (or index), as HorizontalPos gives it
  int32_t value = 0;
};
int GhostCurve(const TTabModel& tab, int curve, GhostPoint* out, int size);

// ---- 3D graph
struct ViewAngles {
  int elevation = -5, azimuth = 4, roll = 0;
};
inline constexpr ViewAngles VIEW_TOP{-18, 0, 0};
inline constexpr ViewAngles VIEW_ISO1{-5, 4, 0};
inline constexpr ViewAngles VIEW_ISO2{-5, 24, 0};
// Keeps an angle in [-35, 36] units of 5 degrees.
int WrapAngle(int units);
bool SameAngles(const ViewAngles& a, const ViewAngles& b);

struct Projection3D {
  double r[3][3] = {};
  double ox = 0, oy = 0, aspect = 1;
  GraphRect plot;
  int panelWidth = 140;
  int viewLeft = 0;
  double Depth(double px, double pd, double pv) const {
    return r[2][0] * px + r[2][1] * pd + r[2][2] * pv;
  }
  void Project(double px, double pd, double pv, double& sx, double& sy) const;
  // The data axis projects to a point: the top view.
  bool IsTopView() const;
};
Projection3D Make3DProjection(const GraphRect& view, int panelWidth, const ViewAngles& a,
                              double hSpan, double dSpan, double vSpan);

// Height colours: 63 entries, low values blue, high values red.
uint32_t HeightColour(int index);
// Colour index (0..61) of a value inside the data range.
double HeightIndex(int32_t value, int32_t dMin, int32_t dMax);

// Whether the 3D graph labels the value of cell (c, r) in label mode 0..3: 1 the active value;
// 2 also interpolation corners, a small selection and strict local extremes along every
// used axis; 3 every value.
bool ValueLabelWanted(const TTabModel& tab, int mode, int column, int row);

// ---- on/off grid of the compact layout
// Place of boundary point i as a fraction 0..1 of the grid's width (height): by value over
// [0, maximum] for X ([minimum, maximum] for Y) when proportional, else evenly spaced.
double OnOffBoundary(const CAxe& axis, bool isX, int i, bool proportional);
// Cell colours: 0 #F0F0E0, 1 #008000, above 1 half green; dimmed when not editable.
struct OnOffColours {
  uint32_t fill;
  uint32_t half;  // the second diagonal half, equal to fill when the cell is not split
};
OnOffColours OnOffCellColours(int32_t value, bool editable);

// The hysteresis band left of X boundary i: where an output switched on at the boundary
// stays on while the speed falls back by `hysteresis` (in display units, rpm). Fractions
// 0..1 of the grid's width, placed between the boundaries as the grid places them.
struct OnOffBand {
  double from = 0, to = 0;
};
OnOffBand OnOffHysteresisBand(const CAxe& x, int i, bool proportional, double hysteresis);

struct SurfaceTriangle {
  float x[3], y[3];
  float depth;
  uint32_t fill;  // 0xFFFFFFFF: not filled (wire model)
  uint32_t edge;
  bool front;
  bool outer;  // the edge from corner 0 to corner 1 lies on a grid line of the sheet
};
class TriangleSink {
 public:
  virtual ~TriangleSink() = default;
  virtual void Add(const SurfaceTriangle& t) = 0;
};
// Fixed working memory of the surface; the caller keeps one per editor.
struct SurfaceWorkspace {
  float sx[MAX_CELLS], sy[MAX_CELLS], depth[MAX_CELLS], colour[MAX_CELLS];
  int16_t order[MAX_CELLS];
  float cellDepth[MAX_CELLS];
};
// colourMode: 0 wire model, 1 one colour, 2..5 height colours with grain 0..3. Triangles
// reach the sink from back to front; returns how many.
int BuildSurface(const CSheet& s, const GraphRanges& g, const Projection3D& p, int colourMode,
                 SurfaceWorkspace& w, TriangleSink& sink);

}  // namespace ravset::mapeditor
