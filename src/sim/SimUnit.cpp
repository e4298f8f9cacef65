/*
 * Simulates the unit's end of the serial line on its own clock. Receive stamps each incoming byte
 * with the time it would finish arriving at the unit's baud rate. Advance then feeds bytes whose
 * time has come through Settle and the RequestReceiver into Handle, which rolls faults and answers
 * through HandleBlock or HandleAddressed. Answers pass Answer, which damages or delays them, and
 * Enqueue, which schedules them as timed segments; Transmit hands out only the bytes on the line
 * by then. Times arrive in microseconds and are kept in nanoseconds.
 */
#include "sim/SimUnit.h"

#include <algorithm>
#include <cstring>

namespace ravset::sim {

namespace {

constexpr uint64_t kGapLimitNs = 20'000'000;  // pause that ends a frame under way
constexpr uint64_t kServoTestNs = 2'000'000'000ull;
constexpr uint16_t kHardware = 0x21;
constexpr char kUnitName[] = "Velmotra IGN";
// Command words of the addressed family that HandleAddressed answers; any other command gets no
// answer.
constexpr uint16_t kCmdIdentify = 0xFEEE;
constexpr uint16_t kCmdRead = 0x7010;
constexpr uint16_t kCmdReadInfo = 0x701F;
constexpr uint16_t kCmdWrite = 0x7020;
constexpr uint16_t kCmdExchange = 0x7050;
constexpr uint16_t kCmdReset = 0xF000;
// The reset command is acted on only when its address field holds this value.
constexpr uint16_t kResetAddress = 1600;
constexpr uint16_t kCmdShortAnswer = 0xFFFF;
// Test value 4 names the last ignition test (channel 1..4) or calibration.
constexpr uint16_t kEventDwellCalibration = 11;
constexpr uint16_t kEventSpaCalibration = 12;
// The stream follows the block that carries the last byte of its announcement.
constexpr int kAnnounceEnd = LivePickupSpan - 1;  // address in the exchanged block

constexpr const char* kFaultNames[kFaultKinds] = {"drop", "corrupt",   "delay",  "silent",
                                                  "echo", "othertype", "unplug", "capture"};

// SplitMix64 finaliser, used here only to spread the seed into the first dice state.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

int Ceil(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

bool ValidateConfig(const SimConfig& config, std::string* error) {
  Protocol p;
  if (!ParseProtocol(config.protocol.c_str(), &p)) {
    if (error)
      *error =
          "unknown protocol '" + config.protocol + "' (ign150, ign100, ign50, ign300, wcom, wcoms)";
    return false;
  }
  if (config.baud != 0 && (config.baud < 50 || config.baud > 4'000'000)) {
    if (error) *error = "baud rate out of range (50..4000000): " + std::to_string(config.baud);
    return false;
  }
  return true;
}

bool ParseFaultKind(const char* text, FaultKind* out) {
  if (text == nullptr) return false;
  for (int i = 0; i < kFaultKinds; ++i) {
    if (std::strcmp(text, kFaultNames[i]) == 0) {
      *out = static_cast<FaultKind>(i);
      return true;
    }
  }
  return false;
}

const char* FaultKindName(FaultKind kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < kFaultKinds ? kFaultNames[i] : "?";
}

SimUnit::SimUnit(const SimConfig& config) : receiver_(Protocol::Ign150, kGapLimitNs) {
  if (!ParseProtocol(config.protocol.c_str(), &protocol_)) protocol_ = Protocol::Ign150;
  baud_ = config.baud != 0 && config.baud >= 50 ? config.baud : DefaultBaud(protocol_);
  // Ten bit times per byte, rounded up in nanoseconds: at 57600 baud 10^10 / 57600 = 173611.1, so
  // 173612 ns.
  byte_ns_ = (10'000'000'000ull + baud_ - 1) / baud_;
  seed_ = config.seed;
  selftest_fault_ = config.selftest_fault;
  pickup_gap_ns_ = static_cast<uint64_t>(config.pickup_gap_ms) * 1'000'000ull;
  settings_ = config.settings ? *config.settings : DefaultUnitSettings();
  BuildInfoBlock(seed_, kUnitCode, kUnitSub, &info_);
  BuildInfoBlock(seed_, kOtherUnitCode, kUnitSub, &other_info_);
  // The receiver built in the initialiser list uses Ign150 until this line replaces it with one
  // for the configured protocol.
  receiver_ = RequestReceiver(protocol_, kGapLimitNs);
  // Setting the low bit keeps the xorshift state nonzero; a zero state would stay zero forever.
  dice_ = Mix(0xD1CEull ^ (static_cast<uint64_t>(seed_) << 17)) | 1;
}

void SimUnit::SetFault(FaultKind kind, double rate) {
  const int i = static_cast<int>(kind);
  if (i < 0 || i >= kFaultKinds) return;
  if (!(rate > 0.0)) rate = 0.0;  // also catches NaN
  rate_[i] = std::min(rate, 1.0);
  // A full unplug rate unplugs at once and clears the line; a rate of 0 plugs back in and cancels
  // a vanishing under way; rates in between act only per answer.
  if (kind == FaultKind::Unplug) {
    if (rate_[i] >= 1.0) {
      unplugged_ = true;
      LineReset();
    } else if (rate_[i] == 0.0) {
      unplugged_ = false;
      unplug_pending_ = false;
    }
  }
}

void SimUnit::ClearFaults() {
  rate_.fill(0.0);
  unplugged_ = false;
  unplug_pending_ = false;
}

void SimUnit::PlugIn() {
  unplugged_ = false;
  unplug_pending_ = false;
  double& rate = rate_[static_cast<int>(FaultKind::Unplug)];
  // Other fault rates, and an unplug rate below 1, are kept.
  if (rate >= 1.0) rate = 0.0;
  LineReset();
}

double SimUnit::Roll() {
  // xorshift64*: a fixed sequence for one seed.
  dice_ ^= dice_ >> 12;
  dice_ ^= dice_ << 25;
  dice_ ^= dice_ >> 27;
  const uint64_t r = dice_ * 0x2545F4914F6CDD1Dull;
  return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
}

// Drops everything queued in both directions and any half-received frame and marks the live
// snapshot stale; the times each line is busy until are kept.
void SimUnit::LineReset() {
  rx_head_ = rx_count_ = 0;
  tx_head_ = tx_count_ = 0;
  seg_head_ = seg_count_ = 0;
  seg_sent_ = 0;
  receiver_.Reset();
  live_valid_ = false;
}

void SimUnit::Receive(std::span<const uint8_t> bytes, uint64_t now_us) {
  const uint64_t now_ns = now_us * 1000;
  Advance(now_ns);
  // An unplugged unit hears nothing; bytes sent to it are lost, not queued.
  if (unplugged_) return;
  for (uint8_t b : bytes) {
    // Once the ring is full, the rest of this call is dropped too and each byte counted, since
    // nothing drains the ring inside this loop.
    if (rx_count_ == kRxCap) {
      ++rx_overruns_;  // a real receiver overruns the same way
      continue;
    }
    // Each byte ends one byte time after the later of now and the previous byte's end, e.g. three
    // bytes at 57600 baud end at now + 173612, 347224 and 520836 ns.
    const uint64_t arrival = std::max(now_ns, rx_line_free_ns_) + byte_ns_;
    rx_line_free_ns_ = arrival;
    const size_t at = (rx_head_ + rx_count_) % kRxCap;
    rx_bytes_[at] = b;
    rx_time_[at] = arrival;
    ++rx_count_;
  }
}

// Advance runs first so answers to bytes that have arrived by now are queued before the line is
// read.
size_t SimUnit::Transmit(std::span<uint8_t> out, uint64_t now_us) {
  const uint64_t now_ns = now_us * 1000;
  Advance(now_ns);
  size_t n = 0;
  // After a vanishing in the middle of an answer only the bytes sent before
  // it remain queued.
  while (n < out.size() && seg_count_ > 0) {
    Segment& s = seg_[seg_head_];
    if (now_ns < s.start_ns + byte_ns_) break;
    // Whole bytes on the line so far for the head segment, capped at its length: a 10-byte segment
    // started 3.5 byte times ago has 3.
    const size_t on_line = std::min<uint64_t>(s.length, (now_ns - s.start_ns) / byte_ns_);
    if (on_line <= seg_sent_) break;
    const size_t take = std::min(on_line - seg_sent_, out.size() - n);
    for (size_t i = 0; i < take; ++i) {
      out[n++] = tx_bytes_[tx_head_];
      tx_head_ = (tx_head_ + 1) % kTxCap;
      --tx_count_;
    }
    seg_sent_ += take;
    if (seg_sent_ < s.length) break;
    seg_head_ = (seg_head_ + 1) % kSegCap;
    --seg_count_;
    seg_sent_ = 0;
  }
  return n;
}

void SimUnit::Enqueue(std::span<const uint8_t> bytes, uint64_t earliest_ns) {
  if (bytes.empty()) return;
  // All or nothing: an answer that does not fit the byte ring is dropped whole, as is a new
  // segment when the segment ring is full.
  if (tx_count_ + bytes.size() > kTxCap) return;
  const uint64_t start = std::max(earliest_ns, tx_line_free_ns_);
  // An answer starting exactly when the line frees up joins the last segment, so back-to-back
  // answers form one unbroken run.
  const bool joins = seg_count_ > 0 && start == tx_line_free_ns_;
  if (!joins && seg_count_ == kSegCap) return;
  for (uint8_t b : bytes) {
    tx_bytes_[(tx_head_ + tx_count_) % kTxCap] = b;
    ++tx_count_;
  }
  if (joins) {
    seg_[(seg_head_ + seg_count_ - 1) % kSegCap].length += bytes.size();
  } else {
    seg_[(seg_head_ + seg_count_) % kSegCap] = Segment{bytes.size(), start};
    ++seg_count_;
  }
  // The line is busy until the last byte ends; Answer returns this as the answer's end time.
  tx_line_free_ns_ = start + bytes.size() * byte_ns_;
}

// Applies the state changes due by time t; Advance calls it before each received byte and at the
// end, so they act at the exact byte time.
void SimUnit::Settle(uint64_t t) {
  if (unplug_pending_ && t >= unplug_at_ns_) {
    // Gone: nothing more is heard; what was on the line before stays sent.
    unplug_pending_ = false;
    unplugged_ = true;
    rx_head_ = rx_count_ = 0;
    receiver_.Reset();
  }
  if (restart_pending_ && t >= restart_at_ns_) {
    restart_pending_ = false;
    // For kRestartUs after the restart the unit is deaf: Advance discards bytes that arrive then.
    restart_until_ns_ = restart_at_ns_ + kRestartUs * 1000;
    // A restart cuts the spark: the engine stands until it is started again.
    engine_running_ = false;
    engine_off_until_ns_ = restart_at_ns_ + kEngineOffAfterRestartNs;
    output_test_until_ns_.fill(0);
    speed_test_until_ns_ = 0;
    calibration_half_ = 0;
    servo_test_until_ns_ = 0;
    receiver_.Reset();
    live_valid_ = false;
  }
  if (!engine_running_ && t >= engine_off_until_ns_) {
    engine_running_ = true;
    // Run time counts from when the engine was due to start again, not from when this call
    // noticed.
    engine_since_ns_ = engine_off_until_ns_;
  }
  // A write during the countdown pushes its end out in StartSaving, so back-to-back writes count
  // as one programming.
  if (save_pending_ && t >= save_end_ns_) {
    save_pending_ = false;
    ++programmings_;
  }
}

void SimUnit::Advance(uint64_t now_ns) {
  if (!started_) {
    started_ = true;
    boot_ns_ = now_ns;
    engine_since_ns_ = now_ns;
  }
  while (rx_count_ > 0 && rx_time_[rx_head_] <= now_ns) {
    const uint8_t b = rx_bytes_[rx_head_];
    const uint64_t t = rx_time_[rx_head_];
    rx_head_ = (rx_head_ + 1) % kRxCap;
    --rx_count_;
    Settle(t);
    // Once unplugged, Settle has already emptied the receive ring, so the remaining bytes are
    // gone.
    if (unplugged_) break;
    if (rate_[static_cast<int>(FaultKind::Echo)] >= 1.0) {
      // Loop-back: every byte comes straight back, nothing answers.
      Enqueue(std::span<const uint8_t>(&b, 1), t > byte_ns_ ? t - byte_ns_ : 0);
      continue;
    }
    if (t < restart_until_ns_) {
      receiver_.Reset();
      continue;
    }
    if (receiver_.Feed(b, t, &request_)) Handle(request_, t);
  }
  Settle(now_ns);
}

LiveInputs SimUnit::Inputs(uint64_t t) const {
  LiveInputs in;
  in.seed = seed_;
  in.now_ns = t - boot_ns_;
  in.running = engine_running_ && t >= engine_since_ns_;
  in.run_ns = in.running ? t - engine_since_ns_ : 0;
  for (int i = 0; i < 4; ++i)
    if (t < output_test_until_ns_[static_cast<size_t>(i)]) in.output_tests |= 1 << i;
  in.speed_test = t < speed_test_until_ns_;
  in.selftest_fault = selftest_fault_;
  in.test_event = test_event_;
  in.test_events = test_events_;
  in.servo_test = t < servo_test_until_ns_ ? servo_test_dir_ : 0;
  if (save_pending_ && t < save_end_ns_) {
    // Milliseconds left, rounded up and capped at the countdown length, e.g. 1.5 ms left reads as
    // 2.
    const uint64_t left_ms = (save_end_ns_ - t + 999'999) / 1'000'000;
    in.save_countdown = static_cast<uint16_t>(std::min<uint64_t>(left_ms, kSaveCountdownMs));
  }
  in.programmings = programmings_;
  in.code = Code();
  in.sub = kUnitSub;
  in.settings = &settings_;
  return in;
}

LiveBytes SimUnit::LiveBlockAt(uint64_t now_us) {
  const uint64_t now_ns = now_us * 1000;
  Advance(now_ns);
  LiveBytes lb;
  BuildLiveBlock(Inputs(now_ns), &lb);
  return lb;
}

void SimUnit::TakeLiveSnapshot(uint64_t t, bool want_stream) {
  const LiveInputs in = Inputs(t);
  BuildLiveBlock(in, &live_);
  stream_length_ = want_stream ? BuildPickupStream(in, live_, stream_) : 0;
  AnnouncePickupStream(std::span<const uint8_t>(stream_.data(), stream_length_),
                       PickupStreamMode(in), &live_);
  live_valid_ = true;
}

void SimUnit::SendStream(uint64_t answer_end) {
  const double rate = rate_[static_cast<int>(FaultKind::Capture)];
  if (rate > 0.0 && Roll() < rate) {
    // One byte changed on the way: the announced checks no longer match.
    const auto at =
        static_cast<size_t>(Roll() * static_cast<double>(stream_length_)) % stream_length_;
    stream_[at] ^= 0x5A;
  }
  // The stream follows pickup_gap_ns_ after the answer ends; clearing stream_length_ sends each
  // snapshot's stream once.
  Enqueue(std::span<const uint8_t>(stream_.data(), stream_length_), answer_end + pickup_gap_ns_);
  stream_length_ = 0;
}

void SimUnit::Handle(const Request& req, uint64_t t) {
  ++requests_;
  if (unplug_pending_) return;  // vanishing
  // Every request rolls every die, so one seed gives one sequence of faults.
  std::array<bool, kFaultKinds> fault{};
  // Only the first kAnswerFaultKinds kinds are rolled per request; fault_ keeps the result for
  // Answer.
  for (int i = 0; i < kAnswerFaultKinds; ++i) {
    const double r = Roll();
    fault[i] = rate_[i] > 0.0 && r < rate_[i];
  }
  fault_ = fault;
  other_type_now_ = fault[static_cast<int>(FaultKind::OtherType)];
  if (fault[static_cast<int>(FaultKind::Silent)]) return;
  if (fault[static_cast<int>(FaultKind::Echo)]) {
    // The request frame itself goes back as the answer, with no latency and none of Answer's
    // damage.
    Enqueue(std::span<const uint8_t>(req.frame.data(), req.frame_length), t);
    return;
  }
  if (IsBlockFamily(protocol_))
    HandleBlock(req, t);
  else
    HandleAddressed(req, t);
}

// Damages and schedules one answer and returns the time its last byte leaves the line, or 0 when
// the unit vanishes during it; callers chain streams and restarts on that value.
uint64_t SimUnit::Answer(std::span<const uint8_t> frame, uint64_t t) {
  size_t n = std::min(frame.size(), answer_.size());
  std::memcpy(answer_.data(), frame.data(), n);
  if (fault_[static_cast<int>(FaultKind::Drop)] && n > 0) {
    const auto at = static_cast<size_t>(Roll() * static_cast<double>(n)) % n;
    // Drop fault: one byte goes missing, e.g. n = 10 and a roll of 0.35 remove byte 3 and leave 9.
    std::memmove(answer_.data() + at, answer_.data() + at + 1, n - at - 1);
    --n;
  }
  if (fault_[static_cast<int>(FaultKind::Corrupt)] && n > 0) {
    const auto at = static_cast<size_t>(Roll() * static_cast<double>(n)) % n;
    const auto bit = static_cast<int>(Roll() * 8.0) & 7;
    answer_[at] ^= static_cast<uint8_t>(1u << bit);
  }
  uint64_t start = t + kAnswerLatencyUs * 1000;
  if (fault_[static_cast<int>(FaultKind::Delay)]) start = t + kDelayedAnswerUs * 1000;
  if (fault_[static_cast<int>(FaultKind::Unplug)]) {
    // The unit vanishes half way through its answer.
    const size_t half = n / 2;
    Enqueue(std::span<const uint8_t>(answer_.data(), half), start);
    unplug_pending_ = true;
    unplug_at_ns_ = std::max(start, tx_line_free_ns_);
    return 0;
  }
  Enqueue(std::span<const uint8_t>(answer_.data(), n), start);
  return tx_line_free_ns_;
}

void SimUnit::TakeRequestBlock(std::span<const uint8_t> data, int address, uint64_t t,
                               bool* want_stream) {
  // Maps a unit address to its byte in this request block, or -1 when the address lies outside it,
  // so only fields carried in this block act.
  auto at = [&](int a) -> int {
    const int i = a - address;
    return i >= 0 && i < static_cast<int>(data.size()) ? data[static_cast<size_t>(i)] : -1;
  };
  namespace st = settings;
  const int test_a = at(st::ReqTestFlagsA);
  const int test_b = at(st::ReqTestFlagsB);
  // Each output bit and the speed bit start a kSelfTestNs test from this request's time.
  if (test_b > 0) {
    // Outputs 1..4 by their bits; the speed test by its own.
    constexpr int kOutputBits[4] = {st::TfbOut1, st::TfbOut2, st::TfbOut3, st::TfbOut4};
    for (int i = 0; i < 4; ++i)
      if (test_b >> kOutputBits[i] & 1)
        output_test_until_ns_[static_cast<size_t>(i)] = t + kSelfTestNs;
    if (test_b >> st::TfbRpm & 1) speed_test_until_ns_ = t + kSelfTestNs;
  }
  const int servo = at(st::ReqTestFlagsC);
  // Only the two low bits start a servo test; the TfcServoPlus bit picks direction 1, otherwise
  // -1.
  if (servo > 0 && (servo & 0x03)) {
    servo_test_dir_ = (servo >> st::TfcServoPlus & 1) ? 1 : -1;
    servo_test_until_ns_ = t + kServoTestNs;
  }
  if (test_a > 0) {
    // Each ignition channel bit counts one event; with several bits set, the highest channel ends
    // up in test_event_.
    for (int c = 0; c < 4; ++c) {
      if (test_a >> (st::TfaIgn1 + c) & 1) {
        test_event_ = static_cast<uint16_t>(c + 1);
        ++test_events_;
      }
    }
  }
  // In the smaller block families the flags and the code come in different blocks.
  if (test_a >= 0) calibration_flags_ = test_a;
  TakeCalibrationCode(at(st::ReqSpecialCode), at(st::ReqSpecialCode + 1), calibration_flags_);
  const int pickup = at(st::ReqPickupStream);
  if (pickup >= 0) stream_requested_ = pickup == 1;
  *want_stream = stream_requested_;
}

void SimUnit::TakeCalibrationCode(int first, int second, int test_a) {
  namespace st = settings;
  if (first < 0 || second < 0) return;  // not in this block
  auto is = [&](const st::SpecialCode& c) { return first == c.first && second == c.second; };
  const int half = calibration_half_;
  // Any code pair in this block clears a pending first half unless it is a first half itself, e.g.
  // a flagged dwell first half followed in the next block by the dwell second half counts one
  // dwell calibration.
  calibration_half_ = 0;
  // The first pair counts only with its flag bit; the second only right after the first.
  if (is(st::kDwellCalibration1) && test_a > 0 && (test_a >> st::TfaCalibDwell & 1)) {
    calibration_half_ = 1;
  } else if (is(st::kSpaCalibration1) && test_a > 0 && (test_a >> st::TfaCalibSpa & 1)) {
    calibration_half_ = 2;
  } else if (is(st::kDwellCalibration2) && half == 1) {
    ++dwell_calibrations_;
    test_event_ = kEventDwellCalibration;
    ++test_events_;
  } else if (is(st::kSpaCalibration2) && half == 2) {
    ++spa_calibrations_;
    test_event_ = kEventSpaCalibration;
    ++test_events_;
  }
}

void SimUnit::StartSaving(uint64_t t) {
  save_pending_ = true;
  save_end_ns_ = t + static_cast<uint64_t>(kSaveCountdownMs) * 1'000'000ull;
}

void SimUnit::HandleBlock(const Request& req, uint64_t t) {
  const int S = BlockSize(protocol_);
  const uint8_t c = req.block_command;
  const auto data = std::span<const uint8_t>(req.data.data(), static_cast<size_t>(S));
  // Blocks needed to cover each image, a partial last block included; the command byte ranges
  // below depend on them.
  const int settings_blocks = Ceil(kSettingsLength, S);
  const int info_blocks = Ceil(kInfoLength, S);
  const int live_blocks = Ceil(kLiveLength, S);
  std::array<uint8_t, kBlockMaxFrame> block{};
  std::array<uint8_t, kBlockMaxFrame> frame{};
  auto send = [&](uint8_t command, uint16_t key) {
    const size_t n = BuildBlockFrame(
        frame, S, command, std::span<const uint8_t>(block.data(), static_cast<size_t>(S)), key);
    return Answer(std::span<const uint8_t>(frame.data(), n), t);
  };

  if (c == 0x00) {
    // Reset: the request block carries the restart key.
    if (data[12] != 0xA5 || data[13] != 0x10) return;
    std::copy(data.begin(), data.end(), block.begin());
    const uint64_t end = send(0x80, 0);
    restart_pending_ = true;
    // The restart waits until the acknowledgement has left the line, or acts at once when the
    // answer vanished.
    restart_at_ns_ = end != 0 ? end : t;
    return;
  }
  if (c >= 0x01 && c <= settings_blocks) {
    // Block c covers settings addresses from (c - 1) * S, e.g. S = 150 and c = 2 give 150..299.
    const int base = (c - 1) * S;
    for (int i = 0; i < S; ++i) {
      const int a = base + i;
      if (a < kSettingsLength) settings_[static_cast<size_t>(a)] = data[static_cast<size_t>(i)];
      // Past the image the unit keeps nothing, but its copy of the block is
      // what came in.
      block[static_cast<size_t>(i)] =
          a < kSettingsLength ? settings_[static_cast<size_t>(a)] : data[static_cast<size_t>(i)];
    }
    StartSaving(t);
    send(static_cast<uint8_t>(0x80 | c), 0);
    return;
  }
  if (c >= 0x30 && c < 0x30 + live_blocks) {
    const int n = c - 0x30;
    bool want_stream = false;
    TakeRequestBlock(data, n * S, t, &want_stream);
    // The snapshot is renewed at block 0, or when stale, so the other blocks of one poll read the
    // same moment.
    if (n == 0 || !live_valid_) TakeLiveSnapshot(t, want_stream);
    for (int i = 0; i < S; ++i) {
      const int a = n * S + i;
      block[static_cast<size_t>(i)] = a < kLiveLength ? live_[static_cast<size_t>(a + 1)] : 0;
    }
    uint16_t key = 0;
    if (S == 300) {
      // The 300-byte family names its type in bytes 2 and 3, but only to the
      // identification request (a block of zeros): a real live poll always
      // carries the type in its byte 149, and there bytes 2 and 3 are the speed.
      const bool probe = std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });
      if (probe) {
        block[1] = static_cast<uint8_t>(Code() >> 8);
        block[2] = static_cast<uint8_t>(Code() & 0xFF);
      }
    } else if (n == 0) {
      // Block 0 carries the type at its end, like the key of the request.
      key = static_cast<uint16_t>((kUnitSub << 8) | (Code() & 0xFF));
      block[static_cast<size_t>(S - 2)] = kUnitSub;
    }
    const uint64_t end = send(static_cast<uint8_t>(0xB0 + n), key);
    // The stream goes out only after the block holding address kAnnounceEnd, and only when that
    // answer did not vanish.
    if (end != 0 && stream_length_ > 0 && n == kAnnounceEnd / S) SendStream(end);
    return;
  }
  const InfoBytes& info = other_type_now_ ? other_info_ : info_;
  auto info_block = [&](int n, uint8_t answer) {
    for (int i = 0; i < S; ++i) {
      const int a = n * S + i;
      block[static_cast<size_t>(i)] = a < kInfoLength ? info[static_cast<size_t>(a)] : 0;
    }
    send(answer, 0);
  };
  if (c == 0x40) {
    info_block(0, 0xC0);
    return;
  }
  if (c >= 0x71 && c < 0x70 + info_blocks) {
    info_block(c - 0x70, static_cast<uint8_t>(0xF0 + (c - 0x70)));
    return;
  }
  if (c >= 0x41 && c < 0x41 + settings_blocks) {
    const int base = (c - 0x41) * S;
    for (int i = 0; i < S; ++i) {
      const int a = base + i;
      block[static_cast<size_t>(i)] = a < kSettingsLength ? settings_[static_cast<size_t>(a)] : 0;
    }
    send(static_cast<uint8_t>(0x80 | c), 0);
    return;
  }
  // Anything else is not a request of this unit: no answer.
}

void SimUnit::HandleAddressed(const Request& req, uint64_t t) {
  const bool sum = protocol_ == Protocol::Wcoms;
  std::array<uint8_t, kAddressedMaxFrame> frame{};
  auto send = [&](uint16_t command, uint16_t address, std::span<const uint8_t> data) {
    const size_t n = BuildAddressedFrame(frame, sum, kTypeAnswer, command, address, data);
    return Answer(std::span<const uint8_t>(frame.data(), n), t);
  };
  const size_t len = req.length;
  const size_t addr = req.address;
  switch (req.command) {
    case kCmdIdentify: {
      std::array<uint8_t, 32> d{};
      size_t n = sizeof kUnitName;  // name with its terminating zero
      std::memcpy(d.data(), kUnitName, n);
      // After the name come three little-endian words: the largest frame, the hardware number and
      // the unit code.
      const uint16_t values[3] = {static_cast<uint16_t>(kAddressedMaxFrame), kHardware, Code()};
      for (uint16_t v : values) {
        d[n++] = static_cast<uint8_t>(v & 0xFF);
        d[n++] = static_cast<uint8_t>(v >> 8);
      }
      send(kCmdIdentify, req.address, std::span<const uint8_t>(d.data(), n));
      return;
    }
    case kCmdRead:
    case kCmdReadInfo: {
      if (len != 2) return;
      // The two data bytes are the little-endian byte count; zero, more than 512 or a range past
      // the end of the image gets no answer.
      const size_t n = req.data[0] | (req.data[1] << 8);
      const bool info = req.command == kCmdReadInfo;
      const size_t size = info ? kInfoLength : kSettingsLength;
      if (n == 0 || n > kAddressedMaxData || addr + n > size) return;
      const uint8_t* src =
          info ? (other_type_now_ ? other_info_.data() : info_.data()) : settings_.data();
      send(req.command, req.address, std::span<const uint8_t>(src + addr, n));
      return;
    }
    case kCmdWrite: {
      // Writes reaching past the image are ignored whole; a good one is acknowledged with no data
      // and starts the save countdown.
      if (len == 0 || addr + len > kSettingsLength) return;
      std::memcpy(settings_.data() + addr, req.data.data(), len);
      StartSaving(t);
      send(kCmdWrite, req.address, {});
      return;
    }
    case kCmdExchange: {
      // One window of the live block: the request data is taken as request fields, and the answer
      // carries live data at the same addresses.
      if (len == 0 || addr + len > kLiveLength) return;
      bool want_stream = false;
      TakeRequestBlock(std::span<const uint8_t>(req.data.data(), len), static_cast<int>(addr), t,
                       &want_stream);
      if (addr == 0 || !live_valid_) TakeLiveSnapshot(t, want_stream);
      const uint64_t end =
          send(kCmdExchange, req.address, std::span<const uint8_t>(live_.data() + 1 + addr, len));
      const bool carries_announcement = addr <= kAnnounceEnd && addr + len > kAnnounceEnd;
      if (end != 0 && stream_length_ > 0 && carries_announcement) SendStream(end);
      return;
    }
    case kCmdReset: {
      if (req.address != kResetAddress) return;
      // Short acknowledgement: command 0xFFFF naming the command, no address.
      const uint64_t end = send(kCmdShortAnswer, kCmdReset, {});
      restart_pending_ = true;
      restart_at_ns_ = end != 0 ? end : t;
      return;
    }
    default:
      return;  // not a request of this unit
  }
}

}  // namespace ravset::sim
