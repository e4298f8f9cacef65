// Settings images read from files for the unit.
#include <gtest/gtest.h>

#include <string>

#include "sim/SimImage.h"

namespace ravset::sim {
namespace {

// The text form is 1050 numbers written as "%5u " of i%256, ten to a line; ParseImage must take
// them in order, so img[257] is 257%256 = 1 and img[1049] is 1049%256 = 25.
TEST(SimImage, TextOfNumbersRawBytesAndBadInput) {
  std::string text;
  for (int i = 0; i < 1050; ++i) {
    char b[8];
    std::snprintf(b, sizeof b, "%5u ", static_cast<unsigned>(i % 256));
    text += b;
    if (i % 10 == 9) text += "\n";
  }
  SettingsBytes img{};
  std::string error;
  ASSERT_TRUE(ParseImage(text, &img, &error)) << error;
  EXPECT_EQ(img[0], 0);
  EXPECT_EQ(img[257], 1);
  EXPECT_EQ(img[1049], 1049 % 256);

  // The raw form is exactly 1050 bytes taken as they stand; byte i holds 255 - i%256, so byte 1049
  // must read 255 - 25 = 230.
  std::string raw(1050, '\0');
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(255 - i % 256);
  ASSERT_TRUE(ParseImage(raw, &img, &error));
  EXPECT_EQ(img[0], 255);
  EXPECT_EQ(img[1049], 255 - 1049 % 256);

  // Each bad input must fail, set an error and leave the target untouched: too few numbers, 1051
  // numbers, a first number of 256 (text.substr(6) drops the first "    0 " field), and a
  // sectioned text. The 42 at index 5 shows whether anything was written.
  SettingsBytes untouched{};
  untouched[5] = 42;
  for (const std::string& bad :
       {std::string("1 2 3"), text + " 7", std::string("256 ") + text.substr(6),
        std::string("[BIKE]\nVERSION=105\n")}) {
    SettingsBytes copy = untouched;
    EXPECT_FALSE(ParseImage(bad, &copy, &error));
    EXPECT_EQ(copy, untouched);
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(LoadImageFile("/nonexistent/dir/x.img", &img, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace ravset::sim
