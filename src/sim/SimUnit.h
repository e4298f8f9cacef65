// The ignition unit at the other end of the line, without any transport: the
// caller hands it the PC's bytes and takes its answers, both with the time in
// monotonic microseconds. The line is paced at the configured baud rate (ten
// bit times per byte) in both directions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sim/LiveModel.h"
#include "sim/SimFrames.h"

namespace ravset::sim {

struct SimConfig {
  std::string protocol = "ign150";  // ign150 | ign100 | ign50 | ign300 | wcom | wcoms
  uint32_t baud = 0;                // 0 = the row's baud rate
  std::optional<std::array<uint8_t, 1050>> settings;  // default settings when empty
  uint32_t seed = 1;                                  // for the live block and the fault dice
  // Pause between the end of a live block and the pick-up stream it announces,
  // so that the PC has armed its capture when the stream begins.
  uint32_t pickup_gap_ms = 150;
  // A reaction the unit leaves out during its tests (--fault selftest:NAME).
  SelftestFault selftest_fault = SelftestFault::None;
};

// Checks protocol and baud rate; fills *error ("unknown protocol ...") when bad.
bool ValidateConfig(const SimConfig& config, std::string* error);

enum class FaultKind { Drop, Corrupt, Delay, Silent, Echo, OtherType, Unplug, Capture };
inline constexpr int kFaultKinds = 8;
// The kinds rolled for every answer; a capture fault is rolled once per pick-up stream.
inline constexpr int kAnswerFaultKinds = 7;
// "drop", "corrupt", "delay", "silent", "echo", "othertype", "unplug", "capture".
bool ParseFaultKind(const char* text, FaultKind* out);
const char* FaultKindName(FaultKind kind);

// Time an answer starts after the request's last byte.
inline constexpr uint64_t kAnswerLatencyUs = 1'000;
// A delayed answer starts this late: past the link's answer time-out.
inline constexpr uint64_t kDelayedAnswerUs = 700'000;
// The unit ignores the line while it restarts after a reset.
inline constexpr uint64_t kRestartUs = 300'000;
// Saving time after a write, counted down in word 8 of the live block (ms).
inline constexpr uint16_t kSaveCountdownMs = 2100;

class SimUnit {
 public:
  explicit SimUnit(const SimConfig& config);

  void Receive(std::span<const uint8_t> bytes, uint64_t now_us);  // bytes from the PC
  size_t Transmit(std::span<uint8_t> out, uint64_t now_us);       // bytes on the line by now_us
  void SetFault(FaultKind kind, double rate);  // rate 0..1 per answer; 0 switches it off
  void ClearFaults();
  void SetSelftestFault(SelftestFault fault) { selftest_fault_ = fault; }
  // Calibrations completed (both code pairs on two successive polls, the flag with the first).
  uint32_t DwellCalibrations() const { return dwell_calibrations_; }
  uint32_t SpaCalibrations() const { return spa_calibrations_; }
  // Back on the line after an unplug; an unplug rate below 1 stays in force.
  void PlugIn();
  bool Unplugged() const { return unplugged_; }
  std::array<uint8_t, 1050> Settings() const { return settings_; }
  void SetSettings(const std::array<uint8_t, 1050>& s) { settings_ = s; }

  Protocol protocol() const { return protocol_; }
  uint32_t Baud() const { return baud_; }
  // Nanoseconds one byte takes on the line (ten bit times, rounded up).
  uint64_t ByteTimeNs() const { return byte_ns_; }
  const InfoBytes& InfoBlock() const { return info_; }
  // The live block the unit would answer at that moment (no stream announced).
  LiveBytes LiveBlockAt(uint64_t now_us);
  // Requests taken since start, answered or not.
  uint32_t RequestsSeen() const { return requests_; }
  // Nothing waits on the line in either direction.
  bool Idle() const { return rx_count_ == 0 && seg_count_ == 0; }
  // Drops everything on the line in both directions (the PC closed the port).
  void LineReset();

 private:
  struct Segment {
    size_t length;
    uint64_t start_ns;
  };

