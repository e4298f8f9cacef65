/*
 * Reads a settings text file into a settings image. ReadIgnText finds the key marker word and
 * takes the number after it as the file version. Depending on the version's class, it either
 * refuses the file or, for a non-current version, resets the image to defaults before reading. A
 * Reader then walks the remaining words through the keyword table; each known keyword consumes a
 * fixed run of numbers into image addresses, with that version's renumbering and scaling.
 * LoadIgnText reads the text twice so that files with a BIKE section land on page defaults, and it
 * always finishes with the value rules.
 */
#include "files/IgnReader.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "files/IgnScanner.h"
#include "files/SafeFile.h"
#include "settings/Defaults.h"
#include "settings/ValueRules.h"
#include "text/MessageBox.h"
#include "text/Messages.h"

namespace ravset::files {

using namespace settings;

// Any version not listed is Refused, including 0 when no number follows the key.
IgnVersionClass ClassifyIgnVersion(int version) {
  switch (version) {
    case 105:
      return IgnVersionClass::Current;
    case 60:
    case 76:
    case 79:
    case 85:
    case 91:
      return IgnVersionClass::Older;
    case 96:
    case 98:
    case 104:
    case 108:
      return IgnVersionClass::FourChannel;
    case 106:
      return IgnVersionClass::OneChannel;
    case 107:
      return IgnVersionClass::TwoChannel;
    default:
      return IgnVersionClass::Refused;
  }
}

// Current, Older, TwoChannel and Refused all count two lines.
int IgnChannelLines(IgnVersionClass c) {
  switch (c) {
    case IgnVersionClass::FourChannel:
      return 4;
    case IgnVersionClass::OneChannel:
      return 1;
    default:
      return 2;
  }
}

namespace {

enum class Kw {
  Bike,
  FourStroke,
  SecondTurn,
  PickupPolarity,
  Rpm,
  SyncPolarity,
  PickupsInterchange,
  NoLobeCheck,
  InterlockInput,
  SparkBeforeLobe,
  SpecialStart,
  SpecialStartPerc,
  GeberMode,
  Limiter,
  StartLim,
  StartLimDelay,
  Retard,
  InputNeutralSs,
  Input1,
  Input2,
  InvPickup,
  Input,
  Excitation,
  Dwell,
  DurDischarg,
  TpsIapSensor,
  Tps,
  IapSensor,
  ServoSensor,
  AdvanceMisc,
  BaseAdv,
  CorrAdvance,
  TpsMapa,
  AdvMap,
  AdvIap,
  AdvColumns,
  RpmAdv,
  Advance,
  Adv2Map,
  Adv2Iap,
  Adv2Columns,
  RpmAdv2,
  Advance2,
  ServoMisc,
  ServoEnable,
  ServoPercent,
  ServoMap,
  ServoColumns,
  ServoHyster,
  ServoNo,
  ServoMiscHo,
  ServoIap,
  ServoRpm,
  Servo,
  ServoMv,
  PowerOut,
  PowerOutPwm,
  PowerOutSpPwm,
  PowerOutSpwmFr,
  PowerOutSpulse,
  PowerOut4,
  PilotLight,
  PilotLightInvOut,
  Clutch,
  ClutchTime,
  Proprietary,
};

// k is 0 for every keyword that names no output.
struct KwEntry {
  Kw kw;
  int k = 0;  // power output index
};

// Built once on first use. The keys view string literals, which live as long as the program.
// Aliases map to the same Kw, and lookup is exact and case-sensitive.
const std::unordered_map<std::string_view, KwEntry>& Keywords() {
  static const std::unordered_map<std::string_view, KwEntry> table = [] {
    std::unordered_map<std::string_view, KwEntry> t{
        {"BIKE", {Kw::Bike}},
        {"FOUR_STROKE", {Kw::FourStroke}},
        {"4_TAKT", {Kw::FourStroke}},
        {"FOUR_STROKE_2ND_TURN", {Kw::SecondTurn}},
        {"PICKUP_POLARITY", {Kw::PickupPolarity}},
        {"RPM", {Kw::Rpm}},
        {"SYNC_POLARITY", {Kw::SyncPolarity}},
        {"PICKUPS_INTERCHANGE", {Kw::PickupsInterchange}},
        {"NO_LOBE_CHECK", {Kw::NoLobeCheck}},
        {"INTERLOCK_INPUT", {Kw::InterlockInput}},
        {"SPARK_BEFORE_LOBE", {Kw::SparkBeforeLobe}},
        {"SPECIAL_START", {Kw::SpecialStart}},
        {"SPEC_START", {Kw::SpecialStart}},
        {"SPECIAL_START_PERC", {Kw::SpecialStartPerc}},
        {"GEBER_MODE", {Kw::GeberMode}},
        {"LIMITER", {Kw::Limiter}},
        {"START_LIM", {Kw::StartLim}},
        {"START_LIM_DELAY", {Kw::StartLimDelay}},
        {"RETARD", {Kw::Retard}},
        {"INPUT_NEUTRAL_SS", {Kw::InputNeutralSs}},
        {"INPUT1", {Kw::Input1}},
        {"INPUT2", {Kw::Input2}},
        {"INV_PICKUP", {Kw::InvPickup}},
        {"INPUT", {Kw::Input}},
        {"EXCITATION", {Kw::Excitation}},
        {"DWELL", {Kw::Dwell}},
        {"DUR_DISCHARG", {Kw::DurDischarg}},
        {"TPSIAP_SENSOR", {Kw::TpsIapSensor}},
        {"SENSOR_TPS_IAP", {Kw::TpsIapSensor}},
        {"TPS", {Kw::Tps}},
        {"SENSOR_TPS", {Kw::Tps}},
        {"IAP_SENSOR", {Kw::IapSensor}},
        {"SENSOR_IAP", {Kw::IapSensor}},
        {"SERVO_SENSOR", {Kw::ServoSensor}},
        {"ADVANCE_MISC", {Kw::AdvanceMisc}},
        {"BASE_ADV", {Kw::BaseAdv}},
        {"CORR_ADVANCE", {Kw::CorrAdvance}},
        {"TPS_MAPA", {Kw::TpsMapa}},
        {"ADV_MAP", {Kw::AdvMap}},
        {"ADV_MAPA", {Kw::AdvMap}},
        {"ADV_IAP", {Kw::AdvIap}},
        {"IAP", {Kw::AdvIap}},
        {"ADV_COLUMNS", {Kw::AdvColumns}},
        {"RPM_ADV", {Kw::RpmAdv}},
        {"ADVANCE_RPM1", {Kw::RpmAdv}},
        {"ADVANCE", {Kw::Advance}},
        {"ADVANCE1", {Kw::Advance}},
        {"ADV2_MAP", {Kw::Adv2Map}},
        {"ADV2_IAP", {Kw::Adv2Iap}},
        {"ADV2_COLUMNS", {Kw::Adv2Columns}},
        {"RPM_ADV2", {Kw::RpmAdv2}},
        {"ADVANCE_RPM2", {Kw::RpmAdv2}},
        {"ADVANCE2", {Kw::Advance2}},
        {"SERRVO_MISC", {Kw::ServoMisc}},
        {"SERVO_ENABLE", {Kw::ServoEnable}},
        {"SERVO_PERCENT", {Kw::ServoPercent}},
        {"SERVO_MAP", {Kw::ServoMap}},
        {"SERVO_MAPA", {Kw::ServoMap}},
        {"SERVO_COLUMNS", {Kw::ServoColumns}},
        {"SERVO_HYSTER", {Kw::ServoHyster}},
        {"SERVO_NO", {Kw::ServoNo}},
        {"SERRVO_MISC_HO", {Kw::ServoMiscHo}},
        {"SERVO_IAP", {Kw::ServoIap}},
        {"SERVO_RPM", {Kw::ServoRpm}},
        {"SERVO", {Kw::Servo}},
        {"SERVO_MV", {Kw::ServoMv}},
        {"POWER_OUT1", {Kw::PowerOut, 0}},
        {"POWER_OUT2", {Kw::PowerOut, 1}},
        {"POWER_OUT3", {Kw::PowerOut, 2}},
        {"POWER_OUT1_PWM", {Kw::PowerOutPwm, 0}},
        {"POWER_OUT2_PWM", {Kw::PowerOutPwm, 1}},
        {"POWER_OUT3_PWM", {Kw::PowerOutPwm, 2}},
        {"POWER_OUT4", {Kw::PowerOut4}},
        {"POWER_OUT4_PWM", {Kw::PowerOut4}},
        {"PILOT_LIGHT", {Kw::PilotLight}},
        {"PILOT_LIGHT_INV_OUT", {Kw::PilotLightInvOut}},
        {"CLUTCH", {Kw::Clutch}},
        {"CLUTCH_TIME", {Kw::ClutchTime}},
        {"PROPRIETARY", {Kw::Proprietary}},
    };
    // The special-PWM keywords exist for four outputs; output 4 lands in its
    // reserved bytes.
    static const char* const kSp[4][3] = {
        {"POWER_OUT1_SP_PWM", "POWER_OUT1_SPWM_FR", "POWER_OUT1_SPULSE"},
        {"POWER_OUT2_SP_PWM", "POWER_OUT2_SPWM_FR", "POWER_OUT2_SPULSE"},
        {"POWER_OUT3_SP_PWM", "POWER_OUT3_SPWM_FR", "POWER_OUT3_SPULSE"},
        {"POWER_OUT4_SP_PWM", "POWER_OUT4_SPWM_FR", "POWER_OUT4_SPULSE"},
    };
    // k runs from 0 to 3 here, while the POWER_OUTn and POWER_OUTn_PWM entries above stop at index
    // 2.
    for (int k = 0; k < 4; ++k) {
      t.emplace(kSp[k][0], KwEntry{Kw::PowerOutSpPwm, k});
      t.emplace(kSp[k][1], KwEntry{Kw::PowerOutSpwmFr, k});
      t.emplace(kSp[k][2], KwEntry{Kw::PowerOutSpulse, k});
    }
    return t;
  }();
  return table;
}

// Clamps rather than zeroing, unlike ByteValue; for example, 260 gives 255.
uint8_t ByteSat(int v) {
  return uint8_t(std::clamp(v, 0, 255));
}

class Reader {
 public:
  // The scanner works only on the text after the version number. The version decides the
  // renumbering and how many values some sections hold.
  Reader(SettingsImage& im, std::string_view text, int version)
      : im_(im), sc_(text), version_(version), cls_(ClassifyIgnVersion(version)) {}

