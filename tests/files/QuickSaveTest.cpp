/*
 * Checks the quick-save naming rules. One rule reads a version number from the digits right after
 * a file name's last underscore. Another picks the next number as one above the highest among
 * siblings that share the stem and extension. A third builds a versioned name by inserting an
 * underscore and a number, padded to three digits, before the extension.
 */
#include "files/QuickSave.h"

#include <gtest/gtest.h>

namespace ravset::files {
namespace {

TEST(QuickSave, VersionNumberIsTheDigitsAfterTheLastUnderscore) {
  // Digits must follow the underscore directly ("road_x1" gives 0), and trailing letters end the
  // number ("road_12ab" gives 12). A fourteen-digit run is expected to give 99999999.
  const std::pair<const char*, int> cases[] = {
      {"road_010.ign", 10}, {"road_7.ign", 7},     {"my_road_003.ign", 3},
      {"road.ign", 0},      {"road_.ign", 0},      {"road_x1.ign", 0},
      {"road_0000.ign", 0}, {"road_12ab.ign", 12}, {"road_99999999999999.ign", 99999999},
  };
  for (auto [name, n] : cases) EXPECT_EQ(VersionNumberOf(name), n) << name;
}

TEST(QuickSave, NextNumberFromTheSiblingsThePatternMatches) {
  // "road_050.txt" has the wrong extension and "rod_060.ign" the wrong stem. "roadster_020.ign"
  // still counts, so the highest is 20 and the next is 21.
  EXPECT_EQ(NextVersionNumber("road.ign", {"road.ign", "road_002.ign", "road_010.ign",
                                           "road_050.txt", "rod_060.ign", "roadster_020.ign"}),
            21)
      << "road*.ign matches roadster_020.ign as the pattern does";
  EXPECT_EQ(NextVersionNumber("road.ign", {}), 1);
  EXPECT_EQ(VersionFileName("/d/road.ign", 11), "/d/road_011.ign");
  // The dot in the folder name is not an extension, so no versioned name can be built.
  EXPECT_EQ(VersionFileName("/d.x/road", 1), "") << "no extension in the file name";
  // Only the last dot starts the extension.
  EXPECT_EQ(VersionFileName("a.b.ign", 1234), "a.b_1234.ign");
}

}  // namespace
}  // namespace ravset::files
