/*
 * Checks the defaults routines on settings images: whole or single-page resets, model presets
 * picked by the code in AdrbBike, pick-up clearing and the power-output cell writers. Each test
 * builds an image from the fixtures (StartImage, or PatternImage with a seed), changes a few
 * bytes, runs one routine, then compares bytes with a copy taken before the call. A
 * DefaultsContext carries state from call to call: the first reset or preset clears its
 * modelJustChosen flag, and each reset fires its specialValuesChanged event.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestImages.h"
#include "settings/Defaults.h"
#include "settings/FieldCatalog.h"
#include "settings/ValueRules.h"

namespace ravset::settings {
namespace {

using fixtures::PatternImage;
using fixtures::StartImage;

// Treats the bytes from word AdrwProprietary(0) up to, but not including, word AdrwProprietary(5)
// as the proprietary block. Word index n starts at byte 2n.
bool IsProprietary(int b) {
  return b >= 2 * AdrwProprietary(0) && b < 2 * AdrwProprietary(5);
}

// The defaults of one page touch only that page's fields (and the free
// parameters, which every run clears).
TEST(DefaultsTest, ResetOfOnePageTouchesOnlyItsGroup) {
  // Runs once per page. SCOPED_TRACE tags each failure with its page number.
  for (int page = 0; page < kGroupCount; ++page) {
    SCOPED_TRACE(page);
    // Each pass uses a different pattern seed. The model is fixed at 7 so that model-dependent
    // defaults stay the same on every pass.
    SettingsImage img = PatternImage(page + 1);
    img.setB(AdrbBike, 7);
    const SettingsImage before = img;
    DefaultsContext ctx;
    ResetToDefaults(img, page, ctx);
    int changedInGroup = 0;
    for (int b = 0; b < RS_LEN_EXE; ++b) {
      if (img.b(b) == before.b(b)) continue;
      const FieldDef* f = FindField(b);
      // A changed byte passes only if it is a proprietary byte, AdrbKeptZero (cleared on every
      // reset), a field of this page, or AdrbIgnitionsPerRev when the Misc page is reset.
      const bool allowed = IsProprietary(b) || b == AdrbKeptZero || (f && f->group == page) ||
                           (page == GroupMisc && b == AdrbIgnitionsPerRev);
      EXPECT_TRUE(allowed) << "byte " << b << " " << (f ? f->name : "unnamed");
      if (f && f->group == page) ++changedInGroup;
    }
    // Pages up to GroupServo and GroupTest must change at least one of their own fields. All other
    // pages must change none.
    const bool pageHasFields = page <= GroupServo || page == GroupTest;
    EXPECT_EQ(changedInGroup > 0, pageHasFields);
    // Whatever page is reset, all five proprietary words must end at zero.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(img.w(AdrwProprietary(i)), 0);
  }
}

// A Bike reset must leave the limiter and the full-throttle word alone. It must still restore
// AdrbInputPolarity1 to 2 and clear AdrbKeptZero and the proprietary word.
TEST(DefaultsTest, ResetOfBikePageKeepsOtherGroups) {
  SettingsImage img = StartImage();
  img.setB(AdrbLimiter, 150);
  img.setW(AdrwTpsFull, 1234);
  img.setB(AdrbInputPolarity1, 0);
  img.setW(AdrwProprietary(4), 99);
  img.setB(AdrbKeptZero, 5);
  DefaultsContext ctx;
  ResetToDefaults(img, GroupBike, ctx);
  EXPECT_EQ(img.b(AdrbKeptZero), 0);
  EXPECT_EQ(img.b(AdrbLimiter), 150);
  EXPECT_EQ(img.w(AdrwTpsFull), 1234);
  EXPECT_EQ(img.b(AdrbInputPolarity1), 2);
  EXPECT_EQ(img.w(AdrwProprietary(4)), 0);
}

// Page -1 resets every group, and the value rules then run on top. For each model tried, including
// 255, the bytes listed by fixtures::UnnamedBytes must keep their pattern values.
TEST(DefaultsTest, UnnamedAndReservedBytesSurviveAllDefaults) {
  const SettingsImage before = PatternImage(7);
  for (int model : {7, 19, 36, 255}) {
    SettingsImage img = before;
    img.setB(AdrbBike, model);
    DefaultsContext ctx;
    ResetToDefaults(img, -1, ctx);
    ApplyValueRules(img);
    for (int b : fixtures::UnnamedBytes()) ASSERT_EQ(img.b(b), before.b(b)) << model << " " << b;
  }
}

TEST(DefaultsTest, GroupDefaultsDependOnTheModel) {
  struct Case {
    int model;
    // The 99 preset below is what a kept value looks like.
    int tacho;  // -1: kept
    int input1;
    int neutral;
    int servoRpm0;
  } cases[] = {
      {4, 4, 0, 0, 10},    {38, 1, 0, 0, 10}, {9, 1, 0, 0, 10},   {30, 1, 0, 0, 10},
      {5, 2, 0, 0, 10},    {33, 2, 0, 0, 10}, {41, -1, 0, 0, 10}, {22, -1, 0, 0, 10},
      {2, 2, 2, 1, 10},    {17, 2, 1, 0, 10}, {19, 2, 2, 0, 3},   {25, 2, 2, 0, 10},
      {255, -1, 0, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    SettingsImage img;
    img.setB(AdrbBike, c.model);
    img.setB(AdrbTachoPulses, 99);
    // Calls SetDefaults with all groups and no context. Of all the cases, model 19 alone starts
    // its servo rpm axis at 3 instead of 10.
    SetDefaults(img, GroupSet::Of(-1));
    EXPECT_EQ(img.b(AdrbTachoPulses), c.tacho < 0 ? 99 : c.tacho);
    EXPECT_EQ(img.b(AdrbInputFunction(0)), c.input1);
    EXPECT_EQ(img.b(AdrbNeutralSideStand), c.neutral);
    EXPECT_EQ(img.b(MapRpm(MapId::Servo, 0)), c.servoRpm0);
  }
}

TEST(DefaultsTest, ServoTablesOfModel19) {
  SettingsImage img;
  img.setB(AdrbBike, 19);
  DefaultsContext ctx;
  ResetToDefaults(img, -1, ctx);
  EXPECT_EQ(img.b(MapRpm(MapId::Servo, 14)), 105);
  // Servo cells store millivolts divided by 20: 61 × 20 = 1220 and 93 × 20 = 1860.
  EXPECT_EQ(img.b(MapCell(MapId::Servo, 9, 3)), 61);   // 1220 mV
  EXPECT_EQ(img.b(MapCell(MapId::Servo, 4, 14)), 93);  // 1860 mV
  EXPECT_EQ(img.b(AdrbServoEnable), 1);                // from the preset
}

TEST(DefaultsTest, StartRevolutionsFollowTheMethodBeforeThePreset) {
  SettingsImage img;
  // The model byte stays 0. The start revolutions come from the sync method already in the image:
  // method 0 gives 1 and method 4 gives 0.
  img.setB(AdrbSyncMethod, 0);
  SetDefaults(img, GroupSet::Of(GroupBike));
  EXPECT_EQ(img.b(AdrbStartRevolutions), 1);
  img.setB(AdrbSyncMethod, 4);
  SetDefaults(img, GroupSet::Of(GroupBike));
  EXPECT_EQ(img.b(AdrbStartRevolutions), 0);
}

TEST(ModelPresetTest, PresetsExistForTheListedCodesOnly) {
  for (int m = 0; m < 256; ++m) {
    // Codes 0 to 43 have a preset except 22. Codes 44 to 255 have none.
    const bool expected = m <= 43 && m != 22;
    EXPECT_EQ(FindModelPreset(m) != nullptr, expected) << m;
  }
}

struct PresetCase {
  int model;
  // perRev -1 means AdrbIgnitionsPerRev must keep the 9 written below.
  int sync, lobes, outputs, perRev;  // outputs after the group-1 fix
  std::array<int, 4> max, start;     // -1: unchanged
};

TEST(ModelPresetTest, RowsFromBothTables) {
  const PresetCase cases[] = {
      {7, 0, 1, 2, -1, {1, 129, 129, 1}, {65, 193, 193, 65}},
      {29, 0, 1, 1, 3, {1, 129, 129, 1}, {65, 193, 193, 65}},
      {41, 17, 4, 2, 1, {66, 194, -1, -1}, {67, 195, -1, -1}},
      {42, 18, 6, 1, 1, {66, 194, -1, -1}, {67, 195, -1, -1}},
      {24, 4, 11, 2, -1, {68, 71, 74, 65}, {69, 72, 75, 66}},
      {39, 14, 116, 2, 0, {198, 106, 228, 76}, {205, 113, 235, 83}},
      {38, 13, 18, 1, -1, {79, -1, -1, -1}, {91, -1, -1, -1}},
      {43, 20, 30, 2, -1, {30, 14, 14, 30}, {65, 81, 81, 65}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    SettingsImage img;
    for (int n = 0; n < 4; ++n) {
      // The 0xAA fill, the 9 and the 1 below let the checks tell bytes the preset writes from
      // bytes it keeps.
      img.setB(AdrbLobeMax(n), 0xAA);
      img.setB(AdrbLobeStart(n), 0xAA);
    }
    img.setB(AdrbIgnitionsPerRev, 9);
    img.setB(AdrbNoLobeCheck, 1);
    img.setB(AdrbBike, c.model);
    DefaultsContext ctx;
    // Set so the test can show that ApplyModelPreset consumes the flag.
    ctx.modelJustChosen = true;
    ApplyModelPreset(img, GroupSet::Of(-1), &ctx);
    EXPECT_FALSE(ctx.modelJustChosen);
    EXPECT_EQ(img.b(AdrbSyncMethod), c.sync);
    EXPECT_EQ(img.b(AdrbLobeCount), c.lobes);
    EXPECT_EQ(img.b(AdrbOutputs), c.outputs);
    EXPECT_EQ(img.b(AdrbIgnitionsPerRev), c.perRev < 0 ? 9 : c.perRev);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(img.b(AdrbLobeMax(n)), c.max[n] < 0 ? 0xAA : c.max[n]) << n;
      EXPECT_EQ(img.b(AdrbLobeStart(n)), c.start[n] < 0 ? 0xAA : c.start[n]) << n;
    }
    // Only models 41 and 42 clear the no-lobe-check byte.
    EXPECT_EQ(img.b(AdrbNoLobeCheck), (c.model == 41 || c.model == 42) ? 0 : 1);
  }
}

TEST(ModelPresetTest, GroupsDecideWhatThePresetWrites) {
  // Model 19 enables the servo only with the Servo group.
  SettingsImage img;
  img.setB(AdrbBike, 19);
  ApplyModelPreset(img, GroupSet::Of(GroupBike));
  // With only the Bike group, model 19 gets sync method 2 but no servo enable. Only the Servo
  // group writes the enable.
  EXPECT_EQ(img.b(AdrbSyncMethod), 2);
  EXPECT_EQ(img.b(AdrbServoEnable), 0);
  SettingsImage servoOnly;
  servoOnly.setB(AdrbBike, 19);
  ApplyModelPreset(servoOnly, GroupSet::Of(GroupServo));
  EXPECT_EQ(servoOnly.b(AdrbServoEnable), 1);
  EXPECT_EQ(servoOnly.b(AdrbSyncMethod), 0);

  // Models 36 and 37 write their pick-up fields whatever the groups; without
  // the Bike group the channel count is not narrowed.
  SettingsImage m36;
  m36.setB(AdrbBike, 36);
  ApplyModelPreset(m36, GroupSet::Of(GroupMisc));
  EXPECT_EQ(m36.b(AdrbSyncMethod), 12);
  EXPECT_EQ(m36.b(AdrbLobeCount), 44);
  EXPECT_EQ(m36.b(AdrbOutputs), 4);
  EXPECT_EQ(m36.b(AdrbPickupsInterchange), 1);
  EXPECT_EQ(m36.b(AdrbLobeMax(3)), 68);

  // Other models write nothing without the Bike group.
  SettingsImage m7 = PatternImage(3);
  m7.setB(AdrbBike, 7);
  const SettingsImage before = m7;
  ApplyModelPreset(m7, GroupSet::Of(GroupAdvance));
  // The whole image must compare equal, not just the pick-up fields.
  EXPECT_EQ(m7, before);
}

TEST(DefaultsTest, SpecialModelKeepsHandMadeSettingsRightAfterItsChoice) {
  SettingsImage img = StartImage();
  img.setB(AdrbBike, kModelSpecial);
  img.setB(AdrbLimiter, 200);
  img.setB(AdrbLobeMax(0), 5);
  img.setB(AdrbSyncMethod, 9);

  DefaultsContext ctx;
  ctx.modelJustChosen = true;
  // Resets a copy, so img still holds the hand-made values for the second run below.
  SettingsImage chosen = img;
  ResetToDefaults(chosen, -1, ctx);
  // The first reset consumes the flag and leaves the image as it was. The second reset, with the
  // flag now false, writes group defaults but still neither clears pick-ups nor applies a preset
  // for this model.
  EXPECT_FALSE(ctx.modelJustChosen);
  EXPECT_EQ(chosen.b(AdrbLimiter), 200);   // no group defaults
  EXPECT_EQ(chosen.b(AdrbLobeMax(0)), 5);  // no pick-up clearing
  EXPECT_EQ(chosen.b(AdrbSyncMethod), 9);  // no preset

  ResetToDefaults(img, -1, ctx);
  EXPECT_EQ(img.b(AdrbLimiter), 110);  // defaults this time
  EXPECT_EQ(img.b(AdrbLobeMax(0)), 5);
  EXPECT_EQ(img.b(AdrbSyncMethod), 9);
}

TEST(DefaultsTest, PickupClearingPerGroup) {
  SettingsImage img = PatternImage(5);
  img.setB(AdrbBike, 3);
  // For model 3, the Bike group zeroes bytes 158, 159, 162, 163 and 390 but leaves 160 and the
  // ignitions per revolution. Only the Misc group sets the latter to 1.
  PickupClearing(img, GroupSet::Of(GroupBike));
  for (int b : {158, 159, 162, 163, 390}) EXPECT_EQ(img.b(b), 0) << b;
  EXPECT_NE(img.b(160), 0);
  EXPECT_NE(img.b(AdrbIgnitionsPerRev), 1);
  PickupClearing(img, GroupSet::Of(GroupMisc));
  EXPECT_EQ(img.b(AdrbIgnitionsPerRev), 1);
}

TEST(DefaultsTest, EveryResetNotifiesTheMapEditors) {
  DefaultsContext ctx;
  int a = 0, b = 0;
  ctx.specialValuesChanged.Subscribe([&a] { ++a; });
  // Subscribe returns an id. Unsubscribe with that id stops only that subscriber, while the other
  // one keeps counting.
  const int idB = ctx.specialValuesChanged.Subscribe([&b] { ++b; });
  SettingsImage img;
  ResetToDefaults(img, -1, ctx);
  // Single-page resets fire the event just as whole resets do: once per call per subscriber.
  ResetToDefaults(img, GroupAdvance, ctx);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  ctx.specialValuesChanged.Unsubscribe(idB);
  ResetToDefaults(img, GroupTest, ctx);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 2);
}

struct CellsCase {
  int function, mode;
  // When a flag is false, those bytes must equal the image before the call.
  bool zones, thresholds;  // which parts are written
  std::array<int, 3> zoneValues;
  std::array<int, 3> rpm;
};

TEST(PowerOutputCellsTest, ModesByFunction) {
  // Function 2 gets zones 12,14,14 and function 3 gets 14,12,12; in mode 0 neither gets
  // thresholds. Functions 1 and 255 get zones 2,2,2 and thresholds even in mode 0. Functions 0,
  // 253 and 254 get nothing.
  const CellsCase cases[] = {
      {2, 0, true, false, {12, 14, 14}, {}},
      {2, 1, true, true, {12, 14, 14}, {90, 95, 140}},
      {2, 2, true, true, {12, 14, 14}, {90, 95, 140}},
      {3, 0, true, false, {14, 12, 12}, {}},
      {3, 1, true, true, {14, 12, 12}, {40, 125, 140}},
      {3, 2, true, true, {14, 12, 12}, {40, 125, 140}},
      {1, 0, true, true, {2, 2, 2}, {40, 125, 140}},
      {255, 1, true, true, {2, 2, 2}, {40, 125, 140}},
      {0, 2, false, false, {}, {}},
      {253, 1, false, false, {}, {}},
      {254, 0, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "function " << c.function << " mode " << c.mode);
    // Writes the second output so that the loop at the end can prove output 0's block stays
    // untouched.
    const int k = 1;
    SettingsImage img = PatternImage(11);
    img.setB(AdrbPowerOutFunction(k), c.function);
    const SettingsImage before = img;
    PowerOutputCells(img, k, c.mode);
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(img.b(AdrbPowerOutZone(k, r)),
                c.zones ? c.zoneValues[r] : before.b(AdrbPowerOutZone(k, r)));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(img.b(AdrbPowerOutRpm(k, i)),
                c.thresholds ? c.rpm[i] : before.b(AdrbPowerOutRpm(k, i)));
    // Written thresholds are always loads 75 and 90 with hysteresis 10, whatever the function.
    EXPECT_EQ(img.w(AdrwPowerOutLoad(k, 0)), c.thresholds ? 75 : before.w(AdrwPowerOutLoad(k, 0)));
    EXPECT_EQ(img.w(AdrwPowerOutLoad(k, 1)), c.thresholds ? 90 : before.w(AdrwPowerOutLoad(k, 1)));
    EXPECT_EQ(img.b(AdrbPowerOutHysteresis(k)),
              c.thresholds ? 10 : before.b(AdrbPowerOutHysteresis(k)));
    // Other outputs stay as they were.
    for (int b = AdrbPowerOutZone(0, 0); b < AdrbPowerOutZone(0, 3); ++b)
      EXPECT_EQ(img.b(b), before.b(b));
  }
  SettingsImage img = PatternImage(12);
  const SettingsImage before = img;
  // Output index 3 with CellsForDefaults must leave every byte as it was.
  PowerOutputCells(img, 3, CellsForDefaults);  // output 4 is reserved
  EXPECT_EQ(img, before);
}

TEST(PowerOutputCellsTest, DefaultsOfAllOutputs) {
  SettingsImage img = PatternImage(13);
  // Sets each output's function and cells in one call. The first three outputs also get the same
  // PWM tables: spulse 20, rpm axis point 5 at 120, load point 3 at 80, and cell (3,5) at 0.
  PowerOutputDefaults(img);
  EXPECT_EQ(img.b(AdrbPowerOutFunction(0)), PofFuelPump);
  EXPECT_EQ(img.b(AdrbPowerOutZone(0, 0)), 2);
  EXPECT_EQ(img.b(AdrbPowerOutRpm(1, 0)), 90);
  EXPECT_EQ(img.b(AdrbPowerOutZone(2, 0)), 14);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(img.b(AdrbPowerOutSpulse(k)), 20);
    EXPECT_EQ(img.b(AdrbPowerOutPwmRpm(k, 5)), 120);
    EXPECT_EQ(img.w(AdrwPowerOutPwmLoad(k, 3)), 80);
    EXPECT_EQ(img.b(AdrbPowerOutPwmCell(k, 3, 5)), 0);
  }
}

}  // namespace
}  // namespace ravset::settings