  bool Older() const { return cls_ == IgnVersionClass::Older; }
  bool Family106or107() const { return version_ == 106 || version_ == 107; }
  // Versions whose servo axis and servo map hold ten columns.
  bool TenColumnServo() const {
    return version_ == 60 || version_ == 76 || version_ == 79 || version_ == 91;
  }

  // One number as a byte value: v / m + add; out of 0..255 gives 0.
  bool ByteValue(int& out, int m = 1, int add = 0) {
    int32_t v;
    if (!sc_.NextNumber(v)) return false;
    // Integer division truncates toward zero. For example, with m = 100, 4500 gives 45, while
    // 30000 gives 300 and so stores 0. A missing number returns false and leaves out untouched.
    const int64_t r = int64_t(v) / m + add;
    out = (r < 0 || r > 255) ? 0 : int(r);
    return true;
  }
  void Byte(int adr, int m = 1, int add = 0) {
    int v;
    // A missing number leaves the byte as it was.
    if (ByteValue(v, m, add)) im_.setB(adr, v);
  }
  void Word(int idx, int m = 1) {
    int32_t v;
    // Only the low 16 bits of the quotient are kept; for example, 70000 is stored as 4464.
    if (sc_.NextNumber(v)) im_.setW(idx, int((int64_t(v) / m) & 0xFFFF));
  }
  // Map cells in degrees + 100, kept modulo 256 without a range check.
  void AdvanceCell(int adr) {
    int32_t v;
    // For example, -10 is stored as 90 and 200 as 44.
    if (sc_.NextNumber(v)) im_.setB(adr, int((int64_t(v) + 100) & 0xFF));
  }
  void FlagBit(int adr, int bit) {
    int32_t v;
    // Only sets the bit; zero or a missing number never clears it, so callers clear the byte
    // first.
    if (sc_.NextNumber(v) && v != 0) im_.setB(adr, im_.b(adr) | (1 << bit));
  }
  bool Number(int32_t& v) { return sc_.NextNumber(v); }
  void Skip(int n) { sc_.SkipNumbers(n); }

