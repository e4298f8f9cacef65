#include "sim/LiveModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "settings/Defaults.h"
#include "settings/Layout.h"
#include "settings/SettingsImage.h"

namespace ravset::sim {

namespace st = ravset::settings;

namespace {

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Measurement noise in -span..span, fixed for one seed, quantity and 55 ms slot.
int Noise(const LiveInputs& in, uint64_t quantity, int span) {
  const uint64_t slot = in.now_ns / 55'000'000ull;
  const uint64_t h = Mix(Mix(in.seed) ^ Mix(quantity * 0x100000001B3ull) ^ slot);
  return static_cast<int>(h % static_cast<uint64_t>(2 * span + 1)) - span;
}

void PutWord(LiveBytes* lb, int k, int v) {
  const auto u = static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF));
  (*lb)[2 * k] = static_cast<uint8_t>(u & 0xFF);
  (*lb)[2 * k + 1] = static_cast<uint8_t>(u >> 8);
}

uint8_t SettingsByte(const LiveInputs& in, int off) {
  return in.settings != nullptr && off >= 0 && off < kSettingsLength ? (*in.settings)[off] : 0;
}

// A ride that repeats every 24 s after a 2 s start: idle, three gears up to
// high speed, rolling off, idle again. Throttle in percent.
struct RidePoint {
  double rpm;
  double throttle;
};

RidePoint Ride(double run_s) {
  if (run_s < 2.0) return {300.0 + 500.0 * run_s, 2.0};
  const double p = std::fmod(run_s - 2.0, 24.0);
  if (p < 4.0) return {1300.0, 1.0};
  if (p < 12.0) {
    const double g = (p - 4.0) / (8.0 / 3.0);  // 0..3, one unit per gear
    const int gear = std::min(2, static_cast<int>(g));
    const double in_gear = g - gear;
    const double from = gear == 0 ? 1300.0 : 5200.0;
    return {from + (9400.0 - from) * in_gear, 65.0 + 35.0 * in_gear};
  }
  if (p < 18.0) return {9400.0 - (9400.0 - 1300.0) * (p - 12.0) / 6.0, 3.0};
  return {1300.0, 1.0};
}

int AdvanceAt(double rpm, double throttle) {
  const double a = 8.0 + 27.0 * std::min(1.0, rpm / 6000.0) - throttle * 0.06;
  return static_cast<int>(std::lround(std::clamp(a, 0.0, 60.0)));
}

}  // namespace

bool ParseSelftestFault(const char* text, SelftestFault* out) {
  for (int i = 0; text != nullptr && i < kSelftestFaults; ++i) {
    if (std::strcmp(text, SelftestFaultName(static_cast<SelftestFault>(i))) == 0) {
      *out = static_cast<SelftestFault>(i);
      return true;
    }
  }
  return false;
}

const char* SelftestFaultName(SelftestFault fault) {
  static constexpr const char* kNames[kSelftestFaults] = {
      "none", "servo", "tacho", "pickup1", "pickup2", "powerout1", "in0", "in1", "advance"};
  const int i = static_cast<int>(fault);
  return i >= 0 && i < kSelftestFaults ? kNames[i] : "?";
}

int EngineRpm(const LiveInputs& in) {
  if (in.speed_test) {
    const int set = SettingsByte(in, st::AdrbTestRpm) * 100;
    const int test = set > 0 ? set : 3000;
    // A tacho that reads 5 % high.
    return in.selftest_fault == SelftestFault::Tacho ? test + test / 20 : test;
  }
  if (!in.running) return 0;
  const RidePoint r = Ride(static_cast<double>(in.run_ns) * 1e-9);
  int rpm = static_cast<int>(std::lround(r.rpm)) + Noise(in, 1, 20);
  const int limiter = SettingsByte(in, st::AdrbLimiter) * 100;
  if (limiter > 0) rpm = std::min(rpm, limiter);
  return std::max(rpm, 1);
}

