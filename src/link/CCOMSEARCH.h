#pragma once
// The port search: while no unit is connected, up to three probes try the present ports, each
// with the rows of the protocol table, send an identification request and read the unit type
// from the answer. The first port that names our unit type becomes the connected link.

#include <atomic>
#include <cstdint>

#include "link/CCOMIOSYS.h"
#include "link/Frames.h"

namespace ravset::link {

class SequencerView;

// ProbeState
constexpr int32_t PROBE_IDLE = 0;
constexpr int32_t PROBE_OPENING = 1;
constexpr int32_t PROBE_SENT_ONCE = 2;
constexpr int32_t PROBE_COOLING = 3;
constexpr int32_t PROBE_SENT_AGAIN = 4;
constexpr int32_t PROBE_ANSWERED = 5;
constexpr int32_t PROBE_PROTOCOL_FAILED = 6;
constexpr int32_t PROBE_PORT_FAILED = 7;

constexpr int32_t kCoolingTmr = 300;
constexpr int32_t kOpeningTmr = 600;
constexpr int32_t kUnmatchedMessageTmr = 6000;

// One variant tried on a port: protocol, baud rate, answer time-out in TMR. Protocol 0 ends the
// table; -1 is a placeholder for the preferred variant.
struct ProtocolRow {
  int32_t Protocol = 0;
  int32_t Baud = 0;
  int32_t Timeout = 0;
};
constexpr int kProtocolRows = 15;  // 14 rows and the end row
// The template, with the placeholders still in it.
extern const ProtocolRow kProtocolTemplate[kProtocolRows];
// The variant retried between the others.
constexpr ProtocolRow kPreferredRow{PROT_IGN150, 57600, 175};

// Unit types: code and name; the table ends with code 0 "none".
struct UnitType {
  int32_t Code;
  const char* Name;
};
constexpr int kUnitTypeRows = 123;  // 122 types and the end row
extern const UnitType kUnitTypes[kUnitTypeRows];
// The name of a unit type code; nullptr when the table does not know it.
const char* UnitTypeName(int32_t code);

// The identification request of a protocol into `frame` (at least 302 bytes); its length, 0 for
// an unknown protocol. `key` = ExpectedSub * 256 + ExpectedCode.
int32_t BuildIdentifyRequest(uint8_t* frame, int32_t protocol, int32_t key);

// Formats a three-language text ("###en##de##cz", each variant a printf format) with the same
// arguments for every language into `out`; returns `out`. Arguments must not hold "##".
const char* FormatLangText(char* out, size_t size, const char* langFormat, ...);

class CCOMSEARCH : public CCOMIOSYS {
 public:
  explicit CCOMSEARCH(std::shared_ptr<SerialBackend> backend = nullptr);

  // One search step, run from TickLink once per sequencer tick: the port supervisor first, then
  // the probes (only while no unit is connected and the link is enabled).
  virtual void SearchStep();
  // Makes the probe the connected link. The job engine overrides it to hand the record over to
  // its thread; false when that cannot happen now (the search tries again at its next step).
  virtual bool Connect(const ProbeSlot& probe);

  // Block family: reads the type code, MaxFrame and UnitName of an identification answer (the
  // first byte must be 0xB0). False when the answer is not one.
  bool Identify(int32_t protocol, const uint8_t* answer, int32_t length, ProbeSlot& probe) const;

  // Fills every placeholder of the protocol table with the given variant.
  void FillProtocolTable(const ProtocolRow& preferred);
  // The row at a table index; kFirstTryIndex is the remembered row.
  const ProtocolRow& Row(int index) const;
  // What connected last time (kept in the application settings): that port is probed first,
  // with that row first, once; then the usual order. Port 0 forgets it.
  void RememberFirstTry(int32_t port, const ProtocolRow& row);
  // The port and row that connected last, in this run or as remembered (port 0: none).
  int32_t LastGood(ProtocolRow* row) const {
    if (row) *row = good_row_;
    return good_port_;
  }
  static constexpr int kFirstTryIndex = -1;

  // Where the connection and "unmatched" messages go; may be null (no messages).
  void SetView(SequencerView* view) { view_ = view; }
  SequencerView* View() const { return view_; }

  ProbeSlot Link;  // the connected link; written only by the job engine (see CCOMCOM::Connect)
  ProbeSlot Probes[3];
  std::atomic<int32_t> Connected{0};
  std::atomic<int32_t> Enabled{1};
  int32_t ExpectedCode = 105;
  int32_t ExpectedSub = 0;
  int32_t PortChoice = 0;  // -1 search off, 0 all ports, n > 0 only port n
  int32_t NextPort = 1;
  ProtocolRow ProtocolTable[kProtocolRows] = {};

 protected:
  SequencerView* view_ = nullptr;

 private:
  // False ends the whole step.
  bool ProbeStep(int index, int32_t now);
  void ReadAnswer(int index, ProbeSlot& probe);
  void ReadAddressedAnswer(ProbeSlot& probe);
  bool ChoosePort(int index, ProbeSlot& probe);
  void ConnectProbe(int index);
  bool PortOpen(int port) const;
  bool found_traced_ = false;
  int32_t first_port_ = 0;  // 0: nothing remembered, or already tried
  ProtocolRow first_row_{};
  int32_t good_port_ = 0;
  ProtocolRow good_row_{};
};

}  // namespace ravset::link