  void ReadSections();
  bool bikeMet() const { return bikeMet_; }
  bool map2Met() const { return map2Met_; }

 private:
  void Bike();
  void Input();
  void RpmAxis(MapId m, int columnsByte);
  void AdvanceCells(MapId m);
  void PowerOut(int k);
  void PowerOutPwm(int k);
  void ServoRpm();
  void ServoCells(bool servoMv);

  SettingsImage& im_;
  IgnScanner sc_;
  int version_;
  IgnVersionClass cls_;
  bool bikeMet_ = false;
  bool map2Met_ = false;
};

int RenumberModel(int m) {
  // Only values 0 to 6 go through the table; larger values pass unchanged.
  static constexpr int kOld[] = {7, 255, 28, 29, 30, 41, 42};
  return (m >= 0 && m <= 6) ? kOld[m] : m;
}

int RenumberMethod(int s) {
  // Values 7 to 13 each move down by one, and 6, 14 and 15 take the listed values; all others pass
  // unchanged.
  switch (s) {
    case 6:
      return 17;
    case 7:
      return 6;
    case 8:
      return 7;
    case 9:
      return 8;
    case 10:
      return 9;
    case 11:
      return 10;
    case 12:
      return 11;
    case 13:
      return 12;
    case 14:
      return 18;
    case 15:
      return 13;
    default:
      return s;
  }
}

void Reader::Bike() {
  int v;
  if (ByteValue(v)) {
    if (Older()) v = RenumberModel(v);
    // Checked after renumbering, so it also applies to values from older files.
    if (v == 22) v = kModelSpecial;  // no preset for 22
    im_.setB(AdrbBike, v);
  }
  if (ByteValue(v)) im_.setB(AdrbSyncMethod, Older() ? RenumberMethod(v) : v);
  Byte(AdrbLobeCount);
  Byte(AdrbOutputs);
  // The lobe bytes are decoded and encoded under the sync method just read, or under the image's
  // previous method when the file lacks one.
  const int sync = im_.b(AdrbSyncMethod);
  const int lines = IgnChannelLines(cls_);
  for (int n = 0; n < lines; ++n) {
    // Each line holds two lobe bytes, maximum then start, with three numbers each. Decoding first
    // keeps the fields for numbers the file lacks.
    for (int adr : {AdrbLobeMax(n), AdrbLobeStart(n)}) {
      Lobe l = DecodeLobe(im_.b(adr), sync);
      int32_t x;
      // The lobe number keeps 7 bits; for example, 130 becomes 2.
      if (Number(x)) l.number = x & 0x7F;
      if (Number(x)) l.secondEdge = x != 0;
      // The second pickup is always off under kSyncSystem14.
      if (Number(x)) l.secondPickup = x != 0 && sync != kSyncSystem14;
      im_.setB(adr, EncodeLobe(l, sync));
    }
  }
  Byte(AdrbStartRevolutions);
  Byte(AdrbCompensation);
  // Files with four lines carry three trailing numbers here and all others one; none of them is
  // stored.
  Skip(lines == 4 ? 3 : 1);
  if (Older()) im_.setB(AdrbLoadSensor, 1);  // older units knew only the TP sensor
  bikeMet_ = true;
}

void Reader::Input() {
  // Both forms below rebuild the inverse bits from zero.
  im_.setB(AdrbInputInverse, 0);
  if (Older()) {
    for (int i = 0; i < 2; ++i) {
      int v;
      if (!ByteValue(v)) continue;
      // In older numbering, 2, 3 and 4 become 3, 5 and 6, and 1 on the second input becomes 2.
      if (v == 2)
        v = 3;
      else if (v == 3)
        v = 5;
      else if (v == 4)
        v = 6;
      else if (v == 1 && i == 1)
        v = 2;
      im_.setB(AdrbInputFunction(i), v);
    }
    Byte(AdrbInputPolarity1);
    Byte(AdrbInputPolarity2);
    return;
  }
  // The current form puts the polarities before the functions, while the older form puts them
  // after.
  Byte(AdrbInputPolarity1);
  Byte(AdrbInputPolarity2);
  for (int i = 0; i < 2; ++i) {
    int v;
    if (!ByteValue(v)) continue;
    if (v == 4) {
      // Older numbering: 4 was "Quickshift inverted"; now Quickshift with the
      // input's inverse-polarity bit.
      v = 3;
      im_.setB(AdrbInputInverse, im_.b(AdrbInputInverse) | (1 << i));
    }
    im_.setB(AdrbInputFunction(i), v);
  }
  Byte(AdrbNeutralSideStand);
}

void Reader::RpmAxis(MapId m, int columnsByte) {
  if (Older()) {
    // Older files hold ten columns, in rpm divided by 100.
    for (int c = 0; c < 10; ++c) Byte(MapRpm(m, c), 100);
    // Each further column is 10 more than the previous one; for example, 80 in column 9 gives 90,
    // 100 and so on, capped at 255.
    for (int c = 10; c < kMapCols; ++c)
      im_.setB(MapRpm(m, c), ByteSat(im_.b(MapRpm(m, c - 1)) + 10));  // 1000 rpm steps
    // As a result, files read in the older form always use every column.
    im_.setB(columnsByte, kMapCols);
    return;
  }
  for (int c = 0; c < kMapCols; ++c) Byte(MapRpm(m, c), 100);
}

void Reader::AdvanceCells(MapId m) {
  const int cols = Older() ? 10 : kMapCols;
  for (int r = 0; r < kMapRows; ++r) {
    for (int c = 0; c < cols; ++c) AdvanceCell(MapCell(m, r, c));
    // Every missing column repeats the row's tenth cell.
    for (int c = cols; c < kMapCols; ++c)
      im_.setB(MapCell(m, r, c), im_.b(MapCell(m, r, cols - 1)));
  }
}

void Reader::ServoRpm() {
  if (TenColumnServo()) {
    for (int c = 0; c < 10; ++c) Byte(MapRpm(MapId::Servo, c), 100);
    const int last = im_.b(MapRpm(MapId::Servo, 9));
    // Each further column is one more than the tenth; for example, 120 gives 121, 122 and so on,
    // capped at 255.
    for (int c = 10; c < kMapCols; ++c) im_.setB(MapRpm(MapId::Servo, c), ByteSat(last + c - 9));
    return;
  }
  for (int c = 0; c < kMapCols; ++c) Byte(MapRpm(MapId::Servo, c), 100);
}

void Reader::ServoCells(bool servoMv) {
  // Only ten-column versions hold the one-curve form; other versions read the full grid for
  // SERVO_MV too.
  if (servoMv && TenColumnServo()) {
    // One curve of ten values for every load row.
    for (int c = 0; c < 10; ++c) {
      int v;
      if (!ByteValue(v, 20)) continue;
      // A missing value leaves that column unchanged in every row.
      for (int r = 0; r < kMapRows; ++r) im_.setB(MapCell(MapId::Servo, r, c), v);
    }
    // Set to 0 whenever the one-curve form is read.
    im_.setB(AdrbServoMap, 0);
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 10; c < kMapCols; ++c)
        im_.setB(MapCell(MapId::Servo, r, c), im_.b(MapCell(MapId::Servo, r, 9)));
    return;
  }
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c) Byte(MapCell(MapId::Servo, r, c), 20);
}

