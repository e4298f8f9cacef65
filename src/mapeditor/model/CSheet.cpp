/*
 * Works out what a sheet derives from its cells and axes. ResampleBase evaluates the external base
 * table at this sheet's X and Y points by bilinear interpolation, and ComputeOutput builds the
 * output from the cells, scaled by that resampled base in relative mode. Because the output reads
 * resampledBase, the resampling has to be redone after the points move and before the output is
 * computed. ClampCells keeps the cells in use inside the data axis's limits.
 */
#include "mapeditor/model/CSheet.h"

#include <algorithm>
#include <cmath>

namespace ravset::mapeditor {

namespace {

// Adds 0.5 away from zero and lets the cast truncate, so 2.5 gives 3 and -2.5 gives -3; NaN fails
// the first test and gives INT32_MIN.
int32_t RoundHalfAway(double v) {
  v = v < 0 ? v - 0.5 : v + 0.5;
  if (!(v > -2147483648.0)) return INT32_MIN;  // also NaN
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// Interval of the base axis that holds v and the fraction within it; outside the base
// points the nearest end point is used.
void Locate(const int32_t* pts, int n, int32_t v, int& j, double& f) {
  // With fewer than two base points there is no interval, so everything reads the first point.
  if (n <= 1) {
    j = 0;
    f = 0;
    return;
  }
  if (v <= pts[0]) {
    j = 0;
    f = 0;
    return;
  }
  if (v >= pts[n - 1]) {
    j = n - 2;
    f = 1;
    return;
  }
  // For rising points j ends at the interval with pts[j] <= v < pts[j+1]; with points {0, 100,
  // 200} and v = 150, j = 1 and f = 0.5.
  j = 0;
  while (j < n - 2 && v >= pts[j + 1]) ++j;
  double den = static_cast<double>(pts[j + 1]) - pts[j];
  // Two equal points would divide by zero, so their midpoint is used.
  f = den == 0 ? 0.5 : (static_cast<double>(v) - pts[j]) / den;
}

}  // namespace

CSheet::CSheet() {
  x.isAxis = 1;
  y.isAxis = 1;
  x.maximumCount = MAX_X;
  y.maximumCount = MAX_Y;
  data.isAxis = 0;
  data.maximumCount = MAX_CELLS;
}

void CSheet::ResampleBase() {
  if (!HasBase()) return;
  const int nbx = std::min<int>(baseCountX, MAX_X);
  const int nby = std::min<int>(baseCountY, MAX_Y);
  // In the compact layout there is one more cell than points, so min(c, count - 1) gives the extra
  // cell the last point's value.
  const int nx = std::min(CellsX(), MAX_X);
  const int ny = std::min(CellsY(), MAX_Y);
  for (int r = 0; r < ny; ++r) {
    int jy;
    double fy;
    Locate(baseY, nby, y.values[std::min(r, y.count - 1)], jy, fy);
    // A single-point base leaves jy + 1 out of range, so the second row falls back to the same
    // row.
    int jy2 = std::min(jy + 1, nby - 1);
    for (int c = 0; c < nx; ++c) {
      int jx;
      double fx;
      Locate(baseX, nbx, x.values[std::min(c, x.count - 1)], jx, fx);
      int jx2 = std::min(jx + 1, nbx - 1);
      double q11 = baseGrid[jy * ROW_STRIDE + jx], q21 = baseGrid[jy * ROW_STRIDE + jx2];
      double q12 = baseGrid[jy2 * ROW_STRIDE + jx], q22 = baseGrid[jy2 * ROW_STRIDE + jx2];
      double v = (1 - fy) * ((1 - fx) * q11 + fx * q21) + fy * ((1 - fx) * q12 + fx * q22);
      resampledBase[r * ROW_STRIDE + c] = RoundHalfAway(v);
    }
  }
}

void CSheet::ComputeOutput() {
  const bool relative = relativeMode && HasBase();
  for (int i = 0; i < MAX_CELLS; ++i) {
    if (!relative) {
      output[i] = data.values[i];
      continue;
    }
    // A base of 0 counts as 1, so the cell still reaches the output.
    int64_t base = resampledBase[i] == 0 ? 1 : resampledBase[i];
    // The product is taken in 64 bits because two 32-bit values can overflow 32 bits.
    int64_t prod = static_cast<int64_t>(data.values[i]) * base;
    // Integer division truncates toward zero, so ±50 rounds half away: 150 x 75 = 11250 gives 113,
    // and -11250 gives -113.
    int64_t v = (prod + (prod < 0 ? -50 : 50)) / 100;
    output[i] = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  }
}

void CSheet::ClampCells() {
  const int nx = std::min(CellsX(), MAX_X);
  const int ny = std::min(CellsY(), MAX_Y);
  // Taking min and max keeps the clamp valid even when the limits were set in reverse.
  const int32_t lo = std::min(data.minimum, data.maximum);
  const int32_t hi = std::max(data.minimum, data.maximum);
  for (int r = 0; r < ny; ++r)
    for (int c = 0; c < nx; ++c) Cell(c, r) = std::clamp(Cell(c, r), lo, hi);
}

}  // namespace ravset::mapeditor
