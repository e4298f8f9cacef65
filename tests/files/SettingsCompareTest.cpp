/*
 * Tests CompareSettings, which groups the differing fields of two settings images by page, with
 * captions in a chosen language, page units, and per-cell values for maps. It also covers the text
 * and CSV reports built from a Comparison, and TakeFields, which copies chosen fields across and
 * applies the value rules. The Pair fixture starts both sides from model 3's defaults and changes
 * the limiter and two Advance 1 cells on the right.
 */
#include "files/SettingsCompare.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "settings/Layout.h"

namespace ravset::files {
namespace {

using settings::AdrbLimiter;
using settings::MapCell;
using settings::MapId;

// Both sides start equal; SetUp makes every difference the tests look for.
struct Pair : ::testing::Test {
  settings::SettingsImage left = test::DefaultImage(3);
  settings::SettingsImage right = left;
  void SetUp() override {
    right.setB(AdrbLimiter, 120);                     // 12000 rpm
    right.setB(MapCell(MapId::Advance1, 2, 4), 130);  // 30 degrees
    // Subtracting five from the default cell makes the expected difference -5 whatever that
    // default is.
    right.setB(MapCell(MapId::Advance1, 7, 0), left.b(MapCell(MapId::Advance1, 7, 0)) - 5);
  }
};

TEST_F(Pair, DifferencesGroupedByPageWithCaptionsUnitsAndCells) {
  // Language 0 gives English captions, 1 German and 2 Czech.
  const Comparison c = CompareSettings(left, right, 0);
  ASSERT_EQ(c.pages.size(), 2u);
  EXPECT_EQ(c.pages[0].title, "Miscellaneous");
  EXPECT_EQ(c.pages[1].title, "Advance Map");
  const FieldDiff& limiter = c.pages[0].fields.at(0);
  EXPECT_EQ(limiter.label.caption, "Limiter");
  EXPECT_EQ(limiter.label.units, "rpm");
  ASSERT_EQ(limiter.cells.size(), 1u);
  // Values are compared as the page shows them: the default byte 110 appears as 11000 rpm.
  EXPECT_EQ(limiter.cells[0].left, 11000);
  EXPECT_EQ(limiter.cells[0].right, 12000);
  const FieldDiff& map = c.pages[1].fields.at(0);
  EXPECT_TRUE(map.IsGrid());
  EXPECT_EQ(map.cols, 15);
  ASSERT_EQ(map.cells.size(), 2u);
  EXPECT_EQ(map.cells[0].row, 2);
  EXPECT_EQ(map.cells[0].col, 4);
  EXPECT_EQ(map.cells[0].right, 30);
  EXPECT_EQ(map.cells[1].right - map.cells[1].left, -5);
  // MaxDifference is the largest absolute cell difference, here from the cell set to 30 degrees.
  EXPECT_EQ(map.MaxDifference(), std::abs(30 - map.cells[0].left));
  // FieldCount counts fields, not cells: two fields with three changed cells between them.
  EXPECT_EQ(c.FieldCount(), 2);
  EXPECT_TRUE(c.reserved.empty());
  EXPECT_TRUE(CompareSettings(left, left, 0).Equal());
  EXPECT_EQ(CompareSettings(left, right, 2).pages[1].title, "Mapa předstihu");
}

// Captions are the pages' own, in the language asked for; units stay as the pages show them.
TEST_F(Pair, CaptionsAreThePagesInEachLanguage) {
  struct Case {
    int language;
    const char* limiter;
    const char* map;
  };
  for (const Case& k : {Case{0, "Limiter", "Advance 1"}, Case{1, "Begrenzer", "Vorzündung 1"},
                        Case{2, "Omezovač", "Předstih 1"}}) {
    const Comparison c = CompareSettings(left, right, k.language);
    EXPECT_EQ(c.pages[0].fields.at(0).label.caption, k.limiter);
    EXPECT_EQ(c.pages[0].fields.at(0).label.units, "rpm");
    EXPECT_EQ(c.pages[1].fields.at(0).label.caption, k.map);
    EXPECT_EQ(c.pages[1].fields.at(0).label.units, "°");
  }
  // A group caption and the control's are joined; a power output names its output.
  EXPECT_EQ(PageLabel(*settings::FindFieldByName("lobe_max_2"), 1).caption,
            "Kanal 2, Maximale Vorzündung");
  EXPECT_EQ(PageLabel(*settings::FindFieldByName("power_out3_spwm_freq"), 0).caption,
            "Power out 3, Frequency");
  EXPECT_EQ(PageLabel(*settings::FindFieldByName("power_out3_spwm_freq"), 0).units, "Hz");
  // Every field a page shows is named there in all three languages.
  for (const settings::FieldDef& f : settings::kFields) {
    // Fields with no page group, or that a file only reads, need no page caption.
    if (f.group == settings::kGroupNone || f.fileReadOnly()) continue;
    for (int lang = 0; lang < 3; ++lang) {
      const auto shown = text::PageFieldCaption(f.name, lang);
      ASSERT_TRUE(shown) << f.name;
      EXPECT_FALSE(shown->caption.empty()) << f.name << " language " << lang;
    }
  }
}

// A byte no field names is not dropped from the comparison: it is listed by its offset.
TEST_F(Pair, ReservedBytesAreListedByOffset) {
  // Flipping the lowest bit guarantees a difference in a byte no field covers.
  right.setB(settings::kReservedFirst, left.b(settings::kReservedFirst) ^ 1);
  const Comparison c = CompareSettings(left, right, 0);
  EXPECT_EQ(c.reserved, std::vector<int>{settings::kReservedFirst});
  // Reserved bytes do not add to FieldCount.
  EXPECT_EQ(c.FieldCount(), 2);
  const std::string text = ComparisonText(c, "a.ign", "b.ign", 0);
  EXPECT_NE(text.find("Reserved bytes: " + std::to_string(settings::kReservedFirst) + "\n"),
            std::string::npos)
      << text;
}

TEST_F(Pair, TakingOneFieldGoesThroughTheValueRules) {
  settings::SettingsImage target = left;
  Comparison c = CompareSettings(target, right, 0);
  const settings::FieldDef* limiter = c.pages[0].fields[0].field;
  // TakeFields accepts a span of field pointers, here just one.
  TakeFields(target, right, std::span(&limiter, 1));
  c = CompareSettings(target, right, 0);
  ASSERT_EQ(c.pages.size(), 1u) << "only the map still differs";
  EXPECT_EQ(c.pages[0].group, settings::GroupAdvance);
  EXPECT_EQ(target.b(AdrbLimiter), 120);
  // A whole page; a value out of range on the other side is put right.
  right.setB(AdrbLimiter, 255);  // 25500 rpm, above the limiter's range
  const auto page = PageFields(CompareSettings(target, right, 0), settings::GroupMisc);
  TakeFields(target, right, page);
  // The 255 taken from the right side is clamped to the limiter's top, 250, by the value rules.
  EXPECT_EQ(target.b(AdrbLimiter), 250);
  const auto advance = PageFields(CompareSettings(target, right, 0), settings::GroupAdvance);
  TakeFields(target, right, advance);
  EXPECT_EQ(target.b(MapCell(MapId::Advance1, 2, 4)), 130);
}

TEST_F(Pair, ReportAsTextAndCsv) {
  const Comparison c = CompareSettings(left, right, 0);
  // A file name containing a comma is quoted in the header row.
  const std::string csv = ComparisonCsv(c, "tune, old.ign", "new.ign", 0);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "page,field,units,cell,\"tune, old.ign\",new.ign,difference");
  // The difference carries an explicit sign.
  EXPECT_NE(csv.find("\nMiscellaneous,Limiter,rpm,,11000,12000,+1000\n"), std::string::npos) << csv;
  // Map cells are numbered from one, so row 2, column 4 appears as "3/5".
  EXPECT_NE(csv.find("\nAdvance Map,Advance 1,°,3/5,"), std::string::npos) << csv;
  // One row per value: the limiter and the two map cells, plus the header.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4) << "header and three values";
  const std::string text = ComparisonText(CompareSettings(left, right, 1), "a.ign", "b.ign", 1);
  EXPECT_NE(text.find("Verschiedenes\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace ravset::files