void Reader::PowerOut(int k) {
  int v;
  if (ByteValue(v)) {
    // Function 4 in older files becomes PofSpecial.
    if (Older() && v == 4) v = PofSpecial;
    im_.setB(AdrbPowerOutFunction(k), v);
  }
  for (int i = 0; i < 3; ++i) Byte(AdrbPowerOutRpm(k, i), 100);
  // Older files have no hysteresis value, so their next number is the first load word.
  if (!Older()) Byte(AdrbPowerOutHysteresis(k), 10);
  Word(AdrwPowerOutLoad(k, 0));
  Word(AdrwPowerOutLoad(k, 1));
  for (int r = 0; r < 3; ++r) {
    // Each zone byte is cleared because FlagBit only sets bits; its four numbers give bits 0 to 3.
    im_.setB(AdrbPowerOutZone(k, r), 0);
    for (int j = 0; j < 4; ++j) FlagBit(AdrbPowerOutZone(k, r), j);
  }
}

void Reader::PowerOutPwm(int k) {
  // Reads six rpm columns, then four load rows, then the four-by-six cells row by row.
  for (int i = 0; i < 6; ++i) Byte(AdrbPowerOutPwmRpm(k, i), 100);
  for (int r = 0; r < 4; ++r) Word(AdrwPowerOutPwmLoad(k, r));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) Byte(AdrbPowerOutPwmCell(k, r, c));
}

