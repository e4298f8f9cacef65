/*
 * Places a window rectangle on the monitor it overhangs least, shrinking it to that monitor's size
 * on each axis where it is larger, then shifting it inside.
 */
#include "files/FitWindow.h"

#include <cstdint>
#include <limits>

namespace ravset::files {

namespace {
int64_t Outside(const WinRect& r, const WinRect& m) {
  auto pos = [](int64_t v) { return v > 0 ? v : 0; };
  // Sums the overhang past each of the four edges, in 64 bits so that extreme coordinates cannot
  // overflow; 0 means r lies within m.
  return pos(int64_t(m.left) - r.left) + pos(int64_t(r.right) - m.right) +
         pos(int64_t(m.top) - r.top) + pos(int64_t(r.bottom) - m.bottom);
}
}  // namespace

WinRect FitWindow(WinRect r, std::span<const WinRect> monitors) {
  if (monitors.empty()) return r;
  std::size_t best = 0;
  int64_t bestSum = std::numeric_limits<int64_t>::max();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const int64_t s = Outside(r, monitors[i]);
    if (s < bestSum) {
      bestSum = s;
      best = i;
    }
  }
  if (bestSum == 0) return r;
  const WinRect& m = monitors[best];
  if (r.width() > m.width()) {
    r.left = m.left;
    r.right = m.right;
  }
  if (r.height() > m.height()) {
    r.top = m.top;
    r.bottom = m.bottom;
  }
  // For example, with a monitor spanning 0 to 1920 and r spanning 1800 to 2300, r is over by 380
  // and moves to 1420 to 1920.
  if (r.right > m.right) {
    const int d = r.right - m.right;
    r.left -= d;
    r.right -= d;
  }
  if (r.bottom > m.bottom) {
    const int d = r.bottom - m.bottom;
    r.top -= d;
    r.bottom -= d;
  }
  if (r.left < m.left) {
    const int d = m.left - r.left;
    r.left += d;
    r.right += d;
  }
  if (r.top < m.top) {
    const int d = m.top - r.top;
    r.top += d;
    r.bottom += d;
  }
  if (r.right > m.right) r.right = m.right;
  if (r.bottom > m.bottom) r.bottom = m.bottom;
  return r;
}

}  // namespace ravset::files
