/*
 * Tests for the monitor picture built from one analysed pick-up ring in an 800 by 560 view. The
 * tests check the mapping between crank angle and pixels, zoom and pan, and which lines,
 * rectangles, circles and texts BuildPicture emits for curves, edges, grid, ignitions, axis labels
 * and dimensions. They also cover mouse hit tests and deletion, and the colour list lookups. Each
 * test starts from the fixture's analysed ring and resized view, and most then call Build again
 * after changing the view, the mouse or the dimensions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "CaptureBuilder.h"
#include "monitor/model/MonColors.h"
#include "monitor/model/MonPicture.h"

namespace ravset::monitor {
namespace {

using testing::EvenSteps;
using testing::Load;

class PictureTest : public ::testing::Test {
 protected:
  // Analyse must succeed before any picture is built, so an analysis failure stops the test here
  // instead of showing up as missing lines later.
  void SetUp() override {
    auto ring = std::make_unique<PickupRing>();
    Load(*ring, EvenSteps(1000, 75000), 1);  // 2000 rpm, 360 degrees a step
    ASSERT_TRUE(mon->Analyse(*ring));
    ResizeView(view, 800, 560);
  }
  // The picture is rebuilt from scratch each call, so counts taken after a second Build reflect
  // only the current view, mouse and dimensions.
  void Build() { BuildPicture(*mon, view, mouse, font, *pic); }
  int Lines(uint8_t ink) const {
    int n = 0;
    // Counts the first lineCount entries only; entries beyond it are left over from earlier
    // builds.
    for (int i = 0; i < pic->lineCount; ++i) n += pic->lines[i].ink == ink;
    return n;
  }
  const PicText* FindText(const char* text) const {
    // Linear search that returns the first exact match, or null, so labels with a trailing space
    // such as "180.0 " must be looked up with it.
    for (int i = 0; i < pic->textCount; ++i)
      if (std::strcmp(pic->texts[i].text, text) == 0) return &pic->texts[i];
    return nullptr;
  }
  // Rounds to the nearest pixel, matching the integer coordinates stored in the picture.
  int X(double angle) const { return static_cast<int>(std::lround(XOf(view, *mon, angle))); }

  std::unique_ptr<CMonPickup> mon = std::make_unique<CMonPickup>();
  std::unique_ptr<Picture> pic = std::make_unique<Picture>();
  MonView view;
  MouseState mouse;
  FixedWidthText font;
};

TEST_F(PictureTest, AngleAxisAtZoomOne) {
  // The origin sits a quarter of the way across the inner width: 20 + 760 * 25 / 100 = 210.
  EXPECT_EQ(view.originX, 20 + 760 * 25 / 100);
  EXPECT_DOUBLE_EQ(PixelsPerDegree(view, *mon), 800.0 / 720);
  // At 800/720 px per degree, 360 degrees is 400 px right of the origin at 210.
  EXPECT_EQ(X(360), 210 + 400);
  EXPECT_DOUBLE_EQ(AngleAt(view, *mon, X(90)), 90);
  // ResizeView reports false when the size is unchanged and true when it changes or is clamped.
  EXPECT_FALSE(ResizeView(view, 800, 560));
  EXPECT_TRUE(ResizeView(view, 10, 10));  // held at the smallest usable size
  EXPECT_EQ(view.width, 30);
  EXPECT_EQ(view.height, 25);
}

TEST_F(PictureTest, ZoomStaysWithinItsLimitsAndKeepsThePointUnderTheMouse) {
  const double under = AngleAt(view, *mon, 500);
  // Three wheel steps up from zoom 1 give 8 on both axes, and the angle under x = 500 stays put.
  WheelZoom(view, *mon, 3, false, false, 500);
  EXPECT_EQ(view.zoomX, 8);
  EXPECT_EQ(view.zoomY, 8);
  EXPECT_NEAR(AngleAt(view, *mon, 500), under, 1e-9);
  for (int i = 0; i < 12; ++i) WheelZoom(view, *mon, 1, false, false, 500);
  EXPECT_EQ(view.zoomX, kZoomMax);
  WheelZoom(view, *mon, -1, true, false, 500);  // Shift: X only
  // One step down from kZoomMax with Shift lands at 512 and leaves Y at its maximum.
  EXPECT_EQ(view.zoomX, 512);
  EXPECT_EQ(view.zoomY, kZoomMax);
  WheelZoom(view, *mon, -1, false, true, 500);  // Ctrl: Y only
  EXPECT_EQ(view.zoomX, 512);
  EXPECT_EQ(view.zoomY, 512);
  // Fifteen steps down is more than enough to hit the lower limit, where further steps have no
  // effect.
  for (int i = 0; i < 15; ++i) WheelZoom(view, *mon, -1, false, false, 300);
  EXPECT_EQ(view.zoomX, kZoomMin);
  EXPECT_EQ(view.zoomY, kZoomMin);
  EXPECT_NE(view.originX, 210);  // moved by the zoom around x = 300 ...
  PrepareView(view);
  EXPECT_EQ(view.originX, 210);  // ... and back at 25 % for the next picture
}

TEST_F(PictureTest, CurvesEdgesAndGridFollowTheLevels) {
  Build();
  int high1 = 0;
  for (int i = 0; i < pic->lineCount; ++i) {
    const PicLine& l = pic->lines[i];
    if (l.ink != RoleCurve1 && l.ink != RoleCurve2) continue;
    EXPECT_EQ(l.y1, l.y2);
    EXPECT_GE(std::min(l.x1, l.x2), view.margin);  // cut at the margins
    EXPECT_LE(std::max(l.x1, l.x2), view.width - view.margin);
    if (l.ink == RoleCurve1 && l.y1 == kRowCurve1High) {
      ++high1;
      // High from each rise to its fall: -270..-90, 90..270, 450..630, cut at the margins.
      EXPECT_TRUE((l.x1 == view.margin && l.x2 == X(-90)) || (l.x1 == X(90) && l.x2 == X(270)) ||
                  (l.x1 == X(450) && l.x2 == view.width - view.margin))
          << l.x1 << ".." << l.x2;
    }
    if (l.ink == RoleCurve2) {
      EXPECT_EQ(l.y1, kRowCurve2Low);  // pick-up 2 never rises here
    }
  }
  EXPECT_EQ(high1, 3);
  int rises = 0;
  for (int i = 0; i < pic->lineCount; ++i) {
    const PicLine& l = pic->lines[i];
    if (l.ink != RoleRise1) continue;
    ++rises;
    // Edge lines are 5 px wide and span from the high row to the low row.
    EXPECT_EQ(l.width, 5);
    EXPECT_EQ(l.y1, kRowCurve1High);
    EXPECT_EQ(l.y2, kRowCurve1Low);
  }
  EXPECT_EQ(rises, 2);             // at 90 and 450; -270 lies left of the margin
  EXPECT_EQ(Lines(RoleFall1), 2);  // -90, 270; 630 is off the right
  EXPECT_EQ(Lines(RoleGrid), 4);
  EXPECT_EQ(Lines(RoleRise2) + Lines(RoleFall2), 0);
  ASSERT_EQ(pic->rectCount, 1);  // the band over 0..span
  EXPECT_EQ(pic->rects[0].x, X(0));
  EXPECT_EQ(pic->rects[0].w, X(360) - X(0));
}

TEST_F(PictureTest, IgnitionsInsideTheMarginsWithTheirAngle) {
  Build();
  // X(540) = 210 + 600 = 810, beyond the right margin at 780.
  EXPECT_EQ(Lines(RoleIgnition), 0);  // 540 degrees lies right of the margin
  // Panning by -200 px brings the 540 degree ignition to x = 610, inside the margins.
  PanView(view, -200, 0);
  Build();
  EXPECT_EQ(Lines(RoleIgnition), 3);  // shaft and two head strokes
  const PicText* t = FindText("CH1=540.0");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->y, kRowIgnitionTop);
  EXPECT_GE(pic->circleCount, 1);  // the degree sign
  ASSERT_NE(FindText("RPM=2000.0 (synchro)"), nullptr);
  EXPECT_EQ(FindText("RPM=2000.0 (synchro)")->background, InkBackground);

  // Without synchronisation the ignition is labelled with a time and the RPM label switches
  // background ink.
  mon->SetSynchronized(false);  // times instead of angles (before the tick clears them)
  Build();
  EXPECT_NE(FindText("45.0ms"), nullptr);
  ASSERT_NE(FindText("RPM=2000.0 (no synchro)"), nullptr);
  EXPECT_EQ(FindText("RPM=2000.0 (no synchro)")->background, InkNoSynchro);
  EXPECT_NE(FindText("time [ms]"), nullptr);
}

TEST_F(PictureTest, AxisIsLabelledInDegrees) {
  Build();
  EXPECT_EQ(AxisStep(800.0 / 720, true), 90);
  // The visible range of about -171..513 degrees holds the labels -90 to 450 in steps of 90; 540
  // lies outside and zero must print as "0", not "-0".
  for (const char* label : {"-90", "0", "90", "450"}) EXPECT_NE(FindText(label), nullptr) << label;
  EXPECT_EQ(FindText("540"), nullptr);
  EXPECT_EQ(FindText("-0"), nullptr);
  EXPECT_NE(FindText("crank angle [\xC2\xB0]"), nullptr);
  EXPECT_DOUBLE_EQ(AxisStep(100, false), 1);  // ms: 1-2-5 steps
  EXPECT_DOUBLE_EQ(AxisStep(40, false), 2);
}

TEST_F(PictureTest, ADimensionBeyondTheTenthIsPreviewedButNotKept) {
  for (int i = 0; i < kMaxDimensions; ++i)
    ASSERT_TRUE(mon->AddDimension({0, 90, 140 - 10 * i, kFlagMarkZero, 4}));
  Build();
  const int kept = Lines(RoleDimensions);
  mouse.leftHeld = true;
  mouse.pressX = X(-90);
  mouse.pressY = 230;
  mouse.x = X(270);
  mouse.y = 400;
  Build();
  // A drag with the left button held is drawn as a preview while the button is down.
  EXPECT_GT(Lines(RoleDimensions), kept);
  EXPECT_NE(FindText("360.0 "), nullptr);
  // FinishDimension refuses the dimension when the list is already full, and the count is
  // unchanged.
  EXPECT_FALSE(FinishDimension(*mon, view, mouse));
  EXPECT_EQ(mon->DimensionCount(), kMaxDimensions);
}

TEST_F(PictureTest, DimensionLabelsAndTheirDeletion) {
  ASSERT_TRUE(mon->AddDimension({-90, 0, 150, 0, kFlagMarkZero}));  // event to mark: minus
  ASSERT_TRUE(mon->AddDimension({90, 270, 300, 4, 0}));
  Build();
  EXPECT_NE(FindText("-90.0 "), nullptr);
  const PicText* t = FindText("180.0 ");
  ASSERT_NE(t, nullptr);
  // "180.0 " is six characters of 7 px, 42 px wide, so centring subtracts 21 from the midpoint of
  // 90 and 270 degrees.
  EXPECT_EQ(t->x, (X(90) + X(270)) / 2 - 21);  // centred: six characters of 7 px
  EXPECT_EQ(t->y, 300 - 20);

  // The label's hit box includes its left edge and the dimension row at y = 300; it excludes x +
  // 42 and y = 301.
  EXPECT_EQ(DimensionLabelAt(*mon, view, font, t->x, 300), 1);
  EXPECT_EQ(DimensionLabelAt(*mon, view, font, t->x + 42, 290), -1);  // right edge excluded
  EXPECT_EQ(DimensionLabelAt(*mon, view, font, t->x, 301), -1);
  mouse.x = t->x + 5;
  mouse.y = 290;
  // Deletion needs the right button held even with the mouse over a label.
  EXPECT_FALSE(DeleteUnderMouse(*mon, view, mouse, font));  // right button not held
  mouse.rightHeld = true;
  EXPECT_TRUE(DeleteUnderMouse(*mon, view, mouse, font));
  ASSERT_EQ(mon->DimensionCount(), 1);
  EXPECT_EQ(mon->DimensionAt(0).start, -90);
}

TEST(MonColoursTest, ListsAndColoursConvertBothWays) {
  // Every list index converts to a colour and back to the same index; unknown colours give -1.
  for (int i = 0; i < kVgaColourCount; ++i) EXPECT_EQ(ColourIndex(ColourAt(i)), i);
  EXPECT_EQ(ColourIndex(0x123456), -1);
  EXPECT_EQ(ColourIndex(0x000000), 0);  // "(invisible)" is the background
  EXPECT_EQ(ColourIndex(kColourLists[RoleCurve2].defaultRgb), 11);  // Yellow
}

}  // namespace
}  // namespace ravset::monitor