void Reader::ReadSections() {
  const auto& table = Keywords();
  std::string word;
  // Words not in the table are passed over, so known sections may come in any order and unknown
  // ones are ignored.
  while (sc_.NextWord(word)) {
    const auto it = table.find(word);
    if (it == table.end()) continue;
    const int k = it->second.k;
    switch (it->second.kw) {
      case Kw::Bike:
        Bike();
        break;
      case Kw::FourStroke:
        Byte(AdrbFourStroke);
        break;
      case Kw::SecondTurn:
        // Cleared first because FlagBit only sets bits; the four numbers give bits 0 to 3.
        im_.setB(AdrbSecondTurn, 0);
        for (int j = 0; j < 4; ++j) FlagBit(AdrbSecondTurn, j);
        break;
      case Kw::PickupPolarity:
      case Kw::InvPickup:
        Byte(AdrbInputPolarity1);
        Byte(AdrbInputPolarity2);
        break;
      case Kw::Rpm:
        Byte(AdrbTachoPulses);
        // The correction is stored offset by 100; for example, -5 is stored as 95.
        Byte(AdrbTachoCorrection, 1, 100);
        break;
      case Kw::SyncPolarity:
        Byte(AdrbSyncPolarity);
        break;
      case Kw::PickupsInterchange:
        Byte(AdrbPickupsInterchange);
        break;
      case Kw::NoLobeCheck:
        Byte(AdrbNoLobeCheck);
        break;
      case Kw::InterlockInput:
        Byte(AdrbInterlockInput);
        break;
      case Kw::SparkBeforeLobe:
        Byte(AdrbSparkBeforeLobe);
        break;
      case Kw::SpecialStart:
        Byte(AdrbSpecialStart);
        break;
      case Kw::SpecialStartPerc:
        Byte(AdrbSpecialStartPerc);
        break;
      case Kw::GeberMode:
        Byte(AdrbIgnitionsPerRev);
        break;
      case Kw::Limiter:
        // Older files keep start limiter, limiter and retard in this one section. Versions 106 and
        // 107 hold five values, and the first and fourth are dropped.
        if (Older()) {
          Byte(AdrbStartLimiter);
          Byte(AdrbLimiter);
          Byte(AdrbRetard);
        } else if (Family106or107()) {
          Skip(1);
          Byte(AdrbStartLimiter);
          Byte(AdrbStartLimiterDelay, 100);
          Skip(1);
          Byte(AdrbLimiter);
        } else {
          Byte(AdrbLimiter);
        }
        break;
      case Kw::StartLim:
        if (!Older()) Byte(AdrbStartLimiter);
        break;
      case Kw::StartLimDelay:
        if (!Older()) Byte(AdrbStartLimiterDelay, 100);
        break;
      case Kw::Retard:
        Byte(AdrbRetard);
        break;
      case Kw::InputNeutralSs:
        Byte(AdrbNeutralSideStand);
        break;
      case Kw::Input1:
      case Kw::Input2: {
        const int i = it->second.kw == Kw::Input1 ? 0 : 1;
        // INPUT1 clears the inverse byte, so an INPUT2 section read before it loses its bit.
        if (i == 0) im_.setB(AdrbInputInverse, 0);
        Byte(AdrbInputFunction(i));
        FlagBit(AdrbInputInverse, i);
        break;
      }
      case Kw::Input:
        Input();
        break;
      case Kw::Excitation:
        Byte(AdrbDwellMode);
        break;
      case Kw::Dwell:
        Byte(AdrbDwellMode);
        for (int i = 0; i < 4; ++i) Byte(AdrbDwell(i));
        Byte(AdrbDwell6);
        break;
      case Kw::DurDischarg:
        Byte(AdrbDischargeDuration);
        break;
      case Kw::TpsIapSensor:
        Byte(AdrbLoadSensor);
        break;
      case Kw::Tps:
        Word(AdrwTpsClosed);
        Word(AdrwTpsFull);
        break;
      case Kw::IapSensor:
        for (int i = 0; i < 4; ++i) Word(AdrwIapPressure1 + i);
        break;
      case Kw::ServoSensor:
        Byte(AdrbServoSensor);
        break;
      case Kw::AdvanceMisc:
        Byte(AdrbAdvMap);
        Byte(AdrbBaseAdvance);
        Byte(AdrbAdvCorrection(0), 1, 100);
        Byte(AdrbAdvCorrection(1), 1, 100);
        // This section sets both maps to full width and gives the second map the same map choice.
        im_.setB(AdrbAdvColumns, kMapCols);
        im_.setB(AdrbAdv2Columns, kMapCols);
        im_.setB(AdrbAdv2Map, im_.b(AdrbAdvMap));
        break;
      case Kw::BaseAdv:
        Byte(AdrbBaseAdvance);
        break;
      case Kw::CorrAdvance:
        for (int i = 0; i < 4; ++i) Byte(AdrbAdvCorrection(i), 1, 100);
        break;
      case Kw::TpsMapa:
        Byte(AdrbAdvMap);
        // Sets the load sensor byte to 1, as is done for older units, and lowers any map choice
        // above 1 to 1.
        im_.setB(AdrbLoadSensor, 1);
        if (im_.b(AdrbAdvMap) > 1) im_.setB(AdrbAdvMap, 1);
        break;
      case Kw::AdvMap:
        Byte(AdrbAdvMap);
        break;
      case Kw::AdvIap:
        for (int r = 0; r < kMapRows; ++r) Word(MapLoadWord(MapId::Advance1, r));
        break;
      case Kw::AdvColumns:
        Byte(AdrbAdvColumns);
        break;
      case Kw::RpmAdv:
        RpmAxis(MapId::Advance1, AdrbAdvColumns);
        break;
      case Kw::Advance:
        AdvanceCells(MapId::Advance1);
        break;
      case Kw::Adv2Map:
        Byte(AdrbAdv2Map);
        break;
      case Kw::Adv2Iap:
        for (int r = 0; r < kMapRows; ++r) Word(MapLoadWord(MapId::Advance2, r));
        break;
      case Kw::Adv2Columns:
        Byte(AdrbAdv2Columns);
        break;
      case Kw::RpmAdv2:
        RpmAxis(MapId::Advance2, AdrbAdv2Columns);
        break;
      case Kw::Advance2:
        AdvanceCells(MapId::Advance2);
        // Marks that the file holds its own second map, so ReadIgnText does not copy the first map
        // over it.
        map2Met_ = true;
        break;
      case Kw::ServoMisc:
        Byte(AdrbServoEnable);
        Byte(AdrbServoPercent);
        Byte(AdrbServoMap);
        Byte(AdrbServoHysteresis, 5);
        break;
      case Kw::ServoEnable:
        Byte(AdrbServoEnable);
        break;
      case Kw::ServoPercent:
        Byte(AdrbServoPercent);
        break;
      case Kw::ServoMap:
        Byte(AdrbServoMap);
        break;
      case Kw::ServoColumns:
        Byte(AdrbServoColumns);
        break;
      case Kw::ServoHyster:
        Byte(AdrbServoHysteresis, 5);
        break;
      case Kw::ServoNo:
        Byte(AdrbServoOff);
        break;
      case Kw::ServoMiscHo:
        // The same byte as SERVO_NO, but divided by 5.
        Byte(AdrbServoOff, 5);
        break;
      case Kw::ServoIap:
        for (int r = 0; r < kMapRows; ++r) Word(MapLoadWord(MapId::Servo, r));
        break;
      case Kw::ServoRpm:
        ServoRpm();
        break;
      case Kw::Servo:
        ServoCells(false);
        break;
      case Kw::ServoMv:
        ServoCells(true);
        break;
      case Kw::PowerOut:
        PowerOut(k);
        break;
      case Kw::PowerOutPwm:
        PowerOutPwm(k);
        break;
      case Kw::PowerOutSpPwm:
        Byte(AdrbPowerOutSpwmDuty(k));
        break;
      case Kw::PowerOutSpwmFr:
        Byte(AdrbPowerOutSpwmFreq(k));
        break;
      case Kw::PowerOutSpulse:
        Byte(AdrbPowerOutSpulse(k), 5);
        break;
      case Kw::PowerOut4:
        // Its numbers are not stored.
        break;
      case Kw::PilotLight:
        // Goes to the first rpm threshold of output index 1, divided by 100.
        Byte(AdrbPowerOutRpm(1, 0), 100);
        break;
      case Kw::PilotLightInvOut:
        Skip(1);
        break;
      case Kw::Clutch:
        // Versions 106 and 107 keep only the pause out of five values and take the time from
        // CLUTCH_TIME; other versions hold the time and then the pause.
        if (Family106or107()) {
          Skip(2);
          Byte(AdrbClutchPause, 10);
          Skip(2);
        } else {
          Byte(AdrbClutchTime, 5);
          Byte(AdrbClutchPause, 10);
        }
        break;
      case Kw::ClutchTime:
        if (Family106or107()) {
          Byte(AdrbClutchTime, 5);
          Skip(5);
        }
        break;
      case Kw::Proprietary:
        for (int i = 0; i < 5; ++i) Word(AdrwProprietary(i));
        break;
    }
  }
}

