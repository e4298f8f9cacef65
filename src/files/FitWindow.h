// Keeps the main window on one monitor.
#pragma once

#include <span>

namespace ravset::files {

struct WinRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const WinRect&) const = default;
};

// Moves and shrinks r so that it lies on the monitor it is least outside of
// (the first on a tie). Unchanged when it already lies on one, or when there
// are no monitors.
WinRect FitWindow(WinRect r, std::span<const WinRect> monitors);

}  // namespace ravset::files
