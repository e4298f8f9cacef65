/*
 * Checks the low-level layout of a settings image. It covers byte and 16-bit word access with
 * bounds, lobe byte encodings for each sync system, address helpers for maps and power outputs,
 * and GroupSet. It also covers the startup layout check and its messages, and the field
 * catalogue's lookup and page-value conversion. The tests work on fresh or patterned images with
 * no shared state. The last test ties the catalogue's default values to fixtures::StartImage.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestImages.h"
#include "settings/FieldCatalog.h"
#include "settings/LayoutCheck.h"
#include "settings/SettingsImage.h"

namespace ravset::settings {
namespace {

using fixtures::PatternImage;

TEST(SettingsImageTest, WordsAreLittleEndianOverTheBytes) {
  SettingsImage img;
  img.setW(AdrwTpsFull, 3790);
  // Word n spans byte 2n (low) and byte 2n+1 (high): 3790 = 0x0ECE lands in bytes 2 and 3.
  EXPECT_EQ(img.b(2), 0xCE);
  EXPECT_EQ(img.b(3), 0x0E);
  EXPECT_EQ(img.b(1), 0);
  EXPECT_EQ(img.b(4), 0);

  img.setB(2 * AdrwProprietary(0), 0x18);
  img.setB(2 * AdrwProprietary(0) + 1, 0x83);
  EXPECT_EQ(img.w(AdrwProprietary(0)), 0x8318);
  // 0x8318 is 33560 unsigned, and 33560 − 65536 = −31976 signed. Storing −32000 gives 65536 −
  // 32000 = 33536.
  EXPECT_EQ(img.sw(AdrwProprietary(0)), -31976);
  img.setSW(AdrwProprietary(1), -32000);
  EXPECT_EQ(img.w(AdrwProprietary(1)), 33536);
}

TEST(SettingsImageTest, SignedBytesAndBounds) {
  SettingsImage img;
  img.setB(AdrbTachoPulses, 255);
  EXPECT_EQ(img.sb(AdrbTachoPulses), -1);  // "pickup 1"
  img.setSB(AdrbTachoPulses, -2);
  EXPECT_EQ(img.b(AdrbTachoPulses), 254);

  // The last byte belongs to the image; one past it does not.
  const SettingsImage before = PatternImage();
  SettingsImage img2 = before;
  // Writes at RS_LEN_EXE, at −1, or at a word starting at byte RS_LEN_EXE are ignored, and
  // out-of-range reads return 0.
  img2.setB(RS_LEN_EXE, 1);
  img2.setB(-1, 1);
  img2.setW(RS_LEN_EXE / 2, 1);
  EXPECT_EQ(img2, before);
  EXPECT_EQ(img2.b(RS_LEN_EXE), 0);
  EXPECT_EQ(img2.w(-1), 0);
  img2.setB(RS_LEN_EXE - 1, 7);
  EXPECT_EQ(img2.data()[RS_LEN_EXE - 1], 7);
}

struct LobeCase {
  int sync;
  Lobe lobe;
  uint8_t byte;
};

TEST(LobeTest, EncodingsOfBothSystems) {
  // Numbers 0 to 63 use bits 0 to 5, and the first flag uses bit 6. Other systems use bit 7 for
  // secondPickup. System 14 uses bit 7 to add 64, so 100 = 64 + 0x24, and 120 = 64 + 0x38 gives
  // 0xB8.
  const LobeCase cases[] = {
      {14, {100, true, false}, 0xE4},  // 0x24 | 0x80 | 0x40
      {14, {64, false, false}, 0x80},  {14, {63, false, false}, 0x3F},
      {14, {120, false, false}, 0xB8}, {4, {5, true, true}, 0xC5},
      {4, {40, false, true}, 0xA8},    {0, {1, false, false}, 0x01},
      {3, {58, true, false}, 0x7A},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sync " << c.sync << " byte " << int(c.byte));
    EXPECT_EQ(EncodeLobe(c.lobe, c.sync), c.byte);
    EXPECT_EQ(DecodeLobe(c.byte, c.sync), c.lobe);
  }
}

TEST(LobeTest, EveryByteSurvivesDecodeAndEncode) {
  for (int sync : {4, kSyncSystem14}) {
    for (int b = 0; b < 256; ++b) {
      const auto byte = static_cast<uint8_t>(b);
      // Every byte round-trips, so decoding loses no bit in either system.
      EXPECT_EQ(EncodeLobe(DecodeLobe(byte, sync), sync), byte) << sync << " " << b;
    }
  }
  // System 14 has no "2nd Pick-up": bit 7 is part of the number.
  EXPECT_FALSE(DecodeLobe(0x80, kSyncSystem14).secondPickup);
  EXPECT_TRUE(DecodeLobe(0x80, 4).secondPickup);
}

TEST(LayoutTest, MapCellsAndAxes) {
  // The same cell lies 300 bytes apart in the two advance maps. Servo cells start at 750 and step
  // 15 per first index. For PWM cells, row 3 adds 18, so rows are 6 cells wide.
  EXPECT_EQ(MapCell(MapId::Advance1, 9, 14), 749);
  EXPECT_EQ(MapCell(MapId::Advance2, 9, 14), 1049);
  EXPECT_EQ(MapCell(MapId::Servo, 0, 0), 750);
  EXPECT_EQ(MapCell(MapId::Servo, 1, 0), 765);
  EXPECT_EQ(MapRpm(MapId::Servo, 14), 569);
  EXPECT_EQ(MapLoadWord(MapId::Advance2, 0), 16);
  EXPECT_EQ(AdrbPowerOutPwmCell(2, 3, 5), 282 + 48 + 18 + 5);
  EXPECT_EQ(AdrwPowerOutPwmLoad(1, 2), 50);
}

TEST(LayoutTest, GroupSetSelectsAllOrOne) {
  GroupSet g;
  // -1 selects all pages, and a page number selects only that page. Has rejects indices outside
  // 0..kGroupCount−1.
  g.Set(-1);
  EXPECT_TRUE(g.All());
  g.Set(4);
  for (int p = 0; p < kGroupCount; ++p) EXPECT_EQ(g.Has(p), p == 4) << p;
  EXPECT_FALSE(g.Has(-1));
  EXPECT_FALSE(g.Has(10));
}

TEST(LayoutCheckTest, ThisLayoutBreaksNoRule) {
  EXPECT_TRUE(StartupLayoutCheck().empty());
  // The margins the layout keeps.
  const LayoutFacts f = CurrentLayoutFacts();
  // Adrw ends one short of its limit, Adrb ends exactly at its limit, and 144 bytes separate the
  // scalars from the first table. Every bit field has at most 8 members.
  EXPECT_EQ(f.adrwEnd - f.adrwLimit, -1);
  EXPECT_EQ(f.adrbEnd - f.adrbLimit, 0);
  EXPECT_EQ(f.scalarEnd - f.tableFirst, -144);
  EXPECT_EQ(f.monwEnd - f.monwLimit, -1);
  EXPECT_EQ(f.monbEnd - f.monbLimit, -900);
  EXPECT_EQ(f.bitFieldMembers, (std::array<int, 6>{8, 7, 8, 8, 5, 8}));
}

TEST(LayoutCheckTest, EachBrokenRuleGivesItsMessage) {
  LayoutFacts f = CurrentLayoutFacts();
  f.adrwEnd = 72;
  f.adrbEnd = 1051;
  f.scalarEnd = 560;
  f.monwEnd = 80;
  f.monbEnd = 1100;
  f.bitFieldMembers[2] = 9;
  f.bitFieldMembers[5] = 12;
  f.commMaxBuf = 1000;
  // The messages appear in this fixed order, one per broken rule. The number after the dash is how
  // far a value passed its limit (adrbEnd 1051 gives 1). Bit-field messages give the member count
  // instead.
  const std::vector<std::string> expected = {
      "Software error: Enum Adrw to long - 2",
      "Software error: Enum Adrb to long - 1",
      "Software error: Enum Adrb - no space between bytes and tables - 5",
      "Software error: Enum Monw to long - 5",
      "Software error: Enum Monb to long - 50",
      "Software error: More then 8 bits in bitfield - 9",
      "Software error: More then 8 bits in bitfield - 12",
      "Software error: RS_LEN_EXE>COMMAXBUF - 1050>1000",
  };
  EXPECT_EQ(CheckLayout(f), expected);
}

TEST(FieldCatalogTest, FindsFieldsAndLeavesReservedBytesOut) {
  int e = -1;
  const FieldDef* f = FindField(749, &e);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->keyword, "ADVANCE");
  EXPECT_EQ(e, 149);
  EXPECT_EQ(f->elementLine(e), 10);
  EXPECT_EQ(f->elementPosition(e), 15);

  // Either byte of a word field finds that word's element.
  f = FindField(2 * AdrwAdv2Load(3) + 1, &e);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->keyword, "ADV2_IAP");
  EXPECT_EQ(e, 3);

  for (int b : fixtures::ReservedAndOutput4()) EXPECT_EQ(FindField(b), nullptr) << b;
  ASSERT_NE(FindFieldByName("power_out3_pwm_cells"), nullptr);
  EXPECT_EQ(FindFieldByName("power_out3_pwm_cells")->offset, 282 + 48);
  EXPECT_EQ(FindFieldByName("no_such_field"), nullptr);
}

TEST(FieldCatalogTest, PageValuesFollowTheEncodings) {
  struct Case {
    const char* name;
    int element;
    int byte;  // stored in the field's first byte (words: low byte)
    int page;
  };
  const Case cases[] = {
      {"adv_correction", 0, 100, 0},    {"adv_correction", 0, 70, -30},
      {"limiter", 0, 110, 11000},       {"tacho_pulses", 0, 255, -1},
      {"servo_off", 0, 10, 50},         {"clutch_time", 0, 20, 100},
      {"adv_cells", 149, 160, 60},      {"servo_cells", 0, 93, 1860},
      {"tacho_correction", 0, 40, -60}, {"proprietary", 2, 0x30, 0x30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldDef* f = FindFieldByName(c.name);
    ASSERT_NE(f, nullptr);
    SettingsImage img;
    img.setB(f->elementOffset(c.element), c.byte);
    EXPECT_EQ(PageValue(img, *f, c.element), c.page);
    SettingsImage back;
    SetPageValue(back, *f, c.element, c.page);
    EXPECT_EQ(back.b(f->elementOffset(c.element)), c.byte);
  }
  // Storing truncates toward zero; lobe bytes keep their flags.
  SettingsImage img;
  SetPageValue(img, *FindFieldByName("limiter"), 0, 11099);
  // 11099 / 100 = 110.99 is stored as 110.
  EXPECT_EQ(img.b(AdrbLimiter), 110);
  img.setB(AdrbSyncMethod, kSyncSystem14);
  // The 0x40 already in the byte is the flag bit that the lobe write keeps. Writing 100 then adds
  // 0x24 | 0x80.
  img.setB(AdrbLobeMax(0), 0x40);
  SetPageValue(img, *FindFieldByName("lobe_max_1"), 0, 100);
  EXPECT_EQ(img.b(AdrbLobeMax(0)), 0xE4);
  EXPECT_EQ(PageValue(img, *FindFieldByName("lobe_max_1")), 100);
}

// The catalogue's defaults and the defaults routine must tell the same story.
TEST(FieldCatalogTest, DefaultsAgreeWithTheStartImage) {
  const SettingsImage img = fixtures::StartImage();
  for (const FieldDef& f : kFields) {
    // Fields without a default are skipped. Every element of the other fields must show its
    // default.
    if (f.def == kNoDefault) continue;
    for (int e = 0; e < f.count; ++e)
      EXPECT_EQ(PageValue(img, f, e), f.def) << f.name << "[" << e << "]";
  }
}

}  // namespace
}  // namespace ravset::settings
