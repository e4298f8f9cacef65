// What the simulated unit reports about itself: its information block, the
// live block of a running engine and the raw pick-up stream. Everything is a
// function of the seed and the unit's time, so a run can be repeated exactly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/Layout.h"
#include "settings/LiveLayout.h"

namespace ravset::sim {

inline constexpr int kSettingsLength = settings::RS_LEN_EXE;
inline constexpr int kInfoLength = 150;
inline constexpr int kLiveLength = 150;
inline constexpr int kUnitCode = 105;
inline constexpr int kUnitSub = 0;
// The type another unit on the line claims to be (a table type that this
// program does not serve).
inline constexpr int kOtherUnitCode = 3;
// Longest pick-up stream the unit sends after one live block (the PC takes below 15000).
inline constexpr size_t kPickupStreamMax = 14996;
// How long after the engine starts turning the unit reports its captures unsynchronized.
inline constexpr uint64_t kUnsynchronizedNs = 1'500'000'000ull;

using SettingsBytes = std::array<uint8_t, kSettingsLength>;
// Byte n is byte n of the answer frame, n = 1..150; byte 0 is unused.
using LiveBytes = std::array<uint8_t, kLiveLength + 1>;
using InfoBytes = std::array<uint8_t, kInfoLength>;

// Places of the live block that the unit fills (word indexes and byte
// offsets), as the monitor reads them.
enum LiveWord : int {
  LiveRpm = settings::MonwRpm,
  LiveSensorMv = settings::MonwSensorVoltage,
  LiveLoad = settings::MonwLoad,
  LiveSupplyMv = settings::MonwSupply,
  LiveServoActualMv = settings::MonwServoActual,
  LiveServoDesiredMv = settings::MonwServoDesired,
  LiveProgrammings = settings::MonwProgrammings,
  LiveSaveCountdown = settings::MonwSaveCountdown,
  LiveMaxAdvance1 = settings::MonwAdvanceMax1,
  LiveMaxAdvance2 = settings::MonwAdvanceMax2,
  LiveMinutes = settings::MonwTimeMinutes,
  LiveTestFirst = settings::MonwTestFirst,
  LiveOvervoltages = settings::MonwOvervoltages,
  LivePickupCount = settings::MonwPickupStreamCount,
};
enum LiveByte : int {
  LiveBike = settings::MonbBike,
  LiveSensorKind = settings::MonbSensorKind,
  LiveAdvance1 = settings::MonbAdvance1,
  LiveAdvance2 = settings::MonbAdvance2,
  LiveOutputs = settings::MonbOutputStates,
  LiveOutputFunctionFirst = settings::MonbOutputFunctionFirst,
  LiveMinutesHigh = settings::MonbTimeHigh,
  LiveServoActualPct = settings::MonbServoActualPerc,
  LiveServoDesiredPct = settings::MonbServoDesiredPerc,
  LivePickupSystem = settings::MonbPickupSystem,
  LiveChannels = settings::MonbChannels,
  LiveInputs4 = settings::MonbInputs,
  LivePickupMode = settings::MonbStreamMode,
  LivePickupXor = settings::MonbStreamXor,
  LivePickupSum = settings::MonbStreamSum,
  LivePickupSpan = settings::MonbSpanCode,
  LivePickups = settings::MonbPickupStatus,
  LiveFunctions = settings::MonbFunctionsActive,
  LiveInputLevels = settings::MonbInputStates,
  LiveEnabled = settings::MonbFunctionsEnabled,
  LiveErrors = settings::MonbErrors,
  LiveStatus = settings::MonbStatus,
  LiveSub = settings::MonbSubVersion,
  LiveCode = settings::MonbUnitType,
};

inline uint16_t LiveWordAt(const LiveBytes& lb, int k) {
  return static_cast<uint16_t>(lb[2 * k] | (lb[2 * k + 1] << 8));
}

// How long the engine stays still after a restart of the unit, so that a
// self-test that restarts the unit sees the engine stopped.
inline constexpr uint64_t kEngineOffAfterRestartNs = 20'000'000'000ull;
// How long an output or speed test runs after the request asks for it.
inline constexpr uint64_t kSelfTestNs = 5'000'000'000ull;

// One reaction the unit leaves out while its tests run, so that the PC's self-test fails.
enum class SelftestFault : int {
  None,
  Servo,
  Tacho,
  Pickup1,
  Pickup2,
  Powerout1,
  Input0,
  Input1,
  Advance
};
inline constexpr int kSelftestFaults = static_cast<int>(SelftestFault::Advance) + 1;
// "none", "servo", "tacho", "pickup1", "pickup2", "powerout1", "in0", "in1", "advance".
bool ParseSelftestFault(const char* text, SelftestFault* out);
const char* SelftestFaultName(SelftestFault fault);

struct LiveInputs {
  uint32_t seed = 1;
  uint64_t now_ns = 0;       // unit time
  bool running = false;      // engine turning
  uint64_t run_ns = 0;       // how long it has been turning
  uint8_t output_tests = 0;  // bit i: output i + 1 under test
  bool speed_test = false;   // engine speed test: the test speed, the test advance
  SelftestFault selftest_fault = SelftestFault::None;
  uint16_t test_event = 0;   // the last ignition test or calibration (test value 4)
  uint16_t test_events = 0;  // how many there were (test value 5)
  int servo_test = 0;        // +1 / -1 while the servo test buttons act
  uint16_t save_countdown = 0;
  uint16_t programmings = 0;
  uint16_t code = kUnitCode;
  uint8_t sub = kUnitSub;
  const SettingsBytes* settings = nullptr;
};

// Engine speed the unit measures at that moment.
int EngineRpm(const LiveInputs& in);
void BuildLiveBlock(const LiveInputs& in, LiveBytes* lb);

// Fills the capture words of five revolutions into out (a multiple of 4 bytes): pick-up 1
// with the settings' lobes (and the gap of a missing-lobe rotor), pick-up 2 on the camshaft
// or half a turn on, the ignitions of each coil before its reference by the block's advance,
// a little jitter, and a speed that moves from the block's towards the engine model's.
// Returns the byte count, 0 when the engine stands.
size_t BuildPickupStream(const LiveInputs& in, const LiveBytes& lb, std::span<uint8_t> out);
// 1 synchronized, 2 not yet (just after the engine started).
uint8_t PickupStreamMode(const LiveInputs& in);
// Announces a stream of these bytes in the live block (mode, count, checks, span).
void AnnouncePickupStream(std::span<const uint8_t> stream, uint8_t mode, LiveBytes* lb);

void BuildInfoBlock(uint32_t seed, uint16_t code, uint8_t sub, InfoBytes* info);

// Factory settings of the unit when it is given none.
SettingsBytes DefaultUnitSettings();

}  // namespace ravset::sim
