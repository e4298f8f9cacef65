// The page machinery without widgets: conversions, scheduling, derived flags,
// the lobe bytes, the Bike page's visibility table and the unit texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "settings/Layout.h"
#include "shell/pages/BikeModel.h"
#include "shell/pages/ChangeScheduler.h"
#include "shell/pages/FieldBinding.h"
#include "shell/pages/InputFunctions.h"

namespace ravset::shell {
namespace {

using namespace settings;

// Each case binds one element of a catalogue field, stores the value as the page shows it, then
// reads the raw byte or word and loads it back. Limiter 15050 stores 150 and reloads 15000;
// tacho_correction -5 stores 95 through a bias of 100; tacho_pulses -1 wraps to byte 255;
// proprietary -1234 becomes the sixteen-bit two's complement 0xFB2E.
TEST(FieldBindingTest, SpinFieldsConvertAsThePagesShowThem) {
  struct Case {
    const char* field;
    int element;
    int value;     // as the page shows it
    int stored;    // byte, or word for word fields
    int reloaded;  // what the page shows after the round trip
  };
  const Case cases[] = {
      {"limiter", 0, 15000, 150, 15000},
      {"limiter", 0, 15050, 150, 15000},  // truncates toward zero
      {"tacho_correction", 0, -5, 95, -5},
      {"tacho_correction", 0, 60, 160, 60},
      {"adv_correction", 2, -30, 70, -30},
      {"tacho_pulses", 0, -1, 255, -1},
      {"tacho_pulses", 0, 12, 12, 12},
      {"clutch_time", 0, 1250, 250, 1250},
      {"test_servo_time", 0, 500, 50, 500},
      {"proprietary", 3, -1234, 0xFB2E, -1234},
      {"proprietary", 0, 32000, 32000, 32000},
      {"lobe_count", 0, 120, 120, 120},
  };
  for (const Case& c : cases) {
    SettingsImage img;
    const FieldBinding b = BindSpin(c.field, c.element);
    StoreSpin(img, b, c.value);
    // Word fields are read through w(), so a negative proprietary value is compared as its
    // unsigned sixteen-bit pattern.
    const int stored = b.kind == BindKind::WordSpin ? img.w(b.wordIndex()) : img.b(b.offset());
    EXPECT_EQ(stored, c.stored) << c.field << " " << c.value;
    EXPECT_EQ(LoadSpin(img, b), c.reloaded) << c.field << " " << c.value;
  }
}

// Offset, limits and step come from the field catalogue, not from the caller; the element argument
// picks one entry of an array field such as the proprietary words.
TEST(FieldBindingTest, RangesAndStepsComeFromTheCatalogue) {
  const FieldBinding lim = BindSpin("limiter");
  EXPECT_EQ(lim.offset(), AdrbLimiter);
  EXPECT_EQ(lim.min, 1000);
  EXPECT_EQ(lim.max, 25000);
  EXPECT_EQ(lim.step, 100);
  const FieldBinding prop = BindSpin("proprietary", 4);
  EXPECT_EQ(prop.kind, BindKind::WordSpin);
  EXPECT_EQ(prop.wordIndex(), AdrwProprietary(4));
  EXPECT_EQ(prop.min, -32000);
  EXPECT_EQ(BindSpin("test_rpm").min, 200);
}

TEST(FieldBindingTest, UnsignedSumIsTakenAsSixteenBitsBeforeScaling) {
  // A byte of 0 with bias -100 reads -100, not 65436.
  SettingsImage img;
  EXPECT_EQ(LoadSpin(img, BindSpin("tacho_correction")), -100);
}

TEST(FieldBindingTest, CheckBitKeepsTheOtherBits) {
  SettingsImage img;
  // Bits 5 and 7 are set first so the test can see that writing bit 1 leaves them alone.
  img.setB(AdrbInputInverse, 0b1010'0000);
  const FieldBinding bit1 = BindBit("input_inverse", 1);
  StoreCheck(img, bit1, true);
  EXPECT_EQ(img.b(AdrbInputInverse), 0b1010'0010);
  EXPECT_TRUE(LoadCheck(img, bit1));
  EXPECT_FALSE(LoadCheck(img, BindBit("input_inverse", 0)));
  StoreCheck(img, bit1, false);
  EXPECT_EQ(img.b(AdrbInputInverse), 0b1010'0000);
  // A plain check box stores 1 or 0 whatever the byte held.
  img.setB(AdrbNeutralSideStand, 7);
  // A Check binding reads any nonzero byte, here 7, as checked and writes back exactly 1.
  const FieldBinding nss = Bind("neutral_side_stand", BindKind::Check);
  EXPECT_TRUE(LoadCheck(img, nss));
  StoreCheck(img, nss, true);
  EXPECT_EQ(img.b(AdrbNeutralSideStand), 1);
}

// Spin requests at ticks 10, 11 and 12 apply only when CheckPending reaches 17, five ticks after
// the last one; every tick before that leaves the count at zero.
TEST(ChangeSchedulerTest, ArrowClicksWaitForTheLastOne) {
  int applies = 0;
  ChangeScheduler s([&] { ++applies; });
  int spin = 0;
  s.RequestApply(&spin, ApplyKind::Spin, 10);
  s.RequestApply(&spin, ApplyKind::Spin, 11);
  s.RequestApply(&spin, ApplyKind::Spin, 12);
  for (int t = 12; t < 17; ++t) s.CheckPending(t);
  EXPECT_EQ(applies, 0);
  s.CheckPending(17);
  EXPECT_EQ(applies, 1);
  // After the apply nothing is pending, so a later tick does not apply again.
  EXPECT_EQ(s.PendingControl(), nullptr);
  s.CheckPending(30);
  EXPECT_EQ(applies, 1);
}

TEST(ChangeSchedulerTest, AnyOtherChangeAppliesAtOnce) {
  int applies = 0;
  ChangeScheduler s([&] { ++applies; });
  int a = 0, b = 0;
  s.RequestApply(&a, ApplyKind::Spin, 0);
  // A spin request from another control applies at once, and nothing is pending afterwards, so
  // this one apply covers both changes.
  s.RequestApply(&b, ApplyKind::Spin, 1);  // another spin control
  EXPECT_EQ(applies, 1);
  EXPECT_EQ(s.PendingControl(), nullptr);
  s.RequestApply(&a, ApplyKind::Spin, 2);
  // An Immediate request in the field whose spin change waits applies at once and adds only one
  // apply.
  s.RequestApply(&a, ApplyKind::Immediate, 3);  // Enter in the same field
  EXPECT_EQ(applies, 2);
  s.RequestApply(&a, ApplyKind::Immediate, 4);
  EXPECT_EQ(applies, 3);
}

TEST(InputFunctionsTest, InputsOfferTheirCodesInDisplayOrder) {
  const InputFunctionRow* rows[32];
  // InputRowsInOrder fills the array with the rows offered for input 0 and returns their count;
  // code 4 is not among them, and input index 2 gets no rows at all.
  const int n = InputRowsInOrder(0, rows);
  std::vector<int> codes;
  for (int i = 0; i < n; ++i) codes.push_back(rows[i]->code);
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(InputRowsInOrder(2, rows), 0);
  EXPECT_EQ(InputGroupItems(), 7);
  // Only some functions allow the inverse flag: code 0 does not, code 5 does. An unknown code
  // gives no row.
  EXPECT_FALSE(FindInputFunction(0)->inverseAllowed);
  EXPECT_TRUE(FindInputFunction(5)->inverseAllowed);
  EXPECT_EQ(FindInputFunction(255), nullptr);
}

TEST(InputFunctionsTest, FlagsFollowTheChosenFunctions) {
  struct Case {
    int in1, in2, nss;
    InputFunctionFlags want;
  };
  InputFunctionFlags qsRetard;
  qsRetard.quickshift = qsRetard.retard = true;
  InputFunctionFlags nss;
  nss.neutralSideStand = nss.blocking = true;  // the inputs' codes are not looked at
  InputFunctionFlags kill;
  kill.killSwitch = true;
  InputFunctionFlags tacho;
  tacho.tachoLambda = tacho.startLimiter = true;
  // Codes 3 and 5 give quickshift and retard. A neutral-side-stand byte of 1 replaces them with
  // neutralSideStand and blocking. Code 1 gives the kill switch, codes 11 and 6 give tacho lambda
  // and start limiter, and codes 0 and 4 set nothing.
  const Case cases[] = {
      {3, 5, 0, qsRetard}, {3, 5, 1, nss}, {1, 0, 0, kill}, {11, 6, 0, tacho}, {0, 4, 0, {}}};
  for (const Case& c : cases) {
    SettingsImage img;
    img.setB(AdrbInputFunction(0), c.in1);
    img.setB(AdrbInputFunction(1), c.in2);
    img.setB(AdrbNeutralSideStand, c.nss);
    // The byte is set to 9 before each derivation, so the check below shows that the derivation
    // writes it back to 0.
    img.setB(AdrbKeptZero, 9);
    EXPECT_EQ(DeriveInputFunctionFlags(img), c.want) << c.in1 << " " << c.in2 << " " << c.nss;
    EXPECT_EQ(img.b(AdrbKeptZero), 0);
  }
  SettingsImage special;
  special.setB(AdrbBike, kModelSpecial);
  EXPECT_TRUE(DeriveInputFunctionFlags(special).special);
}

TEST(BikeModelTest, System14LobesUseSevenBitNumbers) {
  SettingsImage img;
  img.setB(AdrbSyncMethod, kSyncSystem14);
  LobeChannels ch{};
  ch[0].maxLobe = 70;
  ch[0].maxEdge = true;
  ch[0].maxPickup = true;  // no such flag for system 14
  StoreLobes(img, ch);
  // With the edge set, 70 stores 198: the number sits in the low seven bits and bit 7 is on. The
  // pick-up flag set above leaves no trace and loads back false.
  EXPECT_EQ(img.b(AdrbLobeMax(0)), 198);
  LobeChannels back = LoadLobes(img);
  EXPECT_EQ(back[0].maxLobe, 70);
  EXPECT_TRUE(back[0].maxEdge);
  EXPECT_FALSE(back[0].maxPickup);
  ch[0].maxLobe = 50;
  StoreLobes(img, ch);
  // With the edge still set, 50 stores 114 rather than 50 + 128, so the edge does not take the
  // same bit it took for 70.
  EXPECT_EQ(img.b(AdrbLobeMax(0)), 114);
}

TEST(BikeModelTest, ManyLobeMethodsCopyTheFirstEdgeFlag) {
  SettingsImage img;
  img.setB(AdrbSyncMethod, 8);
  LobeChannels ch{};
  for (auto& c : ch) c.maxLobe = c.startLobe = 3;
  ch[0].maxEdge = true;
  ch[2].startEdge = false;
  StoreLobes(img, ch);
  // Under method 8 the maximum-edge flag of channel 0 goes into every lobe byte from LobeMax(0) to
  // LobeStart(3), whatever each channel's own edge boxes say.
  for (int off = AdrbLobeMax(0); off <= AdrbLobeStart(3); ++off)
    EXPECT_EQ(img.b(off), 3 | kLobeSecondEdge) << off;
  // Method 3 keeps each box as it is, and the second pick-up and turn flags.
  img.setB(AdrbSyncMethod, 3);
  ch[1].startPickup = true;
  ch[3].secondTurn = true;
  StoreLobes(img, ch);
  // Under method 3, channel 1's start pick-up flag reaches its own byte, and its maximum byte
  // stays a plain 3.
  EXPECT_EQ(img.b(AdrbLobeStart(1)), 3 | kLobeSecondPickup);
  EXPECT_EQ(img.b(AdrbLobeMax(1)), 3);
  EXPECT_EQ(img.b(AdrbSecondTurn), 8);
  // Loading gives back exactly the channels stored, so method 3 drops none of the flags.
  EXPECT_EQ(LoadLobes(img), ch);
}

// Returns the visible flag of the named control. A missing name records a failure and returns -2,
// which matches neither 0 nor 1.
int8_t Visible(const std::vector<ControlState>& s, const char* name) {
  for (const auto& c : s)
    if (c.name == name) return c.visible;
  ADD_FAILURE() << name;
  return -2;
}
int8_t Enabled(const std::vector<ControlState>& s, const char* name) {
  for (const auto& c : s)
    if (c.name == name) return c.enabled;
  ADD_FAILURE() << name;
  return -2;
}

TEST(BikeModelTest, VisibilityFollowsMethodModelAndChannels) {
  SettingsImage img;
  img.setB(AdrbBike, kModelSpecial);
  img.setB(AdrbSyncMethod, 8);
  img.setB(AdrbOutputs, 2);
  // With the special model, method 8 and two outputs, the second channel's group shows and the
  // third does not. The lobe count spin is visible and the polarity box is hidden.
  auto s = BikeControlStates(img);
  EXPECT_EQ(Visible(s, "GroupBoxPalec2"), 1);
  EXPECT_EQ(Visible(s, "GroupBoxPalec3"), 0);
  EXPECT_EQ(Enabled(s, "CheckBoxPalec1ZacH2"), 1);
  EXPECT_EQ(Enabled(s, "CheckBoxPalec2ZacH2"), 0);  // many lobes: channel 1 only
  EXPECT_EQ(Visible(s, "CheckBoxNehlidaPalec"), 0);
  EXPECT_EQ(Visible(s, "UpDownPocPalcu"), 1);

  img.setB(AdrbSyncMethod, 7);  // no lobes
  img.setB(AdrbBike, 7);
  img.setB(AdrbTachoPulses, 255);
  // Method 7 on model 7 with tachometer pulses 255 hides the first channel's lobes. It also locks
  // the synchronization list and the special group, and hides the tachometer correction and the
  // special-start box.
  s = BikeControlStates(img);
  EXPECT_EQ(Visible(s, "GroupBoxPalec1"), 0);
  EXPECT_EQ(Enabled(s, "ComboBoxSynchro"), 0);
  EXPECT_EQ(Enabled(s, "GroupBoxSpecial"), 0);
  EXPECT_EQ(Visible(s, "EditRpmKorekce"), 0);
  EXPECT_EQ(Visible(s, "CheckBoxSpecStart"), 0);

  img.setB(AdrbSyncMethod, 0);  // classic, not special: channels editable, lobes not
  img.setB(AdrbFourStroke, 2);
  s = BikeControlStates(img);
  EXPECT_EQ(Enabled(s, "GroupBoxSpecial"), 1);
  EXPECT_EQ(Enabled(s, "EditPocKanalu"), 1);
  EXPECT_EQ(Enabled(s, "EditPalec1Zac"), 0);
  EXPECT_EQ(Visible(s, "CheckBoxPalec1T2"), 1);
  EXPECT_EQ(Visible(s, "LabelFullSynchro4"), 1);
}

TEST(BikeModelTest, UnitInformationTexts) {
  // Bytes 0 to 3 make the name, and bytes 4 to 8 give the date and time, with byte 6 counted after
  // 2000. Bytes 31 to 34 feed the version, byte 46 at 255 means no serial number, and the free
  // text starts at byte 47.
  std::array<uint8_t, 150> info{};
  const char name[] = "SIL";
  std::copy_n(name, 3, info.begin());
  info[3] = 13;
  info[4] = 5;
  info[5] = 45;
  info[6] = 9;
  info[7] = 7;
  info[8] = 30;
  info[31] = 'B' | 0x80;
  info[32] = 3;
  info[33] = 2;
  info[34] = 1;
  info[39] = 0x1F;
  info[46] = 255;
  info[47] = 'a';
  info[48] = 'b';
  info[49] = 255;
  info[50] = 0;
  info[51] = 'c';
  UnitInfoTexts t = FormatUnitInfo(info);
  EXPECT_EQ(t.name, "SIL13");
  EXPECT_EQ(t.date, " 5. 6.2009");
  EXPECT_EQ(t.time, "07:30");
  // Bytes 32 to 34 print as two digits each, and the letter in byte 31 with its top bit set shows
  // as B followed by +.
  EXPECT_EQ(t.version, "010203B+SIL13");
  EXPECT_EQ(t.serial, "none SN");
  // In the free text, byte 255 shows as ~ and the 0 byte is left out without ending the text.
  EXPECT_EQ(t.freeText, "ab~c");
  EXPECT_EQ(t.lastUpdate, "");
  info[46] = 26;
  info[45] = 1;
  info[40] = 7;
  info[4] = 31;
  info[5] = 99;
  t = FormatUnitInfo(info);
  // Once byte 46 is not 255, the serial is built from bytes 39 to 46. Day 31 and a month byte of
  // 99 print as 31 and 00.
  EXPECT_EQ(t.serial, "260100-000000-0071f");
  EXPECT_EQ(t.date, "31.00.2009");
  EXPECT_STREQ(MonthText(12), "12");
  EXPECT_STREQ(MonthText(25), " 1");
}

}  // namespace
}  // namespace ravset::shell
