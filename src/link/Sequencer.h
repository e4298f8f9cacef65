#pragma once
// The sequencer: the main-thread state machine that decides what the link does. After a unit is
// found it checks the unit, then polls the live block between the user's commands: read,
// verify, program (all bytes or the changed ones), reset. Each step is one job of the engine;
// the window is reached only through SequencerView, so the sequencer runs headless as well.

#include <array>
#include <cstdint>

#include "link/CCOMCOM.h"
#include "link/SequencerView.h"
#include "settings/SettingsImage.h"

namespace ravset::settings {
class EditHistory;
}

namespace ravset::link {

using settings::RS_LEN_EXE;

// Sequencer states.
constexpr int32_t SEQ_NO_UNIT = 0;
constexpr int32_t SEQ_IDLE = 1;
constexpr int32_t SEQ_POLL = 2;
constexpr int32_t SEQ_CHECK_POLL = 29;
constexpr int32_t SEQ_CHECK_WHOLE1 = 30;
constexpr int32_t SEQ_CHECK_WHOLE2 = 31;
constexpr int32_t SEQ_CHECK_INFO1 = 32;
constexpr int32_t SEQ_CHECK_INFO2 = 33;
// The check quarter by quarter: a live poll before each read, first all four quarters once
// (QUARTER1), then again (QUARTER2) to compare. The quarter number is the state modulo 4.
constexpr int32_t SEQ_QUARTER1 = 48;  // first read of quarter 0
constexpr int32_t SEQ_QUARTER1_Q1 = 49;
constexpr int32_t SEQ_QUARTER1_Q2 = 50;
constexpr int32_t SEQ_QUARTER1_Q3 = 51;
constexpr int32_t SEQ_QUARTER_POLL1 = 52;  // live poll before the first read of quarter 0
constexpr int32_t SEQ_QUARTER_POLL1_Q1 = 53;
constexpr int32_t SEQ_QUARTER_POLL1_Q2 = 54;
constexpr int32_t SEQ_QUARTER_POLL1_Q3 = 55;
constexpr int32_t SEQ_QUARTER2 = 56;  // second read of quarter 0
constexpr int32_t SEQ_QUARTER2_Q1 = 57;
constexpr int32_t SEQ_QUARTER2_Q2 = 58;
constexpr int32_t SEQ_QUARTER2_Q3 = 59;
constexpr int32_t SEQ_QUARTER_POLL2 = 60;  // live poll before the second read of quarter 0
constexpr int32_t SEQ_QUARTER_POLL2_Q1 = 61;
constexpr int32_t SEQ_QUARTER_POLL2_Q2 = 62;
constexpr int32_t SEQ_QUARTER_POLL2_Q3 = 63;
constexpr int32_t SEQ_READ1 = 64;
constexpr int32_t SEQ_READ2 = 65;
constexpr int32_t SEQ_VERIFY = 80;
constexpr int32_t SEQ_PROGRAM_INFO1 = 96;
constexpr int32_t SEQ_PROGRAM_INFO2 = 97;
constexpr int32_t SEQ_PROGRAM_WRITE = 98;
constexpr int32_t SEQ_PROGRAM_READBACK = 99;
constexpr int32_t SEQ_RESET = 128;
constexpr int32_t SEQ_RESET_RELEASE = 129;

// Requests (UnitRequest).
constexpr int32_t REQUEST_READ = SEQ_READ1;
constexpr int32_t REQUEST_VERIFY = SEQ_VERIFY;
constexpr int32_t REQUEST_PROGRAM = SEQ_PROGRAM_INFO1;
constexpr int32_t REQUEST_PROGRAM_CHANGED = SEQ_PROGRAM_WRITE;
constexpr int32_t REQUEST_RESET = SEQ_RESET;
constexpr int32_t REQUEST_RESET_RELEASE = SEQ_RESET_RELEASE;

// Port hand-over codes of other programs.
constexpr uint32_t HANDOVER_RELEASE = 0x7FFFFFA1;
constexpr uint32_t HANDOVER_RESTART = 0x7FFFFFA2;
constexpr uint32_t HANDOVER_RETAKE = 0x7FFFFFA4;

constexpr int32_t kInfoBlockLen = 150;
constexpr int32_t kLivePollTicks = 7;
constexpr int32_t kSaveCountdownFull = 2100;
constexpr int32_t kSequencerMessageTmr = 2000;

// The four ranges of the quarter check: quarter q covers [Start(q), Start(q+1)).
constexpr int32_t QuarterStart(int q) {
  const int32_t raw = q * RS_LEN_EXE / 4;
  return q >= 4 ? RS_LEN_EXE : (raw + 149) / 150 * 150;
}
// Gauge band [L, M] of a check state on the scale of 2400; L = M = 0 for other states.
struct GaugeBand {
  int32_t Low = 0;
  int32_t High = 0;
};
GaugeBand CheckBand(int32_t state);

// The key text of a live or information block, and whether the versions match.
// "RSKEY=105.00", or the mismatch text (three languages) with the PC and unit versions.
bool KeyText(char* out, size_t size, int32_t code, int32_t sub);

// How the window drives it: a TickDriver (TickDriver.h) sets the link clock and calls
// SequencerTick on every 55 ms tick the divider lets through; rebuild the port menu
// (RebuildPortMenu) when the link's PortsChanged is set, then clear it; enable Read, Verify,
// Program and Reset while CommandsEnabled(); hand menu clicks to MenuCom1Click and messages of
// the hand-over socket to HandOver, refreshing the captions when it returns true.
class Sequencer {
 public:
  // `history` may be null: the sequencer then keeps ChangedFlags and UnitCopy itself.
  Sequencer(CCOMCOM& link, SequencerView& view, settings::SettingsImage& image,
            settings::EditHistory* history = nullptr);
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  // One sequencer step, from TickDriver::Tick after it set the link clock. `tick` is the tick
  // counter. Runs TickLink (and with it the port search).
  void SequencerTick(int32_t tick);

