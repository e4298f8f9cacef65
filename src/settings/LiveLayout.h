// Positions in the unit's live block (bytes 1..150 of the answer frame), named
// like the settings image's fields: Monw word indices, Monb byte offsets and
// the bit fields of the status bytes. The monitor decodes the block by these.
#pragma once

namespace ravset::settings {

inline constexpr int kLiveBlockLen = 150;  // bytes 1..150; byte 0 unused

// Word k = bytes 2k (low) and 2k+1 (high).
enum Monw : int {
  MonwRpm = 1,
  MonwSensorVoltage = 2,  // mV
  MonwLoad = 3,           // % or kPa by MonbSensorKind
  MonwSupply = 4,         // mV
  MonwServoActual = 5,    // mV
  MonwServoDesired = 6,   // mV
  MonwProgrammings = 7,
  MonwSaveCountdown = 8,
  MonwAdvanceMax1 = 9,
  MonwAdvanceMax2 = 10,
  MonwTimeMinutes = 15,  // bits 16..23 in MonbTimeHigh
  MonwTestFirst = 16,    // 16..25 test values 1..10 (6..10 proprietary 1..5)
  MonwOvervoltages = 39,
  MonwPickupStreamCount = 49,
  MonwLast = 74,  // bytes 148, 149: the last whole word of the block
};
inline constexpr int kMonwLimit = kLiveBlockLen / 2;

enum Monb : int {
  MonbBike = 1,
  MonbSensorKind = 100,
  MonbAdvance1 = 105,  // degrees + 100
  MonbAdvance2 = 106,
  MonbOutputStates = 109,
  MonbOutputFunctionFirst = 110,  // 110..112
  MonbTimeHigh = 115,
  MonbServoActualPerc = 116,
  MonbServoDesiredPerc = 117,
  MonbPickupSystem = 118,
  MonbChannels = 119,
  MonbInputs = 127,
  MonbStreamMode = 128,
  MonbStreamXor = 129,
  MonbStreamSum = 130,
  MonbSpanCode = 131,
  MonbPickupStatus = 140,
  MonbFunctionsActive = 141,
  MonbInputStates = 142,
  MonbFunctionsEnabled = 143,
  MonbErrors = 144,
  MonbStatus = 145,
  MonbSubVersion = 149,
  MonbUnitType = 150,
  MonbLast = 150,
};
// Live positions are checked against a record as large as the settings image.
inline constexpr int kMonbLimit = 1050;

// Bit fields of the status bytes; each ends with its member count.
enum PickupStatusBit : int {  // byte 140
  PsbSignal1,
  PsbSignal2,
  PsbSystemError1,
  PsbSystemError2,
  PsbNegative1,
  PsbNegative2,
  PsbPolarityError1,
  PsbPolarityError2,
  PickupStatusBitCount
};
enum FunctionBit : int {  // byte 141 active, byte 143 enabled
  FnKillSwitch,
  FnBlocking,
  FnClutch,
  FnRetard,
  FnStartLimiter,
  FnSecondAdvance,
  FnTachoLambda,
  FunctionBitCount
};
enum InputStateBit : int {  // byte 142
  IsbInput0,
  IsbInput1,
  IsbReserved2,
  IsbReserved3,
  IsbReserved4,
  IsbReserved5,
  IsbReserved6,
  IsbTimeIsOvervoltage,
  InputStateBitCount
};
enum StatusBit : int {  // byte 145
  SbLimiter,
  SbReserved1,
  SbStartLimiterReady,
  SbReserved3,
  SbServoPercent,
  SbServoEnabled,
  SbReserved6,
  SbReserved7,
  StatusBitCount
};
enum ErrorBit : int {  // byte 144
  EbDataError,
  EbPressureSensor,
  EbThrottleSensor,
  EbReserved3,
  EbServoInOrder,
  ErrorBitCount
};
enum FunctionEnabledBit : int {  // byte 143, as FunctionBit with its spare bit
  FebKillSwitch,
  FebBlocking,
  FebClutch,
  FebRetard,
  FebStartLimiter,
  FebSecondAdvance,
  FebTachoLambda,
  FebReserved7,
  FunctionEnabledBitCount
};

// The request block of a live poll (bytes 0..149 sent with the exchange; all others 0).
enum LiveRequestByte : int {
  ReqTestFlagsA = 20,    // TestFlagABit
  ReqTestFlagsB = 21,    // TestFlagBBit
  ReqTestFlagsC = 22,    // TestFlagCBit
  ReqPickupStream = 23,  // 1 asks for the pick-up stream
  ReqSpecialCode = 137,  // 137, 138: a calibration code pair, else 0, 0
  ReqKey = 149,
};
inline constexpr int kLiveRequestLen = 150;
inline constexpr unsigned char kLiveRequestKey = 0x69;  // the unit type code

enum TestFlagABit : int { TfaIgn1, TfaIgn2, TfaIgn3, TfaIgn4, TfaCalibDwell, TfaCalibSpa };
enum TestFlagBBit : int { TfbOut1, TfbOut2, TfbRpm, TfbOut3, TfbOut4 };
enum TestFlagCBit : int { TfcServoPlus, TfcServoMinus };

// A calibration sends two code pairs on two successive polls, the flag bit with the first.
// Both ends of the line know exactly these four pairs.
struct SpecialCode {
  unsigned char first;
  unsigned char second;
};
inline constexpr SpecialCode kDwellCalibration1{0x0D, 0x46};
inline constexpr SpecialCode kDwellCalibration2{0x7B, 0x86};
inline constexpr SpecialCode kSpaCalibration1{0x8A, 0x86};
inline constexpr SpecialCode kSpaCalibration2{0xA8, 0x4D};

}  // namespace ravset::settings