  void Advance(uint64_t now_ns);
  void Settle(uint64_t t_ns);
  void Handle(const Request& req, uint64_t t_ns);
  void HandleBlock(const Request& req, uint64_t t_ns);
  void HandleAddressed(const Request& req, uint64_t t_ns);
  // Sends one answer with the faults rolled for it; returns the moment its
  // last byte is on the line, 0 when the unit vanishes in the middle.
  uint64_t Answer(std::span<const uint8_t> frame, uint64_t t_ns);
  void TakeRequestBlock(std::span<const uint8_t> data, int address, uint64_t t_ns,
                        bool* want_stream);
  void TakeCalibrationCode(int first, int second, int test_a);
  void StartSaving(uint64_t t_ns);
  void Enqueue(std::span<const uint8_t> bytes, uint64_t earliest_ns);
  void TakeLiveSnapshot(uint64_t t_ns, bool want_stream);
  // Queues the announced pick-up stream after the answer that ends at answer_end (ns).
  void SendStream(uint64_t answer_end);
  LiveInputs Inputs(uint64_t t_ns) const;
  uint16_t Code() const { return other_type_now_ ? kOtherUnitCode : kUnitCode; }
  double Roll();
  uint64_t Rel(uint64_t now_ns) const { return now_ns - boot_ns_; }

  Protocol protocol_ = Protocol::Ign150;
  uint32_t baud_ = 57600;
  uint64_t byte_ns_ = 0;
  uint32_t seed_ = 1;
  uint64_t pickup_gap_ns_ = 0;
  SettingsBytes settings_{};
  InfoBytes info_{};
  InfoBytes other_info_{};

  bool started_ = false;
  uint64_t boot_ns_ = 0;
  RequestReceiver receiver_;
  Request request_{};

  // Bytes from the PC with the moment their last bit arrives.
  static constexpr size_t kRxCap = 4096;
  std::array<uint8_t, kRxCap> rx_bytes_{};
  std::array<uint64_t, kRxCap> rx_time_{};
  size_t rx_head_ = 0, rx_count_ = 0;
  uint64_t rx_line_free_ns_ = 0;
  uint32_t rx_overruns_ = 0;

  // Bytes to the PC in segments, each paced from its start.
  static constexpr size_t kTxCap = 32768;
  static constexpr size_t kSegCap = 64;
  std::array<uint8_t, kTxCap> tx_bytes_{};
  size_t tx_head_ = 0, tx_count_ = 0;
  std::array<Segment, kSegCap> seg_{};
  size_t seg_head_ = 0, seg_count_ = 0;
  size_t seg_sent_ = 0;  // bytes of the head segment already on the line
  uint64_t tx_line_free_ns_ = 0;

  // Engine and unit state (unit time, relative to power-on).
  bool engine_running_ = true;
  uint64_t engine_since_ns_ = 0;
  uint64_t engine_off_until_ns_ = 0;
  uint64_t restart_until_ns_ = 0;
  bool restart_pending_ = false;
  uint64_t restart_at_ns_ = 0;
  std::array<uint64_t, 4> output_test_until_ns_{};
  uint64_t speed_test_until_ns_ = 0;
  SelftestFault selftest_fault_ = SelftestFault::None;
  // The calibration whose first code pair came with the last poll: 0 none, 1 dwell, 2 SPA.
  int calibration_half_ = 0;
  int calibration_flags_ = 0;  // test flags A of the exchange under way
  uint32_t dwell_calibrations_ = 0;
  uint32_t spa_calibrations_ = 0;
  uint16_t test_event_ = 0;
  uint16_t test_events_ = 0;
  uint64_t servo_test_until_ns_ = 0;
  int servo_test_dir_ = 0;
  uint64_t save_end_ns_ = 0;
  bool save_pending_ = false;
  uint16_t programmings_ = 41;

  // The live block of the exchange under way, shared by its blocks.
  LiveBytes live_{};
  bool live_valid_ = false;
  bool stream_requested_ = false;
  std::array<uint8_t, kPickupStreamMax> stream_{};
  size_t stream_length_ = 0;

  // Faults.
  std::array<double, kFaultKinds> rate_{};
  std::array<bool, kFaultKinds> fault_{};  // rolled for the request being answered
  std::array<uint8_t, kAddressedMaxFrame> answer_{};
  uint64_t dice_ = 0;
  bool other_type_now_ = false;
  bool unplugged_ = false;
  bool unplug_pending_ = false;
  uint64_t unplug_at_ns_ = 0;

  uint32_t requests_ = 0;
};

}  // namespace ravset::sim
