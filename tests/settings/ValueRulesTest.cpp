/*
 * Checks the value rules at two levels: first ClampRun and its image wrappers on short runs with
 * known answers, then ApplyValueRules on the start image with single fields or tables pushed out
 * of range. Each test builds its own image from StartImage or PatternImage, writes the bad values,
 * applies the rules and compares chosen addresses, so no state passes between tests. The last test
 * runs patterned images through the rules and checks three things: every ruled field ends inside
 * its catalogue range, bytes no field names keep their value, and a second pass changes nothing.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "TestImages.h"
#include "settings/FieldCatalog.h"
#include "settings/ValueRules.h"

namespace ravset::settings {
namespace {

using fixtures::PatternImage;
using fixtures::StartImage;

// Builds a 15-entry axis: the head values first, then values rising by stepBy from `from`, counted
// from the first entry after the head. For example, Axis15({0}, 100, 10) gives 0, 100, 110 … 230,
// and Axis15({}, 30, 1) gives 30 … 44.
std::vector<uint8_t> Axis15(std::initializer_list<int> head, int from, int stepBy) {
  std::vector<uint8_t> v;
  for (int x : head) v.push_back(static_cast<uint8_t>(x));
  while (v.size() < 15)
    v.push_back(static_cast<uint8_t>(from + stepBy * (int(v.size()) - int(head.size()))));
  return v;
}

// One ClampRun call over a whole array: the run direction, the window min..max, the least gap
// between neighbours, the input, and the bytes expected back.
struct ClampCase {
  const char* what;
  int direction, min, max, step;
  std::vector<uint8_t> in, out;
};

TEST(ClampRunTest, EveryDirectionOnBytes) {
  // The expected bytes fit a two-stage rule for a rising n-long run. First, each element i is held
  // in [min + step·i, max − step·(n−1−i)]; then it is raised to at least its predecessor plus
  // step. Falling runs mirror this. For {0, 20, 0} falling in 0..10 with step 1, the windows give
  // 2, 9, 0 and the order gives 2, 1, 0. Signed directions read each byte as two's complement, so
  // 0x80 is −128 and clamps to −50 = 0xCE.
  const ClampCase cases[] = {
      {"rising, equal values", ClampRising, 3, 250, 1, std::vector<uint8_t>(15, 30),
       Axis15({}, 30, 1)},
      {"rising, only the first leaves its window", ClampRising, 3, 250, 1, Axis15({0}, 100, 10),
       Axis15({3}, 100, 10)},
      {"rising, the top leaves room below max",
       ClampRising,
       3,
       250,
       1,
       {255, 255, 255},
       {248, 249, 250}},
      {"rising, step 0 keeps equal values", ClampRising, 3, 250, 0, {90, 90, 90}, {90, 90, 90}},
      {"rising, step 0 lifts a falling value", ClampRising, 3, 250, 0, {90, 80, 95}, {90, 90, 95}},
      {"falling", ClampFalling, 0, 10, 1, {10, 10, 10}, {10, 9, 8}},
      {"falling, windows then order", ClampFalling, 0, 10, 1, {0, 20, 0}, {2, 1, 0}},
      {"no order", ClampNoOrder, 0, 100, 0, {200, 5, 255}, {100, 5, 100}},
      {"signed no order", ClampSignedNoOrder, -50, 50, 0, {0x80, 0x7F, 0xF6}, {0xCE, 0x32, 0xF6}},
      {"signed rising", ClampSignedRising, -10, 10, 1, {0xF0, 0xF0, 5}, {0xF6, 0xF7, 5}},
      {"signed falling", ClampSignedFalling, -5, 5, 1, {0xFB, 0xFB}, {0xFC, 0xFB}},
      {"unsigned reads 0x80 as 128", ClampNoOrder, 0, 50, 0, {0x80}, {50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> a = c.in;
    // Start 0 and the whole array as length, so every element is in the run.
    ClampRun(std::span<uint8_t>(a), 0, c.direction, c.min, c.max, static_cast<int>(a.size()),
             c.step);
    EXPECT_EQ(a, c.out);
  }
}

TEST(ClampRunTest, WordsAndImageRuns) {
  // Word runs follow the same windows: 1000 is cut to 997 so that 998 and 999 still fit under 999,
  // and the two zeros are lifted by the order.
  std::vector<uint16_t> w = {1000, 0, 0};
  ClampRun(std::span<uint16_t>(w), 0, ClampRising, 0, 999, 3, 1);
  EXPECT_EQ(w, (std::vector<uint16_t>{997, 998, 999}));

  // On the image, a word run reads both bytes of each word.
  SettingsImage img;
  img.setW(AdrwAdvLoad(0), 0x0302);
  img.setW(AdrwAdvLoad(1), 5);
  // This is a run of two words. Word 0 reads as 0x0302 = 770 and stays, word 1 is lifted from 5 to
  // 771, and word 2 lies outside the run, so it keeps its 0.
  ClampRunWords(img, AdrwAdvLoad(0), ClampRising, 0, 999, 2, 1);
  EXPECT_EQ(img.w(AdrwAdvLoad(0)), 770);
  EXPECT_EQ(img.w(AdrwAdvLoad(1)), 771);
  EXPECT_EQ(img.w(AdrwAdvLoad(2)), 0);
}

TEST(ClampRunTest, RunIsCutAtTheEndOfTheArray) {
  std::vector<uint8_t> a = {9, 9, 200, 200};
  // Start 2 with length 5 reaches only indices 2 and 3; the run is cut at the array end rather
  // than written past it.
  ClampRun(std::span<uint8_t>(a), 2, ClampNoOrder, 0, 100, 5, 0);
  EXPECT_EQ(a, (std::vector<uint8_t>{9, 9, 100, 100}));
  // A start at the array end, or below zero, is expected to clamp nothing; with max 1, any covered
  // element would have changed.
  ClampRun(std::span<uint8_t>(a), 4, ClampNoOrder, 0, 1, 5, 0);
  ClampRun(std::span<uint8_t>(a), -1, ClampNoOrder, 0, 1, 5, 0);
  EXPECT_EQ(a, (std::vector<uint8_t>{9, 9, 100, 100}));

  // PatternImage has no zero byte, so the forced 0 at the last address is the only difference the
  // image may show; putting that byte back must restore the whole image.
  SettingsImage img = PatternImage();
  const SettingsImage before = img;
  ClampRunBytes(img, RS_LEN_EXE - 1, ClampNoOrder, 0, 0, 15, 0);
  EXPECT_EQ(img.b(RS_LEN_EXE - 1), 0);
  img.setB(RS_LEN_EXE - 1, before.b(RS_LEN_EXE - 1));
  EXPECT_EQ(img, before);
}

// The start image is a fixed point: its defaults already obey every range and order.
TEST(ValueRulesTest, StartImageAlreadyObeysTheRules) {
  SettingsImage img = StartImage();
  const SettingsImage before = img;
  ApplyValueRules(img);
  EXPECT_EQ(img, before);
}

TEST(ValueRulesTest, RpmAxesRise) {
  // Fifteen equal rpm values become 30, 31 … 44 under the rising rule. On the servo axis only the
  // leading 0 is outside its window and rises to 3, while 100, 110 … already climb.
  SettingsImage img = StartImage();
  for (int c = 0; c < 15; ++c) img.setB(MapRpm(MapId::Advance1, c), 30);
  const auto zigzag = Axis15({0}, 100, 10);
  for (int c = 0; c < 15; ++c) img.setB(MapRpm(MapId::Servo, c), zigzag[c]);
  ApplyValueRules(img);
  for (int c = 0; c < 15; ++c) {
    EXPECT_EQ(img.b(MapRpm(MapId::Advance1, c)), 30 + c);
    EXPECT_EQ(img.b(MapRpm(MapId::Servo, c)), c == 0 ? 3 : 100 + 10 * (c - 1));
  }
}

TEST(ValueRulesTest, UnusedColumnsCopyTheLastColumnInUse) {
  SettingsImage img = StartImage();
  // Advance map 1 uses 10 columns, so columns 10 to 14 of each row must copy column 9, which holds
  // 90 + r. Column 8 is outside the copy and is expected at 135.
  img.setB(AdrbAdvColumns, 10);
  for (int r = 0; r < 10; ++r) img.setB(MapCell(MapId::Advance1, r, 9), 90 + r);
  img.setB(MapCell(MapId::Advance2, 0, 14), 150);  // map 2 keeps all 15 columns
  ApplyValueRules(img);
  for (int r = 0; r < 10; ++r) {
    for (int c = 10; c < 15; ++c) EXPECT_EQ(img.b(MapCell(MapId::Advance1, r, c)), 90 + r);
    EXPECT_EQ(img.b(MapCell(MapId::Advance1, r, 8)), 135);
  }
  EXPECT_EQ(img.b(MapCell(MapId::Advance2, 0, 14)), 150);
}

TEST(ValueRulesTest, MapCellsAndColumnCounts) {
  SettingsImage img = StartImage();
  // Each write is outside its range: a map 2 cell of 200 comes back as 160 and a map 1 cell of 0
  // as 70, while column counts of 0 and 40 both become 15.
  img.setB(MapCell(MapId::Advance2, 9, 14), 200);
  img.setB(MapCell(MapId::Advance1, 0, 0), 0);
  img.setB(AdrbAdv2Columns, 0);
  img.setB(AdrbServoColumns, 40);
  img.setB(MapCell(MapId::Servo, 2, 3), 255);
  ApplyValueRules(img);
  EXPECT_EQ(img.b(MapCell(MapId::Advance2, 9, 14)), 160);
  EXPECT_EQ(img.b(MapCell(MapId::Advance1, 0, 0)), 70);
  EXPECT_EQ(img.b(AdrbAdv2Columns), 15);
  EXPECT_EQ(img.b(AdrbServoColumns), 15);
  EXPECT_EQ(img.b(MapCell(MapId::Servo, 2, 3)), 250);

  // With AdrbServoPercent set to 1, the upper limit of the same servo cell drops from 250 to 100.
  img.setB(AdrbServoPercent, 1);
  ApplyValueRules(img);
  EXPECT_EQ(img.b(MapCell(MapId::Servo, 2, 3)), 100);
}

// The sync method and the byte written to both lobe fields, with the byte expected back.
struct LobeRuleCase {
  int sync;
  uint8_t in, out;
};

TEST(ValueRulesTest, LobeBytesStayWithinTheLobeCount) {
  // With a lobe count of 40 (0x28), the low six bits are brought into 1..40, and the method
  // decides which top bits survive. Under method 4, 0xFF becomes 0xC0 | 0x28 = 0xE8 and 0x40
  // becomes 0x41. Under method 3, bit 0x80 is dropped, so 0xC5 becomes 0x45.
  const LobeRuleCase cases[] = {
      {4, 0xC5, 0xC5},  {4, 0xFF, 0xE8},  {4, 0x40, 0x41},  // method 4 keeps "2nd Pick-up"
      {3, 0xC5, 0x45},  {3, 0xFF, 0x68},  {3, 0x40, 0x41},  // method 3 drops it
      {14, 0xFF, 0x68}, {14, 0x80, 0x28},                   // 127 -> 40; 64 -> 40
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sync " << c.sync << " in " << int(c.in));
    SettingsImage img = StartImage();
    img.setB(AdrbSyncMethod, c.sync);
    img.setB(AdrbLobeCount, 40);
    img.setB(AdrbLobeMax(3), c.in);
    img.setB(AdrbLobeStart(0), c.in);
    ApplyValueRules(img);
    EXPECT_EQ(img.b(AdrbLobeMax(3)), c.out);
    // The lobe start byte follows the same rule as the lobe maximum, so both hold the same result.
    EXPECT_EQ(img.b(AdrbLobeStart(0)), img.b(AdrbLobeMax(3)));
  }
}

TEST(ValueRulesTest, LobeCountByMethod) {
  struct Case {
    int sync, in, out;
  } cases[] = {{0, 30, 1}, {14, 200, 120}, {14, 100, 100}, {5, 70, 58}, {5, 58, 58}};
  for (const auto& c : cases) {
    SettingsImage img = StartImage();
    img.setB(AdrbSyncMethod, c.sync);
    img.setB(AdrbLobeCount, c.in);
    ApplyValueRules(img);
    EXPECT_EQ(img.b(AdrbLobeCount), c.out) << c.sync << " " << c.in;
  }
}

// Each case writes one field of the start image and checks only that field after the rules. Most
// values are pulled to the nearer bound, but a column count of 0 becomes 15, an unknown output
// function 7 becomes 255, and 253 is kept.
TEST(ValueRulesTest, SingleFieldRules) {
  struct Case {
    const char* what;
    int offset, in, out;
  } cases[] = {
      {"no outputs", AdrbOutputs, 0, 1},
      {"many outputs", AdrbOutputs, 5, 2},
      {"dwell mode", AdrbDwellMode, 9, 3},
      {"base advance", AdrbBaseAdvance, 50, 40},
      {"base advance just above", AdrbBaseAdvance, 41, 40},
      {"base advance at the top", AdrbBaseAdvance, 40, 40},
      {"limiter low", AdrbLimiter, 5, 10},
      {"start limiter high", AdrbStartLimiter, 251, 250},
      {"columns zero", AdrbAdvColumns, 0, 15},
      {"columns high", AdrbServoColumns, 16, 15},
      {"unknown function", AdrbPowerOutFunction(1), 7, 255},
      {"special pulse function kept", AdrbPowerOutFunction(1), 253, 253},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsImage img = StartImage();
    img.setB(c.offset, c.in);
    ApplyValueRules(img);
    EXPECT_EQ(img.b(c.offset), c.out);
  }
}

TEST(ValueRulesTest, ServoInputAndIapCalibration) {
  SettingsImage img = StartImage();
  img.setB(AdrbServoEnable, 1);
  // A second IAP pressure below the first is raised to it, so 80 becomes 120.
  img.setW(AdrwIapPressure1, 120);
  img.setW(AdrwIapPressure2, 80);
  ApplyValueRules(img);
  EXPECT_EQ(img.b(AdrbServoEnable), 1);
  EXPECT_EQ(img.w(AdrwIapPressure2), 120);

  // With servo sensor 1 the servo enable byte is cleared; with the start image's sensor it stayed
  // 1.
  img.setB(AdrbServoSensor, 1);
  ApplyValueRules(img);
  EXPECT_EQ(img.b(AdrbServoEnable), 0);
}

TEST(ValueRulesTest, LoadAxesAndThresholdsFollowTheSensor) {
  SettingsImage img = StartImage();
  img.setW(AdrwServoLoad(9), 1500);
  img.setW(AdrwPowerOutLoad(0, 0), 500);
  img.setW(AdrwPowerOutLoad(0, 1), 600);
  img.setW(AdrwPowerOutPwmLoad(2, 3), 700);
  // The copy is taken before the rules run, so the kPa pass starts from the same raw values.
  SettingsImage iap = img;
  ApplyValueRules(img);  // TP: per cent
  // Under the start image's sensor, the servo load is capped at 999 and the thresholds at 100. The
  // first of an output's two load thresholds ends one below the second: 500 becomes 99, against
  // 600 becoming 100.
  EXPECT_EQ(img.w(AdrwServoLoad(9)), 999);
  EXPECT_EQ(img.w(AdrwPowerOutLoad(0, 0)), 99);
  EXPECT_EQ(img.w(AdrwPowerOutLoad(0, 1)), 100);
  EXPECT_EQ(img.w(AdrwPowerOutPwmLoad(2, 3)), 100);

  iap.setB(AdrbLoadSensor, 2);  // IAP: kPa
  // With load sensor 2, the same 500, 600 and 700 lie inside the range and stay.
  ApplyValueRules(iap);
  EXPECT_EQ(iap.w(AdrwPowerOutLoad(0, 0)), 500);
  EXPECT_EQ(iap.w(AdrwPowerOutLoad(0, 1)), 600);
  EXPECT_EQ(iap.w(AdrwPowerOutPwmLoad(2, 3)), 700);
}

TEST(ValueRulesTest, GearShiftLightMaySwitchAtEqualSpeeds) {
  SettingsImage img = StartImage();
  for (int k : {0, 1})
    for (int i = 0; i < 3; ++i) img.setB(AdrbPowerOutRpm(k, i), 90);
  // The asserts pin which function each output has in the start image, because the expected speeds
  // depend on it.
  ASSERT_EQ(img.b(AdrbPowerOutFunction(0)), PofFuelPump);
  ASSERT_EQ(img.b(AdrbPowerOutFunction(1)), PofGearShiftLight);
  // The fuel pump's equal speeds are spread with a gap of one to 90, 91, 92, while the gear shift
  // light's may stay equal.
  ApplyValueRules(img);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(img.b(AdrbPowerOutRpm(0, i)), 90 + i);
    EXPECT_EQ(img.b(AdrbPowerOutRpm(1, i)), 90);
  }
}

TEST(ValueRulesTest, FixedSwitchTablesArePutBack) {
  SettingsImage img = StartImage();
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 3; ++r) img.setB(AdrbPowerOutZone(k, r), 0x0F);
  // The fixed values come back for outputs 1 and 2 whatever was written: 12 and 14 on output 1,
  // then 14 and 12 on output 2.
  ApplyValueRules(img);
  // Fuel pump keeps its table; gear shift light and power jet get theirs back.
  EXPECT_EQ(img.b(AdrbPowerOutZone(0, 0)), 0x0F);
  EXPECT_EQ(img.b(AdrbPowerOutZone(1, 0)), 12);
  EXPECT_EQ(img.b(AdrbPowerOutZone(1, 2)), 14);
  EXPECT_EQ(img.b(AdrbPowerOutZone(2, 0)), 14);
  EXPECT_EQ(img.b(AdrbPowerOutZone(2, 1)), 12);
}

TEST(ValueRulesTest, SpecialPulseCellsRespectThePulseLength) {
  SettingsImage img = StartImage();
  img.setB(AdrbPowerOutFunction(2), PofSpecialPulse);
  // A pulse length of 20 in 5 ms units is 100 ms, or two 50 ms periods, so the expected smallest
  // cell is 2. Cell 0 therefore rises from 0 to 2, 255 is capped at 200, and 150 stays.
  img.setB(AdrbPowerOutSpulse(2), 20);
  img.setB(AdrbPowerOutPwmCell(2, 0, 0), 0);
  img.setB(AdrbPowerOutPwmCell(2, 3, 5), 255);
  img.setB(AdrbPowerOutPwmCell(2, 1, 1), 150);
  img.setB(AdrbPowerOutPwmCell(1, 1, 1), 150);  // a plain PWM table stays within 100 %
  ApplyValueRules(img);
  EXPECT_EQ(img.b(AdrbPowerOutPwmCell(2, 0, 0)), 2);
  EXPECT_EQ(img.b(AdrbPowerOutPwmCell(2, 3, 5)), 200);
  EXPECT_EQ(img.b(AdrbPowerOutPwmCell(2, 1, 1)), 150);
  EXPECT_EQ(img.b(AdrbPowerOutPwmCell(1, 1, 1)), 100);

  // The shortest period is the pulse rounded up: 21 x 5 ms needs 3 x 50 ms.
  img.setB(AdrbPowerOutSpulse(2), 21);
  img.setB(AdrbPowerOutPwmCell(2, 0, 0), 2);
  ApplyValueRules(img);
  EXPECT_EQ(img.b(AdrbPowerOutPwmCell(2, 0, 0)), 3);
}

// Language, port choice and the next value live outside the image and are reached through the
// RulesContext pointers. Language 0, 1 and 2 are kept, while 5 and −1 become 0. Port −1, 7 and 255
// are kept, while 300 and −2 become −1. The next value 1, 9 and 255 is kept, while 0 and 256
// become 1.
TEST(ValueRulesTest, LanguageAndPortChoiceAreBroughtIntoRange) {
  struct Case {
    int language, port, next;
    int languageOut, portOut, nextOut;
  } cases[] = {
      {5, 300, 0, 0, -1, 1},   {2, -1, 255, 2, -1, 255}, {1, 255, 1, 1, 255, 1},
      {-1, -2, 256, 0, -1, 1}, {0, 7, 9, 0, 7, 9},
  };
  for (const auto& c : cases) {
    SettingsImage img = StartImage();
    int language = c.language, port = c.port, next = c.next;
    ApplyValueRules(img, RulesContext{&language, &port, &next});
    EXPECT_EQ(language, c.languageOut);
    EXPECT_EQ(port, c.portOut);
    EXPECT_EQ(next, c.nextOut);
  }
  SettingsImage img = StartImage();
  ApplyValueRules(img, RulesContext{});  // nothing outside the image to put right
  EXPECT_EQ(img, StartImage());
}

TEST(ValueRulesTest, ArbitraryImagesSettleInRangeInOnePassAndKeepUnnamedBytes) {
  const std::vector<int> unnamed = fixtures::UnnamedBytes();
  // Five seeds give five patterned images, with every byte non-zero and far from the defaults.
  for (uint32_t seed : {1u, 2u, 77u, 4096u, 999983u}) {
    SCOPED_TRACE(seed);
    const SettingsImage before = PatternImage(seed);
    SettingsImage img = before;
    ApplyValueRules(img);
    // ASSERT stops a seed at the first changed unnamed byte instead of listing every one.
    for (int b : unnamed) ASSERT_EQ(img.b(b), before.b(b)) << "byte " << b;
    for (const FieldDef& f : kFields) {
      if (!f.ruled()) continue;
      for (int e = 0; e < f.count; ++e) {
        // Each element is read through PageValue and must lie within the field's min..max.
        const int v = PageValue(img, f, e);
        EXPECT_TRUE(v >= f.min && v <= f.max) << f.name << "[" << e << "] = " << v;
      }
    }
    // A second pass over the result must change nothing: the rules settle in one pass.
    SettingsImage again = img;
    ApplyValueRules(again);
    EXPECT_EQ(again, img);
  }
}

}  // namespace
}  // namespace ravset::settings
