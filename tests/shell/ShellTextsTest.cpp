/*
 * Tests the shell's plain helpers with no window: texts built from the compiler date, the unit
 * state and the language, command-line and hand-over-line parsing, and the choice among dropped
 * files. It also tests the square root that logs a bad argument to a file and the list of recently
 * used files. Each test feeds fixed input and compares exact strings or fields.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/MathErr.h"
#include "shell/RecentFiles.h"
#include "shell/ShellTexts.h"
#include "text/LangText.h"

namespace ravset::shell {
namespace {

// The input is a month abbreviation, a space-padded day and a year; the result is year_month_day
// with zero-padded month and day, and an unknown month or a short string gives an empty text.
TEST(BuildDateText, MakesYearMonthDayFromTheCompilerDate) {
  EXPECT_EQ(BuildDateText("Jun 21 2022"), "2022_06_21");
  EXPECT_EQ(BuildDateText("Jan  1 2023"), "2023_01_01");
  EXPECT_EQ(BuildDateText("Dec 31 1999"), "1999_12_31");
  EXPECT_EQ(BuildDateText("Foo 21 2022"), "");
  EXPECT_EQ(BuildDateText("Jun"), "");
}

// The second argument decides whether the file name follows the title head, and a false third
// argument adds the disconnected note in the language picked by the last argument. The three-space
// separator comes with the name even when the name is empty, but not when the name is hidden.
TEST(WindowTitle, ShowsFileNameOnlyWhileTheImageEqualsItsFile) {
  const std::string head = "  RAVSET2 (v105)       ";
  EXPECT_EQ(WindowTitle("road.ign", true, true, 0), head + "road.ign");
  EXPECT_EQ(WindowTitle("road.ign", false, true, 0), head);
  EXPECT_EQ(WindowTitle("road.ign", true, false, 0),
            head + "road.ign   (Disconnected by bootloader)");
  EXPECT_EQ(WindowTitle("road.ign", false, false, 2), head + "(Dočasně odpojeno bootloaderem)");
  EXPECT_EQ(WindowTitle("", true, false, 1), head + "   (Von Bootloader getrennt)");
}

// UnitStatusText grows with the unit's state: "not connected", then the bare name once identified,
// then a full line with "--" placeholders once its information is read.
TEST(StatusTexts, KeyAndUnitPanels) {
  EXPECT_EQ(KeyStatusText("2022_06_21"), "RAVSET2   RSKEY=105.00   COMPILE=2022_06_21");
  EXPECT_EQ(KeyStatusText("2022_06_21", "1.06"),
            "RAVSET2   RSKEY=105.00   COMPILE=2022_06_21   NEW=1.06");
  UnitStatus u;
  EXPECT_EQ(UnitStatusText(u), "not connected");
  u.identified = true;
  u.name = "IGN150";
  EXPECT_EQ(UnitStatusText(u), "IGN150");
  u.infoRead = true;
  // Date and time placeholders go once the description fields are filled, and description2 shows
  // in parentheses.
  EXPECT_EQ(UnitStatusText(u), "Unit = --   IGN150   Date = --   --:--");
  u.description = "Race";
  u.description2 = "4 cyl";
  u.info1 = "a";
  u.info2 = "b";
  EXPECT_EQ(UnitStatusText(u), "Race   IGN150   (4 cyl)   a   b");
}

// Only the exact upper-case spelling in the first word picks a language (0, 1 or 2), and
// "nopatchcheck" counts only as the first word.
TEST(CommandLine, OnlyTheFirstWordNamesALanguageSpelledExactly) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> language;
    bool noPatch;
  };
  const Case cases[] = {
      {{}, std::nullopt, false},
      {{"ENGLISH"}, 0, false},
      {{"DEUTSCH"}, 1, false},
      {{"CESKY", "--simulate"}, 2, false},
      {{"english"}, std::nullopt, false},
      {{"--simulate", "CESKY"}, std::nullopt, false},
      {{"nopatchcheck"}, std::nullopt, true},
      {{"DEUTSCH", "nopatchcheck"}, 1, false},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.language, c.language) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(cl.noPatchCheck, c.noPatch);
  }
}

// A port is taken either from the next word or after "=", and both are kept in order; "--port"
// with nothing after it adds no port but one error.
TEST(CommandLine, SimulateAndPortsAnywhere) {
  const CommandLine cl =
      ParseCommandLine({"ENGLISH", "--port", "/dev/ttyX", "--simulate", "--port=/dev/ttyY"});
  EXPECT_TRUE(cl.simulate);
  EXPECT_EQ(cl.ports, (std::vector<std::string>{"/dev/ttyX", "/dev/ttyY"}));
  EXPECT_TRUE(cl.errors.empty());
  const CommandLine bad = ParseCommandLine({"--port"});
  EXPECT_TRUE(bad.ports.empty());
  EXPECT_EQ(bad.errors.size(), 1u);
}

// Words that are neither flags nor the leading command word are kept as files, so a lower-case
// language name is a file.
TEST(CommandLine, PathsAreFilesAndServiceModeTakesAPort) {
  const CommandLine cl =
      ParseCommandLine({"CESKY", "road.ign", "--service=12", "nopatchcheck", "/t/b.ign"});
  EXPECT_EQ(cl.language, 2);
  EXPECT_EQ(cl.files, (std::vector<std::string>{"road.ign", "/t/b.ign"}));
  EXPECT_TRUE(cl.service);
  EXPECT_EQ(cl.servicePort, 12);
  EXPECT_EQ(cl.errors.size(), 1u) << "a command word after the first is not used";
  EXPECT_EQ(ParseCommandLine({"english"}).files, (std::vector<std::string>{"english"}));
  EXPECT_TRUE(ParseCommandLine({"--service"}).service);
  // Zero, 256, a non-number and an empty value each leave servicePort at 0 and add exactly one
  // error.
  for (const char* bad : {"--service=0", "--service=256", "--service=x", "--service="}) {
    const CommandLine c = ParseCommandLine({bad});
    EXPECT_EQ(c.servicePort, 0) << bad;
    EXPECT_EQ(c.errors.size(), 1u) << bad;
  }
  EXPECT_EQ(ParseCommandLine({"--bogus"}).errors.size(), 1u);
}

// The first name whose last four characters are ".ign" in any letter case is returned; nothing is
// returned when no name matches or the list is empty.
TEST(DroppedFiles, FirstSettingsFileWinsWhateverTheCaseOfItsExtension) {
  using V = std::vector<std::string>;
  EXPECT_EQ(PickDroppedSettingsFile(V{"/t/notes.txt", "/t/ROAD.IGN", "/t/b.ign"}), "/t/ROAD.IGN");
  EXPECT_EQ(PickDroppedSettingsFile(V{"/t/a.IgN"}), "/t/a.IgN");
  EXPECT_EQ(PickDroppedSettingsFile(V{".ign"}), ".ign");  // four characters are enough
  EXPECT_FALSE(PickDroppedSettingsFile(V{"ign", "/t/a.ignx", "/t/a_ign", "/t/a.txt"}));
  EXPECT_FALSE(PickDroppedSettingsFile(V{}));
}

// A line holds a port and a code separated by blanks, each written in decimal or with a 0x prefix.
// A port of 256, a missing code, a code wider than 32 bits, a negative number, a third field, a
// non-digit or an empty line is rejected.
TEST(HandOverLine, PortAndCodeInDecimalOrHex) {
  struct Case {
    const char* line;
    bool ok;
    int port;
    uint32_t code;
  };
  const Case cases[] = {
      {"3 0x7FFFFFA1", true, 3, kHandOverRelease},
      {"3 2147483556\n", true, 3, kHandOverRetake},
      {"  0x10\t0X7fffffa2 \r\n", true, 16, kHandOverRestart},
      {"256 1", false, 0, 0},
      {"3", false, 0, 0},
      {"3 0x1FFFFFFFF", false, 0, 0},
      {"-1 5", false, 0, 0},
      {"3 5 7", false, 0, 0},
      {"x 5", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    const auto h = ParseHandOverLine(c.line);
    ASSERT_EQ(h.has_value(), c.ok) << c.line;
    if (h) {
      EXPECT_EQ(h->port, c.port);
      EXPECT_EQ(h->code, c.code);
    }
  }
  // A line of 200 digits is rejected as well.
  EXPECT_FALSE(ParseHandOverLine(std::string(200, '1')));
}

// tm_mon counts from 0 and tm_year from 1900, so 2 prints as 3 and 122 as 2022; no field is
// zero-padded (hour 7, minute 3, second 9 print as 7:3:9).
TEST(MathErr, LineFormatAndSqrtDomainErrorIsLoggedWithResultOne) {
  std::tm t{};
  t.tm_mday = 5;
  t.tm_mon = 2;
  t.tm_year = 122;
  t.tm_hour = 7;
  t.tm_min = 3;
  t.tm_sec = 9;
  EXPECT_EQ(MathErrLine(t, "sqrt"), "<LOG TIME=5.3.2022 7:3:9 TAVRIN_v105: MATHERR sqrt>\n");

  // kMathErrFile is a relative name, so the test moves into its own empty directory to read the
  // log there and leave no file behind.
  const auto dir =
      std::filesystem::temp_directory_path() / ("ravset2-matherr-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_DOUBLE_EQ(CheckedSqrt(16.0), 4.0);
  // A valid root writes no log at all.
  EXPECT_FALSE(std::filesystem::exists(kMathErrFile));
  // Both a negative and a NaN argument return 1.0 and append one line each; the two lines are
  // counted below.
  EXPECT_DOUBLE_EQ(CheckedSqrt(-4.0), 1.0);
  EXPECT_DOUBLE_EQ(CheckedSqrt(std::nan("")), 1.0);
  std::ifstream in(kMathErrFile);
  std::stringstream ss;
  ss << in.rdbuf();
  // The old directory is restored before the temporary one is removed.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  const std::string log = ss.str();
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  EXPECT_EQ(log.rfind("<LOG TIME=", 0), 0u);
  EXPECT_NE(log.find("TAVRIN_v105: MATHERR sqrt>\n"), std::string::npos);
}

// Add moves a known name to the front and puts a new one first. Caption(i) is the index, a space
// and the file name without its folder and last extension, with backslash folders handled too.
TEST(RecentFiles, KnownNameMovesUpNewNamePushesTheOthersDown) {
  RecentFiles r;
  r.Set({""});
  r.Add("/a/road.ign");  // the empty entry goes
  r.Add("/b/track.ign");
  r.Add("/c/rain.ign");
  EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/c/rain.ign", "/b/track.ign", "/a/road.ign"}));
  r.Add("/a/road.ign");
  EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/a/road.ign", "/c/rain.ign", "/b/track.ign"}));
  // New settings: the empty name leads and the old current file is entry 1.
  r.Add("");
  EXPECT_EQ(r.Entries()[1], "/a/road.ign");
  EXPECT_EQ(r.Caption(1), "1 road");
  EXPECT_EQ(r.Caption(3), "3 track");
  r.Remove("/c/rain.ign");
  EXPECT_EQ(r.Count(), 3);
  // Twelve new names push the oldest out; the count stops at kRecentMax with the newest first.
  for (int i = 0; i < 12; ++i) r.Add("/f" + std::to_string(i) + ".ign");
  EXPECT_EQ(r.Count(), kRecentMax);
  EXPECT_EQ(r.Entries().front(), "/f11.ign");
  RecentFiles w;
  w.Set({"C:\\Data\\bike.v2.ign"});
  EXPECT_EQ(w.Caption(0), "0 bike.v2");
}

}  // namespace
}  // namespace ravset::shell