void Show(const IgnReadOptions& opts, int message) {
  // Nothing is shown without withMessages; a showMessage callback takes precedence over the
  // message box.
  if (!opts.withMessages) return;
  if (opts.showMessage) {
    opts.showMessage(message);
  } else {
    text::ShowMessageBox(text::MessageText(message), "", text::MsgButtons::Ok);
  }
}

void Defaults(SettingsImage& im, int page, const IgnReadOptions& opts) {
  // Uses the caller's defaults context when one is given, else a freshly built one.
  if (opts.defaults) {
    ResetToDefaults(im, page, *opts.defaults);
  } else {
    DefaultsContext local;
    ResetToDefaults(im, page, local);
  }
}

}  // namespace

IgnReadResult ReadIgnText(SettingsImage& im, std::string_view text, const IgnReadOptions& opts) {
  IgnReadResult result;
  IgnScanner keyScan(text);
  std::string word;
  bool found = false;
  // The marker must appear as a whole word, and anything before it is passed over. A text without
  // it returns keyFound false and the image unchanged.
  while (keyScan.NextWord(word, /*dropCr=*/false)) {
    if (word == "VELMOTRA_KEY") {
      found = true;
      break;
    }
  }
  if (!found) return result;
  result.keyFound = true;
  int32_t version = 0;
  // A missing number leaves version at 0, which is Refused.
  keyScan.NextNumber(version);
  const IgnVersionClass cls = ClassifyIgnVersion(version);
  if (cls != IgnVersionClass::Current) {
    // These two bytes are zeroed even when the version is then refused.
    im.setB(AdrbKeptZero, 0);
    im.setB(AdrbSpecialStartPerc, 0);  // older files lack it
    const bool family = cls != IgnVersionClass::Older;
    // Refused versions always stop here. FourChannel, OneChannel and TwoChannel files are read
    // only in service mode, and Older files always go on.
    if (cls == IgnVersionClass::Refused || (family && !opts.serviceMode)) {
      Show(opts, MSG_UNMATCHED_VERSION);
      result.refusedVersion = version;
      return result;
    }
    // The image is reset before reading, so values the file lacks come from the defaults rather
    // than from the previous image.
    Defaults(im, -1, opts);
    Show(opts, family ? MSG_CROSS_TRANSFORMATION : MSG_OLDER_VERSION);
    PowerOutputDefaults(im);
    // These features are switched off for conversions, though a section of the file may still set
    // them.
    for (int adr : {AdrbSyncPolarity, AdrbPickupsInterchange, AdrbNoLobeCheck, AdrbSparkBeforeLobe,
                    AdrbSpecialStart, AdrbSpecialDwellStart, AdrbServoOff})
      im.setB(adr, 0);
  }
  const std::size_t rest = keyScan.Position();
  // Reading resumes right after the version number; the min keeps the offset within the text.
  Reader reader(im, text.substr(std::min(rest, text.size())), version);
  reader.ReadSections();
  // Copies map 1's load rows, column count, map choice, cells and rpm axis to map 2.
  if (!reader.map2Met()) {
    // Files without a second map run both maps from the first.
    for (int r = 0; r < kMapRows; ++r)
      im.setW(MapLoadWord(MapId::Advance2, r), im.w(MapLoadWord(MapId::Advance1, r)));
    im.setB(AdrbAdv2Columns, im.b(AdrbAdvColumns));
    im.setB(AdrbAdv2Map, im.b(AdrbAdvMap));
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 0; c < kMapCols; ++c)
        im.setB(MapCell(MapId::Advance2, r, c), im.b(MapCell(MapId::Advance1, r, c)));
    for (int c = 0; c < kMapCols; ++c)
      im.setB(MapRpm(MapId::Advance2, c), im.b(MapRpm(MapId::Advance1, c)));
  }
  // Only a completed read sets version, so a refused or keyless text leaves it at 0.
  result.version = version;
  result.bikeMet = reader.bikeMet();
  return result;
}

