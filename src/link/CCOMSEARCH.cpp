/*
 * The port search: up to three probes each take a present, free port, open it at a row's baud
 * rate, send that row's identify request and wait for an answer. A probe with no answer sends once
 * more, then moves to the next row of ProtocolTable, keeping the port open when the next row has
 * the same baud. SearchStep drives every probe once per sequencer step after Supervise, and
 * ProbeStep runs one probe's state machine. ReadAnswer, Identify and ReadAddressedAnswer fill the
 * probe's unit fields from the answer. A unit whose code equals ExpectedCode is handed to Connect
 * by ConnectProbe, which also resets every probe.
 */
#include "link/CCOMSEARCH.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "link/SequencerView.h"
#include "text/LangText.h"

namespace ravset::link {

namespace {

// Rows whose protocol is -1 are slots that FillProtocolTable overwrites with the preferred row.
constexpr ProtocolRow kPlaceholder{-1, 0, 0};

// Used for trace lines only; an unknown protocol gives "?".
const char* ProtocolName(int32_t protocol) {
  switch (protocol) {
    case PROT_WCOM:
      return "WCOM";
    case PROT_WCOMS:
      return "WCOMS";
    case PROT_IGN50:
      return "IGN50";
    case PROT_IGN100:
      return "IGN100";
    case PROT_IGN150:
      return "IGN150";
    case PROT_IGN300:
      return "IGN300";
    default:
      return "?";
  }
}

// Names from the unit go into three-language texts and traces: printable ASCII only, and no '#'
// that would split the text.
void CleanName(char* name) {
  // Works in place up to the terminating zero; for example "A#b\n" becomes "A?b?".
  for (char* c = name; *c; ++c) {
    const auto u = static_cast<unsigned char>(*c);
    if (u < 0x20 || u > 0x7E || *c == '#') *c = '?';
  }
}

}  // namespace

// Row order is the try order: a probe's ProtocolIndex walks from 0 to the end row, and rows of
// equal baud sit next to each other, so a failed protocol can go on to the next one without
// reopening the port.
const ProtocolRow kProtocolTemplate[kProtocolRows] = {
    kPlaceholder,
    {PROT_WCOM, 57600, 75},
    {PROT_WCOMS, 57600, 125},
    kPlaceholder,
    {PROT_IGN50, 57600, 125},
    kPlaceholder,
    {PROT_IGN100, 57600, 175},
    kPlaceholder,
    {PROT_IGN150, 57600, 175},
    kPlaceholder,
    {PROT_WCOM, 115200, 75},
    {PROT_WCOMS, 115200, 325},
    kPlaceholder,
    {PROT_IGN300, 115200, 175},
    {PROT_NONE, 0, 0},
};

// Writes "###first##second##third", one part per language variant of the same format. The variadic
// arguments are restarted for each variant, and each variant is copied into a 256-byte format
// buffer first. When a part does not fit, the loop stops and the output ends with that part cut
// short.
const char* FormatLangText(char* out, size_t size, const char* langFormat, ...) {
  if (!out || size == 0) return out;
  out[0] = 0;
  size_t used = 0;
  for (int language = 0; language < 3; ++language) {
    const std::string_view variant = text::ResolveLangText(langFormat, language);
    char format[256];
    std::snprintf(format, sizeof format, "%.*s", static_cast<int>(variant.size()), variant.data());
    const char* lead = language == 0 ? "###" : "##";
    int n = std::snprintf(out + used, size - used, "%s", lead);
    if (n < 0 || static_cast<size_t>(n) >= size - used) break;
    used += static_cast<size_t>(n);
    va_list args;
    va_start(args, langFormat);
    n = std::vsnprintf(out + used, size - used, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= size - used) break;
    used += static_cast<size_t>(n);
  }
  return out;
}

// Returns the frame length, or 0 for an unknown protocol. The three smaller block protocols carry
// the caller's key; IGN300 uses a fixed 300-byte block and key 0.
int32_t BuildIdentifyRequest(uint8_t* frame, int32_t protocol, int32_t key) {
  switch (protocol) {
    case PROT_WCOM:
      return BuildAddressed(frame, CMD_IDENTIFY, 0, 0, nullptr);
    case PROT_WCOMS:
      return BuildAddressed(frame, CMD_IDENTIFY | FRAME_WORDSUM, 0, 0, nullptr);
    case PROT_IGN50:
    case PROT_IGN100:
    case PROT_IGN150:
      return BuildBlock(frame, BlockSize(protocol), 0x30, 0, nullptr, key);
    case PROT_IGN300:
      return BuildBlock(frame, 300, 0x30, 0, nullptr, 0);
    default:
      return 0;
  }
}

// Copies the template first, then replaces its placeholder rows with the preferred row.
CCOMSEARCH::CCOMSEARCH(std::shared_ptr<SerialBackend> backend) : CCOMIOSYS(std::move(backend)) {
  std::copy(std::begin(kProtocolTemplate), std::end(kProtocolTemplate), ProtocolTable);
  FillProtocolTable(kPreferredRow);
}

void CCOMSEARCH::FillProtocolTable(const ProtocolRow& preferred) {
  for (int i = 0; i < kProtocolRows; ++i) {
    if (kProtocolTemplate[i].Protocol == -1) ProtocolTable[i] = preferred;
  }
  // The last row is reset to a default row whatever the preferred row holds, so the table always
  // ends in the same end row.
  ProtocolTable[kProtocolRows - 1] = ProtocolRow{};
}

// kFirstTryIndex selects the remembered row instead of a table row; any other index outside the
// table gives a static default row.
const ProtocolRow& CCOMSEARCH::Row(int index) const {
  static const ProtocolRow kEnd{};
  if (index == kFirstTryIndex) return first_row_;
  if (index < 0 || index >= kProtocolRows) return kEnd;
  return ProtocolTable[index];
}

// match keeps the first row with a positive protocol whose protocol and baud equal the saved ones,
// looking in the live table, then the template, then the preferred row. A port outside 1..255 or a
// row with no match clears the remembered try. When PortChoice is 0, the search starts at the
// remembered port.
void CCOMSEARCH::RememberFirstTry(int32_t port, const ProtocolRow& row) {
  // The remembered row comes from a settings file: only a protocol and baud rate the search
  // itself would try are taken, with the search's own answer time-out.
  ProtocolRow known{};
  auto match = [&](const ProtocolRow& r) {
    if (!known.Protocol && r.Protocol > 0 && r.Protocol == row.Protocol && r.Baud == row.Baud)
      known = r;
  };
  for (const ProtocolRow& r : ProtocolTable) match(r);
  for (const ProtocolRow& r : kProtocolTemplate) match(r);
  match(kPreferredRow);
  // Example: a saved row {PROT_WCOMS, 115200, 999} matches the table row {PROT_WCOMS, 115200,
  // 325}, so the answer time-out taken is 325.
  first_port_ = port >= 1 && port <= 255 && known.Protocol ? port : 0;
  first_row_ = first_port_ ? known : ProtocolRow{};
  good_port_ = first_port_;
  good_row_ = first_row_;
  if (first_port_ && PortChoice == 0) NextPort = first_port_;
}

// Refuses ports outside 1..255; otherwise copies the probe into Link, marks the link enabled and
// connected, and flags the port listing as changed.
bool CCOMSEARCH::Connect(const ProbeSlot& probe) {
  if (probe.Port <= 0 || probe.Port > 255) return false;
  Link = probe;
  Connected.store(probe.Port);
  Enabled.store(1);
  PortsChanged = 1;
  return true;
}

bool CCOMSEARCH::PortOpen(int port) const {
  const CCOM& slot = Port(port);
  // An open the supervisor has not acknowledged yet counts; a close on its way does not.
  return slot.IoState.load() == IO_OPEN && (slot.Request & REQ_CLOSE) == 0 && !slot.LineLost.load();
}

// Only answers whose first byte is 0xB0 count. For the three smaller block protocols the unit code
// is the byte at the block size, so the answer must be longer than the block. IGN300 reads a
// big-endian code from bytes 2 and 3. Addressed protocols are not handled here and give false.
bool CCOMSEARCH::Identify(int32_t protocol, const uint8_t* answer, int32_t length,
                          ProbeSlot& probe) const {
  if (!answer || length < 1 || answer[0] != 0xB0) return false;
  int32_t code = -1;
  switch (protocol) {
    case PROT_IGN50:
    case PROT_IGN100:
    case PROT_IGN150: {
      const int32_t at = BlockSize(protocol);
      if (length <= at) return false;
      code = answer[at];
      break;
    }
    case PROT_IGN300:
      if (length < 4) return false;
      code = answer[2] << 8 | answer[3];
      break;
    default:
      return false;
  }
  probe.UnitCode = code;
  // The largest frame is the protocol's block size plus the block overhead.
  probe.MaxFrame = BlockSize(protocol) + kBlockOverhead;
  if (const char* name = UnitTypeName(code)) {
    std::snprintf(probe.UnitName, sizeof probe.UnitName, "%.24s v%i", name, code);
  } else {
    std::snprintf(probe.UnitName, sizeof probe.UnitName, "Velmotra %i", code);
  }
  return true;
}

// The search goes on only while the ports have been listed, nothing is connected and the search is
// enabled. PortChoice -1 stops it: every probe's port is closed and the probe goes idle.
void CCOMSEARCH::SearchStep() {
  Supervise();
  if (!PortsListed || Connected.load() != 0 || !Enabled.load()) return;
  if (!found_traced_) {
    Trace("COM found");
    found_traced_ = true;
  }
  if (PortChoice == -1) {
    for (ProbeSlot& probe : Probes) {
      if (probe.Port) RequestClose(probe.Port);
      probe.Port = 0;
      probe.ProbeState = PROBE_IDLE;
    }
    return;
  }
  const int32_t now = Tmr();
  // ProbeStep returns false after a connect, or when a fixed port leaves the later probes nothing
  // to do; the probes after it are then skipped for this step.
  for (int i = 0; i < 3; ++i) {
    if (!ProbeStep(i, now)) break;
  }
  // The probes' opens and closes start now; their news (port open, port closed) brings the
  // next step.
  ServeRequests();
}

// The state checks run in sequence within one pass, so one call can move a probe through several
// states. For example, a second time-out goes to PROTOCOL_FAILED, then IDLE, then opens the next
// row.
bool CCOMSEARCH::ProbeStep(int index, int32_t now) {
  ProbeSlot& probe = Probes[index];
  // A probe that finds its port already open is handled a second time at once.
  for (int pass = 0; pass < 2; ++pass) {
    bool again = false;
    const ProtocolRow& row = Row(probe.ProtocolIndex);

    // Cooling ends after kCoolingTmr, or as soon as the probe's port is fully closed with no
    // request pending. In the second case the port stays set, so IDLE goes on with that port's
    // next row.
    if (probe.ProbeState == PROBE_COOLING) {
      if (now - probe.SendTime > kCoolingTmr) {
        probe.Port = 0;
        probe.ProbeState = PROBE_IDLE;
      } else if (probe.Port && Port(probe.Port).IoState.load() == IO_CLOSED &&
                 Port(probe.Port).Request == 0) {
        probe.ProbeState = PROBE_IDLE;
      }
    }

    // A fixed port belongs to probe 0 alone: two probes on one port would read each other's
    // answers.
    if (PortChoice > 0 && probe.Port && (probe.Port != PortChoice || index > 0)) {
      Trace("[%i]FORCE CLOSE - Close port COM%i", index, probe.Port);
      RequestClose(probe.Port);
      probe.Port = 0;
      probe.SendTime = now;
      probe.ProbeState = PROBE_COOLING;
    }

    // A failure status or kOpeningTmr ends the open. Once the port is open, the channel is reset
    // and the identify request is sent, and WakeOnInput makes any input bring a step at once.
    if (probe.ProbeState == PROBE_OPENING) {
      const CCOM& slot = Port(probe.Port);
      if (now - probe.SendTime > kOpeningTmr || slot.Status.load() == PORT_OPEN_FAILED ||
          slot.Status.load() == PORT_OPEN_TIMEOUT || slot.Status.load() == PORT_NO_WORKER) {
        Trace("[%i] Not Openning...", index);
        probe.ProbeState = PROBE_PORT_FAILED;
      } else if (PortOpen(probe.Port)) {
        ResetChannel(probe.Channel, row.Protocol, row.Timeout);
        probe.Channel.TxLength = BuildIdentifyRequest(probe.Channel.TxFrame, row.Protocol,
                                                      ExpectedSub * 256 + ExpectedCode);
        probe.Channel.TxNext = -1;
        probe.Channel.LastByteTime = now;
        Port(probe.Port).WakeOnInput.store(true);
        PumpSend(probe.Channel, Port(probe.Port), this);
        probe.SendTime = now;
        probe.ProbeState = PROBE_SENT_ONCE;
        Trace("[%i] Send Once (%s)...", index, ProtocolName(row.Protocol));
      }
    }

    // After row.Timeout the request is sent once more; TxNext is only reset to -1 when the first
    // send has fully gone out. A second time-out fails the protocol.
    if ((probe.ProbeState == PROBE_SENT_ONCE || probe.ProbeState == PROBE_SENT_AGAIN) &&
        now - probe.SendTime > row.Timeout) {
      if (probe.ProbeState == PROBE_SENT_ONCE) {
        if (probe.Channel.TxLeft == 0) probe.Channel.TxNext = -1;
        probe.SendTime = now;
        probe.ProbeState = PROBE_SENT_AGAIN;
        Trace("[%i] Send Again...", index);
      } else {
        probe.ProbeState = PROBE_PROTOCOL_FAILED;
      }
    }

    if (probe.ProbeState == PROBE_SENT_ONCE || probe.ProbeState == PROBE_SENT_AGAIN) {
      CCOM& slot = Port(probe.Port);
      if (!PortOpen(probe.Port)) {
        // The adapter went away or the port was closed under us.
        probe.ProbeState = PROBE_PORT_FAILED;
      } else {
        PumpSend(probe.Channel, slot, this);
        // Each complete frame goes to ReadAnswer; the loop stops as soon as the probe leaves the
        // sending states.
        while (ReceiveBytes(probe.Channel, slot, now)) {
          ReadAnswer(index, probe);
          if (probe.ProbeState != PROBE_SENT_ONCE && probe.ProbeState != PROBE_SENT_AGAIN) break;
        }
      }
    }

    if (probe.ProbeState == PROBE_ANSWERED) {
      // Any other unit code shows the three-language "unmatched" message, and the port is treated
      // as failed.
      if (probe.UnitCode == ExpectedCode) {
        ConnectProbe(index);
        return false;
      }
      char message[400];
      FormatLangText(message, sizeof message,
                     "###COM %i:%s (unmatched)##COM %i:%s verbunden (unübertroffen)##COM "
                     "%i:%s připojen (nekompatibilní)",
                     probe.Port, probe.UnitName);
      // The trace gets the first language variant only.
      Trace("[%i]%.*s", index, static_cast<int>(text::ResolveLangText(message, 0).size()),
            text::ResolveLangText(message, 0).data());
      if (view_) view_->ShowMessage(1, message, kUnmatchedMessageTmr, kBlack, kRed, 10);
      probe.ProbeState = PROBE_PORT_FAILED;
    }

    // The port is closed and the probe cools down, so the same port is not probed again at once.
    if (probe.ProbeState == PROBE_PORT_FAILED) {
      Trace("[%i]FAIL PORT - Close port COM%i", index, probe.Port);
      if (probe.Port) RequestClose(probe.Port);
      probe.Port = 0;
      probe.SendTime = now;
      probe.ProbeState = PROBE_COOLING;
    }

    if (probe.ProbeState == PROBE_PROTOCOL_FAILED) {
      const ProtocolRow& next = Row(probe.ProtocolIndex + 1);
      // The port stays open when the next row uses the same baud: IDLE then moves on to that row.
      // Example: failing row 1 (WCOM, 57600) goes straight to row 2 (WCOMS, 57600), while failing
      // row 13 reaches the end row and the port is closed.
      if (probe.Port && next.Protocol != PROT_NONE && next.Baud == row.Baud) {
        Trace("[%i]FAIL PROTOCOL - skip port closing", index);
        probe.ProbeState = PROBE_IDLE;
      } else {
        Trace("[%i]FAIL PROTOCOL - Close port COM%i", index, probe.Port);
        if (probe.Port) RequestClose(probe.Port);
        probe.SendTime = now;
        probe.ProbeState = PROBE_COOLING;
      }
    }

    // An idle probe with a port moves to the next row, and past the end it lets the port go. A
    // probe without a port chooses one; finding none still returns true, so the other probes run.
    // The remembered first port starts at its remembered row, once.
    if (probe.ProbeState == PROBE_IDLE) {
      if (probe.Port) {
        ++probe.ProtocolIndex;
        if (Row(probe.ProtocolIndex).Protocol == PROT_NONE) probe.Port = 0;
      }
      if (!probe.Port) {
        if (PortChoice > 0 && index > 0) return false;
        if (!ChoosePort(index, probe)) return true;
        probe.ProtocolIndex = 0;
        if (first_port_ && probe.Port == first_port_) {
          probe.ProtocolIndex = kFirstTryIndex;
          first_port_ = 0;
        }
      }
      const ProtocolRow& use = Row(probe.ProtocolIndex);
      ResetChannel(probe.Channel, use.Protocol, use.Timeout);
      // When the port is already open at this baud, the open is skipped and the second pass sends
      // the request at once.
      if (PortOpen(probe.Port) && Port(probe.Port).Baud.load() == use.Baud) {
        Trace("[%i]...skip onening port COM%i, Protocol=%i, Timeout=%i", index, probe.Port,
              use.Protocol, use.Timeout);
        probe.SendTime = now;
        probe.ProbeState = PROBE_OPENING;
        again = true;
      } else {
        RequestOpen(probe.Port, use.Baud);
        Trace("[%i]Open Port COM%i, Protocol=%i, Timeout=%i", index, probe.Port, use.Protocol,
              use.Timeout);
        probe.SendTime = now;
        probe.ProbeState = PROBE_OPENING;
      }
    }
    if (!again) break;
  }
  return true;
}

// A fixed PortChoice takes only that port, and only when it is not busy. Otherwise the ports are
// tried round-robin from NextPort over 1..255, skipping absent, excluded, busy ones and ports held
// by another probe. The 256 looks reach every port, and NextPort then points past the chosen port,
// wrapping from 255 to 1.
bool CCOMSEARCH::ChoosePort(int index, ProbeSlot& probe) {
  // A port that is open, or on its way, for someone else is not free to probe.
  auto busy = [this](int n) {
    const CCOM& slot = Port(n);
    return slot.IoState.load() != IO_CLOSED || slot.Request != 0;
  };
  if (PortChoice > 0) {
    if (busy(PortChoice & 0xFF)) return false;
    probe.Port = PortChoice & 0xFF;
    return probe.Port != 0;
  }
  int n = NextPort;
  if (n < 1 || n > 255) n = 1;
  for (int look = 0; look < 256; ++look, n = n >= 255 ? 1 : n + 1) {
    const CCOM& slot = Port(n);
    if (!slot.Present || slot.Excluded || busy(n)) continue;
    bool held = false;
    for (int other = 0; other < 3; ++other) {
      if (other != index && Probes[other].Port == n) held = true;
    }
    if (held) continue;
    probe.Port = n;
    NextPort = n >= 255 ? 1 : n + 1;
    return true;
  }
  return false;
}

void CCOMSEARCH::ReadAnswer(int index, ProbeSlot& probe) {
  FrameChannel& ch = probe.Channel;
  const int32_t length = std::clamp(ch.FrameLength, 0, kFrameBufferSize);
  Trace("[%i] Frame rec (%i)...", index, length);
  // A frame equal to the request just sent means the line returned our own bytes, so the port is
  // failed.
  if (length == ch.TxLength &&
      std::memcmp(ch.RxFrame, ch.TxFrame, static_cast<size_t>(length)) == 0) {
    Trace("[%i] ECHO !", index);
    probe.ProbeState = PROBE_PORT_FAILED;
    return;
  }
  // Frames that do not fit the protocol are ignored, and the probe keeps waiting until its
  // time-out.
  if (IsBlockProtocol(ch.Protocol)) {
    if (ch.RxFrame[0] != 0xB0) return;
    if (!Identify(ch.Protocol, ch.RxFrame, length, probe)) return;
    probe.Hardware = -1;
    probe.Overhead = kBlockOverhead;
    probe.ProbeState = PROBE_ANSWERED;
  } else if (IsAddressedProtocol(ch.Protocol)) {
    if ((FrameType(ch) & 0x0F) != 0x0C || FrameCommand(ch) != CMD_IDENTIFY) return;
    ReadAddressedAnswer(probe);
    probe.ProbeState = PROBE_ANSWERED;
  }
}

// The data holds a zero-terminated name, then up to three little-endian 16-bit values: largest
// frame, hardware and unit code. Values that are missing keep 48, -1 and -1. Example: "AB\0"
// followed by 40 00 05 00 07 00 gives MaxFrame 64, Hardware 5 and UnitCode 7.
void CCOMSEARCH::ReadAddressedAnswer(ProbeSlot& probe) {
  const FrameChannel& ch = probe.Channel;
  // The data length is bounded by what was actually received.
  const int32_t length =
      std::clamp<int32_t>(FrameDataLength(ch), 0, std::max(0, ch.FrameLength - kAddressedOverhead));
  const uint8_t* data = FrameData(ch);
  int32_t end = 0;
  while (end < length && data[end] != 0) ++end;
  char name[32] = {};
  // At most 31 name bytes are copied, so the zero-filled buffer stays terminated.
  std::memcpy(name, data, static_cast<size_t>(std::min(end, 31)));
  CleanName(name);
  int32_t values[3] = {48, -1, -1};
  int32_t at = end + 1;
  for (int32_t& v : values) {
    if (at + 1 < length) v = data[at] | data[at + 1] << 8;
    at += 2;
  }
  probe.MaxFrame = values[0];
  probe.Hardware = values[1];
  probe.UnitCode = values[2];
  probe.Overhead = kAddressedOverhead;
  char full[80];
  std::snprintf(full, sizeof full, "%s v%i (hw:%x)", name, probe.UnitCode,
                static_cast<unsigned>(probe.Hardware));
  std::snprintf(probe.UnitName, sizeof probe.UnitName, "%.31s", full);
}

// If Connect refuses, the probe stays answered and is tried again at the next step. On success the
// port and row are remembered for the next search, and the other probes' ports are closed. All
// probes are reset, and the connect message is shown.
void CCOMSEARCH::ConnectProbe(int index) {
  ProbeSlot& winner = Probes[index];
  const int32_t port = winner.Port;
  const ProtocolRow row = Row(winner.ProtocolIndex);
  if (!Connect(winner)) return;         // stays answered; tried again at the next step
  Port(port).WakeOnInput.store(false);  // the engine reads the connected port itself
  // A unit unplugged and plugged in again is looked for where it was.
  good_port_ = first_port_ = port;
  good_row_ = first_row_ = row;
  for (int i = 0; i < 3; ++i) {
    // A port the winner also uses is left open.
    if (i != index && Probes[i].Port && Probes[i].Port != port) RequestClose(Probes[i].Port);
  }
  char name[32];
  std::memcpy(name, winner.UnitName, sizeof name);
  name[31] = 0;
  for (ProbeSlot& probe : Probes) {
    probe.Port = 0;
    probe.ProbeState = PROBE_IDLE;
    probe.ProtocolIndex = 0;
  }
  PortsChanged = 1;
  NextPort = port;
  Enabled.store(1);
  Connected.store(port);
  char message[200];
  FormatLangText(message, sizeof message, "###%s connected##%s verbunden##%s připojen", name);
  if (view_) view_->ShowMessage(1, message, -1, kBlack, kWhite, 100);
  Trace("[%i]%s connected", index, name);
}

}  // namespace ravset::link
