// Capture words from the line through the ring, the edge analysis and the picture: no crash,
// no access out of bounds, and what comes out stays within what the monitor can show: a finite
// positive speed, at most 600 events on the angle axis of the span, the two marks last, and
// every picture primitive counted within its array.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "monitor/model/CMonPickup.h"
#include "monitor/model/MonPicture.h"

using namespace ravset::monitor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static auto ring = std::make_unique<PickupRing>();
  static auto pic = std::make_unique<Picture>();
  auto mon = std::make_unique<CMonPickup>();
  const uint8_t span_code = data[0];
  const int press_y = data[1] * 2;
  const int count = static_cast<int>(std::min<size_t>(size - 2, 14999));
  ring->Append(data + 2, count, span_code);
  const bool made = mon->Analyse(*ring);
  const int span = SpanDegrees(span_code);
  if (made) {
    if (!(std::isfinite(mon->Rpm()) && mon->Rpm() > 0)) std::abort();
    const int n = mon->EventCount();
    if (n < 2 || n > kMaxPickupEvents) std::abort();
    if (mon->Event(n - 2).flags != kFlagMarkZero || mon->Event(n - 1).flags != kFlagMarkSpan)
      std::abort();
    for (int i = 0; i < n - 2; ++i) {
      const double a = mon->Event(i).angle;
      if (!(a >= -span - 1e-6 && a <= 2.0 * span + 1e-6)) std::abort();
      if (mon->Event(i).flags > 0xFF) std::abort();
    }
    if (ring->Unprocessed() != 0) std::abort();
  }
  MonView view;
  ResizeView(view, 640, 480);
  MouseState mouse;
  mouse.leftHeld = true;
  mouse.pressX = data[1] * 3;
  mouse.pressY = press_y;
  mouse.x = 640 - data[1];
  mouse.y = 300;
  const FixedWidthText font;
  BuildPicture(*mon, view, mouse, font, *pic);
  if (pic->lineCount > Picture::kLines || pic->textCount > Picture::kTexts ||
      pic->circleCount > Picture::kCircles || pic->rectCount > Picture::kRects)
    std::abort();
  FinishDimension(*mon, view, mouse);
  if (mon->DimensionCount() > kMaxDimensions) std::abort();
  return 0;
}