IgnReadResult ReadIgnFile(SettingsImage& im, const std::string& path, const IgnReadOptions& opts) {
  std::string text;
  // A failed read gives an empty result, just as when no key is found.
  if (!ReadWholeFile(path, IGN_MAX_FILE, text)) return {};
  return ReadIgnText(im, text, opts);
}

IgnLoadResult LoadIgnText(SettingsImage& im, std::string_view text, int page,
                          const IgnReadOptions& opts) {
  IgnLoadResult out;
  IgnReadOptions quiet = opts;
  quiet.withMessages = false;
  // The first pass only learns whether a BIKE section exists. If one does, the page defaults are
  // applied and the text is read again onto them, instead of onto the first pass's values.
  const IgnReadResult first = ReadIgnText(im, text, quiet);
  if (first.bikeMet) Defaults(im, page, opts);
  IgnReadOptions loud = opts;
  // Messages are turned on for the second pass even when the caller turned them off.
  loud.withMessages = true;
  out.read = ReadIgnText(im, text, loud);
  // The rules run whether or not the text was read, and status is Loaded only when a version was
  // taken.
  ApplyValueRules(im, opts.rules);
  out.status = out.read.version != 0 ? IgnLoadStatus::Loaded : IgnLoadStatus::NotRead;
  return out;
}

IgnLoadResult LoadIgnFile(SettingsImage& im, const std::string& path, int page,
                          const IgnReadOptions& opts) {
  std::string text;
  const ReadStatus st = ReadFileBounded(path, IGN_MAX_FILE, text);
  // The message is shown even when the caller asked for none. The image is left untouched and no
  // rules are applied.
  if (st == ReadStatus::CannotOpen || st == ReadStatus::NotRegular) {
    IgnReadOptions loud = opts;
    loud.withMessages = true;
    Show(loud, MSG_OPEN_FILE_ERROR);
    return IgnLoadResult{IgnLoadStatus::CannotOpen, {}};
  }
  if (st == ReadStatus::TooLarge) {
    // The reader ignores oversized files; the rules still run as after any load.
    ApplyValueRules(im, opts.rules);
    return IgnLoadResult{IgnLoadStatus::NotRead, {}};
  }
  // Any other status passes the text on to LoadIgnText.
  return LoadIgnText(im, text, page, opts);
}

}  // namespace ravset::files
