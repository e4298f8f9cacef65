/*
 * Checks the helpers the map editor draws its graphs with: ranges and scale steps, label texts, 2D
 * point placement and hit tests, interpolation flags, 3D projection and height colours, surface
 * building, hover hints, value labels, the on/off grid and ghost curves. Most tests take a tab
 * from a TabFixture editor and compute GraphRanges from it. They turn those ranges into a Plot2D
 * or Projection3D for a GraphRect, then compare placed points, triangles or texts against worked
 * numbers. Several helpers are plain functions of an axis or of numbers alone, and are tested
 * without any editor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TabFixture.h"
#include "mapeditor/model/TabGraph.h"

namespace ravset::mapeditor {
namespace {

using testing::AdvanceEditor;
using testing::kRpmPoints;
using testing::kTpPoints;
using testing::PlainEditor;

// ---------------------------------------------------------------- ranges and steps

TEST(GraphRangesTest, EqualValuesGiveAUsableRange) {
  PlainEditor e(5, 1);
  for (int c = 0; c < 5; ++c) e.S().Cell(c, 0) = 7;
  // Five equal cells of 7 must still give a data range at least two units wide. This keeps both
  // plot scales finite, with a positive y scale.
  const GraphRanges g = ComputeGraphRanges(*e.tab, true);
  EXPECT_LE(g.dMin, 7);
  EXPECT_GE(g.dMax, 9);  // at least two units wide
  const Plot2D p = Make2DPlot(GraphRect{0, 0, 400, 300}, g);
  EXPECT_TRUE(std::isfinite(p.xScale));
  EXPECT_TRUE(std::isfinite(p.yScale));
  EXPECT_GT(p.yScale, 0);
}

TEST(GraphRangesTest, NiceRoundingOutward) {
  struct Case {
    int32_t lo, hi;
    double step, scale;
    int32_t wantLo, wantHi;
  } cases[] = {
      {10, 117, 2000, 100, 0, 140},  // RPM 1000..11 700 in steps of 2000
      {-3, 25, 5, 1, -5, 30},       {5, 5, 5, 1, 0, 10}, {-20, -8, 5, 1, -25, -5},
      {-20, -1, 5, 1, -25, 0},  // never above 0 for a non-positive maximum
      {0, 0, 5, 1, 0, 5},
  };
  // Dividing step by scale gives the rounding unit in stored units: 20 for the first case and 5
  // for the rest. The expected ends lie at or outward of the inputs. A zero-width range is
  // widened, and the top stays at most 0 when the maximum is not positive.
  for (const auto& c : cases) {
    int32_t lo = c.lo, hi = c.hi;
    NiceRange(lo, hi, c.step, c.scale);
    EXPECT_EQ(lo, c.wantLo) << c.lo << ".." << c.hi;
    EXPECT_EQ(hi, c.wantHi) << c.lo << ".." << c.hi;
  }
}

TEST(GraphRangesTest, ScaleStepRowFollowsTheSpan) {
  AdvanceEditor e;
  const CAxe& rpm = e.S().x;
  struct Case {
    double span, grid, label;
  } cases[] = {{11700, 1000, 2000},
               {4000, 1000, 1000},
               {2500, 1000, 1000},
               {9000, 1000, 1000},
               {40000, 1000, 2000}};
  for (const auto& c : cases) {
    // For this axis, a span of 11700 or 40000 gets labels every 2000. The other spans get labels
    // every 1000, and the grid is 1000 in every case.
    const ScaleStep s = rpm.ChooseScaleStep(c.span);
    EXPECT_EQ(s.grid, c.grid) << c.span;
    EXPECT_EQ(s.label, c.label) << c.span;
  }
  CAxe byIndex;
  byIndex.isAxis = 1;
  byIndex.SetScaleSteps(testing::kRpmSteps, 3);
  EXPECT_EQ(byIndex.ChooseScaleStep(11700).grid, 1);  // placed by index: all ones
  CAxe cut;
  const ScaleStep rows[] = {{10, 5, 1, 1, 2}, {20, 5, 0, 1, 2}, {30, 5, 5, 5, 5}};
  cut.SetScaleSteps(rows, 3);
  EXPECT_EQ(cut.scaleStepCount, 1);  // the table ends at a zero grid step
}

TEST(GraphRangesTest, AdvanceMapRangesIncludeBaseAdvanceAndStack) {
  AdvanceEditor e;
  e.tab->baseAdvance = -20;
  e.tab->limiterRpm = 13500;
  const GraphRanges g = ComputeGraphRanges(*e.tab, true);
  // A base advance of -20 pulls dMin to -20 or below. A limiter of 13500 pushes hMax to at least
  // 135.
  EXPECT_EQ(g.hMin, 0);  // from 0 because low RPM stands for the base advance
  EXPECT_GE(g.hMax, 135);
  EXPECT_LE(g.dMin, -20);
  EXPECT_EQ(g.curveCount, 10);
  EXPECT_EQ(g.stackOffset, 0);  // rows only fall from one to the next
  // ComputeGraphRanges also writes hMin back into the x axis's graphMin.
  EXPECT_EQ(e.S().x.graphMin, g.hMin);
  // A rising row raises the curves above it by a rounded offset.
  e.S().Cell(3, 4) = 30;
  const GraphRanges g2 = ComputeGraphRanges(*e.tab, true);
  EXPECT_EQ(g2.stackOffset % 5, 0);
  EXPECT_GE(g2.stackOffset, 30 - (10 + 3 - 3));
  // There are ten curves, so the stack top must leave room for nine offsets above the lowest
  // curve.
  EXPECT_GE(g2.stackTop, 9 * g2.stackOffset);
  // The 3D graph shows the fixed advance range.
  const GraphRanges g3 = ComputeGraphRanges(*e.tab, false);
  // Asked for the 3D graph, the data range is fixed at -30 to 60, ignoring the base advance set
  // above.
  EXPECT_EQ(g3.dMin, -30);
  EXPECT_EQ(g3.dMax, 60);
}

TEST(LabelText, Examples) {
  struct Case {
    double step, value;
    const char* text;
  } cases[] = {
      {0.005, 0.012, "12m"}, {500, 2500, "2500"}, {5000, 25000, "25k"}, {0.0005, 0.0125, "12.50m"},
      {0.05, 1.5, "1.50"},   {0.5, 2.25, "2.2"},  {2e6, 4e6, "4M"}};
  // The step chooses the unit suffix and the number of decimals. For example, a step of 0.0005
  // turns 0.0125 into "12.50m", while a step of 0.005 turns 0.012 into "12m".
  for (const auto& c : cases) {
    char buf[32];
    LabelStepText(buf, sizeof buf, c.step, c.value);
    EXPECT_STREQ(buf, c.text) << c.step << " " << c.value;
  }
}

// ---------------------------------------------------------------- 2D placement

TEST(Graph2D, PointsAreStackedAndHit) {
  GraphRanges r;
  r.hMin = 0, r.hMax = 100, r.dMin = 0, r.stackTop = 50, r.stackOffset = 10, r.curveCount = 3;
  // A 275 by 126 rect gives a plot 200 wide and 100 high, with its left edge at 45 and its bottom
  // at 108.
  const Plot2D p = Make2DPlot(GraphRect{0, 0, 275, 126}, r);
  EXPECT_EQ(p.left, 45);
  EXPECT_EQ(p.bottom, 108);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 100);
  // Position 50 of 0 to 100 lands halfway across, at x 145. The data span of 50 over 100 pixels
  // gives 2 pixels per unit, so value 5 sits at 98. Curve 0 is raised two offsets of 10, a further
  // 40 pixels, to 58.
  const ScreenPoint low = PlacePoint(p, 50, 5, 2);   // lowest curve: no raise
  const ScreenPoint high = PlacePoint(p, 50, 5, 0);  // raised by 2 x 10
  EXPECT_EQ(low.x, 145);
  EXPECT_EQ(low.y, 98);
  EXPECT_EQ(high.y, 58);
  // The hit square reaches two pixels off the point but not three.
  EXPECT_TRUE(PointHit(low, 147, 96));
  EXPECT_FALSE(PointHit(low, 148, 98));
  // DragScalesOf turns the plot back into drag scales: 200 pixels for 100 units gives 2. The
  // plot's stack offset is carried over.
  const GraphDragScales d = DragScalesOf(p);
  EXPECT_DOUBLE_EQ(d.xScale, 2.0);
  EXPECT_EQ(d.stackOffset, 10);
}

TEST(Graph2D, InterpolationFlagsStandOverTheCornerPointsAndPointInward) {
  AdvanceEditor e;
  const GraphRanges g = ComputeGraphRanges(*e.tab, true);
  const Plot2D p = Make2DPlot(GraphRect{0, 0, 600, 400}, g);
  ScreenTriangle tri[4];
  EXPECT_EQ(GraphInterpolationMarkers(p, *e.tab, tri), 0);
  e.tab->SelectCells(3, 2, 6, 4);
  // A rectangle from (3, 2) to (6, 4) gets one flag at each of its four corners. With no selection
  // there were none.
  ASSERT_EQ(GraphInterpolationMarkers(p, *e.tab, tri), 4);
  int inward = 0;
  for (const ScreenTriangle& t : tri) {
    ScreenPoint left, right;
    ASSERT_TRUE(CellPlace(p, *e.tab, 3, 2, left));
    ASSERT_TRUE(CellPlace(p, *e.tab, 6, 2, right));
    const int dir = t.p[1].x - t.p[0].x;  // the flag's horizontal leg
    // Each flag's first vertex is compared with the left and right corner columns of row 2 to find
    // its side. Its horizontal leg must then point toward the other side.
    const bool nearLeft = std::abs(t.p[0].x - left.x) < std::abs(t.p[0].x - right.x);
    if ((nearLeft && dir > 0) || (!nearLeft && dir < 0)) ++inward;
    // Above its point, clear of the point's own hit square.
    EXPECT_FALSE(PointHit(left, t.p[0].x, t.p[0].y));
    EXPECT_LT(t.p[2].y, t.p[0].y);
  }
  EXPECT_EQ(inward, 4);
  // The flag's inside is hit; the corner point beside it is not part of it.
  const ScreenPoint& a = tri[0].p[0];
  EXPECT_TRUE(InTriangle(tri[0], (2 * a.x + tri[0].p[1].x) / 3, a.y - 2));
  ScreenPoint corner;
  ASSERT_TRUE(CellPlace(p, *e.tab, 3, 2, corner));
  EXPECT_FALSE(InTriangle(tri[0], corner.x, corner.y));
  // A run along one row has a flag at each end only.
  e.tab->SelectCells(3, 2, 7, 2);
  EXPECT_EQ(GraphInterpolationMarkers(p, *e.tab, tri), 2);
}

TEST(Graph2D, InTriangleEitherWinding) {
  // Both windings must give the same answers. The vertex (0, 0) and the point (5, 5) on the long
  // edge count as inside.
  const ScreenTriangle cw{{{0, 0}, {10, 0}, {0, 10}}}, ccw{{{0, 0}, {0, 10}, {10, 0}}};
  const struct {
    int x, y;
    bool in;
  } cases[] = {{1, 1, true}, {5, 5, true}, {0, 0, true}, {6, 6, false}, {-1, 3, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(InTriangle(cw, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(InTriangle(ccw, c.x, c.y), c.in) << c.x << "," << c.y;
  }
}

// ---------------------------------------------------------------- 3D

TEST(Graph3D, ViewPresetsAndAngleWrapping) {
  EXPECT_TRUE(SameAngles(VIEW_TOP, ViewAngles{-18, 0, 0}));
  EXPECT_TRUE(SameAngles(VIEW_ISO1, ViewAngles{-5, 4, 0}));
  EXPECT_TRUE(SameAngles(VIEW_ISO2, ViewAngles{-5, 24, 0}));
  // Angles wrap with a period of 72 into -35 to 36: 37 becomes -35 and -36 becomes 36.
  EXPECT_EQ(WrapAngle(37), -35);
  EXPECT_EQ(WrapAngle(-36), 36);
  EXPECT_EQ(WrapAngle(36), 36);
  EXPECT_EQ(WrapAngle(4 + 10), 14);  // 100 px drag: ten units
}

TEST(Graph3D, TopViewFlattensTheDataAndIsoDoesNot) {
  const GraphRect view{0, 0, 640, 400};
  const Projection3D top = Make3DProjection(view, 140, VIEW_TOP, 100, 50, 10);
  EXPECT_TRUE(top.IsTopView());
  const Projection3D iso = Make3DProjection(view, 140, VIEW_ISO1, 100, 50, 10);
  EXPECT_FALSE(iso.IsTopView());
  // The box's most negative corner lands on the plot's left and bottom edges.
  double minX = 1e9, maxY = -1e9;
  // All eight corners of the 100 by 50 by 10 box are projected, to find the leftmost screen x and
  // the lowest screen y.
  for (int m = 0; m < 8; ++m) {
    double sx, sy;
    iso.Project((m & 1) ? 100 : 0, (m & 2) ? 50 : 0, (m & 4) ? 10 : 0, sx, sy);
    minX = std::min(minX, sx);
    maxY = std::max(maxY, sy);
  }
  EXPECT_NEAR(minX, 0 + 10 + 140, 1e-6);
  EXPECT_NEAR(maxY, iso.plot.Bottom(), 1e-6);
  EXPECT_NEAR(iso.r[2][1], 0, 1e-12);
}

TEST(Graph3D, HeightColourTable) {
  // The colour table covers indexes 0 to 61, and 62 repeats the last entry. HeightIndex maps dMin
  // to dMax onto 0 to 61, clamps values above the top, and gives 0 for an empty range such as 5 to
  // 5.
  EXPECT_EQ(HeightColour(0), 0x000055u);
  EXPECT_EQ(HeightColour(10), 0x0000FFu);
  EXPECT_EQ(HeightColour(5), 0x0000AAu);
  EXPECT_EQ(HeightColour(34), 0x7FFF00u);
  EXPECT_EQ(HeightColour(61), 0xFF0000u);
  EXPECT_EQ(HeightColour(62), HeightColour(61));
  EXPECT_DOUBLE_EQ(HeightIndex(-30, -30, 60), 0);
  EXPECT_DOUBLE_EQ(HeightIndex(60, -30, 60), 61);
  EXPECT_DOUBLE_EQ(HeightIndex(99, -30, 60), 61);
  EXPECT_DOUBLE_EQ(HeightIndex(5, 5, 5), 0);
}

// The sink keeps every triangle BuildSurface emits, so the tests can count and inspect them.
struct Collect : TriangleSink {
  std::vector<SurfaceTriangle> tris;
  void Add(const SurfaceTriangle& t) override { tris.push_back(t); }
};

TEST(Graph3D, SurfaceColoursRunFromBlueToRed) {
  AdvanceEditor e;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 15; ++c) e.S().Cell(c, r) = -30 + 6 * c + r;  // -30 .. 63 -> 60
  // NormalizeSheet brings cells past the sheet's range back into it before the ranges are
  // computed.
  e.tab->NormalizeSheet(0, CHANGE_CELLS);
  const GraphRanges g = ComputeGraphRanges(*e.tab, false);
  SurfaceWorkspace* w = new SurfaceWorkspace;
  for (const ViewAngles& a : {VIEW_ISO1, VIEW_TOP}) {
    const Projection3D p = Make3DProjection(GraphRect{0, 0, 640, 400}, 140, a, g.hMax - g.hMin,
                                            g.dMax - g.dMin, g.vMax - g.vMin);
    Collect sink;
    const int n = BuildSurface(e.S(), g, p, 2, *w, sink);  // height colours, grain 0
    // The 15 columns and 10 rows enclose 14 by 9 cells. At grain 0 each cell makes four triangles,
    // whichever view is used.
    ASSERT_EQ(n, 14 * 9 * 4);
    // The triangle nearest the lowest corner is blue-ish, nearest the highest red-ish.
    uint32_t lowest = 0, highest = 0;
    float lowestX = 1e9f, highestX = -1e9f;
    for (const auto& t : sink.tris) {
      // Only triangles marked front count. The one with the smallest mean screen x stands for the
      // low corner, and the one with the largest for the high corner.
      if (!t.front) continue;
      const float cx = (t.x[0] + t.x[1] + t.x[2]) / 3;
      if (cx < lowestX) lowestX = cx, lowest = t.fill;
      if (cx > highestX) highestX = cx, highest = t.fill;
    }
    if (SameAngles(a, VIEW_TOP)) {
      EXPECT_EQ(lowest & 0xFF0000, 0u);  // no red at the low end
      EXPECT_GE(highest >> 16, 0xCCu);   // red at the high end
    }
    // Back to front: depth never rises along the list of one cell's base triangles.
    EXPECT_GE(sink.tris.front().depth, sink.tris.back().depth);
  }
  delete w;
}

TEST(Graph3D, GrainSplitsSteepTriangles) {
  AdvanceEditor e;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 15; ++c) e.S().Cell(c, r) = (c == 7) ? 60 : -30;
  const GraphRanges g = ComputeGraphRanges(*e.tab, false);
  const Projection3D p = Make3DProjection(GraphRect{0, 0, 640, 400}, 140, VIEW_ISO1, 120, 90, 100);
  auto* w = new SurfaceWorkspace;
  int counts[4];
  for (int grain = 0; grain < 4; ++grain) {
    Collect sink;
    // Mode 2 + grain selects grains 0 to 3. Counts must grow with the grain but stay within 64
    // times the unsplit count.
    counts[grain] = BuildSurface(e.S(), g, p, 2 + grain, *w, sink);
  }
  EXPECT_EQ(counts[0], 14 * 9 * 4);
  EXPECT_GT(counts[1], counts[0]);
  EXPECT_GT(counts[3], counts[2]);
  EXPECT_LE(counts[3], counts[0] * 64);
  Collect flat;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 15; ++c) e.S().Cell(c, r) = 5;
  EXPECT_EQ(BuildSurface(e.S(), g, p, 5, *w, flat), 14 * 9 * 4);  // nothing steep to split
  // Split or not, the outer edges add up to the same grid lines, so the widget can draw the
  // sheet's grid without the splitting seams.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 15; ++c) e.S().Cell(c, r) = (c == 7) ? 60 : -30;
  // The lambda sums the length of the first edge of every triangle marked outer, and reports how
  // many of them there are.
  auto outerLength = [&](int mode, int& outerCount, int& total) {
    Collect sink;
    BuildSurface(e.S(), g, p, mode, *w, sink);
    double len = 0;
    outerCount = 0;
    total = static_cast<int>(sink.tris.size());
    for (const auto& t : sink.tris)
      if (t.outer) len += std::hypot(t.x[1] - t.x[0], t.y[1] - t.y[0]), ++outerCount;
    return len;
  };
  int n0, t0, n3, t3;
  const double grain0 = outerLength(2, n0, t0), grain3 = outerLength(5, n3, t3);
  EXPECT_EQ(n0, t0);  // unsplit: every triangle has its cell side
  EXPECT_LT(n3, t3);
  // The sums for grain 0 and grain 3 must agree to one part in ten thousand.
  EXPECT_NEAR(grain3, grain0, grain0 * 1e-4);
  delete w;
}

}  // namespace
}  // namespace ravset::mapeditor

namespace ravset::mapeditor {
namespace {

TEST(GraphHint, TextsOfPointsAndSpecialLines) {
  testing::AdvanceEditor e;
  char buf[400];
  // The target is curve * MAX_X + column, as in the drag tests. Passing true adds the dragging
  // prefix.
  GraphHintText(*e.tab, 9 * MAX_X + 2, true, buf, sizeof buf);
  EXPECT_STREQ(buf, "Dragging: TP = 100 %; RPM = 2 000; ADV = 3 °");
  e.S().y.collapsed = 1;
  // With the load axis collapsed, the hint leaves out the TP part.
  GraphHintText(*e.tab, 0 * MAX_X + 2, false, buf, sizeof buf);
  EXPECT_STREQ(buf, "RPM = 2 000; ADV = 3 °");
  e.tab->limiterRpm = 12500;
  // SetLanguage switches the hint texts. The special targets name the limiter or the base advance
  // instead of a point.
  e.tab->SetLanguage(2);
  GraphHintText(*e.tab, GRAPH_LIMITER, false, buf, sizeof buf);
  EXPECT_STREQ(buf, "Omezovač = 12 500");
  e.tab->baseAdvance = 8;
  e.tab->SetLanguage(1);
  GraphHintText(*e.tab, GRAPH_BASE_POINT, true, buf, sizeof buf);
  EXPECT_STREQ(buf, "Ziehen: Base vorrücken = 8 °");
  // Curve 40 lies beyond the sheet's rows, so GraphHintText returns 0.
  EXPECT_EQ(GraphHintText(*e.tab, 40 * MAX_X, false, buf, sizeof buf), 0);
}

}  // namespace
}  // namespace ravset::mapeditor

namespace ravset::mapeditor {
namespace {

TEST(Graph3D, ValueLabelsByMode) {
  testing::PlainEditor e(4, 3);
  // A peak at (1, 1); (2, 1) only rises along one axis.
  const int32_t grid[3][4] = {{0, 1, 2, 3}, {1, 9, 5, 4}, {2, 3, 4, 5}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) e.S().Cell(c, r) = grid[r][c];
  // These expectations pin down which cells get a label when the last argument is 1.
  EXPECT_FALSE(ValueLabelWanted(*e.tab, 0, 1, 1));
  EXPECT_FALSE(ValueLabelWanted(*e.tab, 1, 1, 1));
  EXPECT_TRUE(ValueLabelWanted(*e.tab, 2, 1, 1));
  EXPECT_FALSE(ValueLabelWanted(*e.tab, 2, 2, 1));
  EXPECT_TRUE(ValueLabelWanted(*e.tab, 3, 2, 1));
  // Selecting one cell gives a label to a position that had none. A position past the 4 by 3 sheet
  // still gets none.
  e.tab->SelectCells(2, 1, 2, 1);  // a small selection is labelled
  EXPECT_TRUE(ValueLabelWanted(*e.tab, 2, 2, 1));
  EXPECT_FALSE(ValueLabelWanted(*e.tab, 3, 4, 1));  // outside the sheet
}

TEST(OnOffGrid, BoundariesAndColours) {
  CAxe x;
  x.count = 3;
  x.minimum = 0;
  x.maximum = 200;
  x.values[0] = 50, x.values[1] = 100, x.values[2] = 150;
  // Each expected boundary is the point's place within the axis range. Thus 50 of 0 to 200 is
  // 0.25, and for y over 40 to 140 the point 100 sits at 60 / 100 = 0.6.
  EXPECT_DOUBLE_EQ(OnOffBoundary(x, true, 0, false), 0.25);
  EXPECT_DOUBLE_EQ(OnOffBoundary(x, true, 2, false), 0.75);
  EXPECT_DOUBLE_EQ(OnOffBoundary(x, true, 1, true), 0.5);
  CAxe y = x;
  y.minimum = 40;
  y.maximum = 140;
  EXPECT_DOUBLE_EQ(OnOffBoundary(y, false, 1, true), 0.6);
  // OnOffCellColours gives one fill per cell state, and the bool chooses a second palette. State 2
  // also has a half colour that differs from its fill.
  EXPECT_EQ(OnOffCellColours(0, true).fill, 0xF0F0E0u);
  EXPECT_EQ(OnOffCellColours(1, true).fill, 0x008000u);
  const OnOffColours split = OnOffCellColours(2, true);
  EXPECT_NE(split.fill, split.half);
  EXPECT_EQ(split.half, 0x008000u);
  EXPECT_EQ(OnOffCellColours(1, false).fill, 0x004000u);
  EXPECT_EQ(OnOffCellColours(0, false).fill, 0xD8D8DBu);
}

TEST(Graph2D, GhostIsTheCompanionLineNearestTheCurve) {
  // Each case sets which axes the sheet and its companion use, how the companion's load points are
  // shifted, and how many columns it has. It then names the companion row expected in the ghost,
  // or -1 for none.
  struct Case {
    const char* what;
    int curve;
    bool ownLoad;          // the sheet uses its load axis
    int companionRows;     // 0: the companion has no load axis
    int32_t loadShift;     // added to the companion's load points
    int companionColumns;  // 0: no companion at all
    int wantLine;          // companion row drawn; -1: no ghost
  };
  const Case cases[] = {
      {"same load points", 3, true, 10, 0, 15, 3},
      {"nearest load point", 4, true, 10, -2, 15, 4},    // 20 % meets 18 % (not 28 %)
      {"shifted past the next", 4, true, 10, 9, 15, 3},  // 20 % meets 19 % at index 3
      {"companion without load axis", 6, true, 0, 0, 15, 0},
      {"sheet without load axis", 0, false, 10, 0, 15, 0},
      {"fewer columns", 2, true, 10, 0, 12, 2},
      {"no companion", 2, true, 10, 0, 0, -1},
  };
  for (const Case& c : cases) {
    AdvanceEditor e;
    CSheet& own = e.S(0);
    CSheet& other = e.S(1);
    own.y.collapsed = c.ownLoad ? 0 : 1;
    own.y.UpdateCollapsedIndex();
    // The companion's speeds are 2 above the sheet's, so the ghost's positions show they came from
    // the companion.
    for (int i = 0; i < 15; ++i) other.x.values[i] = kRpmPoints[i] + 2;  // its own speeds
    for (int r = 0; r < 10; ++r) other.y.values[r] = kTpPoints[r] + c.loadShift;
    // The companion pointers are set only when the case has companion columns. Otherwise
    // GhostCurve must return no points.
    if (c.companionColumns > 0) {
      own.x.companionValues = other.x.values;
      own.x.companionCount = c.companionColumns;
      own.y.companionValues = other.y.values;
      own.y.companionCount = c.companionRows;
      own.data.companionValues = other.data.values;
      own.data.companionCount = MAX_CELLS;
    }
    GhostPoint g[MAX_X];
    const int n = GhostCurve(*e.tab, c.curve, g, MAX_X);
    if (c.wantLine < 0) {
      EXPECT_EQ(n, 0) << c.what;
      continue;
    }
    // The ghost has one point per companion column. Each point pairs the companion's speed with
    // its cell in the chosen row.
    ASSERT_EQ(n, c.companionColumns) << c.what;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(g[i].pos, kRpmPoints[i] + 2) << c.what << " " << i;
      EXPECT_EQ(g[i].value, other.Cell(i, c.wantLine)) << c.what << " " << i;
    }
  }
}

TEST(OnOffGrid, HysteresisBandEndsAtItsBoundaryAndFollowsTheSpacing) {
  CAxe x;
  x.count = 3;
  x.maximum = 250;
  x.scale = 100;  // hundreds of rpm
  x.values[0] = 20, x.values[1] = 100, x.values[2] = 150;
  struct Case {
    int boundary;
    bool proportional;
    double rpm;
    double from, to;
  };
  // Proportionally, boundary 1 is at 100 / 250. A hysteresis of 1000 rpm at scale 100 is 10 units,
  // so the band starts at 90 / 250. With even spacing, boundary 1 sits at 0.5 and the 80-unit gap
  // to point 0 spans 0.25, so 10 units reach back 0.03125.
  const Case cases[] = {
      {1, true, 1000, 90.0 / 250, 100.0 / 250},
      {1, false, 1000, 0.25 + 70.0 / 80 * 0.25, 0.5},  // between the even boundaries
      {0, false, 1000, 0.125, 0.25},
      {1, false, 9000, 0.125, 0.5},    // reaches back over the boundary before it
      {0, true, 5000, 0, 20.0 / 250},  // not left of the grid
      {2, false, 0, 0.75, 0.75},       // no hysteresis, no band
  };
  for (const Case& c : cases) {
    const OnOffBand b = OnOffHysteresisBand(x, c.boundary, c.proportional, c.rpm);
    EXPECT_NEAR(b.from, c.from, 1e-9) << c.boundary << " " << c.proportional << " " << c.rpm;
    EXPECT_NEAR(b.to, c.to, 1e-9) << c.boundary << " " << c.proportional << " " << c.rpm;
  }
  // Two equal speeds (the gear light's step 0) divide by nothing.
  x.count = 2;
  x.values[1] = 20;
  const OnOffBand eq = OnOffHysteresisBand(x, 1, false, 500);
  EXPECT_NEAR(eq.to, 2.0 / 3, 1e-9);
  EXPECT_NEAR(eq.from, 15.0 / 20 / 3, 1e-9);
}

TEST(Graph2D, CurveStartsAtTheBaseAdvanceForLowRpm) {
  testing::AdvanceEditor e;
  e.tab->baseAdvance = 0;
  const GraphRanges g = ComputeGraphRanges(*e.tab, true);
  const Plot2D p = Make2DPlot(GraphRect{0, 0, 600, 400}, g);
  // With SF_BASE_BELOW_FIRST set, the curve starts at the plot's left edge at the base advance,
  // here 0, placed without any raise.
  const ScreenPoint start = CurveStartPoint(p, *e.tab, 9);
  EXPECT_EQ(start.x, p.left);
  EXPECT_EQ(start.y, PlacePoint(p, 0, 0, 9).y);
  // Clearing the flag starts the curve at the value of column 0's cell instead.
  e.S().flags &= ~SF_BASE_BELOW_FIRST;
  EXPECT_EQ(CurveStartPoint(p, *e.tab, 9).y, PlacePoint(p, 0, e.S().Cell(0, 9), 9).y);
}

}  // namespace
}  // namespace ravset::mapeditor
