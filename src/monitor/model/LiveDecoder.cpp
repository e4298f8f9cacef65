/*
 * Turns one live block, or no block, into the monitor's label texts, colours, visibility and
 * enabled states, its two gauges, the plain numbers of LiveValues and a CSV row. DecodeLive first
 * marks every label except the self-test label visible and enabled, then calls one helper per
 * label group in a fixed order. Each helper writes its text with Put or Add and may hide, disable
 * or recolour its labels. With a null block, the helpers read from the settings image what the
 * block would otherwise give: the pick-up system, channel count, enabled functions and output
 * functions. Message texts are copied into fixed buffers, so long texts are cut rather than
 * overflowing.
 */
#include "monitor/model/LiveDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "settings/Colours.h"
#include "settings/Layout.h"
#include "text/LangText.h"
#include "text/Messages.h"

namespace ravset::monitor {

namespace st = ravset::settings;
namespace msg = ravset::text::msg;

namespace {

// Pairs a label's control name with its caption; both are string literals, so LabelObjectName and
// LabelCaption can return views of them. kLabels is indexed by LiveLabelId, so its rows must stay
// in that enum's order; an extra row would not compile.
struct LabelInfo {
  const char* objectName;
  const char* caption;
};

// Control names and captions (the accessible names), by LiveLabelId.
constexpr std::array<LabelInfo, LiveLabelCount> kLabels = {{
    {"LabelRpm", "###Engine speed##Drehzahl##Otáčky motoru"},
    {"LabelTpsMon", "###Load sensor##Lastsensor##Snímač zatížení"},
    {"LabelMonSnimac1", "###Pick-up 1##Geber 1##Snímač 1"},
    {"LabelMonSnimac2", "###Pick-up 2##Geber 2##Snímač 2"},
    {"LabelNapeti", "###Supply voltage##Versorgungsspannung##Napájecí napětí"},
    {"LabelAdvance1", "###Advance 1##Vorzündung 1##Předstih 1"},
    {"LabelAdvance2", "###Advance 2##Vorzündung 2##Předstih 2"},
    {"LabelAdvance3", "###Advance 3##Vorzündung 3##Předstih 3"},
    {"LabelAdvance4", "###Advance 4##Vorzündung 4##Předstih 4"},
    {"LabelKillSwitch", "###Kill switch##Notausschalter##Vypínač motoru"},
    {"LabelBlocking", "###Blocking##Sperre##Blokování"},
    {"LabelClutchMon", "###Quickshift##Quickshift##Rychlé řazení"},
    {"LabelMonRetard", "###Retard##Spätzündung##Opoždění předstihu"},
    {"Label2ndAdv", "###2nd advance chart##2. Zündkennfeld##2. mapa předstihu"},
    {"LabelMonTachoLambdaOut", "Tacho Lambda"},
    {"LabelMonStartLimiterOut", "###Start limiter##Startbegrenzer##Startovací omezovač"},
    {"LabelMonLimiterOut", "###Limiter##Begrenzer##Omezovač"},
    {"LabelEeDataErr",
     "###Programmed data error##Fehler der programmierten Daten##Chyba naprogramovaných dat"},
    {"LabelTest1", "###Test value 1##Testwert 1##Testovací hodnota 1"},
    {"LabelTest2", "###Test value 2##Testwert 2##Testovací hodnota 2"},
    {"LabelTest3", "###Test value 3##Testwert 3##Testovací hodnota 3"},
    {"LabelTest4", "###Test value 4##Testwert 4##Testovací hodnota 4"},
    {"LabelTest5", "###Test value 5##Testwert 5##Testovací hodnota 5"},
    {"LabelTest6", "###Proprietary value 1##Eigener Wert 1##Vlastní hodnota 1"},
    {"LabelTest7", "###Proprietary value 2##Eigener Wert 2##Vlastní hodnota 2"},
    {"LabelTest8", "###Proprietary value 3##Eigener Wert 3##Vlastní hodnota 3"},
    {"LabelTest9", "###Proprietary value 4##Eigener Wert 4##Vlastní hodnota 4"},
    {"LabelTest10", "###Proprietary value 5##Eigener Wert 5##Vlastní hodnota 5"},
    {"LabelMonInput0", "###Input 0##Eingang 0##Vstup 0"},
    {"LabelMonInput1", "###Input 1##Eingang 1##Vstup 1"},
    {"LabelMonInputA1", "###Input A1##Eingang A1##Vstup A1"},
    {"LabelMonInputA2", "###Input A2##Eingang A2##Vstup A2"},
    {"LabelMonInputA3", "###Input A3##Eingang A3##Vstup A3"},
    {"LabelMonInputA4", "###Input A4##Eingang A4##Vstup A4"},
    {"LabelPocetProgramovani",
     "###Number of programmings##Anzahl der Programmierungen##Počet programování"},
    {"LabelServo", "###Servo##Servo##Servo"},
    {"LabelMonPout1", "###Power output 1##Leistungsausgang 1##Výkonový výstup 1"},
    {"LabelMonPout2", "###Power output 2##Leistungsausgang 2##Výkonový výstup 2"},
    {"LabelMonPout3", "###Power output 3##Leistungsausgang 3##Výkonový výstup 3"},
    {"LabelMonPout4", "###Power output 4##Leistungsausgang 4##Výkonový výstup 4"},
    {"LabelHourMeter", "###Hour meter##Betriebsstunden##Počítadlo motohodin"},
    {"LabelOvervoltageEvents",
     "###Number of overvoltages on-board##Anzahl der Überspannungen im Bordnetz##Počet přepětí "
     "v palubní síti"},
    {"LabelSelftest", "###Self-test result##Selbsttest-Ergebnis##Výsledek autotestu"},
}};

// Filled through Lang rather than Msg when the data-error label is written.
constexpr char kDataErrorText[] =
    "###Programmed data error##Fehler der programmierten Daten##Chyba naprogramovaných dat";

// Pick-up systems that use the second pick-up.
constexpr int kTwoPickupSystems[] = {0, 4, 6, 9, 11, 12, 14, 17, 18};

// A message-table text as a terminated string, without allocating.
struct Text {
  // Holds 95 characters plus the terminator; longer messages are cut by Terminated.
  char s[96];
};
// Zero-initialising t and copying at most 95 bytes leaves at least one zero byte, so the result is
// always terminated.
Text Terminated(std::string_view v) {
  Text t{};
  std::memcpy(t.s, v.data(), std::min(v.size(), sizeof t.s - 1));
  return t;
}
Text Msg(int index, int language) {
  return Terminated(text::MessageText(index, language));
}
Text Lang(std::string_view langText, int language) {
  return Terminated(text::ResolveLangText(langText, language));
}

// Overwrites the label's text. vsnprintf cuts the output to 159 characters and always terminates.
// The format attribute lets the compiler check the arguments against the format.
[[gnu::format(printf, 2, 3)]] void Put(LiveLabel& l, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(l.text, sizeof l.text, format, args);
  va_end(args);
}
// Appends to the label's text.
[[gnu::format(printf, 2, 3)]] void Add(LiveLabel& l, const char* format, ...) {
  // Writes from the current terminator onward. When the text already fills the buffer, only one
  // byte is left, so only the terminator is rewritten.
  const size_t used = std::strlen(l.text);
  va_list args;
  va_start(args, format);
  std::vsnprintf(l.text + used, sizeof l.text - used, format, args);
  va_end(args);
}

// Tests bit `bit` (0 = least significant) of byte `offset`; e.g. a byte of 0x12 gives true for bit
// 1 and false for bit 0.
bool Bit(const uint8_t* b, int offset, int bit) {
  return (b[offset] >> bit & 1) != 0;
}

// The functions the settings image enables on inputs 1 and 2 (byte 143's bit order).
uint8_t EnabledBySettings(const st::SettingsImage& image) {
  // Stands in for the block's enabled-functions byte when there is no block: each input function
  // code switches on one bit. Codes not listed below enable nothing.
  const int in1 = image.b(st::AdrbInputFunction(0));
  const int in2 = image.b(st::AdrbInputFunction(1));
  const bool neutral = image.b(st::AdrbNeutralSideStand) != 0;
  // When the neutral/side-stand byte is nonzero, every input code is ignored and only Blocking
  // ends up enabled.
  auto either = [&](int code) { return !neutral && (in1 == code || in2 == code); };
  uint8_t bits = 0;
  if (either(1)) bits |= 1 << st::FebKillSwitch;
  if (neutral || either(2)) bits |= 1 << st::FebBlocking;
  if (either(3)) bits |= 1 << st::FebClutch;
  if (either(5)) bits |= 1 << st::FebRetard;
  if (either(6)) bits |= 1 << st::FebStartLimiter;
  if (either(7)) bits |= 1 << st::FebSecondAdvance;
  if (either(11)) bits |= 1 << st::FebTachoLambda;
  return bits;
}

// A power output's message-table name and the background colour the label shows while the output
// is on.
struct OutputFunction {
  int message;
  uint32_t colour;
};
// Codes 3, 253 and 254 all show as power jet. Any unlisted code, 0 included, shows as not used, in
// white.
OutputFunction OutputFunctionOf(int code) {
  switch (code) {
    case 1:
      return {msg::kFuelPump, settings::kTeal};
    case 2:
      return {msg::kGearShiftLight, settings::kMagenta};
    case 3:
    case 253:
    case 254:
      return {msg::kPowerJet, settings::kGreen};
    case 4:
      return {msg::kN2o, settings::kGreen};
    case 255:
      return {msg::kSpecialOut, settings::kYellow};
    default:
      return {msg::kNotUsed, settings::kWhite};
  }
}
// `output` counts from 0, so 3 is the fourth output. With a block, the code comes from the block's
// own output-function bytes; without one, from the settings image.
int OutputFunctionCode(int output, const uint8_t* b, const st::SettingsImage& image) {
  if (output == 3) return 255;  // output 4 is always the special output
  return b ? b[st::MonbOutputFunctionFirst + output] : image.b(st::AdrbPowerOutFunction(output));
}

void Rpm(const uint8_t* b, const st::SettingsImage& image, LiveDisplay& d) {
  LiveLabel& l = d.labels[LblRpm];
  // Without a block, rpm stays 0, so the gauge is empty.
  const unsigned rpm = b ? LiveWord(b, st::MonwRpm) : 0;
  if (b)
    Put(l, "RPM = %u", rpm);
  else
    Put(l, "RPM = ---");
  // Red while the status byte reports the limiter. The && keeps a null block from being read.
  l.back = b && Bit(b, st::MonbStatus, st::SbLimiter) ? settings::kRed : settings::kNormalColour;
  // The gauge value is rpm divided by the limiter byte, clamped to 100. E.g. 6000 rpm with a
  // limiter of 120 gives 50; a zero limiter byte falls back to a divisor of 100, giving 60.
  const int limiter = image.b(st::AdrbLimiter);
  d.rpmGauge = {std::min(100, static_cast<int>(rpm) / (limiter ? limiter : 100)), 100,
                settings::kDesktopColour};
}

void Sensor(const uint8_t* b, const st::SettingsImage& image, int lang, LiveDisplay& d) {
  LiveLabel& l = d.labels[LblSensor];
  l.back = settings::kNormalColour;
  if (!b) {
    // Without a block, the configured sensor picks the placeholder: code 2 gives IAP on a purple
    // 300 scale, anything else gives TP on a grey 100 scale.
    const bool iap = image.b(st::AdrbLoadSensor) == 2;
    Put(l, iap ? "IAP= ---" : "TP= ---");
    d.sensorGauge = {0, iap ? 300 : 100, iap ? settings::kPurple : settings::kGrey};
    return;
  }
  const int kind = b[st::MonbSensorKind];
  const unsigned load = LiveWord(b, st::MonwLoad);
  const unsigned mv = LiveWord(b, st::MonwSensorVoltage);
  // Kinds 0 and 1 are shown as TP in percent; kinds 2 and up as IAP in kPa, matching
  // pressureSensor in DecodeValues.
  if (kind <= 1) {
    d.sensorGauge = {static_cast<int>(std::min(load, 100u)), 100,
                     kind == 0 ? settings::kGrey : settings::kDesktopColour};
    // The throttle error bit, or a kind-0 reading above 100, shows the error text in red and
    // empties the gauge. E.g. load 130 is an error with kind 0, but with kind 1 it only clamps the
    // gauge at 100.
    if (Bit(b, st::MonbErrors, st::EbThrottleSensor) || (kind == 0 && load > 100)) {
      Put(l, "TP=%s = %u [mV]", Msg(msg::kError, lang).s, mv);
      l.back = settings::kRed;
      d.sensorGauge.value = 0;
    } else {
      Put(l, "TP= %u [%%]= %u [mV]", load, mv);
    }
    return;
  }
  // Pressure readings fill a 300 scale and clamp there. Unlike the throttle case, an error leaves
  // the gauge value as read.
  d.sensorGauge = {static_cast<int>(std::min(load, 300u)), 300, settings::kPurple};
  if (Bit(b, st::MonbErrors, st::EbPressureSensor)) {
    Put(l, "IAP=%s = %u [mV]", Msg(msg::kError, lang).s, mv);
    l.back = settings::kRed;
  } else {
    Put(l, "IAP= %u [kPa]= %u [mV]", load, mv);
  }
}

void Pickups(const uint8_t* b, const st::SettingsImage& image, int lang, LiveDisplay& d) {
  const Text name = Msg(msg::kPickup, lang);
  for (int p = 0; p < 2; ++p) {
    LiveLabel& l = d.labels[LblPickup1 + p];
    l.back = settings::kNormalColour;
    if (!b) {
      Put(l, "%s %i =  ---", name.s, p + 1);
      continue;
    }
    // One status byte holds signal, polarity-error, negative-polarity and system-error bits;
    // pick-up 2's bit is always the one after pick-up 1's, hence the + p.
    const int s = b[st::MonbPickupStatus];
    const bool signal = s >> (st::PsbSignal1 + p) & 1;
    Put(l, "%s %i = %s", name.s, p + 1, Msg(signal ? msg::kIsRunning : msg::kNoSignal, lang).s);
    // Green for a signal; a polarity or system error below overrides it with red.
    if (signal) l.back = settings::kGreen;
    if (s >> (st::PsbPolarityError1 + p) & 1) {
      Add(l, "%s", Msg(msg::kPolarityError, lang).s);
      l.back = settings::kRed;
    } else {
      const bool negative = s >> (st::PsbNegative1 + p) & 1;
      Add(l, "%s", Msg(negative ? msg::kNegativePolarity : msg::kPositivePolarity, lang).s);
    }
    if (s >> (st::PsbSystemError1 + p) & 1) {
      Add(l, ", %s", Msg(msg::kPickupSystemError, lang).s);
      l.back = settings::kRed;
    }
  }
  // Pick-up 2's label is shown only for the systems in kTwoPickupSystems. The system comes from
  // the block when present, else from the settings image's sync method.
  const int system = b ? b[st::MonbPickupSystem] : image.b(st::AdrbSyncMethod);
  d.labels[LblPickup2].visible =
      std::find(std::begin(kTwoPickupSystems), std::end(kTwoPickupSystems), system) !=
      std::end(kTwoPickupSystems);
}

void Supply(const uint8_t* b, LiveDisplay& d) {
  LiveLabel& l = d.labels[LblSupply];
  l.back = settings::kNormalColour;
  if (!b) {
    Put(l, "U = --- [V]");
    return;
  }
  const unsigned mv = LiveWord(b, st::MonwSupply);
  Put(l, "U = %.1f [V]", mv / 1000.0);
  // Bands: 12500 mV stays normal, 10000 and 15500 turn yellow, while 7000 or below and 17999 or
  // above turn red. 14998 is the highest normal value.
  if (mv > 7000 && mv < 17999)
    l.back = mv <= 11000   ? settings::kYellow
             : mv <= 14998 ? settings::kNormalColour
                           : settings::kYellow;
  else
    l.back = settings::kRed;
}

void Advance(const uint8_t* b, const st::SettingsImage& image, int lang, LiveDisplay& d) {
  const Text adv = Msg(msg::kAdvance, lang);
  for (int c = 0; c < 4; ++c) {
    LiveLabel& l = d.labels[LblAdvance1 + c];
    l.back = settings::kNormalColour;
    // Only channels 1 and 2 are read from the block; channels 3 and 4 always show the placeholder.
    if (!b || c >= 2) {
      Put(l, "%s %i = --- [°]", adv.s, c + 1);
      continue;
    }
    const int raw = b[st::MonbAdvance1 + c];
    // The raw byte is offset by 100: raw 130 is 30 degrees and raw 95 is -5. Raw 0 means the base
    // advance, printed without a channel number.
    const int current = raw - 100;
    const int max = LiveWord(b, st::MonwAdvanceMax1 + c);
    if (raw == 0) {
      const Text base = Msg(msg::kBase, lang);
      if (max != 0)
        Put(l, "%s = %s/max %i [°]", adv.s, base.s, max);
      else
        Put(l, "%s = %s", adv.s, base.s);
    } else if (max != 0) {
      Put(l, "%s %i = %i [°] /max %i [°]", adv.s, c + 1, current, max);
    } else {
      Put(l, "%s %i = %i [°]", adv.s, c + 1, current);
    }
    // Yellow once the value reaches a nonzero maximum, e.g. raw 130 (30 degrees) with max 28. Raw
    // 0 gives -100, so it never matches.
    if (max >= 1 && current >= max) l.back = settings::kYellow;
  }
  // The channel count comes from the block or, without one, from the settings' output count,
  // capped at 4. With 2 channels, Advance 2 shows and 3 and 4 are hidden; Advance 1 keeps
  // DecodeLive's visible.
  const int channels = std::min(
      4, b ? static_cast<int>(b[st::MonbChannels]) : static_cast<int>(image.b(st::AdrbOutputs)));
  for (int c = 1; c < 4; ++c) d.labels[LblAdvance1 + c].visible = channels > c;
}

void Functions(const uint8_t* b, const st::SettingsImage& image, int lang, LiveDisplay& d) {
  struct Fn {
    int label;
    int bit;
    int message;
    uint32_t colour;
  };
  // Each entry ties a label to its bit in both the enabled byte and the active byte, and to the
  // colour shown while active.
  static constexpr Fn kFns[] = {
      {LblKillSwitch, st::FnKillSwitch, msg::kKillSwitch, settings::kRed},
      {LblBlocking, st::FnBlocking, msg::kBlocking, settings::kRed},
      {LblClutch, st::FnClutch, msg::kQuickshift, settings::kGreen},
      {LblRetard, st::FnRetard, msg::kRetard, settings::kCyan},
      {LblSecondAdvance, st::FnSecondAdvance, msg::kSecondAdvanceChart, settings::kGreen},
      {LblTachoLambda, st::FnTachoLambda, msg::kTachoLambda, settings::kCyan},
  };
  // Without a block, the mask is derived from the settings image, so labels of unused functions
  // are still disabled.
  const uint8_t enabled = b ? b[st::MonbFunctionsEnabled] : EnabledBySettings(image);
  for (const Fn& f : kFns) {
    LiveLabel& l = d.labels[f.label];
    const Text name = Msg(f.message, lang);
    l.back = settings::kNormalColour;
    l.enabled = (enabled >> f.bit & 1) != 0;
    if (!b || !l.enabled) {
      Put(l, "%s = ---", name.s);
      continue;
    }
    bool on = Bit(b, st::MonbFunctionsActive, f.bit);
    if (f.label == LblTachoLambda) on = !on;  // the output reads the other way
    Put(l, "%s = %s", name.s, Msg(on ? msg::kYes : msg::kNo, lang).s);
    if (on) l.back = f.colour;
  }

  LiveLabel& start = d.labels[LblStartLimiter];
  LiveLabel& limiter = d.labels[LblLimiter];
  const Text startName = Msg(msg::kStartLimiter, lang);
  const Text limiterName = Msg(msg::kLimiter, lang);
  start.back = limiter.back = settings::kNormalColour;
  if (!b) {
    Put(start, "%s = ---", startName.s);
    Put(limiter, "%s = ---", limiterName.s);
  } else {
    int word = msg::kNo;
    // An active start limiter (yes, red) wins over ready; ready shows only when the status bit is
    // set, otherwise no.
    if (Bit(b, st::MonbFunctionsActive, st::FnStartLimiter)) {
      word = msg::kYes;
      start.back = settings::kRed;
    } else if (Bit(b, st::MonbStatus, st::SbStartLimiterReady)) {
      word = msg::kReady;
    }
    Put(start, "%s = %s", startName.s, Msg(word, lang).s);
    const bool on = Bit(b, st::MonbStatus, st::SbLimiter);
    Put(limiter, "%s = %s", limiterName.s, Msg(on ? msg::kYes : msg::kNo, lang).s);
    if (on) limiter.back = settings::kRed;
  }

  // The data-error label always gets its text and red colour, but it is visible only when a block
  // sets the data-error bit.
  LiveLabel& err = d.labels[LblDataError];
  Put(err, "%s", Lang(kDataErrorText, lang).s);
  err.back = settings::kRed;
  err.visible = b && Bit(b, st::MonbErrors, st::EbDataError);
}

void TestValues(const uint8_t* b, const DecodeOptions& o, LiveDisplay& d) {
  for (int i = 0; i < 5; ++i) {
    LiveLabel& t = d.labels[LblTest1 + i];
    LiveLabel& p = d.labels[LblProp1 + i];
    t.back = p.back = settings::kNormalColour;
    if (!b) {
      Put(t, "Test%d = --- ", i + 1);
      Put(p, "Prop%d = --- ", i + 1);
      continue;
    }
    // Test values are words MonwTestFirst to +4; the proprietary words follow at +5 to +9.
    Put(t, "Test%d = %d ", i + 1, static_cast<int>(LiveWord(b, st::MonwTestFirst + i)));
    const uint16_t prop = LiveWord(b, st::MonwTestFirst + 5 + i);
    // The window's checkbox picks the reading: word 0xFFFF prints -1 when signed and 65535 when
    // not.
    if (o.propSigned[static_cast<size_t>(i)])
      Put(p, "Prop%d = %d ", i + 1, static_cast<int>(static_cast<int16_t>(prop)));
    else
      Put(p, "Prop%d = %u ", i + 1, static_cast<unsigned>(prop));
  }
}

void Inputs(const uint8_t* b, int lang, LiveDisplay& d) {
  const Text input = Msg(msg::kInput, lang);
  for (int i = 0; i < 2; ++i) {
    LiveLabel& l = d.labels[LblInput0 + i];
    l.back = settings::kNormalColour;
    if (!b) {
      Put(l, "%s = ---", input.s);
      continue;
    }
    const bool grounded = Bit(b, st::MonbInputStates, st::IsbInput0 + i);
    Put(l, "%s = %s", input.s, Msg(grounded ? msg::kGrounded : msg::kOpen, lang).s);
    // A grounded input 0 turns magenta and input 1 cyan; an open input keeps the normal
    // background.
    if (grounded) l.back = i == 0 ? settings::kMagenta : settings::kCyan;
  }
  // Bit 4 (0x10) of the four-input byte marks its bits 0 to 3 as valid. Without that bit, or
  // without a block, all four labels show the placeholder.
  const bool valid = b && (b[st::MonbInputs] & 0x10) != 0;
  for (int i = 0; i < 4; ++i) {
    LiveLabel& l = d.labels[LblInputA1 + i];
    if (!valid) {
      Put(l, "---");
      l.back = settings::kNormalColour;
      continue;
    }
    const bool on = Bit(b, st::MonbInputs, i);
    Put(l, "%s", Msg(on ? msg::kYes : msg::kNo, lang).s);
    // An off input shows red here rather than the normal colour.
    l.back = on ? settings::kGreen : settings::kRed;
  }
}

void Servo(const uint8_t* b, const st::SettingsImage& image, int lang, LiveDisplay& d) {
  LiveLabel& p = d.labels[LblProgrammings];
  p.back = settings::kNormalColour;
  const Text count = Msg(msg::kNumberOfProgramming, lang);
  if (b)
    Put(p, "%s= %u", count.s, static_cast<unsigned>(LiveWord(b, st::MonwProgrammings)));
  else
    Put(p, "%s= ---", count.s);

  LiveLabel& l = d.labels[LblServo];
  if (!b) {
    Put(l, "Servo = ---");
    l.back = settings::kNormalColour;
    // Without a block, enabled follows the servo-enable byte of the settings image.
    l.enabled = image.b(st::AdrbServoEnable) != 0;
    return;
  }
  const int actual = LiveWord(b, st::MonwServoActual);
  const int desired = LiveWord(b, st::MonwServoDesired);
  // In percent mode the two percent bytes lead and the millivolt words follow in brackets.
  if (Bit(b, st::MonbStatus, st::SbServoPercent))
    Put(l, "Servo = %i/%i [%%] (%i/%i [mV])", b[st::MonbServoActualPerc],
        b[st::MonbServoDesiredPerc], actual, desired);
  else
    Put(l, "Servo = %i/%i [mV]", actual, desired);
  // Red unless the error byte's servo-in-order bit is set, so a cleared bit shows red.
  l.back = Bit(b, st::MonbErrors, st::EbServoInOrder) ? settings::kNormalColour : settings::kRed;
  l.enabled = Bit(b, st::MonbStatus, st::SbServoEnabled);
}

void PowerOuts(const uint8_t* b, const st::SettingsImage& image, int lang, LiveDisplay& d) {
  const Text yes = Msg(msg::kYes, lang), no = Msg(msg::kNo, lang);
  for (int k = 0; k < 4; ++k) {
    LiveLabel& l = d.labels[LblPowerOut1 + k];
    // The name is known even without a block, from the settings image; the fourth output is always
    // shown as the special output.
    const OutputFunction f = OutputFunctionOf(OutputFunctionCode(k, b, image));
    const Text name = Msg(f.message, lang);
    l.back = settings::kNormalColour;
    // The fourth output's label is hidden on every decode, though its text is still written.
    l.visible = k < 3;
    if (!b) {
      Put(l, "POUT%i(%s) = ---", k + 1, name.s);
      continue;
    }
    const bool on = Bit(b, st::MonbOutputStates, k);
    Put(l, "POUT%i(%s) = %s", k + 1, name.s, on ? yes.s : no.s);
    // An output that is on takes its function's colour, e.g. a fuel pump (code 1) turns teal.
    if (on) l.back = f.colour;
  }
}

void HourMeter(const uint8_t* b, int lang, LiveDisplay& d) {
  LiveLabel& hours = d.labels[LblHourMeter];
  LiveLabel& over = d.labels[LblOvervoltages];
  hours.back = over.back = settings::kNormalColour;
  const Text hourName = Msg(msg::kHourMeter, lang);
  const Text overName = Msg(msg::kOvervoltages, lang);
  if (!b) {
    // No block forgets both kept times; they reappear only when later blocks carry them again.
    d.hourMeterKnown = d.lastOvervoltageKnown = false;
    Put(hours, "%s = ---", hourName.s);
    Put(over, "%s = ---", overName.s);
    return;
  }
  // A 24-bit minute count: the low word plus a high byte at bits 16 to 23. E.g. high byte 1 with
  // word 0x0010 gives 65552 minutes.
  const uint32_t minutes =
      LiveWord(b, st::MonwTimeMinutes) | static_cast<uint32_t>(b[st::MonbTimeHigh]) << 16;
  // One bit says which of the two times this block carries; the other keeps the value stored in
  // `d` by an earlier call.
  if (Bit(b, st::MonbInputStates, st::IsbTimeIsOvervoltage)) {
    d.lastOvervoltageKnown = true;
    d.lastOvervoltageMinutes = minutes;
  } else {
    d.hourMeterKnown = true;
    d.hourMeterMinutes = minutes;
  }
  const Text unit = Msg(msg::kHoursMinutes, lang);
  // E.g. 125 minutes prints as 2:05.
  if (d.hourMeterKnown)
    Put(hours, "%s = %i:%02i %s", hourName.s, static_cast<int>(d.hourMeterMinutes / 60),
        static_cast<int>(d.hourMeterMinutes % 60), unit.s);
  else
    Put(hours, "%s = ---", hourName.s);
  const int count = LiveWord(b, st::MonwOvervoltages);
  // The time since the last overvoltage is added only when the count is nonzero and such a time
  // has been received.
  if (count != 0 && d.lastOvervoltageKnown)
    Put(over, "%s = %i (%s %i:%02i %s) ", overName.s, count, Msg(msg::kLastOccurredBefore, lang).s,
        static_cast<int>(d.lastOvervoltageMinutes / 60),
        static_cast<int>(d.lastOvervoltageMinutes % 60), unit.s);
  else
    Put(over, "%s = %i", overName.s, count);
}

}  // namespace

// An id outside 0 to LiveLabelCount-1 yields an empty view instead of reading past the table.
std::string_view LabelObjectName(int id) {
  return id >= 0 && id < LiveLabelCount ? kLabels[static_cast<size_t>(id)].objectName : "";
}
std::string_view LabelCaption(int id) {
  return id >= 0 && id < LiveLabelCount ? kLabels[static_cast<size_t>(id)].caption : "";
}

// Word k is little-endian at bytes 2k and 2k+1 of the block; e.g. bytes 0x34 then 0x12 give
// 0x1234.
uint16_t LiveWord(const uint8_t* b, int k) {
  return static_cast<uint16_t>(b[2 * k] | b[2 * k + 1] << 8);
}

LiveValues DecodeValues(const uint8_t* b) {
  LiveValues v;
  // A null block returns the defaults: valid false and every number zero.
  if (!b) return v;
  v.valid = true;
  v.rpm = LiveWord(b, st::MonwRpm);
  for (int c = 0; c < 2; ++c) {
    v.advanceBase[c] = b[st::MonbAdvance1 + c] == 0;
    // The offset is removed even for raw 0, leaving -100; advanceBase marks that number as
    // meaningless.
    v.advance[c] = b[st::MonbAdvance1 + c] - 100;
    v.maxAdvance[c] = LiveWord(b, st::MonwAdvanceMax1 + c);
  }
  v.pressureSensor = b[st::MonbSensorKind] >= 2;
  v.load = LiveWord(b, st::MonwLoad);
  v.sensorMv = LiveWord(b, st::MonwSensorVoltage);
  v.supplyMv = LiveWord(b, st::MonwSupply);
  v.outputs = b[st::MonbOutputStates];
  v.servoActualMv = LiveWord(b, st::MonwServoActual);
  v.servoDesiredMv = LiveWord(b, st::MonwServoDesired);
  v.saveCountdown = LiveWord(b, st::MonwSaveCountdown);
  v.programmings = LiveWord(b, st::MonwProgrammings);
  // The same 24-bit count as HourMeter, without recording which of the two times it is.
  v.minutes = LiveWord(b, st::MonwTimeMinutes) | static_cast<uint32_t>(b[st::MonbTimeHigh]) << 16;
  return v;
}

void DecodeLive(const uint8_t* b, const st::SettingsImage& image, const DecodeOptions& o,
                LiveDisplay* out) {
  LiveDisplay& d = *out;
  const int lang = text::EffectiveLanguage(o.language);
  // Helpers set visible or enabled only for some labels, so every decode starts with all labels
  // visible and enabled. The self-test label is skipped because the self-test sets it.
  for (int i = 0; i < LiveLabelCount; ++i) {
    if (i == LblSelftest) continue;
    d.labels[static_cast<size_t>(i)].visible = true;
    d.labels[static_cast<size_t>(i)].enabled = true;
  }
  d.values = DecodeValues(b);
  Rpm(b, image, d);
  Sensor(b, image, lang, d);
  Pickups(b, image, lang, d);
  Supply(b, d);
  Advance(b, image, lang, d);
  Functions(b, image, lang, d);
  TestValues(b, o, d);
  Inputs(b, lang, d);
  Servo(b, image, lang, d);
  PowerOuts(b, image, lang, d);
  // Zeroed first, so a null block leaves mode 0 and nothing gets armed.
  d.stream = {};
  if (b) {
    d.stream = {b[st::MonbStreamMode], LiveWord(b, st::MonwPickupStreamCount), b[st::MonbStreamXor],
                b[st::MonbStreamSum], b[st::MonbSpanCode]};
  }
  // Reads and updates the hour-meter state kept in `out` between calls.
  HourMeter(b, lang, d);
}

void PowerOutButtonCaption(int output, const uint8_t* b, const st::SettingsImage& image,
                           int language, char* out, size_t size) {
  // Resolves -1 to the current language; snprintf cuts the caption to `size`.
  const int lang = text::EffectiveLanguage(language);
  const OutputFunction f = OutputFunctionOf(OutputFunctionCode(output, b, image));
  std::snprintf(out, size, "Power out %i - %s", output + 1, Msg(f.message, lang).s);
}

std::string_view LiveCsvHeader() {
  return "rpm,advance1_deg,advance2_deg,max_advance1_deg,max_advance2_deg,sensor,load,"
         "sensor_mv,supply_mv,out1,out2,out3,out4,servo_actual_mv,servo_desired_mv,"
         "save_countdown_ms";
}

int FormatLiveCsv(const LiveValues& v, char* out, size_t size) {
  char adv[2][16];
  for (int c = 0; c < 2; ++c) {
    // The base advance has no number of its own: an empty cell.
    if (v.advanceBase[c])
      adv[c][0] = '\0';
    else
      std::snprintf(adv[c], sizeof adv[c], "%i", v.advance[c]);
  }
  // The outputs become four 0/1 cells, bit 0 first; e.g. outputs 0b0101 give 1,0,1,0.
  const unsigned o = v.outputs;
  // Sixteen cells in header order; the sensor kind prints as map or tps.
  const int n =
      std::snprintf(out, size, "%u,%s,%s,%u,%u,%s,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u", v.rpm, adv[0],
                    adv[1], v.maxAdvance[0], v.maxAdvance[1], v.pressureSensor ? "map" : "tps",
                    v.load, v.sensorMv, v.supplyMv, o & 1, o >> 1 & 1, o >> 2 & 1, o >> 3 & 1,
                    v.servoActualMv, v.servoDesiredMv, v.saveCountdown);
  // snprintf returns the full wanted length, so the result is cut to what fits; an encoding error
  // returns 0.
  return n < 0 ? 0 : std::min(n, static_cast<int>(size) - 1);
}

}  // namespace ravset::monitor
