/*
 * Rasterises surface triangles straight into a 32-bit pixel buffer. The constructor turns a
 * logical clip into device-pixel bounds, Fill scan-converts one triangle by pixel centres, and
 * Line steps a line with optional blending. Add is the TriangleSink entry: it fills first and then
 * draws the triangle's first edge, so later triangles cover earlier lines.
 */
#include "mapeditor/widget/SurfaceRaster.h"

#include <algorithm>
#include <cmath>

namespace ravset::mapeditor {

namespace {

// floor and ceil without the library call the baseline instruction set needs for them.
inline int FloorI(float v) {
  const int i = static_cast<int>(v);
  // The cast truncates toward zero, so negative non-integers step down once: -1.5 gives -1, then
  // -2.
  return i - (v < static_cast<float>(i) ? 1 : 0);
}
inline int CeilI(float v) {
  const int i = static_cast<int>(v);
  return i + (v > static_cast<float>(i) ? 1 : 0);
}

}  // namespace

SurfaceRaster::SurfaceRaster(uchar* bits, int width, int height, qsizetype bytesPerLine,
                             qreal scale, const QRect& clip)
    : bits_(bits), stride_(bytesPerLine), scale_(static_cast<float>(scale)) {
  cx0_ = std::clamp(static_cast<int>(std::floor(clip.left() * scale)), 0, width);
  cy0_ = std::clamp(static_cast<int>(std::floor(clip.top() * scale)), 0, height);
  // QRect's right() and bottom() are inclusive, hence + 1 before ceil; all bounds are held inside
  // the picture.
  cx1_ = std::clamp(static_cast<int>(std::ceil((clip.right() + 1) * scale)), 0, width);
  cy1_ = std::clamp(static_cast<int>(std::ceil((clip.bottom() + 1) * scale)), 0, height);
}

void SurfaceRaster::Add(const SurfaceTriangle& t) {
  // An all-ones fill means no fill; only the edge from vertex 0 to vertex 1 is drawn.
  if (t.fill != 0xFFFFFFFFu) Fill(t.x, t.y, t.fill);
  if (t.outer) {
    // White grid lines over colours are softened; wire and selection edges are solid.
    const int alpha = (t.edge == 0xFFFFFF && t.fill != 0xFFFFFFFFu) ? 170 : 255;
    Line(t.x[0], t.y[0], t.x[1], t.y[1], t.edge, alpha);
  }
}

void SurfaceRaster::Fill(const float* xs, const float* ys, uint32_t rgb) {
  float x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = xs[i] * scale_, y[i] = ys[i] * scale_;
    if (!(std::fabs(x[i]) < 1e6f && std::fabs(y[i]) < 1e6f)) return;  // far off or not a number
  }
  // Twice the signed area; negative triangles are flipped so the edge tests below assume one
  // winding.
  float area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
  if (!(std::fabs(area) > 1e-6f)) return;  // also drops NaN
  if (area < 0) {
    std::swap(x[1], x[2]);
    std::swap(y[1], y[2]);
  }
  const int minX = std::max(cx0_, FloorI(std::min({x[0], x[1], x[2]})));
  const int maxX = std::min(cx1_ - 1, CeilI(std::max({x[0], x[1], x[2]})));
  const int minY = std::max(cy0_, FloorI(std::min({y[0], y[1], y[2]})));
  const int maxY = std::min(cy1_ - 1, CeilI(std::max({y[0], y[1], y[2]})));
  if (minX > maxX || minY > maxY) return;
  const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFFu);
  // Each edge bounds the row's run from one side: left where its inward normal points right.
  // Slopes are worked out once per triangle, so a row costs a multiply-add per edge.
  float loX[3], loS[3], loY[3], hiX[3], hiS[3], hiY[3];
  int nLo = 0, nHi = 0;
  float yTop = minY + 0.5f, yBottom = maxY + 0.5f;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const float a = y[i] - y[j], b = x[j] - x[i];
    // Inside: a (px - x[i]) + b (py - y[i]) >= 0.
    if (a > 0) {
      loX[nLo] = x[i], loS[nLo] = -b / a, loY[nLo++] = y[i];
    } else if (a < 0) {
      hiX[nHi] = x[i], hiS[nHi] = -b / a, hiY[nHi++] = y[i];
    } else if (b > 0) {
      yTop = std::max(yTop, y[i]);
    } else if (b < 0) {
      yBottom = std::min(yBottom, y[i]);
    }
  }
  // Rows whose centre py + 0.5 lies in [yTop, yBottom] are scanned.
  const int rowFirst = std::max(minY, CeilI(yTop - 0.5f));
  const int rowLast = std::min(maxY, FloorI(yBottom - 0.5f));
  const float left = minX + 0.5f, right = maxX + 0.5f;
  for (int py = rowFirst; py <= rowLast; ++py) {
    const float fy = py + 0.5f;
    float lo = left, hi = right;
    for (int k = 0; k < nLo; ++k) lo = std::max(lo, loX[k] + loS[k] * (fy - loY[k]));
    for (int k = 0; k < nHi; ++k) hi = std::min(hi, hiX[k] + hiS[k] * (fy - hiY[k]));
    if (lo > hi) continue;
    // Pixel centres px + 0.5 inside [lo, hi].
    const int x0 = std::max(minX, CeilI(lo - 0.5f));
    const int x1 = std::min(maxX, FloorI(hi - 0.5f));
    if (x0 > x1) continue;
    // stride_ counts bytes, so the row is offset before the cast.
    auto* row = reinterpret_cast<uint32_t*>(bits_ + py * stride_);
    std::fill(row + x0, row + x1 + 1, pixel);
  }
}

void SurfaceRaster::Line(float x0, float y0, float x1, float y1, uint32_t rgb, int alpha) {
  x0 *= scale_, y0 *= scale_, x1 *= scale_, y1 *= scale_;
  const float dx = x1 - x0, dy = y1 - y0;
  const float len = std::max(std::fabs(dx), std::fabs(dy));
  if (!(len < 1e5f) || !(std::fabs(x0) < 1e6f && std::fabs(y0) < 1e6f)) return;
  // Steps are the longer coordinate span rounded up; steps + 1 samples cover both ends, about one
  // per pixel.
  const int steps = std::max(1, CeilI(len));
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
  const uint32_t inv = 255 - static_cast<uint32_t>(alpha);
  const float sx = dx / steps, sy = dy / steps;
  float fx = x0, fy = y0;
  for (int i = 0; i <= steps; ++i, fx += sx, fy += sy) {
    const int px = FloorI(fx);
    const int py = FloorI(fy);
    if (px < cx0_ || px >= cx1_ || py < cy0_ || py >= cy1_) continue;
    uint32_t& d = reinterpret_cast<uint32_t*>(bits_ + py * stride_)[px];
    // Opaque lines overwrite; others blend per channel as (src * a + dst * (255 - a)) / 255, e.g.
    // white at 170 over black gives 170.
    if (alpha >= 255) {
      d = 0xFF000000u | (rgb & 0xFFFFFFu);
      continue;
    }
    const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    const uint32_t a = static_cast<uint32_t>(alpha);
    d = 0xFF000000u | (((r * a + dr * inv) / 255) << 16) | (((g * a + dg * inv) / 255) << 8) |
        ((bl * a + db * inv) / 255);
  }
}

}  // namespace ravset::mapeditor
