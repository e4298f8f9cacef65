// The live block decoded for display: one record per monitor label (text in the current
// language, background colour, visible, enabled), the two gauges, and the plain numbers that
// the command-line tool and the recorder print. Pure functions of the block and the settings
// image; the window only shows what they return.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/LiveLayout.h"
#include "settings/SettingsImage.h"

namespace ravset::monitor {

inline constexpr int kLive151 = settings::kLiveBlockLen + 1;  // byte 0 unused
using LiveBlock = std::array<uint8_t, kLive151>;

// The monitor labels, in the order of decoding.
enum LiveLabelId : int {
  LblRpm,
  LblSensor,
  LblPickup1,
  LblPickup2,
  LblSupply,
  LblAdvance1,
  LblAdvance2,
  LblAdvance3,
  LblAdvance4,
  LblKillSwitch,
  LblBlocking,
  LblClutch,
  LblRetard,
  LblSecondAdvance,
  LblTachoLambda,
  LblStartLimiter,
  LblLimiter,
  LblDataError,
  LblTest1,                 // 5 test values
  LblProp1 = LblTest1 + 5,  // 5 proprietary values
  LblInput0 = LblProp1 + 5,
  LblInput1,
  LblInputA1,  // inputs 1..4 of the four-input byte
  LblProgrammings = LblInputA1 + 4,
  LblServo,
  LblPowerOut1,  // 4 power outputs
  LblHourMeter = LblPowerOut1 + 4,
  LblOvervoltages,
  LblSelftest,
  LiveLabelCount
};

struct LiveLabel {
  char text[160] = {};
  uint32_t back = 0;  // 0x00BBGGRR or a theme colour (settings/Colours.h)
  bool visible = true;
  bool enabled = true;
};

struct LiveGauge {
  int value = 0;
  int maximum = 100;
  uint32_t colour = 0;
};

// How many of `width` pixels a gauge fills at `value` of `maximum` (0 without a range).
constexpr int GaugeFillWidth(int value, int maximum, int width) {
  if (maximum <= 0 || value <= 0 || width <= 0) return 0;
  if (value >= maximum) return width;
  return static_cast<int>(static_cast<long long>(value) * width / maximum);
}

// The plain numbers of one block (the command-line and recording columns).
struct LiveValues {
  bool valid = false;
  unsigned rpm = 0;
  bool advanceBase[2] = {};  // raw 0: the base advance, no number
  int advance[2] = {};       // degrees
  unsigned maxAdvance[2] = {};
  bool pressureSensor = false;
  unsigned load = 0;  // % or kPa
  unsigned sensorMv = 0;
  unsigned supplyMv = 0;
  unsigned outputs = 0;  // bit i: output i + 1 on
  unsigned servoActualMv = 0;
  unsigned servoDesiredMv = 0;
  unsigned saveCountdown = 0;
  unsigned programmings = 0;
  uint32_t minutes = 0;  // hour meter or time since the last overvoltage
};

// The pick-up stream a block announces (mode 0: none).
struct StreamAnnouncement {
  uint8_t mode = 0;
  uint16_t count = 0;
  uint8_t xorCheck = 0;
  uint8_t sumCheck = 0;
  uint8_t spanCode = 0;
};

// Everything the window shows of one block.
struct LiveDisplay {
  std::array<LiveLabel, LiveLabelCount> labels{};
  LiveGauge rpmGauge;
  LiveGauge sensorGauge;
  LiveValues values;
  StreamAnnouncement stream;
  // Hour meter and last overvoltage, kept from the blocks that carried them.
  bool hourMeterKnown = false;
  uint32_t hourMeterMinutes = 0;
  bool lastOvervoltageKnown = false;
  uint32_t lastOvervoltageMinutes = 0;
};

// Options of the decoding that come from the window.
struct DecodeOptions {
  std::array<bool, 5> propSigned{};  // CheckBoxPropMon1..5
  int language = -1;                 // -1: the current language
};

// The control name and the caption (three-language text, the accessible name) of a label.
std::string_view LabelObjectName(int id);
std::string_view LabelCaption(int id);

uint16_t LiveWord(const uint8_t* live151, int k);
LiveValues DecodeValues(const uint8_t* live151);

// Decodes a block into `out` (null block: no live data, every label in its "---" form); keeps
// out's hour meter state between calls. Leaves LblSelftest to the self-test.
void DecodeLive(const uint8_t* live151, const settings::SettingsImage& image,
                const DecodeOptions& options, LiveDisplay* out);

// The caption of a power output's test button: "Power out 1 - Fuel pump".
void PowerOutButtonCaption(int output, const uint8_t* live151, const settings::SettingsImage& image,
                           int language, char* out, size_t size);

// The columns of a live block as text, for spreadsheets: the header (no time column) and one
// row; returns the row's length.
std::string_view LiveCsvHeader();
int FormatLiveCsv(const LiveValues& v, char* out, size_t size);

}  // namespace ravset::monitor
