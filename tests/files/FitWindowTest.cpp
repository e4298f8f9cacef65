/*
 * Checks FitWindow against a table of window rectangles and monitor lists. A window already on a
 * monitor, or with no monitors to fit, is left as given. Otherwise it is moved onto, or shrunk to,
 * the monitor it is nearest, and a tie goes to the first monitor listed.
 */
#include "files/FitWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravset::files {
namespace {

TEST(FitWindow, Cases) {
  // Rectangles read as left, top, right, bottom: the second monitor starts where the first ends at
  // x 1920 and is only 1024 high, which the tall case clips to.
  const std::vector<WinRect> two = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  struct Case {
    const char* what;
    WinRect in;
    std::vector<WinRect> monitors;
    WinRect out;
  };
  const Case cases[] = {
      {"inside stays", {100, 100, 900, 700}, two, {100, 100, 900, 700}},
      {"on the second monitor stays", {2000, 10, 2500, 500}, two, {2000, 10, 2500, 500}},
      {"no monitors", {-5000, 0, -4000, 100}, {}, {-5000, 0, -4000, 100}},
      {"lost monitor: moved onto the nearest", {4000, 100, 4800, 700}, two, {2400, 100, 3200, 700}},
      {"too large: shrunk", {-100, -50, 2100, 1300}, {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
      {"above and left: moved down and right", {-300, -200, 500, 400}, two, {0, 0, 800, 600}},
      {"taller than the monitor it is nearest",
       {2000, -10, 2400, 1100},
       two,
       {2000, 0, 2400, 1024}},
      {"tie goes to the first", {1870, 0, 1970, 100}, two, {1820, 0, 1920, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitWindow(c.in, c.monitors), c.out) << c.what;
}

}  // namespace
}  // namespace ravset::files