  // Requests, ignored while no unit is connected.
  void RequestRead() { Request(REQUEST_READ); }
  void RequestVerify() { Request(REQUEST_VERIFY); }
  void RequestProgram(bool all) {
    ProgramAll = all;
    Request(all ? REQUEST_PROGRAM : REQUEST_PROGRAM_CHANGED);
  }
  void RequestReset() { Request(REQUEST_RESET); }
  void Request(int32_t request);

  // Closes the connected port; the search starts again.
  void DropConnection();
  // The link switch: DisableLink remembers the connected port for the hand-over and drops the
  // connection; EnableLink forgets it. Both refresh the title.
  void DisableLink();
  void EnableLink();
  int32_t ReleasedPort() const { return released_port_; }
  // A click on port menu item `item` (0 offline, 1 auto, 3.. the ports, `caption` is the item's
  // caption, the number read from its first digit on).
  void MenuCom1Click(int item, const char* caption);
  // A hand-over message of another program: port and code. True when it applied.
  bool HandOver(int32_t port, uint32_t code);

  bool Connected() const { return link_.Connected.load() != 0; }
  bool LinkEnabled() const { return link_.Enabled.load() != 0; }
  // The commands Read, Verify, Program and Reset are available.
  bool CommandsEnabled() const { return Connected() && LinkEnabled() && SeqState != SEQ_NO_UNIT; }

  // Bytes changed since the image last matched the unit (the edit history's when attached).
  const uint8_t* ChangedFlags() const;
  // Marks a byte as changed; only without an edit history (which keeps its own marks).
  void MarkChanged(int32_t address);
  void ClearChangedFlags();
  const settings::SettingsImage& UnitCopy() const;
  bool UnitCopyValid() const;

  int32_t SeqState = SEQ_NO_UNIT;
  int32_t UnitRequest = 0;
  int32_t SeqTries = 0;
  int32_t JobFailures = 0;
  int32_t RangeStart = 0;
  int32_t RangeEnd = 0;
  bool ProgramPending = false;
  bool ProgramAll = true;
  int32_t LastPollTick = 0;
  uint16_t SaveCountdown = 0;
  bool ServiceMode = false;
  std::array<uint8_t, RS_LEN_EXE> FirstRead{};
  std::array<uint8_t, kInfoBlockLen> InfoBlock{};
  std::array<uint8_t, 151> LiveBlock{};  // byte 0 unused
  // The last gauge value and the port label, as shown.
  int32_t Gauge = 0;
  char PortLabel[96] = {};
  // The last key text and whether the versions matched.
  char KeyTextNow[200] = {};
  bool KeyEqual = false;

 private:
  void NoUnit();
  void SetGauge(int percent, uint32_t colour);
  void Progress(const char* langText);
  void FailComparison(const char* langText);  // the second round still differed: back to idle
  void Error(const char* langText);
  void ProgressGaugeFromJob();
  void JobFailed();
  void JobDone();
  void Submit();
  bool SubmitRange(int32_t job, int32_t start, int32_t end, int32_t flags);
  void TakeLiveBlock();
  void InfoBlockDone(bool again_state);
  bool Differs(int32_t start, int32_t end, const uint8_t* a, const uint8_t* b,
               const uint8_t* only = nullptr) const;
  void SetUnitCopyRange(int32_t start, int32_t end, const uint8_t* from);
  void SetUnitCopyValid(bool valid);

  CCOMCOM& link_;
  SequencerView& view_;
  settings::SettingsImage& image_;
  settings::EditHistory* history_;
  std::array<uint8_t, RS_LEN_EXE> changed_{};
  settings::SettingsImage unit_copy_;
  bool unit_copy_valid_ = false;
  bool first_tick_ = true;
  int32_t tick_ = 0;
  int32_t submitted_job_ = 0;  // the job this state submitted, 0 when none is out
  int32_t released_port_ = 0;
};

}  // namespace ravset::link
