/*
 * Tests WriteIgnText and WriteIgnFile. A fixed image with fixed unit and program information must
 * give exactly the stored golden file. Keywords are padded to computed widths and every line ends
 * in CRLF. The calibration lines appear only while a unit is connected. Writing to disk replaces
 * an old file or reports failure.
 */
#include "files/IgnWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TestPaths.h"
#include "TestSupport.h"

namespace ravset::files {
namespace {

using namespace settings;
using test::PatternImage;

// Fixed dates, times and versions, so the output is the same on every run.
IgnWriteInfo GoldenInfo() {
  IgnWriteInfo i;
  i.unitConnected = true;
  i.unitDate = "12.05.2022";
  i.unitTime = "10:11:12";
  i.unitVersion = "1.05 \x9e";  // Windows-1250 text, written as it is
  i.exeDate = "Jun 21 2022";
  i.exeTime = "12:51:53";
  return i;
}

// PatternImage with a few fields set to values the section-line test looks for.
SettingsImage GoldenImage() {
  SettingsImage im = PatternImage();
  im.setB(AdrbSyncMethod, 3);
  im.setB(AdrbLimiter, 110);
  im.setB(AdrbAdvCorrection(0), 100);
  im.setB(AdrbAdvCorrection(1), 95);
  im.setB(AdrbAdvCorrection(2), 105);
  im.setB(AdrbAdvCorrection(3), 100);
  // A negative signed word, which must be written as -32000 in the PROPRIETARY line.
  im.setSW(AdrwProprietary(0), -32000);
  im.setB(AdrbTachoPulses, 255);  // "pickup 1"
  return im;
}

// Widths step by 6: up to 13 characters give 15, then 14 to 19 give 21, 20 to 25 give 27, and 26
// to 31 give 33.
TEST(IgnWriter, KeywordWidths) {
  struct Case {
    int n, w;
  };
  for (const auto& c : {Case{0, 15}, Case{4, 15}, Case{13, 15}, Case{14, 21}, Case{19, 21},
                        Case{20, 27}, Case{25, 27}, Case{26, 33}, Case{31, 33}})
    EXPECT_EQ(KeywordWidth(c.n), c.w) << c.n;
}

TEST(IgnWriter, MatchesGoldenFileByteForByte) {
  const std::string text = WriteIgnText(GoldenImage(), GoldenInfo());
  // With the environment variable set, the fixture is first rewritten from the current output, so
  // the comparison that follows passes by construction.
  if (std::getenv("RAVSET2_WRITE_GOLDEN")) {
    test::Spit(std::string(RAVSET2_TEST_DATA) + "/golden_v105.ign", text);
  }
  const std::string golden = test::ReadFixture("golden_v105.ign");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(text, golden);
}

TEST(IgnWriter, HeaderAndFirstLines) {
  const std::string text = WriteIgnText(GoldenImage(), GoldenInfo());
  const std::string start =
      "VELMOTRA_KEY     105 RAVSET2/RAVSET2\r\n               \r\nBIKE              71 ";
  ASSERT_GE(text.size(), start.size());
  EXPECT_EQ(text.substr(0, start.size()), start);
}

TEST(IgnWriter, SectionLines) {
  const std::string text = WriteIgnText(GoldenImage(), GoldenInfo());
  // Keyword padded to its width, values "%5i ".
  for (const char* line : {
           "\r\nLIMITER          110 ",
           "\r\nCORR_ADVANCE       0    -5     5     0 ",
           "\r\nSPECIAL_START_PERC   ",
           "\r\nFOUR_STROKE_2ND_TURN       ",
           "\r\nRPM              255 ",
           "\r\nPROPRIETARY    -32000 ",
           "\r\nVERSIONS       \r\nHEX  12.05.2022\t10:11:12\t1.05 \x9e\r\nEXE  Jun 21 "
           "2022\t12:51:53\r\n"
           "               \r\nMon_Calib_CoefEE     0\r\nMon_Calib_CoefFLASH  0\r\n"
           "Mon_Calib_CoefNEW    0",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // The first LF must come right after the first CR, and the loop below demands a CR before every
  // later LF.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << "bare LF at " << i;
    }
  }
}

TEST(IgnWriter, CalibrationOnlyWhileConnected) {
  IgnWriteInfo info = GoldenInfo();
  info.unitConnected = false;
  const std::string text = WriteIgnText(GoldenImage(), info);
  EXPECT_EQ(text.find("Mon_Calib"), std::string::npos);
  // Without a connected unit the text ends with the EXE line and the padded blank line.
  const std::string tail = "\r\nEXE  Jun 21 2022\t12:51:53\r\n               ";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(IgnWriter, SafeWriteReplacesFileAndFailsCleanly) {
  test::TempDir dir;
  const std::string path = dir / "a.ign";
  test::Spit(path, "old");
  ASSERT_TRUE(WriteIgnFile(path, GoldenImage(), GoldenInfo()));
  EXPECT_EQ(test::Slurp(path), WriteIgnText(GoldenImage(), GoldenInfo()));
  // A path in a directory that does not exist must make the write return false.
  EXPECT_FALSE(WriteIgnFile(dir / "missing/a.ign", GoldenImage(), GoldenInfo()));
}

}  // namespace
}  // namespace ravset::files
