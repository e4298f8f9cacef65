// The one catalogue of the image's named fields: where each lives, how it is
// stored, which file keyword carries it, its page group, domain and default.
// The file code, the pages and the command line read it instead of repeating
// offsets. Reserved bytes and power output 4 have no entry.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/Layout.h"
#include "settings/SettingsImage.h"

namespace ravset::settings {

// How a field's elements are laid out in the image and turned into page values; PageValue and
// SetPageValue switch on it, and EncodingWidth derives the byte size of one element from it.
enum class Encoding : uint8_t {
  U8,         // byte as is
  // Example: with scale 100, a stored 110 shows as 11000; SetPageValue stores value / N truncated.
  U8xN,       // byte holds value / N; pages show byte x N
  // Example: tacho correction -60 is stored as 40, and 0 as 100.
  U8Plus100,  // byte holds value + 100; pages show byte - 100
  S8,         // signed byte
  U16,        // unsigned word
  S16,        // signed word
  // The pages show the byte value itself; second_turn's domain 0..15 admits bits 0..3.
  Bits,       // one flag per bit, bit 0 first
  // Decoding takes the sync method byte as well, so the shown number is read against the current
  // sync method.
  Lobe,       // lobe byte: number and two flags, see DecodeLobe
};

// Only the two word encodings take two bytes; Bits and Lobe take one, like the byte encodings.
constexpr int EncodingWidth(Encoding e) {
  return (e == Encoding::U16 || e == Encoding::S16) ? 2 : 1;
}

// As a sentinel it lies below every domain in the catalogue, whose lowest minimum is -32000, so it
// cannot be mistaken for a real default.
inline constexpr int kNoDefault = INT32_MIN;  // by model, from a table, or not set

// Flags are combined with |, as dwell_mode does with FieldRuled | FieldFileReadOnly.
enum FieldFlags : unsigned {
  FieldRuled = 1u,         // the value rules keep every element within [min, max]
  FieldFileReadOnly = 2u,  // the reader accepts the keyword, the writer never writes it
};

// One catalogue row: storage (offset, encoding, scale, count), the page-side domain and default,
// and where the file keeps it (keyword, line, position, perLine). The catalogue builds every row
// through catalog_detail::F.
struct FieldDef {
  const char* name;  // stable descriptive name (also for fields outside the file)
  // A byte offset even for word fields, which is why word rows are written as 2 * Adrw...;
  // wordIndex halves it back.
  int offset;        // byte offset of the first element
  Encoding encoding;
  // PageValue multiplies by scale only for U8xN; the other encodings ignore it, which is why F
  // defaults it to 1.
  int scale;            // N of U8xN (pages show byte x N), else 1
  // Number of elements; the catalogue check rejects anything below 1, and size(), end() and the
  // file positions all scale with it.
  int count;            // number of elements
  // kept_zero is the one row with kGroupNone.
  int group;            // page group, kGroupNone for none
  // In page units; SetPageValue does no check, so the value rules keep fields within it where
  // FieldRuled is set.
  int min, max;         // domain as the pages show it
  // Given in page units, so for U8xN the stored byte is def / scale: limiter 11000 with scale 100
  // stores 110.
  int def;              // default as the pages show it (every element), or kNoDefault
  const char* keyword;  // file keyword, nullptr when the field is not in the file
  int line;             // line of the keyword's section (1 = the keyword line)
  // Counted from 1, so element e of a single-line field sits at position + e.
  int position;         // 1-based position of the first element on its line
  // With 0, every element follows on the keyword's line from position onward.
  int perLine;          // elements per line; 0 = all on one line
  unsigned flags;
  const char* meaning;