void BuildLiveBlock(const LiveInputs& in, LiveBytes* lb) {
  lb->fill(0);
  const int rpm = EngineRpm(in);
  const bool turning = rpm > 0;
  const RidePoint ride =
      in.running ? Ride(static_cast<double>(in.run_ns) * 1e-9) : RidePoint{0.0, 0.0};
  const int throttle =
      std::clamp(static_cast<int>(std::lround(ride.throttle)) + Noise(in, 2, 1), 0, 100);
  const int limiter = SettingsByte(in, st::AdrbLimiter) * 100;

  (*lb)[LiveBike] = SettingsByte(in, st::AdrbBike);
  PutWord(lb, LiveRpm, rpm);
  const bool pressure = SettingsByte(in, st::AdrbLoadSensor) == 2;
  (*lb)[LiveSensorKind] = pressure ? 2 : 1;
  const SelftestFault fault =
      in.speed_test || in.output_tests ? in.selftest_fault : SelftestFault::None;
  if ((in.output_tests & 1) && fault != SelftestFault::Powerout1) {
    // Output 1 under test pulls the sensor line to half the supply.
    PutWord(lb, LiveSensorMv, 2500 + Noise(in, 3, 20));
  } else if (!in.running) {
    // Engine still: output 1 idles and holds the line near 5 V.
    PutWord(lb, LiveSensorMv, 4985 + Noise(in, 3, 10));
  } else {
    PutWord(lb, LiveSensorMv, 500 + 40 * throttle + Noise(in, 3, 15));
  }
  PutWord(lb, LiveLoad, pressure ? 30 + (throttle * 70) / 100 : throttle);
  PutWord(lb, LiveSupplyMv, (turning ? 13900 : 12600) + Noise(in, 4, 120));

  int servo_pct = turning ? std::clamp(rpm / 100, 0, 100) : 0;
  if (in.servo_test > 0) servo_pct = 100;
  if (in.servo_test < 0) servo_pct = 0;
  const int servo_actual = std::max(0, servo_pct - 2);
  PutWord(lb, LiveServoActualMv, 800 + 30 * servo_actual);
  PutWord(lb, LiveServoDesiredMv, 800 + 30 * servo_pct);
  (*lb)[LiveServoActualPct] = static_cast<uint8_t>(servo_actual);
  (*lb)[LiveServoDesiredPct] = static_cast<uint8_t>(servo_pct);

  PutWord(lb, LiveProgrammings, in.programmings);
  PutWord(lb, LiveSaveCountdown, in.save_countdown);
  // The speed test measures the advance of both channels at the test speed.
  const int max_adv = in.speed_test && fault != SelftestFault::Advance ? 188 : 36;
  PutWord(lb, LiveMaxAdvance1, max_adv);
  PutWord(lb, LiveMaxAdvance2, max_adv);
  if (turning && !in.speed_test) {
    const int adv = AdvanceAt(rpm, throttle);
    (*lb)[LiveAdvance1] = static_cast<uint8_t>(100 + adv);
    (*lb)[LiveAdvance2] = static_cast<uint8_t>(100 + adv);
  }

  // Hour meter: minutes of engine time, carried on from the unit's history.
  const uint32_t minutes = 18 * 60 + 25 + static_cast<uint32_t>(in.now_ns / 60'000'000'000ull);
  PutWord(lb, LiveMinutes, static_cast<int>(minutes & 0xFFFF));
  (*lb)[LiveMinutesHigh] = static_cast<uint8_t>((minutes >> 16) & 0xFF);

  PutWord(lb, LiveTestFirst + 0, rpm / 10);
  PutWord(lb, LiveTestFirst + 1, throttle * 10);
  PutWord(lb, LiveTestFirst + 2, 200 + Noise(in, 5, 30));
  PutWord(lb, LiveTestFirst + 3, in.test_event);
  PutWord(lb, LiveTestFirst + 4, in.test_events);
  // Test values 6..10 show the free parameters of the settings.
  for (int i = 0; i < 5; ++i) {
    const int w = st::AdrwProprietary(i);
    PutWord(lb, LiveTestFirst + 5 + i,
            SettingsByte(in, 2 * w) | (SettingsByte(in, 2 * w + 1) << 8));
  }
  PutWord(lb, LiveOvervoltages, 2);

  uint8_t outputs = in.output_tests & 0x0F;
  if (turning) outputs |= 0x01;                      // fuel pump
  if (rpm > 8500) outputs |= 0x02;                   // shift light
  if (rpm > 7000 && throttle > 70) outputs |= 0x04;  // power jet
  (*lb)[LiveOutputs] = outputs;
  (*lb)[LiveOutputFunctionFirst + 0] = 1;
  (*lb)[LiveOutputFunctionFirst + 1] = 2;
  (*lb)[LiveOutputFunctionFirst + 2] = 3;

  (*lb)[LivePickupSystem] = SettingsByte(in, st::AdrbSyncMethod);
  (*lb)[LiveChannels] = SettingsByte(in, st::AdrbOutputs);
  // Inputs 1..4 valid; input 1 (neutral switch) closed at idle.
  (*lb)[LiveInputs4] = static_cast<uint8_t>(0x10 | (turning && rpm < 1500 ? 0x01 : 0x00));

  uint8_t pickups = 0;
  if (turning) pickups |= 0x03;
  if (fault == SelftestFault::Pickup1) pickups &= ~0x01;
  if (fault == SelftestFault::Pickup2) pickups &= ~0x02;
  if (SettingsByte(in, st::AdrbInputPolarity1) == 1) pickups |= 0x10;
  if (SettingsByte(in, st::AdrbInputPolarity2) == 1) pickups |= 0x20;
  (*lb)[LivePickups] = pickups;
  (*lb)[LiveFunctions] = 0;
  // Power output 2 feeds inputs 0 and 1 during its test.
  uint8_t levels = (in.output_tests & 2) ? 0x03 : 0x00;
  if (fault == SelftestFault::Input0) levels &= ~0x01;
  if (fault == SelftestFault::Input1) levels &= ~0x02;
  (*lb)[LiveInputLevels] = levels;
  (*lb)[LiveEnabled] = 0x05;                                        // kill switch and quickshift
  (*lb)[LiveErrors] = fault == SelftestFault::Servo ? 0x00 : 0x10;  // servo in order
  uint8_t status = 0x30;  // servo in percent, servo enabled
  if (limiter > 0 && rpm >= limiter) status |= 0x01;
  if (!turning) status |= 0x04;  // start limiter ready
  (*lb)[LiveStatus] = status;

  (*lb)[LiveSub] = in.sub;
  (*lb)[LiveCode] = static_cast<uint8_t>(in.code & 0xFF);
}

namespace {

// One change of the unit's inputs or outputs within an engine cycle.
struct StreamEdge {
  double angle;     // degrees from the revolution's reference
  uint32_t p1, p2;  // level after the edge: 0, 1, or 2 for unchanged
  uint32_t ign;     // channel bits
};

// The edges of one revolution as the unit's settings describe the rotor and the coils.
int RevolutionEdges(const LiveInputs& in, const LiveBytes& lb, int rev, StreamEdge* e, int max) {
  const int method = SettingsByte(in, st::AdrbSyncMethod);
  const int lobes = std::clamp<int>(SettingsByte(in, st::AdrbLobeCount), 1, 120);
  int missing = (method == 3 || method == 4) ? 1 : (method == 8 || method == 14) ? 2 : 0;
  if (lobes < 3) missing = 0;
  const double slot = 360.0 / (lobes + missing);
  const double width = std::min(20.0, 0.45 * slot);
  const int ipr = SettingsByte(in, st::AdrbIgnitionsPerRev);
  const int channels = std::clamp<int>(lb[LiveChannels], 1, 4);
  int n = 0;
  auto add = [&](double angle, uint32_t p1, uint32_t p2, uint32_t ign) {
    if (n < max) e[n++] = {angle, p1, p2, ign};
  };
  // Crank pick-up: a gap of `missing` lobes before the reference lobe at 0 degrees.
  for (int k = 0; k < lobes; ++k) {
    add(k * slot, 1, 2, 0);
    add(k * slot + width, 0, 2, 0);
  }
  // Second pick-up: on the camshaft (one lobe in two revolutions) when the unit fires once per
  // two revolutions, else a second crank pick-up half a turn on.
  if (ipr == 0) {
    if (rev % 2 == 0) {
      add(300, 2, 1, 0);
      add(330, 2, 0, 0);
    }
  } else {
    add(180, 2, 1, 0);
    add(180 + width, 2, 0, 0);
  }
  // Ignitions before their reference by the advance of their channel.
  const int per_cycle = ipr == 0 ? channels : std::clamp(ipr, 1, 4);
  const double cycle = ipr == 0 ? 720.0 : 360.0;
  for (int j = 0; j < per_cycle; ++j) {
    const int ch = j % channels;
    const int adv_byte = lb[ch == 0 ? LiveAdvance1 : LiveAdvance2];
    const double advance = adv_byte ? adv_byte - 100 : 10;
    double at = j * cycle / per_cycle - advance - rev * 360.0;
    at = std::fmod(at, cycle);
    if (at < 0) at += cycle;
    if (at < 360.0) add(at, 2, 2, 1u << ch);
  }
  std::sort(e, e + n, [](const StreamEdge& a, const StreamEdge& b) { return a.angle < b.angle; });
  return n;
}

}  // namespace

uint8_t PickupStreamMode(const LiveInputs& in) {
  // The unit finds its reference only after a few turns of the starter.
  return in.run_ns < kUnsynchronizedNs ? 2 : 1;
}

size_t BuildPickupStream(const LiveInputs& in, const LiveBytes& lb, std::span<uint8_t> out) {
  const int rpm_start = LiveWordAt(lb, LiveRpm);
  if (rpm_start <= 0) return 0;
  constexpr int kRevolutions = 5;  // four counter changes and a little more
  constexpr double kCountNs = 400.0;
  // The speed moves on towards what the engine model reaches by the stream's end.
  LiveInputs later = in;
  const uint64_t span_ns = static_cast<uint64_t>(kRevolutions * 60e9 / rpm_start);
  later.now_ns += span_ns;
  later.run_ns += span_ns;
  const int rpm_end = std::max(1, EngineRpm(later));

  size_t n = 0;
  uint32_t p1 = 0, p2 = 0;
  double t = static_cast<double>(in.now_ns % (1ull << 40)) / kCountNs;  // counts
  auto put = [&](double counts, uint32_t step, uint32_t ign) {
    if (n + 4 > out.size()) return;
    const auto ts = static_cast<uint32_t>(static_cast<uint64_t>(counts) & 0xFFFFFF);
    const uint32_t w = ts | ((step & 3u) << 24) | (p1 << 26) | (p2 << 27) | (ign << 28);
    for (int b = 0; b < 4; ++b) out[n++] = static_cast<uint8_t>(w >> (8 * b));
  };
  StreamEdge edges[300];
  uint64_t jitter = Mix(in.seed ^ in.now_ns);
  for (int rev = 0; rev < kRevolutions; ++rev) {
    const double rpm = rpm_start + (rpm_end - rpm_start) * (rev + 0.5) / kRevolutions;
    const double counts_per_degree = 60e9 / rpm / 360.0 / kCountNs;
    const int count = RevolutionEdges(in, lb, rev, edges, static_cast<int>(std::size(edges)));
    bool reference_sent = false;
    double last = 0;
    for (int i = 0; i < count; ++i) {
      const StreamEdge& e = edges[i];
      if (e.p1 != 2) p1 = e.p1;
      if (e.p2 != 2) p2 = e.p2;
      // The counter steps with the reference lobe; its word carries the step. Jitter never
      // puts a word before the one the unit saw first.
      jitter = Mix(jitter);
      const double wobble = (static_cast<double>(jitter % 2001) - 1000.0) * 1.5e-4;  // +-0.15 deg
      const double angle = e.angle == 0 ? 0 : std::max(last + 0.01, e.angle + wobble);
      last = angle;
      if (e.angle == 0) reference_sent = true;
      put(t + angle * counts_per_degree, static_cast<uint32_t>(rev), e.ign);
    }
    if (!reference_sent) put(t, static_cast<uint32_t>(rev), 0);
    t += 360.0 * counts_per_degree;
  }
  put(t, kRevolutions, 0);
  return n;
}

void AnnouncePickupStream(std::span<const uint8_t> stream, uint8_t mode, LiveBytes* lb) {
  uint8_t x = 0, sum = 0;
  for (uint8_t b : stream) {
    x ^= b;
    sum = static_cast<uint8_t>(sum + b);
  }
  (*lb)[LivePickupMode] = stream.empty() ? 0 : mode;
  PutWord(lb, LivePickupCount, static_cast<int>(stream.size()));
  (*lb)[LivePickupXor] = stream.empty() ? 0 : x;
  (*lb)[LivePickupSum] = stream.empty() ? 0 : sum;
  (*lb)[LivePickupSpan] = stream.empty() ? 0 : 1;  // one counter step per revolution
}

void BuildInfoBlock(uint32_t seed, uint16_t code, uint8_t sub, InfoBytes* info) {
  info->fill(0);
  auto& b = *info;
  // Short name "VDI" 12, and the long name that replaces it.
  b[0] = 'V';
  b[1] = 'D';
  b[2] = 'I';
  b[3] = 12;
  // Firmware build: 14 Jun 2024 09:41 (month code = sum of the letters of "Jun").
  b[4] = 14;
  b[5] = static_cast<uint8_t>(('J' + 'u' + 'n') & 0xFF);
  b[6] = 24;
  b[7] = 9;
  b[8] = 41;
  b[10] = static_cast<uint8_t>(code & 0xFF);
  b[11] = sub;
  const char long_name[] = "Velmotra VDI-12";  // 15 characters
  std::memcpy(&b[16], long_name, 15);
  // Firmware version 24.06.14, variant 'B', release build (bit 7).
  b[31] = static_cast<uint8_t>('B' | 0x80);
  b[32] = 14;
  b[33] = 6;
  b[34] = 24;
  // Last update: 2024-09-02 10:00:00 UTC.
  const uint32_t updated = 1725271200u;
  for (int i = 0; i < 4; ++i) b[35 + i] = static_cast<uint8_t>((updated >> (8 * i)) & 0xFF);
  // Serial number: production date 24-06-14, line 1, piece from the seed.
  const uint64_t h = Mix(seed);
  b[39] = static_cast<uint8_t>(h & 0xFF);
  b[40] = static_cast<uint8_t>(100 + (h >> 8) % 150);
  b[41] = static_cast<uint8_t>((h >> 16) % 60);
  b[42] = static_cast<uint8_t>((h >> 24) % 24);
  b[43] = 1;
  b[44] = 14;
  b[45] = 6;
  b[46] = 24;
  const char free_text[] = "bench unit";
  std::memcpy(&b[47], free_text, sizeof free_text - 1);
  const char free_text2[] = "simulated";
  std::memcpy(&b[47 + sizeof free_text], free_text2, sizeof free_text2 - 1);
}

SettingsBytes DefaultUnitSettings() {
  // A unit fresh from the factory holds the program's defaults for every group.
  st::SettingsImage img;
  st::DefaultsContext ctx;
  st::ResetToDefaults(img, -1, ctx);
  return img.bytes();
}

}  // namespace ravset::sim
