#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>

#include "mapeditor/model/TabGraph.h"

namespace ravset::mapeditor {

// Fills the surface's triangles straight into the picture's pixels. A fine 3D surface has
// a hundred thousand triangles of a few pixels each; a general painter spends microseconds
// on each, this a few tens of nanoseconds. Flat colours, no antialiasing: neighbours share
// their edges exactly, so no seams show. The sheet's grid lines are drawn on top of each
// triangle as it arrives, so nearer cells still cover them.
class SurfaceRaster : public TriangleSink {
 public:
  // bits: the picture's first pixel (32-bit premultiplied ARGB); clip in logical pixels.
  SurfaceRaster(uchar* bits, int width, int height, qsizetype bytesPerLine, qreal scale,
                const QRect& clip);
  void Add(const SurfaceTriangle& t) override;
  void Fill(const float* x, const float* y, uint32_t rgb);
  void Line(float x0, float y0, float x1, float y1, uint32_t rgb, int alpha);

 private:
  uchar* bits_;
  qsizetype stride_;
  float scale_;
  int cx0_, cy0_, cx1_, cy1_;  // device pixels, inclusive-exclusive
};

}  // namespace ravset::mapeditor