  constexpr int width() const { return EncodingWidth(encoding); }
  constexpr bool isWord() const { return width() == 2; }
  // Byte size of the whole field: adv_load_axis, 10 words, takes 20 bytes.
  constexpr int size() const { return count * width(); }
  // One past the last byte; the overlap check and FindField both use it as the exclusive bound.
  constexpr int end() const { return offset + size(); }
  // Example: element 3 of a word field starting at byte 40 is at byte 46.
  constexpr int elementOffset(int e) const { return offset + e * width(); }
  // Word index for word access; it truncates odd offsets, so it fits word fields, which start on
  // even bytes.
  constexpr int wordIndex(int e) const { return elementOffset(e) / 2; }
  constexpr bool ruled() const { return (flags & FieldRuled) != 0; }
  // A null keyword keeps the field out of the file; such rows also use line and position 0.
  constexpr bool inFile() const { return keyword != nullptr; }
  // Such a field is read from a file but never written to one, like dwell and the discharge
  // setting.
  constexpr bool fileReadOnly() const { return (flags & FieldFileReadOnly) != 0; }
  // File line and value position of element e (1-based).
  constexpr int elementLine(int e) const { return perLine ? line + e / perLine : line; }
  constexpr int elementPosition(int e) const {
    return perLine ? position + e % perLine : position + e;
  }
};

namespace catalog_detail {
// Takes the arguments in the order catalogue rows read best, with rarely set ones last and
// defaulted, and reorders them into FieldDef's member order; limiter's trailing 1, 100, 0, R give
// count 1, scale 100, perLine 0 and flags FieldRuled.
constexpr FieldDef F(const char* name, int off, Encoding enc, int group, int min, int max, int def,
                     const char* kw, int line, int pos, const char* meaning, int count = 1,
                     int scale = 1, int perLine = 0, unsigned flags = 0) {
  // The braces must follow FieldDef's member declaration order; swapping two int members here
  // would still compile and silently misplace values.
  return FieldDef{name, off, enc,  scale, count,   group, min,    max,
                  def,  kw,  line, pos,   perLine, flags, meaning};
}
using E = Encoding;
// Short aliases keep each catalogue row on one line.
inline constexpr int ND = kNoDefault;
// R marks a ruled field and RO one the writer skips; see FieldFlags.
inline constexpr unsigned R = FieldRuled;
inline constexpr unsigned RO = FieldFileReadOnly;

// The fields of power output k (0..2); keywords are spelled out per output.
struct PowerOutKeywords {
  // As RS_PO_FIELDS assigns them: main carries function, switching thresholds, hysteresis and
  // zones; spPwm, spwmFr and spulse the special duty, frequency and pulse; pwm the PWM table.
  const char* main;
  const char* spPwm;
  const char* spwmFr;
  const char* spulse;
  const char* pwm;
  // Field names in the order RS_PO_FIELDS uses them, index 0 to 10.
  const char* names[11];
};
// Indexed by output number minus one; RS_PO_FIELDS(k) reads entry k.
inline constexpr PowerOutKeywords kPo[kPowerOutputs] = {
    {"POWER_OUT1",
     "POWER_OUT1_SP_PWM",
     "POWER_OUT1_SPWM_FR",
     "POWER_OUT1_SPULSE",
     "POWER_OUT1_PWM",
     {"power_out1_function", "power_out1_rpm", "power_out1_hysteresis", "power_out1_load",
      "power_out1_zones", "power_out1_spwm_duty", "power_out1_spwm_freq", "power_out1_spulse",
      "power_out1_pwm_rpm", "power_out1_pwm_load", "power_out1_pwm_cells"}},
    {"POWER_OUT2",
     "POWER_OUT2_SP_PWM",
     "POWER_OUT2_SPWM_FR",
     "POWER_OUT2_SPULSE",
     "POWER_OUT2_PWM",
     {"power_out2_function", "power_out2_rpm", "power_out2_hysteresis", "power_out2_load",
      "power_out2_zones", "power_out2_spwm_duty", "power_out2_spwm_freq", "power_out2_spulse",
      "power_out2_pwm_rpm", "power_out2_pwm_load", "power_out2_pwm_cells"}},
    {"POWER_OUT3",
     "POWER_OUT3_SP_PWM",
     "POWER_OUT3_SPWM_FR",
     "POWER_OUT3_SPULSE",
     "POWER_OUT3_PWM",
     {"power_out3_function", "power_out3_rpm", "power_out3_hysteresis", "power_out3_load",
      "power_out3_zones", "power_out3_spwm_duty", "power_out3_spwm_freq", "power_out3_spulse",
      "power_out3_pwm_rpm", "power_out3_pwm_load", "power_out3_pwm_cells"}},
};
}  // namespace catalog_detail

#define RS_PO_FIELDS(k)                                                                            \
  catalog_detail::F(kPo[k].names[0], AdrbPowerOutFunction(k), E::U8, GroupPowerOut, 0, 255,        \
                    (k) + 1, kPo[k].main, 1, 1, "function of the power output"),                   \
      catalog_detail::F(kPo[k].names[1], AdrbPowerOutRpm(k, 0), E::U8xN, GroupPowerOut, 300,       \
                        25000, ND, kPo[k].main, 2, 1, "switching table RPM thresholds", 3, 100, 0, \
                        R),                                                                        \
      catalog_detail::F(kPo[k].names[2], AdrbPowerOutHysteresis(k), E::U8xN, GroupPowerOut, 0,     \
                        2500, 100, kPo[k].main, 2, 4, "hysteresis [rpm]", 1, 10),                  \
      catalog_detail::F(kPo[k].names[3], 2 * AdrwPowerOutLoad(k, 0), E::U16, GroupPowerOut, 0,     \
                        999, ND, kPo[k].main, 3, 1, "switching table load thresholds", 2, 1, 0,    \
                        R),                                                                        \
      catalog_detail::F(kPo[k].names[4], AdrbPowerOutZone(k, 0), E::Bits, GroupPowerOut, 0, 15,    \
                        ND, kPo[k].main, 4, 1, "switching table: on per RPM zone, per load zone",  \
                        3, 1, 1),                                                                  \
      catalog_detail::F(kPo[k].names[5], AdrbPowerOutSpwmDuty(k), E::U8, GroupPowerOut, 10, 100,   \
                        100, kPo[k].spPwm, 1, 1, "special PWM duty [%]"),                          \
      catalog_detail::F(kPo[k].names[6], AdrbPowerOutSpwmFreq(k), E::U8, GroupPowerOut, 2, 20, 10, \
                        kPo[k].spwmFr, 1, 1, "special PWM frequency [Hz]"),                        \
      catalog_detail::F(kPo[k].names[7], AdrbPowerOutSpulse(k), E::U8xN, GroupPowerOut, 5, 500,    \
                        100, kPo[k].spulse, 1, 1, "special pulse length [ms]", 1, 5),              \
      catalog_detail::F(kPo[k].names[8], AdrbPowerOutPwmRpm(k, 0), E::U8xN, GroupPowerOut, 300,    \
                        25000, ND, kPo[k].pwm, 1, 1, "PWM table RPM columns", 6, 100, 0, R),       \
      catalog_detail::F(kPo[k].names[9], 2 * AdrwPowerOutPwmLoad(k, 0), E::U16, GroupPowerOut, 0,  \
                        999, ND, kPo[k].pwm, 2, 1, "PWM table load rows", 4, 1, 0, R),             \
      catalog_detail::F(kPo[k].names[10], AdrbPowerOutPwmCell(k, 0, 0), E::U8, GroupPowerOut, 0,   \
                        200, 0, kPo[k].pwm, 3, 1, "PWM table cells [%]", 24, 1, 6, R)

// clang-format off
inline constexpr auto kFields = [] {
  using namespace catalog_detail;
  return std::to_array<FieldDef>({
    // Word area
    F("tps_closed", 2 * AdrwTpsClosed, E::U16, GroupSensors, 0, 65535, 700, "TPS", 1, 1, "throttle sensor reading at throttle closed"),
    F("tps_full", 2 * AdrwTpsFull, E::U16, GroupSensors, 0, 65535, 3790, "TPS", 1, 2, "throttle sensor reading at full throttle"),
    F("iap_pressure_1", 2 * AdrwIapPressure1, E::U16, GroupSensors, 0, 65535, 55, "IAP_SENSOR", 1, 1, "IAP calibration point 1 pressure [kPa]"),
    F("iap_voltage_1", 2 * AdrwIapVoltage1, E::U16, GroupSensors, 0, 65535, 2305, "IAP_SENSOR", 1, 2, "IAP calibration point 1 voltage"),
    F("iap_pressure_2", 2 * AdrwIapPressure2, E::U16, GroupSensors, 0, 65535, 105, "IAP_SENSOR", 1, 3, "IAP calibration point 2 pressure [kPa]"),
    F("iap_voltage_2", 2 * AdrwIapVoltage2, E::U16, GroupSensors, 0, 65535, 3756, "IAP_SENSOR", 1, 4, "IAP calibration point 2 voltage"),
    F("adv_load_axis", 2 * AdrwAdvLoadFirst, E::U16, GroupAdvance, 0, 999, ND, "ADV_IAP", 1, 1, "load axis of advance map 1", 10, 1, 0, R),
    F("adv2_load_axis", 2 * AdrwAdv2LoadFirst, E::U16, GroupAdvance, 0, 999, ND, "ADV2_IAP", 1, 1, "load axis of advance map 2", 10, 1, 0, R),
    F("servo_load_axis", 2 * AdrwServoLoadFirst, E::U16, GroupServo, 0, 999, ND, "SERVO_IAP", 1, 1, "load axis of the servo map", 10, 1, 0, R),
    F("proprietary", 2 * AdrwProprietaryFirst, E::S16, GroupTest, -32000, 32000, 0, "PROPRIETARY", 1, 1, "free parameters $1..$5", 5),
    // Scalar byte area: bike
    F("bike", AdrbBike, E::U8, GroupBike, 0, 255, 7, "BIKE", 1, 1, "motorcycle model code"),
    F("input_polarity_1", AdrbInputPolarity1, E::U8, GroupBike, 0, 2, 2, "INPUT", 1, 1, "pick-up 1 polarity: 0 Plus, 1 Minus, 2 Auto"),
    F("input_polarity_2", AdrbInputPolarity2, E::U8, GroupBike, 0, 2, 2, "INPUT", 1, 2, "pick-up 2 polarity"),
    F("pickups_interchange", AdrbPickupsInterchange, E::U8, GroupBike, 0, 1, 0, "PICKUPS_INTERCHANGE", 1, 1, "pick-ups interchanged"),
    F("no_lobe_check", AdrbNoLobeCheck, E::U8, GroupBike, 0, 1, 0, "NO_LOBE_CHECK", 1, 1, "lobe length is not checked"),
    F("interlock_input", AdrbInterlockInput, E::U8, GroupBike, 0, 1, ND, "INTERLOCK_INPUT", 1, 1, "interlock of the inputs"),
    F("spark_before_lobe", AdrbSparkBeforeLobe, E::U8, GroupBike, 0, 1, 0, "SPARK_BEFORE_LOBE", 1, 1, "spark possible before the virtual lobe"),
    F("special_start", AdrbSpecialStart, E::U8, GroupBike, 0, 1, 0, "SPECIAL_START", 1, 1, "lower advance at start"),
    F("special_dwell_start", AdrbSpecialDwellStart, E::U8, GroupBike, 0, 1, 0, nullptr, 0, 0, "special dwell at start"),
    F("start_revolutions", AdrbStartRevolutions, E::U8, GroupBike, 0, 40, ND, "BIKE", 6, 1, "revolutions without ignition at start"),
    F("compensation", AdrbCompensation, E::U8, GroupBike, 0, 255, 6, "BIKE", 6, 2, "compensation"),
    F("tacho_pulses", AdrbTachoPulses, E::S8, GroupBike, -2, 12, ND, "RPM", 1, 1, "tachometer pulses per revolution (-1 pickup 1, -2 pickup 2)"),
    F("tacho_correction", AdrbTachoCorrection, E::U8Plus100, GroupBike, -60, 60, 0, "RPM", 1, 2, "tachometer correction [%]"),
    F("sync_method", AdrbSyncMethod, E::U8, GroupBike, 0, 20, ND, "BIKE", 2, 1, "synchronisation method of the pick-up system"),
    F("lobe_count", AdrbLobeCount, E::U8, GroupBike, 1, 120, ND, "BIKE", 2, 2, "number of lobes on the rotor"),
    F("outputs", AdrbOutputs, E::U8, GroupBike, 1, 2, ND, "BIKE", 2, 3, "number of outputs (coils)", 1, 1, 0, R),
    F("ignitions_per_rev", AdrbIgnitionsPerRev, E::U8, GroupBike, 0, 4, ND, "GEBER_MODE", 1, 1, "ignitions per revolution (0 one per two revolutions)"),
    F("lobe_max_1", AdrbLobeMax(0), E::Lobe, GroupBike, 1, 120, ND, "BIKE", 3, 1, "channel 1 lobe of maximum advance"),
    F("lobe_max_2", AdrbLobeMax(1), E::Lobe, GroupBike, 1, 120, ND, "BIKE", 4, 1, "channel 2 lobe of maximum advance"),
    F("lobe_max_3", AdrbLobeMax(2), E::Lobe, GroupBike, 1, 120, ND, nullptr, 0, 0, "channel 3 lobe of maximum advance"),
    F("lobe_max_4", AdrbLobeMax(3), E::Lobe, GroupBike, 1, 120, ND, nullptr, 0, 0, "channel 4 lobe of maximum advance"),
    F("lobe_start_1", AdrbLobeStart(0), E::Lobe, GroupBike, 1, 120, ND, "BIKE", 3, 4, "channel 1 lobe of start advance"),
    F("lobe_start_2", AdrbLobeStart(1), E::Lobe, GroupBike, 1, 120, ND, "BIKE", 4, 4, "channel 2 lobe of start advance"),
    F("lobe_start_3", AdrbLobeStart(2), E::Lobe, GroupBike, 1, 120, ND, nullptr, 0, 0, "channel 3 lobe of start advance"),
    F("lobe_start_4", AdrbLobeStart(3), E::Lobe, GroupBike, 1, 120, ND, nullptr, 0, 0, "channel 4 lobe of start advance"),
    F("four_stroke", AdrbFourStroke, E::U8, GroupBike, 0, 2, 0, "FOUR_STROKE", 1, 1, "four-stroke mode"),
    F("special_start_perc", AdrbSpecialStartPerc, E::U8, GroupBike, 0, 250, 0, "SPECIAL_START_PERC", 1, 1, "lower advance at start [%]"),
    // Miscellaneous
    F("limiter", AdrbLimiter, E::U8xN, GroupMisc, 1000, 25000, 11000, "LIMITER", 1, 1, "rev limiter [rpm]", 1, 100, 0, R),
    F("start_limiter", AdrbStartLimiter, E::U8xN, GroupMisc, 1000, 25000, 10000, "START_LIM", 1, 1, "start limiter [rpm]", 1, 100, 0, R),
    F("start_limiter_delay", AdrbStartLimiterDelay, E::U8xN, GroupMisc, 0, 5000, 0, "START_LIM_DELAY", 1, 1, "start limiter delay [ms]", 1, 100),
    F("clutch_pause", AdrbClutchPause, E::U8xN, GroupMisc, 0, 2500, 500, "CLUTCH", 1, 2, "quickshift pause [ms]", 1, 10),
    F("clutch_time", AdrbClutchTime, E::U8xN, GroupMisc, 0, 1250, 100, "CLUTCH", 1, 1, "quickshift time [ms]", 1, 5),
    F("retard", AdrbRetard, E::U8, GroupMisc, 0, 60, 6, "RETARD", 1, 1, "retard [deg]"),
    F("dwell_mode", AdrbDwellMode, E::U8, GroupMisc, 0, 3, ND, "DWELL", 1, 1, "dwell mode", 1, 1, 0, R | RO),
    F("dwell", AdrbDwellFirst, E::U8, GroupMisc, 0, 255, ND, "DWELL", 1, 2, "dwell settings of other unit variants", 4, 1, 0, RO),
    F("discharge_duration", AdrbDischargeDuration, E::U8, GroupMisc, 0, 255, ND, "DUR_DISCHARG", 1, 1, "discharge setting of other unit variants", 1, 1, 0, RO),
    F("dwell_6", AdrbDwell6, E::U8, GroupMisc, 0, 255, ND, "DWELL", 1, 6, "dwell setting of other unit variants", 1, 1, 0, RO),
    F("input_function_1", AdrbInputFunction(0), E::U8, GroupMisc, 0, 255, 0, "INPUT", 1, 3, "function code of multifunction input 1"),
    F("input_function_2", AdrbInputFunction(1), E::U8, GroupMisc, 0, 255, 0, "INPUT", 1, 4, "function code of multifunction input 2"),
    F("input_function_3_6", AdrbInputFunction(2), E::U8, GroupMisc, 0, 255, ND, nullptr, 0, 0, "inputs 3..6 of other unit variants", 4),
    F("input_inverse", AdrbInputInverse, E::Bits, GroupMisc, 0, 3, 0, nullptr, 0, 0, "inverse polarity: bit 0 input 1, bit 1 input 2"),
    F("neutral_side_stand", AdrbNeutralSideStand, E::U8, GroupMisc, 0, 1, 0, "INPUT", 1, 5, "inputs used for neutral switch and side stand"),
    // Sensors
    F("load_sensor", AdrbLoadSensor, E::U8, GroupSensors, 0, 2, 0, "TPSIAP_SENSOR", 1, 1, "load sensor: 0 none, 1 TP, 2 IAP"),
    F("servo_sensor", AdrbServoSensor, E::U8, GroupSensors, 0, 1, 0, "SERVO_SENSOR", 1, 1, "servo input: 0 Servo, 1 Synchro IAP"),
    // Advance map
    F("base_advance", AdrbBaseAdvance, E::U8, GroupAdvance, 0, 40, 10, "BASE_ADV", 1, 1, "base advance [deg]", 1, 1, 0, R),
    F("adv_map", AdrbAdvMap, E::U8, GroupAdvance, 0, 1, 0, "ADV_MAP", 1, 1, "advance map 1 uses the load axis"),
    F("adv2_map", AdrbAdv2Map, E::U8, GroupAdvance, 0, 1, 0, "ADV2_MAP", 1, 1, "advance map 2 uses the load axis"),
    F("adv_columns", AdrbAdvColumns, E::U8, GroupAdvance, 1, 15, 15, "ADV_COLUMNS", 1, 1, "RPM columns in use, advance map 1", 1, 1, 0, R),
    F("adv2_columns", AdrbAdv2Columns, E::U8, GroupAdvance, 1, 15, 15, "ADV2_COLUMNS", 1, 1, "RPM columns in use, advance map 2", 1, 1, 0, R),
    F("adv_correction", AdrbAdvCorrectionFirst, E::U8Plus100, GroupAdvance, -30, 30, 0, "CORR_ADVANCE", 1, 1, "advance correction per cylinder [deg]", 4),
    // Power outputs 1..3
    RS_PO_FIELDS(0),
    RS_PO_FIELDS(1),
    RS_PO_FIELDS(2),
    // Servo
    F("servo_enable", AdrbServoEnable, E::U8, GroupServo, 0, 1, 0, "SERVO_ENABLE", 1, 1, "servo enabled"),
    F("servo_percent", AdrbServoPercent, E::U8, GroupServo, 0, 1, 0, "SERVO_PERCENT", 1, 1, "servo map values in per cent"),
    F("servo_map", AdrbServoMap, E::U8, GroupServo, 0, 2, ND, "SERVO_MAP", 1, 1, "servo map mode"),
    F("servo_columns", AdrbServoColumns, E::U8, GroupServo, 1, 15, 15, "SERVO_COLUMNS", 1, 1, "RPM columns in use, servo map", 1, 1, 0, R),
    F("servo_hysteresis", AdrbServoHysteresis, E::U8xN, GroupServo, 0, 1275, 100, "SERVO_HYSTER", 1, 1, "servo hysteresis [mV]", 1, 5),
    F("servo_off", AdrbServoOff, E::U8xN, GroupServo, 0, 1250, 0, "SERVO_NO", 1, 1, "servo off threshold [mV]", 1, 5),
    // Test
    F("test_rpm", AdrbTestRpm, E::U8xN, GroupTest, 200, 25000, 5000, nullptr, 0, 0, "engine speed for the tachometer test [rpm]", 1, 100),
    F("test_servo_time", AdrbTestServoTime, E::U8xN, GroupTest, 10, 2500, 500, nullptr, 0, 0, "servo test time [ms]", 1, 10),
    // Bike, continued
    F("sync_polarity", AdrbSyncPolarity, E::U8, GroupBike, 0, 2, 0, "SYNC_POLARITY", 1, 1, "polarity used for synchronisation"),
    F("kept_zero", AdrbKeptZero, E::U8, kGroupNone, 0, 0, 0, nullptr, 0, 0, "kept at 0"),
    F("second_turn", AdrbSecondTurn, E::Bits, GroupBike, 0, 15, 0, "FOUR_STROKE_2ND_TURN", 1, 1, "channels firing on the second turn"),
    // Table area
    F("servo_rpm_axis", AdrbServoRpmFirst, E::U8xN, GroupServo, 300, 25000, ND, "SERVO_RPM", 1, 1, "RPM axis of the servo map", 15, 100, 0, R),
    F("adv_rpm_axis", AdrbAdvRpmFirst, E::U8xN, GroupAdvance, 300, 25000, ND, "RPM_ADV", 1, 1, "RPM axis of advance map 1", 15, 100, 0, R),
    F("adv2_rpm_axis", AdrbAdv2RpmFirst, E::U8xN, GroupAdvance, 300, 25000, ND, "RPM_ADV2", 1, 1, "RPM axis of advance map 2", 15, 100, 0, R),
    F("adv_cells", AdrbAdvCellsFirst, E::U8Plus100, GroupAdvance, -30, 60, ND, "ADVANCE", 1, 1, "advance map 1 [deg]", 150, 1, 15, R),
    F("servo_cells", AdrbServoCellsFirst, E::U8xN, GroupServo, 0, 5000, ND, "SERVO", 1, 1, "servo map [mV]", 150, 20, 15, R),
    F("adv2_cells", AdrbAdv2CellsFirst, E::U8Plus100, GroupAdvance, -30, 60, ND, "ADVANCE2", 1, 1, "advance map 2 [deg]", 150, 1, 15, R),
  });
}();
// clang-format on
#undef RS_PO_FIELDS

// Element e of field f as the pages show it (lobe bytes: the lobe number).
int PageValue(const SettingsImage& img, const FieldDef& f, int e = 0);
// Stores a value given as the pages show it: byte = value / N, value + 100...
// No range check: the value rules put the field right.
void SetPageValue(SettingsImage& img, const FieldDef& f, int e, int value);

// The field and element holding byte offset off, or nullptr for reserved bytes.
const FieldDef* FindField(int off, int* element = nullptr);
// Linear search comparing the whole name exactly; returns the first row with that name, or nullptr
// when none matches.
const FieldDef* FindFieldByName(std::string_view name);

}  // namespace ravset::settings
