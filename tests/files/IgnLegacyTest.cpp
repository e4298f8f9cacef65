// Older versions of the format and the files of related unit families.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "files/IgnReader.h"

namespace ravset::files {
namespace {

using namespace settings;
using test::DefaultImage;
using test::ReadFixture;

// One expected value of one byte of the settings image, addressed by its offset.
struct Check {
  int byte, value;
};

// What a read leaves behind: the read result, the message numbers in the order they were raised,
// and the image after the read.
struct Outcome {
  IgnReadResult result;
  std::vector<int> messages;
  SettingsImage image;
};

// Reads into a copy of base, or into the defaults of model 7 when none is given. Messages are
// recorded through the callback instead of being shown, and the caller picks normal or service
// mode.
Outcome ReadText(const std::string& text, bool service, const SettingsImage* base = nullptr) {
  Outcome o;
  o.image = base ? *base : DefaultImage(7);
  // Set nonzero so a test can see whether the reader clears it; the older-version cases expect 0
  // afterwards.
  o.image.setB(AdrbSpecialStartPerc, 50);
  IgnReadOptions opts;
  opts.withMessages = true;
  opts.serviceMode = service;
  opts.showMessage = [&](int m) { o.messages.push_back(m); };
  o.result = ReadIgnText(o.image, text, opts);
  return o;
}

// Builds one check per value for a map row, starting at column 0; fifteen values check columns 0
// to 14 of that row.
std::vector<Check> Row(MapId m, int row, std::vector<int> values) {
  std::vector<Check> out;
  for (int c = 0; c < int(values.size()); ++c) out.push_back({MapCell(m, row, c), values[c]});
  return out;
}

// Builds checks for consecutive bytes, so Axis(a, {10, 15}) expects 10 at a and 15 at a + 1.
std::vector<Check> Axis(int first, std::vector<int> values) {
  std::vector<Check> out;
  for (int i = 0; i < int(values.size()); ++i) out.push_back({first + i, values[i]});
  return out;
}

void ExpectAll(const SettingsImage& im, const std::vector<Check>& checks) {
  for (const auto& c : checks) EXPECT_EQ(im.b(c.byte), c.value) << "byte " << c.byte;
}

// Each fixture is read in normal mode. The test expects its own version, a met bike, exactly one
// older-version message, the special-start percent cleared, the listed bytes, and the second
// advance map equal to the first.
TEST(IgnOlderVersions, EachVersionWithItsRules) {
  struct Case {
    const char* fixture;
    int version;
    std::vector<Check> checks;
  };
  // Takes the first list by value and appends the second, so nested calls build one combined list.
  const auto plus = [](std::vector<Check> a, const std::vector<Check>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Rows and axes list all fifteen columns, so they also check what the columns after the file's
  // own values hold.
  const Case cases[] = {
      {"older_v60.ign", 60,
       plus(plus({{AdrbBike, 7},
                  {AdrbSyncMethod, 17},
                  {AdrbLoadSensor, 1},
                  {AdrbServoMap, 0},
                  {AdrbLobeMax(0), 1},
                  {AdrbLobeStart(1), 4}},
                 Axis(AdrbServoRpmFirst,
                      {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 56, 57, 58, 59, 60})),
            plus(Row(MapId::Servo, 0, {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95, 95, 95, 95, 95}),
                 Row(MapId::Servo, 9,
                     {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95, 95, 95, 95, 95})))},
      {"older_v76.ign", 76,
       plus(
           plus({{AdrbBike, 255}, {AdrbSyncMethod, 18}, {AdrbAdvColumns, 15}},
                Axis(AdrbAdvRpmFirst,
                     {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150})),
           plus(Row(MapId::Advance1, 0,
                    {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 109, 109, 109, 109, 109}),
                Row(MapId::Advance1, 9,
                    {109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 118, 118, 118, 118, 118})))},
      {"older_v79.ign",
       79,
       {{AdrbBike, 29},
        {AdrbSyncMethod, 13},
        {AdrbInputFunction(0), 5},
        {AdrbInputFunction(1), 6},
        {AdrbInputPolarity1, 2},
        {AdrbInputPolarity2, 0},
        {AdrbPowerOutFunction(1), 255},
        {AdrbPowerOutRpm(1, 0), 30},
        {AdrbPowerOutRpm(1, 2), 90},
        {AdrbPowerOutHysteresis(1), 10},
        {2 * AdrwPowerOutLoad(1, 0), 40},
        {2 * AdrwPowerOutLoad(1, 1), 60},
        {AdrbPowerOutZone(1, 0), 1},
        {AdrbPowerOutZone(1, 1), 2},
        {AdrbPowerOutZone(1, 2), 4},
        {AdrbRetard, 7}}},
      {"older_v85.ign", 85,
       plus(plus({{AdrbBike, 42},
                  {AdrbSyncMethod, 11},
                  {AdrbStartLimiter, 95},
                  {AdrbLimiter, 120},
                  {AdrbRetard, 8}},
                 Axis(AdrbServoRpmFirst,
                      {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80})),
            Row(MapId::Servo, 9, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}))},
      {"older_v91.ign", 91,
       plus(plus({{AdrbBike, 28},
                  {AdrbSyncMethod, 8},
                  {AdrbLobeCount, 4},
                  {AdrbLoadSensor, 1},
                  {AdrbLobeMax(0), 0x81},
                  {AdrbLobeStart(0), 0x42},
                  {AdrbLobeMax(1), 3},
                  {AdrbLobeStart(1), 0x84},
                  {AdrbStartRevolutions, 1},
                  // LIMITER 100 110 6; START_LIM and START_LIM_DELAY are not this version's
                  {AdrbStartLimiter, 100},
                  {AdrbLimiter, 110},
                  {AdrbRetard, 6},
                  {AdrbStartLimiterDelay, 0},
                  {AdrbInputFunction(0), 3},
                  {AdrbInputFunction(1), 2},
                  {AdrbInputPolarity1, 0},
                  {AdrbInputPolarity2, 1},
                  {AdrbPowerOutFunction(0), 255},
                  {2 * AdrwPowerOutLoad(0, 0), 75},
                  {AdrbPowerOutZone(0, 2), 4},
                  {AdrbServoMap, 0}},
                 Axis(AdrbAdvRpmFirst,
                      {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150})),
            plus(Row(MapId::Advance1, 3,
                     {103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 112, 112, 112, 112, 112}),
                 Row(MapId::Servo, 5,
                     {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95, 95, 95, 95, 95})))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const std::string text = ReadFixture(c.fixture);
    // Stops this case if the fixture could not be read, since an empty text would fail every later
    // check for an unrelated reason.
    ASSERT_FALSE(text.empty());
    const Outcome o = ReadText(text, false);
    EXPECT_EQ(o.result.version, c.version);
    EXPECT_TRUE(o.result.bikeMet);
    // Exactly one message is allowed: an older file must raise nothing but the older-version
    // notice.
    EXPECT_EQ(o.messages, std::vector<int>{MSG_OLDER_VERSION});
    EXPECT_EQ(o.image.b(AdrbSpecialStartPerc), 0);
    ExpectAll(o.image, c.checks);
    // No second map in these files: it is a copy of the first.
    for (int i = 0; i < 150; ++i)
      ASSERT_EQ(o.image.b(AdrbAdv2CellsFirst + i), o.image.b(AdrbAdvCellsFirst + i)) << i;
  }
}

// The base is filled with 0x5A, so a field reading 0 afterwards was cleared by the reader and not
// left from the start image.
TEST(IgnOlderVersions, LegacyPresetsClearFieldsTheOldFilesLack) {
  // Legacy files start from defaults of all groups with these fields cleared.
  SettingsImage base;
  base.bytes().fill(0x5A);
  const Outcome o = ReadText(ReadFixture("older_v91.ign"), false, &base);
  for (int adr : {int(AdrbSyncPolarity), int(AdrbPickupsInterchange), int(AdrbNoLobeCheck),
                  int(AdrbSparkBeforeLobe), int(AdrbSpecialStart), int(AdrbSpecialDwellStart),
                  int(AdrbServoOff), int(AdrbKeptZero)})
    EXPECT_EQ(o.image.b(adr), 0) << adr;
  // Neither 3 nor 50 equals 0x5A, so these prove defaults were written over the base.
  EXPECT_EQ(o.image.b(AdrbPowerOutFunction(2)), 3);  // power output defaults
  EXPECT_EQ(o.image.b(AdrbTestRpm), 50);             // defaults of all groups
}

// Replaces the version number that stands before "OTHER" in a fixture. It looks back from "OTHER"
// for the last run of three blanks and keeps the text up to its end. The new number and one blank
// follow, then the text from "OTHER" on; "KEY   96 OTHER" with 104 becomes "KEY   104 OTHER". The
// fixture must contain "OTHER" with such a run before it.
std::string WithVersion(std::string text, int version) {
  const std::size_t at = text.find("OTHER");
  const std::size_t num = text.rfind("   ", at) + 3;
  return text.substr(0, num) + std::to_string(version) + " " + text.substr(at);
}

// Every four-channel version is tried twice on the same text. Normal mode must refuse it, while
// service mode reads it with the cross-transformation notice.
TEST(IgnRelatedFamilies, FourChannelFamilies) {
  const std::string base = ReadFixture("family_4ch.ign");
  ASSERT_FALSE(base.empty());
  for (int version : {96, 98, 104, 108}) {
    SCOPED_TRACE(version);
    const std::string text = WithVersion(base, version);
    // In normal mode the read is refused: version 0 and only the unmatched-version message.
    const Outcome refused = ReadText(text, false);
    EXPECT_EQ(refused.result.version, 0);
    EXPECT_EQ(refused.messages, std::vector<int>{MSG_UNMATCHED_VERSION});

    // Service mode accepts the same text and reports the file's own version.
    const Outcome o = ReadText(text, true);
    EXPECT_EQ(o.result.version, version);
    EXPECT_EQ(o.messages, std::vector<int>{MSG_CROSS_TRANSFORMATION});
    // The lobe values carry the flag bits 0x40 and 0x80 on top of the number, as in the reader's
    // BIKE test.
    ExpectAll(o.image, {{AdrbLobeMax(0), 1},
                        {AdrbLobeMax(1), 0x83},
                        {AdrbLobeMax(2), 0x45},
                        {AdrbLobeMax(3), 7},
                        {AdrbLobeStart(0), 2},
                        {AdrbLobeStart(1), 4},
                        {AdrbLobeStart(2), 6},
                        {AdrbLobeStart(3), 0x88},
                        {AdrbStartRevolutions, 2},
                        {AdrbCompensation, 7},
                        {AdrbLimiter, 120},
                        {AdrbClutchTime, 20},
                        {AdrbClutchPause, 50}});
  }
}

// One- and two-channel family files are read in service mode only. Every file gets the common
// checks, plus its own extra checks.
TEST(IgnRelatedFamilies, OneAndTwoChannelFamilies) {
  struct Case {
    const char* fixture;
    int version;
    std::vector<Check> extra;
  };
  const Case cases[] = {
      {"family_1ch.ign", 106, {}},
      {"family_2ch.ign", 107, {{AdrbLobeMax(1), 0x83}, {AdrbLobeStart(1), 0x44}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Outcome o = ReadText(ReadFixture(c.fixture), true);
    EXPECT_EQ(o.result.version, c.version);
    EXPECT_EQ(o.messages, std::vector<int>{MSG_CROSS_TRANSFORMATION});
    ExpectAll(o.image, {{AdrbLobeMax(0), 0x41},
                        {AdrbLobeStart(0), 2},
                        {AdrbStartRevolutions, 0},
                        {AdrbCompensation, 5},
                        {AdrbStartLimiter, 95},
                        {AdrbStartLimiterDelay, 3},
                        {AdrbLimiter, 115},
                        {AdrbClutchPause, 60},
                        {AdrbClutchTime, 30},
                        {AdrbRetard, 9}});
    // The one-channel file has no extra checks, and the two-channel file adds its second lobe
    // pair.
    ExpectAll(o.image, c.extra);
  }
}

}  // namespace
}  // namespace ravset::files
