/*
 * Tests DecodeLive, which turns one live block from the unit (or nullptr when there is no data),
 * together with the settings image and the decode options, into a LiveDisplay of label texts,
 * colours, visibility and enabled flags, gauges, stream fields and CSV values. The fixture keeps
 * one image, one options and one display for the whole test, so a test can change settings or
 * options between decodes and see their effect on the next one. Show decodes a Block built field
 * by field with B and W, and ShowNone decodes with no data. Some cases check values carried over
 * from an earlier decode, such as the hour meter. The expected texts are English, so the language
 * is set to English around every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "LiveFixture.h"
#include "monitor/model/LiveDecoder.h"
#include "settings/Colours.h"
#include "settings/Layout.h"
#include "text/LangText.h"

namespace ravset::monitor {
namespace {

namespace st = ravset::settings;
using testing::Block;
using testing::Text;

class Decoder : public ::testing::Test {
 protected:
  // Both hooks reset the language, so a test that switches to German cannot leave it switched for
  // the tests that follow.
  void SetUp() override { text::SetCurrentLanguage(text::kEnglish); }
  void TearDown() override { text::SetCurrentLanguage(text::kEnglish); }
  const LiveDisplay& Show(const Block& block) {
    DecodeLive(block.data(), image, options, &display);
    return display;
  }
  const LiveDisplay& ShowNone() {
    DecodeLive(nullptr, image, options, &display);
    return display;
  }
  st::SettingsImage image;
  DecodeOptions options;
  LiveDisplay display;
};

TEST_F(Decoder, SupplyVoltageTextAndColourFollowTheBands) {
  struct Case {
    int mv;
    const char* text;
    uint32_t back;
  };
  // Bands read from the cases: up to 7000 mV red, 7001 to 11000 yellow, 11001 to 14998 normal,
  // 14999 to 17998 yellow, 17999 and up red. The colour follows the millivolts and not the rounded
  // text, so 7001 shows 7.0 in yellow and 14998 shows 15.0 in the normal colour.
  const Case cases[] = {
      {12500, "U = 12.5 [V]", settings::kNormalColour},
      {15000, "U = 15.0 [V]", settings::kYellow},
      {6500, "U = 6.5 [V]", settings::kRed},
      {18000, "U = 18.0 [V]", settings::kRed},
      {7000, "U = 7.0 [V]", settings::kRed},
      {7001, "U = 7.0 [V]", settings::kYellow},
      {11000, "U = 11.0 [V]", settings::kYellow},
      {11001, "U = 11.0 [V]", settings::kNormalColour},
      {14998, "U = 15.0 [V]", settings::kNormalColour},
      {14999, "U = 15.0 [V]", settings::kYellow},
      {17998, "U = 18.0 [V]", settings::kYellow},
      {17999, "U = 18.0 [V]", settings::kRed},
  };
  for (const Case& c : cases) {
    const LiveDisplay& d = Show(Block().W(st::MonwSupply, c.mv));
    EXPECT_EQ(Text(d, LblSupply), c.text) << c.mv;
    EXPECT_EQ(d.labels[LblSupply].back, c.back) << c.mv;
  }
}

TEST_F(Decoder, AdvanceTextsWithBaseMaximumAndReachedMaximum) {
  struct Case {
    int raw1, max1, raw2, max2;
    const char* text1;
    const char* text2;
    uint32_t back1;
  };
  // The raw byte is offset by 100: raw 100 gives 0°, 130 gives 30°, 90 gives -10°. Raw 0 shows
  // Base whatever the maximum is, a nonzero maximum adds "/max", and only reaching it turns the
  // label yellow (135 gives 35 against max 35, while 134 stays normal).
  const Case cases[] = {
      {100, 35, 130, 0, "Advance 1 = 0 [°] /max 35 [°]", "Advance 2 = 30 [°]",
       settings::kNormalColour},
      {0, 0, 0, 35, "Advance = Base", "Advance = Base/max 35 [°]", settings::kNormalColour},
      {135, 35, 90, 20, "Advance 1 = 35 [°] /max 35 [°]", "Advance 2 = -10 [°] /max 20 [°]",
       settings::kYellow},
      {134, 35, 0, 0, "Advance 1 = 34 [°] /max 35 [°]", "Advance = Base", settings::kNormalColour},
  };
  for (const Case& c : cases) {
    const LiveDisplay& d = Show(Block()
                                    .B(st::MonbAdvance1, c.raw1)
                                    .W(st::MonwAdvanceMax1, c.max1)
                                    .B(st::MonbAdvance2, c.raw2)
                                    .W(st::MonwAdvanceMax2, c.max2));
    EXPECT_EQ(Text(d, LblAdvance1), c.text1);
    EXPECT_EQ(Text(d, LblAdvance2), c.text2);
    EXPECT_EQ(d.labels[LblAdvance1].back, c.back1) << c.text1;
  }
}

TEST_F(Decoder, AdvanceLabelsShowForTheChannelsInUse) {
  // The channel count is capped at 4, so 9 shows all four labels. Channel c+1 is visible when
  // min(channels, 4) > c, so 1 shows only Advance 1.
  for (int channels : {1, 2, 4, 9}) {
    const LiveDisplay& d = Show(Block().B(st::MonbChannels, channels));
    for (int c = 1; c < 4; ++c)
      EXPECT_EQ(d.labels[LblAdvance1 + c].visible, std::min(channels, 4) > c) << channels;
  }
  // Without data the number of outputs in the settings decides instead: 3 shows the third advance
  // label but not the fourth.
  image.setB(st::AdrbOutputs, 3);
  const LiveDisplay& none = ShowNone();
  EXPECT_TRUE(none.labels[LblAdvance3].visible);
  EXPECT_FALSE(none.labels[LblAdvance4].visible);
}

TEST_F(Decoder, SensorTextsGaugeAndErrors) {
  struct Case {
    int kind, load, mv, errors;
    const char* text;
    uint32_t back;
    int gauge, gaugeMax;
  };
  // Kinds 0 and 1 are throttle in per cent on a gauge of 100, and kind 2 is pressure in kPa on a
  // gauge of 300. Kind 1 shows 101 % as text but the gauge stops at 100. A throttle error empties
  // the gauge, while a pressure error keeps the gauge at 80.
  const Case cases[] = {
      {1, 45, 2300, 0, "TP= 45 [%]= 2300 [mV]", settings::kNormalColour, 45, 100},
      // Kind 0 has no error bit of its own: a value past 100 % is the error.
      {0, 101, 4900, 0, "TP=error = 4900 [mV]", settings::kRed, 0, 100},
      {0, 100, 4800, 0, "TP= 100 [%]= 4800 [mV]", settings::kNormalColour, 100, 100},
      {1, 101, 4900, 0, "TP= 101 [%]= 4900 [mV]", settings::kNormalColour, 100, 100},
      {1, 20, 900, 1 << st::EbThrottleSensor, "TP=error = 900 [mV]", settings::kRed, 0, 100},
      {2, 80, 2100, 0, "IAP= 80 [kPa]= 2100 [mV]", settings::kNormalColour, 80, 300},
      {2, 80, 2100, 1 << st::EbPressureSensor, "IAP=error = 2100 [mV]", settings::kRed, 80, 300},
  };
  for (const Case& c : cases) {
    const LiveDisplay& d = Show(Block()
                                    .B(st::MonbSensorKind, c.kind)
                                    .W(st::MonwLoad, c.load)
                                    .W(st::MonwSensorVoltage, c.mv)
                                    .B(st::MonbErrors, c.errors));
    EXPECT_EQ(Text(d, LblSensor), c.text);
    EXPECT_EQ(d.labels[LblSensor].back, c.back) << c.text;
    EXPECT_EQ(d.sensorGauge.value, c.gauge) << c.text;
    EXPECT_EQ(d.sensorGauge.maximum, c.gaugeMax) << c.text;
  }
}

TEST_F(Decoder, WithoutDataEveryValueShowsItsDashForm) {
  // Fills the display with real values first, so the no-data decode must overwrite each of them.
  // AdrbLoadSensor 2 picks the IAP dash form for the sensor label.
  Show(Block().W(st::MonwRpm, 5000).B(st::MonbInputs, 0x1F).W(st::MonwSupply, 5000));
  image.setB(st::AdrbLoadSensor, 2);
  const LiveDisplay& d = ShowNone();
  const std::pair<int, const char*> expected[] = {
      {LblRpm, "RPM = ---"},
      {LblSensor, "IAP= ---"},
      {LblPickup1, "Pick-up (CKPS) 1 =  ---"},
      {LblPickup2, "Pick-up (CKPS) 2 =  ---"},
      {LblSupply, "U = --- [V]"},
      {LblAdvance1, "Advance 1 = --- [°]"},
      {LblAdvance2, "Advance 2 = --- [°]"},
      {LblKillSwitch, "Kill switch = ---"},
      {LblBlocking, "Blocking = ---"},
      {LblClutch, "Quickshift = ---"},
      {LblRetard, "Retard = ---"},
      {LblSecondAdvance, "2nd advance chart = ---"},
      {LblTachoLambda, "Tacho Lambda = ---"},
      {LblStartLimiter, "Start limiter = ---"},
      {LblLimiter, "Limiter = ---"},
      {LblTest1, "Test1 = --- "},
      {LblProp1 + 4, "Prop5 = --- "},
      {LblInput0, "Input = ---"},
      {LblInputA1, "---"},
      {LblProgrammings, "Number of Programing= ---"},
      {LblServo, "Servo = ---"},
      {LblPowerOut1, "POUT1(Not used) = ---"},
      {LblPowerOut1 + 3, "POUT4(Special out) = ---"},
      {LblHourMeter, "Hour meter = ---"},
      {LblOvervoltages, "Number of overvoltages on-board = ---"},
  };
  for (const auto& [id, text] : expected) {
    EXPECT_EQ(Text(d, id), text) << LabelObjectName(id);
    EXPECT_EQ(d.labels[static_cast<size_t>(id)].back, settings::kNormalColour)
        << LabelObjectName(id);
  }
  EXPECT_FALSE(d.labels[LblDataError].visible);
  EXPECT_EQ(d.rpmGauge.value, 0);
  EXPECT_FALSE(d.values.valid);
}

TEST_F(Decoder, WithoutDataTheSettingsChooseSensorFunctionsAndServo) {
  // Setting codes 1 and 3 on the first two input functions enable the kill switch and quickshift
  // labels; retard has no input, so its label stays disabled.
  image.setB(st::AdrbLoadSensor, 1);
  image.setB(st::AdrbInputFunction(0), 1);  // kill switch on input 1
  image.setB(st::AdrbInputFunction(1), 3);  // quickshift on input 2
  image.setB(st::AdrbServoEnable, 0);
  const LiveDisplay& d = ShowNone();
  EXPECT_EQ(Text(d, LblSensor), "TP= ---");
  EXPECT_TRUE(d.labels[LblKillSwitch].enabled);
  EXPECT_TRUE(d.labels[LblClutch].enabled);
  EXPECT_FALSE(d.labels[LblRetard].enabled);
  EXPECT_FALSE(d.labels[LblServo].enabled);
  // With neutral and side stand on, the same inputs enable Blocking and disable the kill switch,
  // even though input 1 still holds the kill-switch code.
  image.setB(st::AdrbNeutralSideStand, 1);  // the inputs serve neutral and side stand
  const LiveDisplay& n = ShowNone();
  EXPECT_TRUE(n.labels[LblBlocking].enabled);
  EXPECT_FALSE(n.labels[LblKillSwitch].enabled);
}

TEST_F(Decoder, RpmTextLimiterColourAndGaugeOfTheLimiter) {
  // The expected gauges fit a full scale of limiter × 100 rpm: 9400 of 11000 is 85.45, shown as
  // 85. With the limiter at 0 the scale is 10000, so 4000 gives 40.
  image.setB(st::AdrbLimiter, 110);
  const LiveDisplay& d = Show(Block().W(st::MonwRpm, 9400));
  EXPECT_EQ(Text(d, LblRpm), "RPM = 9400");
  EXPECT_EQ(d.labels[LblRpm].back, settings::kNormalColour);
  EXPECT_EQ(d.rpmGauge.value, 85);
  // Status bit 0 marks the limiter as active: the rpm label turns red and the Limiter label shows
  // YES.
  EXPECT_EQ(Show(Block().W(st::MonwRpm, 11000).B(st::MonbStatus, 1)).labels[LblRpm].back,
            settings::kRed);
  EXPECT_EQ(Text(display, LblLimiter), "Limiter = YES");
  image.setB(st::AdrbLimiter, 0);
  EXPECT_EQ(Show(Block().W(st::MonwRpm, 4000)).rpmGauge.value, 40);
}

TEST(GaugeFill, ClampsToTheBarAndNeedsARange) {
  struct Case {
    int value, maximum, width, fill;
  };
  // The fill is value × width / maximum, rounded down and kept within 0..width: 40/100 of 200 is
  // 80, 99/100 of 7 is 6.93, so 6, and -5 and 130 are held to 0 and 200. A maximum of 0 gives 0.
  for (const Case& c : {Case{40, 100, 200, 80}, Case{0, 100, 200, 0}, Case{-5, 100, 200, 0},
                        Case{130, 100, 200, 200}, Case{50, 0, 200, 0}, Case{99, 100, 7, 6},
                        Case{30000, 30000, 1, 1}})
    EXPECT_EQ(GaugeFillWidth(c.value, c.maximum, c.width), c.fill)
        << c.value << "/" << c.maximum << " of " << c.width;
}

TEST_F(Decoder, PickupTextsColoursAndSecondPickupVisibility) {
  struct Case {
    int status;
    const char* text1;
    uint32_t back1;
  };
  // From the cases: bit 0 is pick-up 1 running, bit 4 negative polarity, bit 6 polarity error
  // (red) and bit 2 system error (red, its text ends in padding spaces).
  const Case cases[] = {
      {0x01, "Pick-up (CKPS) 1 = is running, positive polarity", settings::kGreen},
      {0x11, "Pick-up (CKPS) 1 = is running, negative polarity", settings::kGreen},
      {0x00, "Pick-up (CKPS) 1 = no signal, positive polarity", settings::kNormalColour},
      {0x41, "Pick-up (CKPS) 1 = is running, polarity error", settings::kRed},
      {0x05,
       "Pick-up (CKPS) 1 = is running, positive polarity, Pick up system error                    ",
       settings::kRed},
  };
  for (const Case& c : cases) {
    const LiveDisplay& d = Show(Block().B(st::MonbPickupStatus, c.status));
    EXPECT_EQ(Text(d, LblPickup1), c.text1);
    EXPECT_EQ(d.labels[LblPickup1].back, c.back1) << c.text1;
  }
  // 0x22 sets bits 1 and 5, the pick-up 2 counterparts of running and negative polarity.
  EXPECT_EQ(Text(Show(Block().B(st::MonbPickupStatus, 0x22)), LblPickup2),
            "Pick-up (CKPS) 2 = is running, negative polarity");
  // Only the pick-up systems listed in two show the second pick-up label.
  for (int system = 0; system < 20; ++system) {
    const bool two = system == 0 || system == 4 || system == 6 || system == 9 || system == 11 ||
                     system == 12 || system == 14 || system == 17 || system == 18;
    EXPECT_EQ(Show(Block().B(st::MonbPickupSystem, system)).labels[LblPickup2].visible, two)
        << system;
  }
}

TEST_F(Decoder, FunctionsShowStateColourAndGreyWhenNotEnabled) {
  // Enabled 0x7D leaves bit 1 off, so Blocking is greyed with dashes. The active bits 0, 2 and 3
  // turn kill switch, quickshift and retard to YES, each in its own colour.
  const LiveDisplay& d =
      Show(Block().B(st::MonbFunctionsEnabled, 0x7D).B(st::MonbFunctionsActive, 0x0D));
  EXPECT_EQ(Text(d, LblKillSwitch), "Kill switch = YES");
  EXPECT_EQ(d.labels[LblKillSwitch].back, settings::kRed);
  EXPECT_EQ(Text(d, LblBlocking), "Blocking = ---");  // bit 1 not enabled
  EXPECT_FALSE(d.labels[LblBlocking].enabled);
  EXPECT_EQ(Text(d, LblClutch), "Quickshift = YES");
  EXPECT_EQ(d.labels[LblClutch].back, settings::kGreen);
  EXPECT_EQ(Text(d, LblRetard), "Retard = YES");
  EXPECT_EQ(d.labels[LblRetard].back, settings::kCyan);
  EXPECT_EQ(Text(d, LblSecondAdvance), "2nd advance chart = NO");
  EXPECT_EQ(d.labels[LblSecondAdvance].back, settings::kNormalColour);
  // The tacho lambda output reads the other way round.
  EXPECT_EQ(Text(d, LblTachoLambda), "Tacho Lambda = YES");
  EXPECT_EQ(d.labels[LblTachoLambda].back, settings::kCyan);
  // With bit 6 both enabled and active, the inverted tacho lambda reads NO.
  const LiveDisplay& e =
      Show(Block().B(st::MonbFunctionsEnabled, 0x40).B(st::MonbFunctionsActive, 0x40));
  EXPECT_EQ(Text(e, LblTachoLambda), "Tacho Lambda = NO");
  EXPECT_EQ(e.labels[LblTachoLambda].back, settings::kNormalColour);
}

TEST_F(Decoder, StartLimiterLimiterAndDataError) {
  // Active bit 4 gives the start limiter YES in red, status bit 2 gives READY, and an empty block
  // gives NO.
  EXPECT_EQ(Text(Show(Block().B(st::MonbFunctionsActive, 0x10)), LblStartLimiter),
            "Start limiter = YES");
  EXPECT_EQ(display.labels[LblStartLimiter].back, settings::kRed);
  EXPECT_EQ(Text(Show(Block().B(st::MonbStatus, 0x04)), LblStartLimiter), "Start limiter = READY");
  EXPECT_EQ(Text(Show(Block()), LblStartLimiter), "Start limiter = NO");
  EXPECT_EQ(Text(display, LblLimiter), "Limiter = NO");
  EXPECT_FALSE(display.labels[LblDataError].visible);
  // Error bit 0 shows the otherwise hidden data error label.
  EXPECT_TRUE(Show(Block().B(st::MonbErrors, 0x01)).labels[LblDataError].visible);
  EXPECT_EQ(Text(display, LblDataError), "Programmed data error");
}

TEST_F(Decoder, TestAndProprietaryValuesSignedOnlyWhenTicked) {
  Block b;
  // Word offsets +5 and +9 hold Prop1 and Prop5. 0xFFFE reads as 65534 unsigned, and as -2 once
  // propSigned[0] makes Prop1 signed 16-bit.
  b.W(st::MonwTestFirst, 123).W(st::MonwTestFirst + 5, 0xFFFE).W(st::MonwTestFirst + 9, 7);
  EXPECT_EQ(Text(Show(b), LblTest1), "Test1 = 123 ");
  EXPECT_EQ(Text(display, LblProp1), "Prop1 = 65534 ");
  EXPECT_EQ(Text(display, LblProp1 + 4), "Prop5 = 7 ");
  options.propSigned[0] = true;
  EXPECT_EQ(Text(Show(b), LblProp1), "Prop1 = -2 ");
}

TEST_F(Decoder, InputsGroundedOpenAndTheFourInputsOnlyWhenValid) {
  // Input state bits 0 and 1 colour Input 0 magenta and Input 1 cyan. In 0x15 bit 4 lets the four
  // inputs show, with bit 0 YES in green and bit 1 NO in red.
  const LiveDisplay& d = Show(Block().B(st::MonbInputStates, 0x03).B(st::MonbInputs, 0x15));
  EXPECT_EQ(Text(d, LblInput0), "Input = Grounded");
  EXPECT_EQ(d.labels[LblInput0].back, settings::kMagenta);
  EXPECT_EQ(d.labels[LblInput1].back, settings::kCyan);
  EXPECT_EQ(Text(d, LblInputA1), "YES");
  EXPECT_EQ(d.labels[LblInputA1].back, settings::kGreen);
  EXPECT_EQ(Text(d, LblInputA1 + 1), "NO");
  EXPECT_EQ(d.labels[LblInputA1 + 1].back, settings::kRed);
  // Without bit 4, 0x0F shows dashes even though bits 0 to 3 are set.
  const LiveDisplay& e = Show(Block().B(st::MonbInputs, 0x0F));
  EXPECT_EQ(Text(e, LblInput0), "Input = Open");
  EXPECT_EQ(Text(e, LblInputA1), "---");
}

TEST_F(Decoder, ServoFormsColourAndEnabled) {
  Block b;
  b.W(st::MonwServoActual, 2000).W(st::MonwServoDesired, 2100);
  b.B(st::MonbServoActualPerc, 40).B(st::MonbServoDesiredPerc, 43);
  EXPECT_EQ(Text(Show(b), LblServo), "Servo = 2000/2100 [mV]");
  EXPECT_EQ(display.labels[LblServo].back, settings::kRed);  // not reported in order
  EXPECT_FALSE(display.labels[LblServo].enabled);
  // Only with these status and error bits does the servo show per cent before millivolts, in the
  // normal colour and enabled.
  b.B(st::MonbStatus, 0x30).B(st::MonbErrors, 0x10);
  EXPECT_EQ(Text(Show(b), LblServo), "Servo = 40/43 [%] (2000/2100 [mV])");
  EXPECT_EQ(display.labels[LblServo].back, settings::kNormalColour);
  EXPECT_TRUE(display.labels[LblServo].enabled);
}

TEST_F(Decoder, PowerOutputsNameTheirFunctionAndColourWhenOn) {
  Block b;
  b.B(st::MonbOutputFunctionFirst, 1).B(st::MonbOutputFunctionFirst + 1, 2);
  // Output states 0x0D switch on outputs 1, 3 and 4; each on output has a colour of its own, and
  // an off output keeps the normal colour.
  b.B(st::MonbOutputFunctionFirst + 2, 254).B(st::MonbOutputStates, 0x0D);
  const LiveDisplay& d = Show(b);
  EXPECT_EQ(Text(d, LblPowerOut1), "POUT1(Fuel pump) = YES");
  EXPECT_EQ(d.labels[LblPowerOut1].back, settings::kTeal);
  EXPECT_EQ(Text(d, LblPowerOut1 + 1), "POUT2(Gear shift light) = NO");
  EXPECT_EQ(d.labels[LblPowerOut1 + 1].back, settings::kNormalColour);
  EXPECT_EQ(Text(d, LblPowerOut1 + 2), "POUT3(Power jet) = YES");
  EXPECT_EQ(d.labels[LblPowerOut1 + 2].back, settings::kGreen);
  EXPECT_EQ(Text(d, LblPowerOut1 + 3), "POUT4(Special out) = YES");
  EXPECT_EQ(d.labels[LblPowerOut1 + 3].back, settings::kYellow);
  EXPECT_FALSE(d.labels[LblPowerOut1 + 3].visible);
  char caption[64];
  // The index is zero-based. With a block the function comes from the block; with nullptr it comes
  // from the settings image, set just before for output 1.
  PowerOutButtonCaption(1, b.data(), image, text::kEnglish, caption, sizeof caption);
  EXPECT_STREQ(caption, "Power out 2 - Gear shift light");
  image.setB(st::AdrbPowerOutFunction(0), 4);
  PowerOutButtonCaption(0, nullptr, image, text::kEnglish, caption, sizeof caption);
  EXPECT_STREQ(caption, "Power out 1 - N2O");
}

TEST_F(Decoder, HourMeterAndLastOvervoltageAreKeptFromTheBlocksThatCarryThem) {
  Block hours;
  // 70000 minutes are split into a low word of 4464 and a high byte of 1; 70000 min is 1166 h 40
  // min.
  hours.W(st::MonwTimeMinutes, (70000 & 0xFFFF)).B(st::MonbTimeHigh, 70000 >> 16);
  hours.W(st::MonwOvervoltages, 2);
  EXPECT_EQ(Text(Show(hours), LblHourMeter), "Hour meter = 1166:40 [h:mm]");
  EXPECT_EQ(Text(display, LblOvervoltages), "Number of overvoltages on-board = 2");
  Block last;
  // Input state bit 7 makes the time word the time since the last overvoltage (65 min gives 1:05),
  // and the hour meter kept from the earlier block stays as it was.
  last.W(st::MonwTimeMinutes, 65).B(st::MonbInputStates, 0x80).W(st::MonwOvervoltages, 2);
  Show(last);
  EXPECT_EQ(Text(display, LblHourMeter), "Hour meter = 1166:40 [h:mm]");
  EXPECT_EQ(Text(display, LblOvervoltages),
            "Number of overvoltages on-board = 2 (last ocurred before 1:05 [h:mm]) ");
  text::SetCurrentLanguage(text::kGerman);
  EXPECT_EQ(Text(Show(hours), LblHourMeter), "Betriebsstunden = 1166:40 [s:mm]");
  // A no-data decode drops the kept hour meter, so the later block without one shows dashes.
  ShowNone();
  text::SetCurrentLanguage(text::kEnglish);
  Show(last);  // the hour meter is unknown again after live data ended
  EXPECT_EQ(Text(display, LblHourMeter), "Hour meter = ---");
}

TEST_F(Decoder, StreamAnnouncementAndPlainValues) {
  Block b;
  b.B(st::MonbStreamMode, 1).W(st::MonwPickupStreamCount, 172).B(st::MonbStreamXor, 0x5A);
  b.B(st::MonbStreamSum, 0x33).B(st::MonbSpanCode, 1);
  b.W(st::MonwRpm, 3100).B(st::MonbAdvance1, 0).B(st::MonbAdvance2, 125).W(st::MonwSupply, 13900);
  b.B(st::MonbSensorKind, 2).W(st::MonwLoad, 95).B(st::MonbOutputStates, 0x05);
  b.W(st::MonwSaveCountdown, 1500);
  const LiveDisplay& d = Show(b);
  EXPECT_EQ(d.stream.mode, 1);
  EXPECT_EQ(d.stream.count, 172);
  EXPECT_EQ(d.stream.xorCheck, 0x5A);
  EXPECT_EQ(d.stream.sumCheck, 0x33);
  EXPECT_EQ(d.stream.spanCode, 1);
  char row[256];
  FormatLiveCsv(d.values, row, sizeof row);
  // Advance 1 raw 0 (base) leaves its column empty, raw 125 gives 25, and sensor kind 2 is written
  // as map.
  EXPECT_STREQ(row, "3100,,25,0,0,map,95,0,13900,1,0,1,0,0,0,1500");
  // As many columns as the header names.
  const std::string header(LiveCsvHeader());
  EXPECT_EQ(std::count(header.begin(), header.end(), ','),
            std::count(row, row + std::strlen(row), ','));
}

TEST_F(Decoder, EveryLabelHasAControlNameAndACaptionInEachLanguage) {
  for (int id = 0; id < LiveLabelCount; ++id) {
    EXPECT_FALSE(LabelObjectName(id).empty()) << id;
    // Languages 0 to 2 are checked; every caption must resolve to text in each of them.
    for (int lang = 0; lang < 3; ++lang)
      EXPECT_FALSE(text::ResolveLangText(LabelCaption(id), lang).empty()) << id;
  }
  EXPECT_EQ(text::ResolveLangText(LabelCaption(LblRpm), text::kEnglish), "Engine speed");
}

}  // namespace
}  // namespace ravset::monitor
