// The message table: numbered texts that several places of the program show,
// each in English, German and Czech (UTF-8). A missing German or Czech text
// reads as the English one.
#pragma once

#include <span>
#include <string_view>

#include "text/LangText.h"

namespace ravset::text {

struct MessageEntry {
  int index;
  const char* english;
  const char* german;  // empty: the English text is shown
  const char* czech;   // empty: the English text is shown
};

// Message numbers, named after what they say.
namespace msg {
inline constexpr int kEmpty = 15;
inline constexpr int kUnmatchedVersion = 17;
inline constexpr int kUnmatchedSubversion = 18;
inline constexpr int kAdvance = 19;
inline constexpr int kBase = 20;
inline constexpr int kNumberOfProgramming = 21;
inline constexpr int kBlocking = 22;
inline constexpr int kYes = 23;
inline constexpr int kNo = 24;
inline constexpr int kSoft = 25;
inline constexpr int kReady = 26;
inline constexpr int kError = 27;
inline constexpr int kPositivePolarity = 30;
inline constexpr int kNegativePolarity = 31;
inline constexpr int kComOpeningError = 32;
inline constexpr int kOpenFileError = 33;
inline constexpr int kDefaultSettingQuestion = 34;
inline constexpr int kOlderFileVersion = 35;
inline constexpr int kUnmatchedFileVersion = 36;
inline constexpr int kCrossTransformation = 37;
inline constexpr int kPickupSystemError = 38;
inline constexpr int kPickup = 39;
inline constexpr int kIsRunning = 40;
inline constexpr int kNoSignal = 41;
inline constexpr int kServo = 42;
inline constexpr int kDesired = 43;
inline constexpr int kQuickshift = 46;
inline constexpr int kInput = 47;
inline constexpr int kKillSwitch = 49;
inline constexpr int kOpen = 50;
inline constexpr int kGrounded = 51;
inline constexpr int kDwellIs = 52;
inline constexpr int kFuelPump = 53;
inline constexpr int kGearShiftLight = 54;
inline constexpr int kPowerJet = 55;
inline constexpr int kSpecialOut = 56;
inline constexpr int kNotUsed = 57;
inline constexpr int kPulse = 58;
inline constexpr int kPwm = 59;
inline constexpr int kDwell = 60;
inline constexpr int kOptional = 61;
inline constexpr int kNewInstallation = 62;
inline constexpr int kDifferentModel = 63;
inline constexpr int kWarning = 64;
inline constexpr int kAttention = 65;
inline constexpr int kRetard = 66;
inline constexpr int kN2oRetard = 67;
inline constexpr int kStartLimiter = 68;
inline constexpr int kLimiter = 69;
inline constexpr int kPolarityError = 70;
inline constexpr int kCorrectionForCylinder = 71;
inline constexpr int kHourMeter = 72;
inline constexpr int kHoursMinutes = 73;
inline constexpr int kOvervoltages = 74;
inline constexpr int kLastOccurredBefore = 75;
inline constexpr int kPotentiometer = 76;
inline constexpr int kPotentiometerCorrection = 77;
inline constexpr int kPotentiometerCorrection2 = 78;
inline constexpr int kAdvanceCorrection = 79;
inline constexpr int kStartLimiterCorrection = 80;
inline constexpr int kGearShiftLightCorrection = 81;
inline constexpr int kAccMapSwitchCorrection = 82;
inline constexpr int kSpeed = 83;
inline constexpr int kGear = 84;
inline constexpr int kGearVoltage = 85;
inline constexpr int kAcceleration = 86;
inline constexpr int kSecondAdvanceChart = 87;
inline constexpr int kN2o = 88;
inline constexpr int kComOffline = 89;
inline constexpr int kComAuto = 90;
inline constexpr int kTachoLambda = 95;
}  // namespace msg

// Every entry, in ascending index order.
std::span<const MessageEntry> MessageEntries();

// The entry of an index, or nullptr when the table has none.
const MessageEntry* FindMessage(int index);

// The text of an entry in a language (-1 = current; outside 0..2 = English);
// empty for an index the table does not hold.
std::string_view MessageText(int index, int language = kCurrentLanguage);

}  // namespace ravset::text
