// The pick-up system page without widgets: its lists, the lobe controls'
// values, which controls are visible and enabled for an image, and the texts
// made from the unit's information block.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "settings/SettingsImage.h"

namespace ravset::shell {

struct CodedItem {
  int code;
  const char* text;  // LangText or a plain text
};

std::span<const CodedItem> BikeItems();             // ComboBoxBike, byte 140
std::span<const CodedItem> SynchroItems();          // ComboBoxSynchro, byte 154
std::span<const CodedItem> IgnitionsPerRevItems();  // ComboBoxNasobekPalcu, byte 157
std::span<const CodedItem> FourStrokeItems();       // ComboBoxFourStrokeIgn, byte 166
std::span<const CodedItem> SynchPosItems();         // ComboBoxSynchPos, byte 388
std::span<const CodedItem> PolarityItems();         // radio index 0 Plus, 1 Minus, 2 Auto

// Byte 152 values shown as texts instead of a number.
inline constexpr int kTachoPickup1 = -1;
inline constexpr int kTachoPickup2 = -2;
inline constexpr const char* kTachoPickup1Text = "pickup 1";
inline constexpr const char* kTachoPickup2Text = "pickup 2";
// Byte 152 from this value on hides the tachometer correction.
inline constexpr int kTachoCorrectionHiddenFrom = 240;

// The lobe controls of one channel as the page shows them.
struct LobeChannel {
  int maxLobe = 0;
  int startLobe = 0;
  bool maxEdge = false;
  bool startEdge = false;
  bool maxPickup = false;
  bool startPickup = false;
  bool secondTurn = false;
  bool operator==(const LobeChannel&) const = default;
};
using LobeChannels = std::array<LobeChannel, settings::kChannels>;

// Image -> controls (the method byte decides the encoding; methods 8 and 14
// show every "2nd Edge" box like channel 1's maximum-advance box).
LobeChannels LoadLobes(const settings::SettingsImage& img);
// Controls -> lobe bytes and byte 390, with the method already in byte 154.
void StoreLobes(settings::SettingsImage& img, const LobeChannels& ch);

// Visible and enabled states of the page's controls for an image. Names are
// the controls' names; an edit box of a spin field is "Edit...", its arrows
// "UpDown...". -1: left as it is.
struct ControlState {
  std::string name;
  int8_t visible = -1;
  int8_t enabled = -1;
};
std::vector<ControlState> BikeControlStates(const settings::SettingsImage& img);
// "Revolutions with collective ignitions" for method 10, else "...without ignition".
const char* RevWoIgnitionText(int method);

// Texts of the unit's 150-byte information block.
struct UnitInfoTexts {
  std::string name;  // fixed width 30
  std::string date;
  std::string time;
  std::string version;
  std::string serial;
  std::string lastUpdate;
  std::string freeText;
};
UnitInfoTexts FormatUnitInfo(std::span<const uint8_t, 150> info);
// The month text of a date's month byte (" 1".."12", else "00").
const char* MonthText(uint8_t monthByte);

}  // namespace ravset::shell
