/*
 * Tests the service commands. They name files after model list texts, write one default .ign file
 * per model code, and compare an old and a new set of such files line by line into a report.
 * ListText stands in for the list of models, with empty text for unlisted codes.
 */
#include "files/ServiceCommands.h"

#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"
#include "files/IgnReader.h"

namespace ravset::files {
namespace {

using namespace settings;

TEST(ServiceFileName, Rule) {
  struct Case {
    const char* text;
    const char* name;
  };
  // A run of spaces before a number opens a parenthesis that closes at the end, nesting for each
  // such run. Other runs become one space, ends are trimmed, and "/" becomes "_".
  const Case cases[] = {
      {"A  12", "A (12)"},
      {"Classic (1 lobe per revolution, 1-2 pick-ups)",
       "Classic (1 lobe per revolution, 1-2 pick-ups)"},
      {"Honda   NSR 250  MC18", "Honda NSR 250 MC18"},
      {"  Special setting  ", "Special setting"},
      {"B 12", "B 12"},
      {"X  1  2", "X (1 (2))"},
      {"a/b", "a_b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceFileName(c.text), c.name) << c.text;
}

// The models the Bike page lists; other codes carry no item.
std::string ListText(int code) {
  static const std::map<int, std::string> items = {
      {7, "Classic  1"},  {28, "Classic  2"},         {29, "Classic  3"},
      {30, "Classic  4"}, {41, "Honda NSR 250 MC18"}, {42, "Honda CRM 250"}};
  const auto it = items.find(code);
  return it == items.end() ? std::string() : it->second;
}

TEST(ServiceCommands, SaveAllNewWritesOneFilePerListedModelAndTheEmptyName) {
  test::TempDir dir;
  const std::string newDir = dir / "new_ign";
  // 44 codes are written, 0 through 43. Every unlisted code maps to the same ".ign", so each one
  // overwrites the last and code 43's defaults remain.
  const SaveAllNewResult r = SaveAllNew(newDir, ListText, DefaultWriteInfo());
  EXPECT_TRUE(r.failed.empty());
  ASSERT_EQ(r.written.size(), 44u);
  EXPECT_EQ(r.written.back(), newDir + "/.ign");  // code 43 is written last under ""
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(newDir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".ign", "Classic (1).ign", "Classic (2).ign",
                                             "Classic (3).ign", "Classic (4).ign",
                                             "Honda CRM 250.ign", "Honda NSR 250 MC18.ign"}));
  // Each file holds the defaults of its model.
  SettingsImage im;
  IgnReadOptions o;
  // The second folder level is created as needed.
  EXPECT_EQ(ReadIgnFile(im, newDir + "/Honda CRM 250.ign", o).version, 105);
  EXPECT_EQ(im.b(AdrbBike), 42);
  EXPECT_EQ(im.b(AdrbSyncMethod), 18);
  ReadIgnFile(im, newDir + "/.ign", o);
  EXPECT_EQ(im.b(AdrbBike), 43);

  EXPECT_EQ(SaveAllNew(dir / "file/x", ListText, DefaultWriteInfo()).failed.size(), 0u);
  test::Spit(dir / "plain", "x");
  // With a plain file where the folder should be, every one of the 44 writes fails.
  EXPECT_EQ(SaveAllNew(dir / "plain", ListText, DefaultWriteInfo()).failed.size(), 44u);
}

TEST(ServiceCommands, CompareLinesMasksEqualCharacters) {
  // Line ends are ignored, and only the first differing line is reported. Equal characters of the
  // old line become spaces: "BIKE     7" against "BIKE    28" keeps only positions 8 and 9, giving
  // nine spaces and "7". The new line follows in full.
  EXPECT_EQ(CompareLines("a\r\nBIKE     7\r\nEXE  x\r\n", "a\r\nBIKE    28\r\nEXE  y\r\n"),
            "....line:2\n         7\nBIKE    28\n");
  EXPECT_EQ(CompareLines("same\n", "same\n"), "");
  // The extra "z" in the first text goes unreported, since only the first difference is shown.
  EXPECT_EQ(CompareLines("abc\nz\n", "abd\n"), "....line:1\n  c\nabd\n");
  std::string many;
  for (int i = 0; i < 3005; ++i) many += "x\n";
  // Beyond 3000 lines nothing is compared, even for identical texts.
  EXPECT_EQ(CompareLines(many, many), "....lines after 3000 not compared\n");
}

TEST(ServiceCommands, CompareAllNewReport) {
  test::TempDir dir;
  const std::string oldDir = dir / "new_ign_old", newDir = dir / "new_ign";
  std::filesystem::create_directories(oldDir);
  std::filesystem::create_directories(newDir);
  test::Spit(oldDir + "/Classic (1).ign", "L1\r\nLIMITER 110\r\n");
  test::Spit(newDir + "/Classic (1).ign", "L1\r\nLIMITER 120\r\n");
  test::Spit(oldDir + "/Classic (2).ign", "same\r\n");
  // Every code other than 7 and 28 maps to "Classic  3".
  const auto one = [](int code) {
    return code == 7    ? std::string("Classic  1")
           : code == 28 ? std::string("Classic  2")
                        : std::string("Classic  3");
  };
  std::string path;
  // The report is written into the new folder and its path is returned through the pointer.
  ASSERT_TRUE(CompareAllNew(oldDir, newDir, one, &path));
  EXPECT_EQ(path, newDir + "/compare_all_new.txt");
  const std::string report = test::Slurp(path);
  // In "LIMITER 110" against "LIMITER 120", only the middle digit differs, so the masked line is
  // nine spaces, "1", and one trailing space.
  EXPECT_NE(report.find("------------------------------------------------------   Classic  1\n"
                        "....line:2\n         1 \nLIMITER 120\n"),
            std::string::npos);
  // Classic 2 exists only in the old folder and Classic 3 in neither. The old file is tried first,
  // so each case gets its own message.
  EXPECT_NE(
      report.find("   Classic  2\n!!!!!!!!!soubor \"akt\" se nepodarilo otevrit !!!!!!!!!!!!!!\n"),
      std::string::npos);
  EXPECT_NE(report.find("   Classic  3\n!!!!!!!!!soubor \"old\" se nepodarilo otevrit \n"),
            std::string::npos);
}

}  // namespace
}  // namespace ravset::files
