// Geometry of the pick-up monitor's picture as pure functions: the view (zoom, origin, angle
// axis), the mouse, and the picture itself as a fixed list of lines, boxes, texts and circles
// that the window only has to paint.
#pragma once

#include <cstdint>

#include "monitor/model/CMonPickup.h"

namespace ravset::monitor {

// Fixed pixel rows of the traces.
inline constexpr int kRowIgnitionTop = 10;
inline constexpr int kRowIgnitionBottom = 100;
inline constexpr int kRowArrowHead = 84;
inline constexpr int kRowCurve1High = 200;
inline constexpr int kRowCurve1Low = 250;
inline constexpr int kRowCurve2High = 300;
inline constexpr int kRowCurve2Low = 350;
inline constexpr int kRowGridTop = 180;
inline constexpr int kRowGridBottom = 370;
inline constexpr int kRowAxis = 392;
// Height the picture needs for the traces, the axis and its labels.
inline constexpr int kPictureMinHeight = 420;

inline constexpr double kZoomMin = 1;
inline constexpr double kZoomMax = 1024;

struct MonView {
  int width = 800, height = 600;  // client size of the picture
  int margin = 20;
  double zoomX = 1, zoomY = 1;
  double originX = 0, originY = 0;  // where angle 0 lies
};

// Origin x at 25 % of the width between the margins.
double DefaultOriginX(int width, int margin);
// A new client size (at least margin + 10 wide, 25 high); a changed size recentres the origin.
// True when the size changed.
bool ResizeView(MonView& v, int width, int height);
// Before each picture: at zoom X 1 the origin returns to its default.
void PrepareView(MonView& v);
double PixelsPerDegree(const MonView& v, const CMonPickup& mon);
double XOf(const MonView& v, const CMonPickup& mon, double angle);
double AngleAt(const MonView& v, const CMonPickup& mon, double x);
// Wheel notches (up positive): Shift zooms X only, Ctrl Y only, else both; the point under
// mouse_x stays in place.
void WheelZoom(MonView& v, const CMonPickup& mon, int notches, bool shift, bool ctrl, int mouse_x);
void PanView(MonView& v, int dx, int dy);

struct MouseState {
  bool leftHeld = false;
  bool rightHeld = false;
  int pressX = 0, pressY = 0;
  int x = 0, y = 0;
};

// Text sizes of the font the window paints with.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual int Width(const char* text) const = 0;
  virtual int Height() const = 0;
};

// Every character equally wide: for pictures built without a window (export, tests).
class FixedWidthText final : public TextMeasure {
 public:
  explicit FixedWidthText(int char_width = 7, int height = 14) : w_(char_width), h_(height) {}
  int Width(const char* text) const override;
  int Height() const override { return h_; }

 private:
  int w_, h_;
};

// Colours of the picture: the nine roles (MonColors.h) and fixed ones.
enum Ink : uint8_t {
  InkBandFill = 9,
  InkBandBorder,
  InkText,
  InkNoSynchro,
  InkAxis,
  InkBackground,
  InkNone = 255
};

struct PicLine {
  int x1, y1, x2, y2;
  uint8_t width;
  uint8_t ink;
};
struct PicRect {
  int x, y, w, h;
  uint8_t fill, border;
};
enum TextAlign : uint8_t { AlignLeft, AlignCentre, AlignRight };
struct PicText {
  int x, y;  // top of the text; x as aligned
  uint8_t ink, background, align;
  char text[40];
};
struct PicCircle {
  int x, y, r;
  uint8_t ink;
};

class Picture {
 public:
  static constexpr int kLines = 8192, kRects = 8, kTexts = 2600, kCircles = 2600;
  void Clear() { lineCount = rectCount = textCount = circleCount = 0; }
  void Line(int x1, int y1, int x2, int y2, int width, uint8_t ink);
  void Rect(int x, int y, int w, int h, uint8_t fill, uint8_t border);
  // Returns the text's place for the caller to add a degree circle; null when full.
  PicText* Text(int x, int y, uint8_t ink, uint8_t background, uint8_t align, const char* fmt, ...)
      __attribute__((format(printf, 7, 8)));
  void Circle(int x, int y, int r, uint8_t ink);

  PicLine lines[kLines];
  PicRect rects[kRects];
  PicText texts[kTexts];
  PicCircle circles[kCircles];
  int lineCount = 0, rectCount = 0, textCount = 0, circleCount = 0;
};

// The whole picture: band, ignitions, curves, grid, edges, dimensions (kept ones and the one
// being drawn), angle axis, trace names and speed.
void BuildPicture(const CMonPickup& mon, const MonView& v, const MouseState& m,
                  const TextMeasure& tm, Picture& out);

// The dimension whose label lies under (x, y); -1 when none.
int DimensionLabelAt(const CMonPickup& mon, const MonView& v, const TextMeasure& tm, int x, int y);

// The mouse on the picture: a left release keeps the dimension drawn (false when it snapped to
// nothing or ten exist); a held right button over a label deletes that dimension.
bool FinishDimension(CMonPickup& mon, const MonView& v, const MouseState& m);
bool DeleteUnderMouse(CMonPickup& mon, const MonView& v, const MouseState& m,
                      const TextMeasure& tm);

// Distance of the angle-axis labels, in the axis unit (degrees, or ms when not synchronized).
double AxisStep(double pixels_per_unit, bool degrees);

}  // namespace ravset::monitor
