// Fixed layout of the unit's settings image: byte offsets, word indices, the
// three maps and the page groups. Every area addresses the image through these
// names; nothing else in the program spells an offset.
#pragma once

#include <array>
#include <cstdint>

namespace ravset::settings {

// Size of the unit's settings memory, mirrored byte for byte by the image.
inline constexpr int RS_LEN_EXE = 1050;
// Size of each transfer image of the job engine; the whole image must fit.
inline constexpr int COMMAXBUF = 8000;

// Areas of the image.
inline constexpr int kWordAreaWords = 70;     // words 0..69 = bytes 0..139
inline constexpr int kScalarAreaFirst = 140;  // single parameters and small arrays
inline constexpr int kReservedFirst = 411;    // 411..554 carried unchanged
inline constexpr int kReservedLast = 554;
inline constexpr int kTableAreaFirst = 555;  // RPM axes and map cells

// Room for four power outputs; only the first three are edited.
inline constexpr int kPowerOutSlots = 4;
inline constexpr int kPowerOutputs = 3;
inline constexpr int kChannels = 4;

// Word fields, value = word index (word n = bytes 2n and 2n+1, little-endian).
enum Adrw : int {
  AdrwTpsClosed = 0,              // throttle sensor reading at throttle closed
  AdrwTpsFull = 1,                // throttle sensor reading at full throttle
  AdrwIapPressure1 = 2,           // IAP calibration point 1 [kPa]
  AdrwIapVoltage1 = 3,            // point 1 sensor voltage
  AdrwIapPressure2 = 4,           // point 2 [kPa]
  AdrwIapVoltage2 = 5,            // point 2 sensor voltage
  AdrwAdvLoadFirst = 6,           // 6..15 load axis of advance map 1
  AdrwAdv2LoadFirst = 16,         // 16..25 load axis of advance map 2
  AdrwServoLoadFirst = 26,        // 26..35 load axis of the servo map
  AdrwPowerOutLoadFirst = 36,     // 36+2k+j switching load threshold j of output k
  AdrwPowerOutPwmLoadFirst = 44,  // 44+4k+r PWM load row r of output k
  AdrwReserved60 = 60,
  AdrwProprietaryFirst = 61,  // 61..65 free parameters $1..$5 (signed)
  AdrwLast = 69,              // 66..69 reserved; last word of the word area
};

constexpr int AdrwAdvLoad(int row) {
  return AdrwAdvLoadFirst + row;
}
constexpr int AdrwAdv2Load(int row) {
  return AdrwAdv2LoadFirst + row;
}
constexpr int AdrwServoLoad(int row) {
  return AdrwServoLoadFirst + row;
}
constexpr int AdrwPowerOutLoad(int k, int j) {
  return AdrwPowerOutLoadFirst + 2 * k + j;
}
constexpr int AdrwPowerOutPwmLoad(int k, int r) {
  return AdrwPowerOutPwmLoadFirst + 4 * k + r;
}
constexpr int AdrwProprietary(int i) {
  return AdrwProprietaryFirst + i;
}

// Byte fields, value = byte offset.
enum Adrb : int {
  AdrbBike = 140,            // motorcycle model code
  AdrbInputPolarity1 = 142,  // pick-up 1 polarity: 0 Plus, 1 Minus, 2 Auto
  AdrbInputPolarity2 = 143,
  AdrbPickupsInterchange = 144,
  AdrbNoLobeCheck = 145,
  AdrbInterlockInput = 146,
  AdrbSparkBeforeLobe = 147,
  AdrbSpecialStart = 148,
  AdrbSpecialDwellStart = 149,
  AdrbStartRevolutions = 150,  // revolutions without ignition at start
  AdrbCompensation = 151,
  AdrbTachoPulses = 152,      // signed: -1 pickup 1, -2 pickup 2
  AdrbTachoCorrection = 153,  // +100
  AdrbSyncMethod = 154,       // synchronisation method of the pick-up system
  AdrbLobeCount = 155,
  AdrbOutputs = 156,  // number of outputs (coils)
  AdrbIgnitionsPerRev = 157,
  AdrbLobeMaxFirst = 158,    // 158..161 lobe of maximum advance, channels 1..4
  AdrbLobeStartFirst = 162,  // 162..165 lobe of start advance
  AdrbFourStroke = 166,
  AdrbSpecialStartPerc = 167,
  AdrbLimiter = 172,            // x100 rpm
  AdrbStartLimiter = 173,       // x100 rpm
  AdrbStartLimiterDelay = 175,  // x100 ms
  AdrbClutchPause = 176,        // x10 ms
  AdrbClutchTime = 177,         // x5 ms
  AdrbRetard = 178,
  AdrbDwellMode = 179,
  AdrbDwellFirst = 180,  // 180..183 dwell values 2..5 of other variants
  AdrbDischargeDuration = 184,
  AdrbDwell6 = 185,
  AdrbLoadSensor = 186,          // 0 none, 1 TP, 2 IAP
  AdrbInputFunctionFirst = 189,  // 189..194 function codes of inputs 1..6
  AdrbInputInverse = 195,        // bits: inverse polarity of inputs 1, 2
  AdrbNeutralSideStand = 196,
  AdrbBaseAdvance = 203,
  AdrbAdvMap = 204,  // map 1 uses the load axis
  AdrbAdv2Map = 205,
  AdrbAdvColumns = 206,  // RPM columns in use, map 1
  AdrbAdv2Columns = 207,
  AdrbAdvCorrectionFirst = 208,       // 208..211 per cylinder, +100
  AdrbPowerOutFunctionFirst = 214,    // 214+k
  AdrbPowerOutRpmFirst = 218,         // 218+3k+i switching RPM thresholds, x100
  AdrbPowerOutHysteresisFirst = 230,  // 230+k, x10 rpm
  AdrbPowerOutSpwmFreqFirst = 234,    // 234+k
  AdrbPowerOutSpwmDutyFirst = 238,    // 238+k
  AdrbPowerOutSpulseFirst = 242,      // 242+k, x5 ms
  AdrbPowerOutZoneFirst = 246,        // 246+3k+r switching table bits
  AdrbPowerOutPwmRpmFirst = 258,      // 258+6k+i, x100
  AdrbPowerOutPwmCellFirst = 282,     // 282+24k+6r+c
  AdrbServoEnable = 378,
  AdrbServoPercent = 379,
  AdrbServoMap = 380,
  AdrbServoColumns = 381,
  AdrbServoHysteresis = 382,  // x5
  AdrbServoOff = 383,         // pages show x5, the file carries the byte
  AdrbTestRpm = 386,          // x100 rpm
  AdrbTestServoTime = 387,    // x10 ms
  AdrbSyncPolarity = 388,
  AdrbKeptZero = 389,         // kept at 0 by the program
  AdrbSecondTurn = 390,       // bits: channel n+1 fires on the second turn
  AdrbServoSensor = 391,      // 0 Servo, 1 Synchro IAP
  AdrbScalarEnd = 411,        // one past the scalar area; 411..554 reserved
  AdrbServoRpmFirst = 555,    // 555..569
  AdrbAdvRpmFirst = 570,      // 570..584
  AdrbAdv2RpmFirst = 585,     // 585..599
  AdrbAdvCellsFirst = 600,    // 600..749
  AdrbServoCellsFirst = 750,  // 750..899
  AdrbAdv2CellsFirst = 900,   // 900..1049
  AdrbEnd = 1050,
};

constexpr int AdrbLobeMax(int n) {
  return AdrbLobeMaxFirst + n;
}
constexpr int AdrbLobeStart(int n) {
  return AdrbLobeStartFirst + n;
}
constexpr int AdrbDwell(int i) {
  return AdrbDwellFirst + i;
}
constexpr int AdrbInputFunction(int i) {
  return AdrbInputFunctionFirst + i;
}
constexpr int AdrbAdvCorrection(int cyl) {
  return AdrbAdvCorrectionFirst + cyl;
}
constexpr int AdrbPowerOutFunction(int k) {
  return AdrbPowerOutFunctionFirst + k;
}
constexpr int AdrbPowerOutRpm(int k, int i) {
  return AdrbPowerOutRpmFirst + 3 * k + i;
}
constexpr int AdrbPowerOutHysteresis(int k) {
  return AdrbPowerOutHysteresisFirst + k;
}
constexpr int AdrbPowerOutSpwmFreq(int k) {
  return AdrbPowerOutSpwmFreqFirst + k;
}
constexpr int AdrbPowerOutSpwmDuty(int k) {
  return AdrbPowerOutSpwmDutyFirst + k;
}
constexpr int AdrbPowerOutSpulse(int k) {
  return AdrbPowerOutSpulseFirst + k;
}
constexpr int AdrbPowerOutZone(int k, int r) {
  return AdrbPowerOutZoneFirst + 3 * k + r;
}
constexpr int AdrbPowerOutPwmRpm(int k, int i) {
  return AdrbPowerOutPwmRpmFirst + 6 * k + i;
}
constexpr int AdrbPowerOutPwmCell(int k, int r, int c) {
  return AdrbPowerOutPwmCellFirst + 24 * k + 6 * r + c;
}

// Power output function codes.
enum PowerOutFunction : int {
  PofOff = 0,
  PofFuelPump = 1,
  PofGearShiftLight = 2,
  PofPowerJet = 3,
  PofSpecialPulse = 253,
  PofSpecialPwm = 254,
  PofSpecial = 255,
};

// Model code whose pick-up fields are set by hand.
inline constexpr int kModelSpecial = 255;
// Synchronisation method whose lobe bytes carry 7-bit lobe numbers.
inline constexpr int kSyncSystem14 = 14;

// ---- Maps ------------------------------------------------------------------

inline constexpr int kMapRows = 10;
inline constexpr int kMapCols = 15;

enum class MapId : int { Advance1 = 0, Advance2 = 1, Servo = 2 };
inline constexpr int kMapCount = 3;

enum class CellEncoding : uint8_t {
  Plus100,  // degrees + 100
  Times20,  // millivolts / 20, or per cent when the servo percent byte is set
};

struct MapDesc {
  MapId id;
  int rpmAxis;       // first byte of the 15-byte RPM axis (rpm / 100)
  int loadAxisWord;  // first word of the 10-word load axis
  int cells;         // first cell byte, row by row
  CellEncoding encoding;
  int columnsByte;  // RPM columns in use (1..15)
  int rowsByte;     // load rows in use: advance maps 10 when the byte is 1, else 1
  const char* rpmKeyword;
  const char* loadKeyword;
  const char* cellKeyword;
};

inline constexpr std::array<MapDesc, kMapCount> kMaps{{
    {MapId::Advance1, AdrbAdvRpmFirst, AdrwAdvLoadFirst, AdrbAdvCellsFirst, CellEncoding::Plus100,
     AdrbAdvColumns, AdrbAdvMap, "RPM_ADV", "ADV_IAP", "ADVANCE"},
    {MapId::Advance2, AdrbAdv2RpmFirst, AdrwAdv2LoadFirst, AdrbAdv2CellsFirst,
     CellEncoding::Plus100, AdrbAdv2Columns, AdrbAdv2Map, "RPM_ADV2", "ADV2_IAP", "ADVANCE2"},
    {MapId::Servo, AdrbServoRpmFirst, AdrwServoLoadFirst, AdrbServoCellsFirst,
     CellEncoding::Times20, AdrbServoColumns, AdrbServoMap, "SERVO_RPM", "SERVO_IAP", "SERVO"},
}};

constexpr const MapDesc& Map(MapId m) {
  return kMaps[static_cast<int>(m)];
}
constexpr int MapRpm(MapId m, int col) {
  return Map(m).rpmAxis + col;
}
constexpr int MapLoadWord(MapId m, int row) {
  return Map(m).loadAxisWord + row;
}
constexpr int MapCell(MapId m, int row, int col) {
  return Map(m).cells + kMapCols * row + col;
}

// ---- Page groups -----------------------------------------------------------

enum PageGroup : int {
  GroupMisc = 0,
  GroupBike = 1,
  GroupSensors = 2,
  GroupAdvance = 3,
  GroupPowerOut = 4,
  GroupServo = 5,
  GroupGear = 6,
  GroupRace = 7,
  GroupN2O = 8,
  GroupTest = 9,
};
inline constexpr int kGroupCount = 10;
inline constexpr int kGroupNone = -1;  // catalogue entries that belong to no page

// The groups selected before defaults, "New for actual page" or a file read.
class GroupSet {
 public:
  GroupSet() = default;
  // p = -1 selects all groups, otherwise only group p.
  static GroupSet Of(int p) {
    GroupSet g;
    g.Set(p);
    return g;
  }
  void Set(int p) {
    for (int i = 0; i < kGroupCount; ++i) flags_[i] = (p == -1 || p == i);
  }
  void Add(int p) {
    if (p >= 0 && p < kGroupCount) flags_[p] = true;
  }
  void Clear() { flags_.fill(false); }
  bool Has(int p) const { return p >= 0 && p < kGroupCount && flags_[p]; }
  bool operator[](int p) const { return Has(p); }
  bool All() const {
    for (bool f : flags_)
      if (!f) return false;
    return true;
  }
  bool operator==(const GroupSet&) const = default;

 private:
  std::array<bool, kGroupCount> flags_{};
};

}  // namespace ravset::settings
