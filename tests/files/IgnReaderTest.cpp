/*
 * Tests the reading of the settings text into a SettingsImage. Round trips through the writer
 * cover the defaults of every model and random images. Single keywords are checked with their
 * value rules, along with the key and version checks, blank and line-end variants, and a file
 * lacking the second map. The loading layer adds model defaults, value rules, and file size and
 * open checks. Most tests first fill the target with 0x5A, so a byte still holding 0x5A was left
 * untouched.
 */
#include "files/IgnReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "files/IgnWriter.h"
#include "text/MessageBox.h"

namespace ravset::files {
namespace {

using namespace settings;
using test::CarriedByFile;
using test::DefaultImage;
using test::PatternImage;

struct Reading {
  IgnReadResult result;
  std::vector<int> messages;
};

// Reads with messages on and in normal mode unless told otherwise, and collects raised message
// numbers instead of showing them.
Reading Read(SettingsImage& im, std::string_view text, bool messages = true, bool service = false) {
  Reading r;
  IgnReadOptions o;
  o.withMessages = messages;
  o.serviceMode = service;
  o.showMessage = [&](int m) { r.messages.push_back(m); };
  r.result = ReadIgnText(im, text, o);
  return r;
}

// Every field the file carries must come back; the target starts from other
// values so a field the writer forgot cannot pass.
void ExpectCarriedFieldsEqual(const SettingsImage& want, const SettingsImage& got) {
  // Only fields the file carries are compared, byte by byte over each field's size, so multi-byte
  // fields are checked in full.
  for (const FieldDef& f : kFields) {
    if (!CarriedByFile(f)) continue;
    for (int i = 0; i < f.size(); ++i)
      EXPECT_EQ(got.b(f.offset + i), want.b(f.offset + i)) << f.name << " byte " << f.offset + i;
  }
}

// Covers models 0 to 43 and 255, each written and read back into a 0x5A background.
TEST(IgnRoundTrip, DefaultsOfEveryModel) {
  std::vector<int> models;
  for (int m = 0; m <= 43; ++m) models.push_back(m);
  models.push_back(255);
  for (int model : models) {
    SCOPED_TRACE(model);
    SettingsImage want = DefaultImage(model);
    // Set to 3 so the check at the end shows the reader clearing it, since INPUT rewrites it.
    want.setB(AdrbInputInverse, 3);
    SettingsImage got;
    got.bytes().fill(0x5A);
    const Reading r = Read(got, WriteIgnText(want, DefaultWriteInfo()));
    // A freshly written file must carry version 105, meet its bike, and raise no message.
    EXPECT_EQ(r.result.version, 105);
    EXPECT_TRUE(r.result.bikeMet);
    EXPECT_TRUE(r.messages.empty());
    if (model == 22) want.setB(AdrbBike, 255);  // 22 has no preset and loads as 255
    ExpectCarriedFieldsEqual(want, got);
    EXPECT_EQ(got.b(AdrbInputInverse), 0);  // not carried: cleared by INPUT
  }
}

// Twenty random images from a fixed seed, so failures repeat. Values the file cannot bring back
// unchanged are replaced first: model 22 loads as 255, and input function 4 reads back as 3 (see
// the INPUT case in SingleSections).
TEST(IgnRoundTrip, ArbitraryImages) {
  std::mt19937 rng(105);
  for (int round = 0; round < 20; ++round) {
    SettingsImage want;
    for (int i = 0; i < RS_LEN_EXE; ++i) want.setB(i, int(rng() & 0xFF));
    // Every odd round uses system 14, whose lobe lines are read by other rules.
    if (round % 2) want.setB(AdrbSyncMethod, kSyncSystem14);
    if (want.b(AdrbBike) == 22) want.setB(AdrbBike, 21);
    for (int i = 0; i < 2; ++i)
      if (want.b(AdrbInputFunction(i)) == 4) want.setB(AdrbInputFunction(i), 5);
    // Only four flags per byte are written.
    want.setB(AdrbSecondTurn, want.b(AdrbSecondTurn) & 0x0F);
    for (int k = 0; k < kPowerOutputs; ++k)
      for (int r = 0; r < 3; ++r)
        want.setB(AdrbPowerOutZone(k, r), want.b(AdrbPowerOutZone(k, r)) & 0x0F);
    SettingsImage got;
    // Each round starts from a different background, 0xFF in round 0 and 0xFE in round 1, so a
    // value cannot match by chance every time.
    got.bytes().fill(uint8_t(~round));
    Read(got, WriteIgnText(want, DefaultWriteInfo()));
    ExpectCarriedFieldsEqual(want, got);
  }
}

// Prefixes a body with the key word, version 105 and CRLF, giving a file that is accepted.
std::string File(std::string_view body) {
  return "VELMOTRA_KEY   105\r\n" + std::string(body);
}

TEST(IgnReader, SingleSections) {
  struct Check {
    int byte, value;
  };
  struct Case {
    const char* body;
    std::vector<Check> checks;
  };
  // A value of 0x5A in a check means the field must stay untouched. Worked examples: CORR_ADVANCE
  // is stored around 100, so -5 gives 95, 5 gives 105 and -200 stops at 0. TPS stores words low
  // byte first, modulo 65536, so 70000 becomes 4464, which is 0x1170 and gives 0x70 then 0x11.
  // Likewise -1 becomes 0xFFFF.
  const Case cases[] = {
      {"BIKE 22", {{AdrbBike, 255}}},
      {"ADVANCE -120", {{MapCell(MapId::Advance1, 0, 0), 236}}},
      {"BASE_ADV 300", {{AdrbBaseAdvance, 0}}},
      {"BASE_ADV -1", {{AdrbBaseAdvance, 0}}},
      {"LIMITER 110 START_LIM 100", {{AdrbLimiter, 110}, {AdrbStartLimiter, 100}}},
      {"RPM 255 -10", {{AdrbTachoPulses, 255}, {AdrbTachoCorrection, 90}}},
      {"START_LIM_DELAY 250", {{AdrbStartLimiterDelay, 2}}},
      {"CLUTCH 100 500", {{AdrbClutchTime, 20}, {AdrbClutchPause, 50}}},
      {"SERVO_NO 7", {{AdrbServoOff, 7}}},
      {"SERRVO_MISC_HO 35", {{AdrbServoOff, 7}}},
      {"SERRVO_MISC 1 1 2 100",
       {{AdrbServoEnable, 1}, {AdrbServoPercent, 1}, {AdrbServoMap, 2}, {AdrbServoHysteresis, 20}}},
      {"CORR_ADVANCE -5 5 -200 0",
       {{AdrbAdvCorrection(0), 95},
        {AdrbAdvCorrection(1), 105},
        {AdrbAdvCorrection(2), 0},
        {AdrbAdvCorrection(3), 100}}},
      {"TPS 70000 -1", {{0, 0x70}, {1, 0x11}, {2, 0xFF}, {3, 0xFF}}},  // words modulo 65536
      {"PROPRIETARY -2 0 0 0 0",
       {{2 * AdrwProprietary(0), 0xFE}, {2 * AdrwProprietary(0) + 1, 0xFF}}},
      {"INPUT 1 0 4 4 1",
       {{AdrbInputPolarity1, 1},
        {AdrbInputPolarity2, 0},
        {AdrbInputFunction(0), 3},
        {AdrbInputFunction(1), 3},
        {AdrbNeutralSideStand, 1},
        {AdrbInputInverse, 3}}},
      {"INPUT 2 2 1 2 0", {{AdrbInputFunction(0), 1}, {AdrbInputInverse, 0}}},
      {"INPUT1 5 1 INPUT2 6 7",
       {{AdrbInputFunction(0), 5}, {AdrbInputFunction(1), 6}, {AdrbInputInverse, 3}}},
      {"INPUT1 5 0", {{AdrbInputInverse, 0}}},
      {"INV_PICKUP 1 0 PICKUP_POLARITY 0", {{AdrbInputPolarity1, 0}, {AdrbInputPolarity2, 0}}},
      {"TPS_MAPA 2", {{AdrbAdvMap, 1}, {AdrbLoadSensor, 1}}},
      {"ADVANCE_MISC 1 12 -3 4",
       {{AdrbAdvMap, 1},
        {AdrbBaseAdvance, 12},
        {AdrbAdvCorrection(0), 97},
        {AdrbAdvCorrection(1), 104},
        {AdrbAdvColumns, 15},
        {AdrbAdv2Columns, 15},
        {AdrbAdv2Map, 1}}},
      {"FOUR_STROKE_2ND_TURN 1 0 0 7", {{AdrbSecondTurn, 9}}},
      {"4_TAKT 2 SPEC_START 1", {{AdrbFourStroke, 2}, {AdrbSpecialStart, 1}}},
      {"DWELL 1 2 3 4 5 6 DUR_DISCHARG 7",
       {{AdrbDwellMode, 1}, {180, 2}, {183, 5}, {AdrbDwell6, 6}, {AdrbDischargeDuration, 7}}},
      {"PILOT_LIGHT 4000", {{AdrbPowerOutRpm(1, 0), 40}}},
      {"POWER_OUT4_SP_PWM 50 POWER_OUT4_SPULSE 100", {{241, 50}, {245, 20}}},
      {"POWER_OUT4 9 9 BASE_ADV 12", {{AdrbBaseAdvance, 12}, {217, 0x5A}}},
      {"POWER_OUT2 3 4000 12500 14000 100 75 90 1 0 0 1 0 1 1 0 9 9 9 9",
       {{AdrbPowerOutFunction(1), 3},
        {AdrbPowerOutRpm(1, 2), 140},
        {AdrbPowerOutHysteresis(1), 10},
        {2 * AdrwPowerOutLoad(1, 1), 90},
        {AdrbPowerOutZone(1, 0), 9},
        {AdrbPowerOutZone(1, 1), 6},
        {AdrbPowerOutZone(1, 2), 15}}},
      {"SERVO_MV 40 60", {{MapCell(MapId::Servo, 0, 0), 2}, {MapCell(MapId::Servo, 0, 1), 3}}},
      {"SENSOR_TPS_IAP 2 SERVO_SENSOR 1", {{AdrbLoadSensor, 2}, {AdrbServoSensor, 1}}},
      {"CLUTCH_TIME 100", {{AdrbClutchTime, 0x5A}}},  // only the one-channel families know it
      {"BASE_ADV", {{AdrbBaseAdvance, 0x5A}}},        // a failed number leaves the field
      {"base_adv 3", {{AdrbBaseAdvance, 0x5A}}},      // keywords are case-sensitive
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    SettingsImage im;
    // The 0x5A background makes an untouched field tell apart from a written one.
    im.bytes().fill(0x5A);
    const Reading r = Read(im, File(c.body));
    EXPECT_EQ(r.result.version, 105);
    for (const auto& ch : c.checks) EXPECT_EQ(im.b(ch.byte), ch.value) << "byte " << ch.byte;
  }
}

TEST(IgnReader, BikeLobesForNormalSystemsAndSystem14) {
  SettingsImage im;
  // In system 14 each lobe line holds a value and two flags, and a lone line with a blank after it
  // still reads.
  Read(im, File("BIKE 255\r\n 14 116 4\r\n 100 1 1 5 0 0\r\n 3 0 1 4 1 0\r\n\r\n 0 6 6 6 6"));
  EXPECT_EQ(im.b(AdrbSyncMethod), 14);
  EXPECT_EQ(im.b(AdrbLobeCount), 116);
  EXPECT_EQ(im.b(AdrbLobeMax(0)), 0xE4);  // 100 with 2nd edge; no 2nd pick-up in system 14
  EXPECT_EQ(im.b(AdrbLobeStart(0)), 5);
  EXPECT_EQ(im.b(AdrbLobeMax(1)), 3);
  EXPECT_EQ(im.b(AdrbLobeStart(1)), 0x44);
  EXPECT_EQ(im.b(AdrbStartRevolutions), 0);
  EXPECT_EQ(im.b(AdrbCompensation), 6);

  // In a normal system each lobe is a value and two flags: the first adds 0x40 and the second
  // 0x80. So 5 1 1 gives 0xC5, 6 0 1 gives 0x86, 7 1 0 gives 0x47 and 8 0 0 gives 8.
  Read(im, File("BIKE 7 4 40 2 5 1 1 6 0 1 7 1 0 8 0 0 2 9"));
  EXPECT_EQ(im.b(AdrbLobeMax(0)), 0xC5);
  EXPECT_EQ(im.b(AdrbLobeStart(0)), 0x86);
  EXPECT_EQ(im.b(AdrbLobeMax(1)), 0x47);
  EXPECT_EQ(im.b(AdrbLobeStart(1)), 8);
  EXPECT_EQ(im.b(AdrbStartRevolutions), 2);
  EXPECT_EQ(im.b(AdrbCompensation), 9);
}

// Versions 97, 48, 0 and 106 are refused. The result records the refused number, and only the two
// bytes set to 0 may change in the whole image.
TEST(IgnReader, RefusedVersionChangesOnlyTwoBytesAndShowsMessage36) {
  for (int version : {97, 48, 0, 106}) {
    SCOPED_TRACE(version);
    SettingsImage im;
    im.bytes().fill(0x5A);
    const SettingsImage before = im;
    const std::string text = "VELMOTRA_KEY " + std::to_string(version) + "\r\nBIKE 7\r\nLIMITER 50";
    const Reading r = Read(im, text);
    EXPECT_EQ(r.result.version, 0);
    EXPECT_EQ(r.result.refusedVersion, version);
    EXPECT_EQ(r.messages, std::vector<int>{MSG_UNMATCHED_VERSION});
    for (int i = 0; i < RS_LEN_EXE; ++i) {
      const int want = (i == AdrbKeptZero || i == AdrbSpecialStartPerc) ? 0 : before.b(i);
      ASSERT_EQ(im.b(i), want) << "byte " << i;
    }
  }
}

TEST(IgnReader, MessagesGoToTheMessageBoxWhenNoCallbackIsGiven) {
  // An empty handler leaves the message box recording instead of showing, so the test can read
  // what would have been shown.
  text::SetMessageBoxHandler({});
  text::ClearRecordedMessages();
  SettingsImage im;
  IgnReadOptions o;
  o.withMessages = true;
  ReadIgnText(im, "VELMOTRA_KEY 97 ", o);
  const auto shown = text::RecordedMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Unmatched version of *.ign file!");
  // With messages off the same refused read adds nothing, so the count stays at one.
  o.withMessages = false;
  ReadIgnText(im, "VELMOTRA_KEY 97 ", o);
  EXPECT_EQ(text::RecordedMessages().size(), 1u);
  // Cleared so later tests start from an empty record.
  text::ClearRecordedMessages();
}

// The key must be a whole word in upper case, and a key followed directly by CR is not found
// either. Each of these texts gives no key, no version, no message and an unchanged image.
TEST(IgnReader, KeyMustBeAWholeWord) {
  for (const char* text : {"", "BIKE 7", "VELMOTRA_KEY\r\n105 BIKE 7", "XVELMOTRA_KEY 105 BIKE 7",
                           "velmotra_key 105 BIKE 7"}) {
    SCOPED_TRACE(text);
    SettingsImage im;
    im.bytes().fill(0x5A);
    const SettingsImage before = im;
    const Reading r = Read(im, text);
    EXPECT_FALSE(r.result.keyFound);
    EXPECT_EQ(r.result.version, 0);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(im, before);
  }
  SettingsImage im;
  // Junk words before the key are skipped, and tab and bare LF separate words like blanks do.
  EXPECT_EQ(Read(im, "junk\tVELMOTRA_KEY\t105\nBIKE 9").result.version, 105);
  EXPECT_EQ(im.b(AdrbBike), 9);
}

// The written text is read three ways: as written, with every CR removed, and with blanks turned
// into tabs. All three must give the same image.
TEST(IgnReader, TabsAndCrLfReadLikeBlanksAndLf) {
  const SettingsImage want = DefaultImage(42);
  const std::string text = WriteIgnText(want, DefaultWriteInfo());
  std::string lf, tabs;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') lf += text[i];
    tabs += text[i] == ' ' ? '\t' : text[i];
  }
  SettingsImage a, b, c;
  Read(a, text);
  Read(b, lf);
  Read(c, tabs);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  ExpectCarriedFieldsEqual(want, c);
}

// Cuts everything from the ADV2_MAP line up to the SERVO_ENABLE line, so the file has no second
// map. The reader must then copy the first map's loads, cells, rpm axis, column count and map
// setting into the second.
TEST(IgnReader, FileWithoutSecondMapRunsBothMapsFromTheFirst) {
  SettingsImage src = PatternImage();
  const std::string full = WriteIgnText(src, DefaultWriteInfo());
  const std::size_t from = full.find("\r\nADV2_MAP");
  const std::size_t to = full.find("\r\nSERVO_ENABLE");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string text = full.substr(0, from) + full.substr(to);
  SettingsImage im;
  Read(im, text);
  for (int r = 0; r < kMapRows; ++r) {
    EXPECT_EQ(im.w(MapLoadWord(MapId::Advance2, r)), src.w(MapLoadWord(MapId::Advance1, r)));
    for (int c = 0; c < kMapCols; ++c)
      EXPECT_EQ(im.b(MapCell(MapId::Advance2, r, c)), src.b(MapCell(MapId::Advance1, r, c)));
  }
  for (int c = 0; c < kMapCols; ++c)
    EXPECT_EQ(im.b(MapRpm(MapId::Advance2, c)), src.b(MapRpm(MapId::Advance1, c)));
  EXPECT_EQ(im.b(AdrbAdv2Columns), src.b(AdrbAdvColumns));
  EXPECT_EQ(im.b(AdrbAdv2Map), src.b(AdrbAdvMap));
}

// ---- Loading ----------------------------------------------------------------

TEST(IgnLoad, BikeSectionBringsDefaultsForThePageGroupsOnly) {
  const std::string text = File("BIKE 41");
  // Page -1 loads the defaults of all groups of model 41, while page 1 loads only group 1. That is
  // why limiter and retard keep 200 and 20 there.
  for (int page : {-1, 1}) {
    SCOPED_TRACE(page);
    SettingsImage im = DefaultImage(7);
    im.setB(AdrbLimiter, 200);  // group 0
    im.setB(AdrbRetard, 20);
    im.setB(AdrbPickupsInterchange, 1);  // group 1
    std::vector<int> shown;
    IgnReadOptions o;
    o.showMessage = [&](int m) { shown.push_back(m); };
    const IgnLoadResult r = LoadIgnText(im, text, page, o);
    EXPECT_EQ(r.status, IgnLoadStatus::Loaded);
    EXPECT_EQ(im.b(AdrbBike), 41);
    EXPECT_EQ(im.b(AdrbSyncMethod), 17);  // preset of model 41
    EXPECT_EQ(im.b(AdrbPickupsInterchange), 0);
    EXPECT_EQ(im.b(AdrbLimiter), page == -1 ? 110 : 200);
    EXPECT_EQ(im.b(AdrbRetard), page == -1 ? 6 : 20);
    EXPECT_TRUE(shown.empty());
  }
}

TEST(IgnLoad, WithoutBikeSectionNoDefaultsAndRulesApplied) {
  SettingsImage im = DefaultImage(7);
  im.setB(AdrbRetard, 20);
  IgnReadOptions o;
  // Without BIKE no defaults are loaded, so retard keeps 20. The value rules still apply: LIMITER
  // 5 rises to 10 and BASE_ADV 45 falls to 40.
  LoadIgnText(im, File("LIMITER 5 BASE_ADV 45"), -1, o);
  EXPECT_EQ(im.b(AdrbRetard), 20);
  EXPECT_EQ(im.b(AdrbLimiter), 10);      // value rules: 10..250
  EXPECT_EQ(im.b(AdrbBaseAdvance), 40);  // value rules: at most 40
}

TEST(IgnLoad, OlderVersionShowsItsMessageOnceOnTheSecondRead) {
  SettingsImage im = DefaultImage(7);
  std::vector<int> shown;
  IgnReadOptions o;
  o.showMessage = [&](int m) { shown.push_back(m); };
  // The version-91 file must raise its older-version notice exactly once during the load.
  LoadIgnText(im, "VELMOTRA_KEY 91 BIKE 2", -1, o);
  EXPECT_EQ(shown, std::vector<int>{MSG_OLDER_VERSION});
  EXPECT_EQ(im.b(AdrbBike), 28);
}

TEST(IgnLoad, MissingAndOversizedFiles) {
  test::TempDir dir;
  SettingsImage im = DefaultImage(7);
  const SettingsImage before = im;
  std::vector<int> shown;
  IgnReadOptions o;
  o.showMessage = [&](int m) { shown.push_back(m); };
  // A missing file reports CannotOpen with the open-error message and leaves the image as it was.
  EXPECT_EQ(LoadIgnFile(im, dir / "none.ign", -1, o).status, IgnLoadStatus::CannotOpen);
  EXPECT_EQ(shown, std::vector<int>{MSG_OPEN_FILE_ERROR});
  EXPECT_EQ(im, before);
  // A pipe is an open error too, told at once instead of waiting for a writer.
  shown.clear();
  // A named pipe must not block the load but fail with the same status and message.
  ASSERT_EQ(::mkfifo((dir / "pipe.ign").c_str(), 0600), 0);
  EXPECT_EQ(LoadIgnFile(im, dir / "pipe.ign", -1, o).status, IgnLoadStatus::CannotOpen);
  EXPECT_EQ(shown, std::vector<int>{MSG_OPEN_FILE_ERROR});
  EXPECT_EQ(im, before);

  shown.clear();
  std::string big = File("LIMITER 200\r\n");
  // One byte over IGN_MAX_FILE: the file is not read at all, no message is raised and the limiter
  // keeps its value.
  big.resize(IGN_MAX_FILE + 1, ' ');
  test::Spit(dir / "big.ign", big);
  EXPECT_EQ(LoadIgnFile(im, dir / "big.ign", -1, o).status, IgnLoadStatus::NotRead);
  EXPECT_EQ(ReadIgnFile(im, dir / "big.ign", o).version, 0);
  EXPECT_EQ(im.b(AdrbLimiter), before.b(AdrbLimiter));
  EXPECT_TRUE(shown.empty());

  // Exactly IGN_MAX_FILE bytes is still accepted, and the LIMITER 200 inside it is applied.
  big.resize(IGN_MAX_FILE);
  test::Spit(dir / "edge.ign", big);
  EXPECT_EQ(LoadIgnFile(im, dir / "edge.ign", -1, o).status, IgnLoadStatus::Loaded);
  EXPECT_EQ(im.b(AdrbLimiter), 200);
}

}  // namespace
}  // namespace ravset::files
