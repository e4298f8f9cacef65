/*
 * Runs the exchange with the unit as a state machine driven by SequencerTick, which finishes the
 * link's completed job, advances SeqState, and submits the next job through CCOMCOM. A check reads
 * the info block twice, then the whole image twice; on a mismatch it falls back to reading each
 * quarter twice, with a live poll before every read. Read, verify and program follow their own
 * paths. Results go to the settings image, to the unit copy and changed flags (held by the edit
 * history when there is one, otherwise locally), and to the view. Port choice, hand-over and link
 * switching also live here.
 */
#include "link/Sequencer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "link/SequencerTexts.h"
#include "settings/EditHistory.h"
#include "settings/LiveLayout.h"
#include "text/LangText.h"
#include "text/Messages.h"

namespace ravset::link {

namespace {

constexpr int kMsgVersion = 17;
constexpr int kMsgSubVersion = 18;

// The check states are the info, poll and whole-image reads, plus every quarter read and quarter
// poll; a failed job in any of them reports a checking error.
bool IsCheckState(int32_t s) {
  return (s >= SEQ_CHECK_POLL && s <= SEQ_CHECK_INFO2) ||
         (s >= SEQ_QUARTER1 && s <= SEQ_QUARTER_POLL2_Q3);
}

constexpr int32_t kQuarters = 4;
constexpr int32_t kFirstPoll[kQuarters] = {SEQ_QUARTER_POLL1, SEQ_QUARTER_POLL1_Q1,
                                           SEQ_QUARTER_POLL1_Q2, SEQ_QUARTER_POLL1_Q3};
constexpr int32_t kSecondPoll[kQuarters] = {SEQ_QUARTER_POLL2, SEQ_QUARTER_POLL2_Q1,
                                            SEQ_QUARTER_POLL2_Q2, SEQ_QUARTER_POLL2_Q3};
constexpr int32_t kFirstRead[kQuarters] = {SEQ_QUARTER1, SEQ_QUARTER1_Q1, SEQ_QUARTER1_Q2,
                                           SEQ_QUARTER1_Q3};
constexpr int32_t kSecondRead[kQuarters] = {SEQ_QUARTER2, SEQ_QUARTER2_Q1, SEQ_QUARTER2_Q2,
                                            SEQ_QUARTER2_Q3};

// Quarter of a quarter state (each group of four starts on a multiple of four).
constexpr int32_t QuarterOf(int32_t s) {
  // This relies on each group of four quarter states starting on a multiple of four, which the
  // static_assert below checks for the group starts.
  return s % kQuarters;
}
// After the first read of a quarter: the poll before the next quarter's first read, and after the
// last quarter the poll before the second read of quarter 0.
constexpr int32_t AfterFirstRead(int32_t s) {
  const int32_t q = QuarterOf(s);
  // For example, the first read of quarter 1 leads to SEQ_QUARTER_POLL1_Q2, and the first read of
  // quarter 3 leads to SEQ_QUARTER_POLL2, before the second read of quarter 0.
  return q + 1 < kQuarters ? kFirstPoll[q + 1] : kSecondPoll[0];
}
// After a matching second read: the poll before the next quarter's second read.
constexpr int32_t AfterSecondRead(int32_t s) {
  // Quarter 3 never comes here: JobDone finishes the check itself after the last second read.
  return kSecondPoll[QuarterOf(s) + 1];
}
// A poll of the quarter check is followed by the read it stands before.
constexpr int32_t ReadAfterPoll(int32_t s) {
  return s < SEQ_QUARTER2 ? kFirstRead[QuarterOf(s)] : kSecondRead[QuarterOf(s)];
}
static_assert(QuarterOf(SEQ_QUARTER1) == 0 && QuarterOf(SEQ_QUARTER_POLL1) == 0 &&
              QuarterOf(SEQ_QUARTER2) == 0 && QuarterOf(SEQ_QUARTER_POLL2) == 0);

}  // namespace

// The band maps a state's own progress onto the whole check. SEQ_QUARTER1 at 50% gives (300*100 +
// 262*50)/2400 = 17%. States without a band return a zero band, and the gauge then shows the plain
// percentage.
GaugeBand CheckBand(int32_t state) {
  // The whole check on a scale of 2400: whole-image reads, then the quarters.
  struct Row {
    int32_t state;
    GaugeBand band;
  };
  static constexpr Row kBands[] = {
      {SEQ_CHECK_WHOLE1, {300, 1350}}, {SEQ_CHECK_WHOLE2, {1350, 2400}},
      {SEQ_QUARTER1, {300, 562}},      {SEQ_QUARTER1_Q1, {562, 825}},
      {SEQ_QUARTER1_Q2, {825, 1087}},  {SEQ_QUARTER1_Q3, {1087, 1350}},
      {SEQ_QUARTER2, {1350, 1612}},    {SEQ_QUARTER2_Q1, {1612, 1875}},
      {SEQ_QUARTER2_Q2, {1875, 2137}}, {SEQ_QUARTER2_Q3, {2137, 2400}},
  };
  for (const Row& r : kBands)
    if (r.state == state) return r.band;
  return {};
}

// 105.00 is the only version accepted; for it the text is "RSKEY=105.00" and the result is true.
// Any other code gets a message plus the expected and found versions, with the sub-version message
// used when only the sub-version differs.
bool KeyText(char* out, size_t size, int32_t code, int32_t sub) {
  if (code == 105 && sub == 0) {
    std::snprintf(out, size, "RSKEY=%d.%02d", code, sub);
    return true;
  }
  const std::string_view why = text::MessageText(code == 105 ? kMsgSubVersion : kMsgVersion);
  std::snprintf(out, size, "%.*s  PC-%d.%02d, IGN-%d.%02d", static_cast<int>(why.size()),
                why.data(), 105, 0, code, sub);
  return false;
}

Sequencer::Sequencer(CCOMCOM& link, SequencerView& view, settings::SettingsImage& image,
                     settings::EditHistory* history)
    : link_(link), view_(view), image_(image), history_(history) {
  link_.SetView(&view_);
}

// ---- data shared with the edit history ----

const uint8_t* Sequencer::ChangedFlags() const {
  // The pointer covers RS_LEN_EXE bytes, one flag per image byte, and is taken from the history
  // when there is one.
  return history_ ? history_->ChangedFlags().data() : changed_.data();
}

void Sequencer::MarkChanged(int32_t address) {
  // With a history, edits are marked by the history itself, so this only updates the local flags.
  if (!history_ && address >= 0 && address < RS_LEN_EXE) changed_[address] = 1;
}

void Sequencer::ClearChangedFlags() {
  if (history_) {
    history_->ClearChangedFlags();
  } else {
    changed_.fill(0);
  }
}

const settings::SettingsImage& Sequencer::UnitCopy() const {
  return history_ ? history_->UnitCopy() : unit_copy_;
}

bool Sequencer::UnitCopyValid() const {
  return history_ ? history_->UnitCopyValid() : unit_copy_valid_;
}

void Sequencer::SetUnitCopyRange(int32_t start, int32_t end, const uint8_t* from) {
  // The range is clamped to the image; an end before the start gives an empty copy.
  start = std::clamp(start, 0, RS_LEN_EXE);
  end = std::clamp(end, start, RS_LEN_EXE);
  if (history_) {
    settings::SettingsImage copy = history_->UnitCopy();
    const bool valid = history_->UnitCopyValid();
    std::memcpy(copy.bytes().data() + start, from + start, static_cast<size_t>(end - start));
    history_->SetUnitCopy(copy);
    // Setting the history's copy is also how it is made valid (see SetUnitCopyValid), so a copy
    // that was invalid is invalidated again after the bytes change.
    if (!valid) history_->InvalidateUnitCopy();
  } else {
    std::memcpy(unit_copy_.bytes().data() + start, from + start, static_cast<size_t>(end - start));
  }
}

void Sequencer::SetUnitCopyValid(bool valid) {
  if (history_) {
    if (valid) {
      history_->SetUnitCopy(history_->UnitCopy());
    } else {
      history_->InvalidateUnitCopy();
    }
  } else {
    unit_copy_valid_ = valid;
  }
}

// ---- requests and the link switch ----

void Sequencer::Request(int32_t request) {
  // Requests without a connection are dropped, not queued.
  if (!Connected()) return;
  UnitRequest = request;
  link_.StepSoon();  // taken by a step right away, not at the next tick
}

void Sequencer::DropConnection() {
  link_.ClosePort();
  // The no-connection message is shown only while the link is enabled; DisableLink clears Enabled
  // first, so a deliberate release shows no warning.
  if (LinkEnabled()) view_.ShowMessage(1, kTextNoConnection, -1, kBlack, kRed, -5);
  SetUnitCopyValid(false);
  // A new connection starts its own count of failures.
  JobFailures = 0;
  submitted_job_ = 0;
  SaveCountdown = 0;
  // SEQ_NO_UNIT makes the next connected tick start a fresh check from SEQ_CHECK_INFO1.
  SeqState = SEQ_NO_UNIT;
  view_.RefreshComparison();
  view_.RefreshTitleAndStatus();
}

void Sequencer::DisableLink() {
  // The connected port is remembered so HANDOVER_RETAKE can accept only that same port.
  released_port_ = link_.Connected.load();
  link_.Enabled.store(0);
  DropConnection();
  view_.RefreshTitleAndStatus();
}

void Sequencer::EnableLink() {
  link_.Enabled.store(1);
  released_port_ = 0;
  view_.RefreshTitleAndStatus();
}

void Sequencer::MenuCom1Click(int item, const char* caption) {
  if (item == 0) {
    link_.PortChoice = -1;
  } else if (item == 1) {
    link_.PortChoice = 0;
  } else {
    int32_t port = 0;
    // The port is the first digit run in the caption: "COM&33 (/dev/ttyUSB0)" gives 33, and the
    // digits in the path are never reached. The 1000 cap keeps long digit runs from overflowing.
    const char* c = caption ? caption : "";
    while (*c && (*c < '0' || *c > '9')) ++c;
    for (; *c >= '0' && *c <= '9' && port < 1000; ++c) port = port * 10 + (*c - '0');
    if (port < 1 || port > 255) return;  // not a port row
    link_.PortChoice = port;
    link_.Trace("NEW PORT");
  }
  if (!LinkEnabled()) EnableLink();
  const int32_t connected = link_.Connected.load();
  // The current connection is dropped only when a different port or offline is chosen; switching
  // to auto keeps the port already in use.
  if (connected != 0 && connected != link_.PortChoice && link_.PortChoice != 0) DropConnection();
  // The flag tells the owner to rebuild the menu and the link to look for the new choice.
  link_.PortsChanged = 1;
}

bool Sequencer::HandOver(int32_t port, uint32_t code) {
  const int32_t connected = link_.Connected.load();
  switch (code) {
    case HANDOVER_RELEASE:
      if (port == 0 || port != connected) return false;
      DisableLink();
      return true;
    case HANDOVER_RESTART:
      if (port == 0 || port != connected) return false;
      // The restart only queues the reset request; the link is released in JobDone once the reset
      // command has completed.
      UnitRequest = REQUEST_RESET_RELEASE;
      return true;
    case HANDOVER_RETAKE:
      if (port == 0 || port != released_port_) return false;
      EnableLink();
      return true;
    default:
      return false;
  }
}

// ---- the tick ----

void Sequencer::SetGauge(int percent, uint32_t colour) {
  // The gauge value is kept in 0..100 whatever the caller computes.
  Gauge = std::clamp(percent, 0, 100);
  view_.SetGauge(Gauge, colour);
}

void Sequencer::Progress(const char* langText) {
  view_.ShowMessage(2, langText, kSequencerMessageTmr, kNormalColour, kNormalColour, 10);
}

void Sequencer::FailComparison(const char* langText) {
  // A failed comparison keeps the progress colours; only the gauge turns red.
  Progress(langText);
  SetGauge(100, kRed);
  SeqState = SEQ_IDLE;
}

void Sequencer::Error(const char* langText) {
  view_.ShowMessage(2, langText, kSequencerMessageTmr, kBlack, kRed, 10);
  SetGauge(100, kRed);
}

void Sequencer::NoUnit() {
  SeqState = SEQ_NO_UNIT;
  submitted_job_ = 0;
  // The label is built in a local buffer, and the view is told only when the text changes, so an
  // unchanged label costs no redraw on each tick.
  char label[sizeof PortLabel];
  if (!LinkEnabled()) {
    std::snprintf(label, sizeof label, "COM=%i (DISCONECTED)", released_port_);
  } else if (link_.PortChoice == -1) {
    std::snprintf(label, sizeof label, "COM=OFF");
  } else {
    const bool search = link_.PortChoice == 0;
    // In auto mode every port being probed is listed, for example "COM=(auto 33,65)", and the text
    // for none is shown when there are no probes.
    int used = std::snprintf(label, sizeof label, "%s", search ? "COM=(auto " : "COM=");
    int shown = 0;
    for (const ProbeSlot& probe : link_.Probes) {
      if (!probe.Port) continue;
      used += std::snprintf(label + used, sizeof label - static_cast<size_t>(used), "%s%i",
                            shown ? "," : "", probe.Port);
      ++shown;
    }
    if (search && shown == 0) {
      const std::string_view none = text::ResolveLangText(kTextNone);
      std::snprintf(label, sizeof label, "COM=%.*s", static_cast<int>(none.size()), none.data());
    } else if (search) {
      std::snprintf(label + used, sizeof label - static_cast<size_t>(used), ")");
    }
  }
  if (std::strcmp(label, PortLabel) != 0) {
    std::memcpy(PortLabel, label, sizeof PortLabel);
    view_.SetPortLabel(PortLabel);
  }
}

void Sequencer::SequencerTick(int32_t tick) {
  // The tick proceeds in a fixed order: link work, the connection check, ending the finished job,
  // taking a request or a poll, submitting, and then the save and program feedback. Submit sees
  // the state that JobDone set in the same tick.
  tick_ = tick;
  if (first_tick_) {
    first_tick_ = false;
    if (LinkEnabled()) view_.ShowMessage(1, kTextNoConnection, -1, kBlack, kRed, -5);
  }
  link_.TickLink();
  if (!Connected() || !LinkEnabled()) {
    NoUnit();
    return;
  }
  if (SeqState == SEQ_NO_UNIT) {
    // A new connection always begins by checking the unit's info block.
    SeqState = SEQ_CHECK_INFO1;
    SeqTries = 0;
    LastPollTick = 0;
    ProgramPending = false;
    submitted_job_ = 0;
    std::snprintf(PortLabel, sizeof PortLabel, "COM=%i", link_.Connected.load());
    view_.SetPortLabel(PortLabel);
  }

  int32_t job = link_.Job.load();
  const bool ended = job == 0 || job == JOB_DONE || job == JOB_FAILED;
  // In service mode, a waiting read, check or program request aborts the sequence in progress once
  // its job has ended, so it does not wait for the sequence to finish.
  if (ServiceMode && ended && SeqState != SEQ_IDLE &&
      (UnitRequest == SEQ_PROGRAM_INFO1 || UnitRequest == SEQ_CHECK_INFO1 ||
       UnitRequest == SEQ_READ1)) {
    if (job != 0) link_.Job.store(0);
    submitted_job_ = 0;
    SeqState = SEQ_IDLE;
    job = 0;
  }

  if (!ended && job == submitted_job_ && (job == JOB_WRITE || job == JOB_READ))
    ProgressGaugeFromJob();

  // A job is counted only if it is the one this sequencer submitted; a finished job with
  // submitted_job_ at 0 is cleared without effect.
  if (job == JOB_FAILED || job == JOB_DONE) {
    link_.Job.store(0);
    const int32_t was = submitted_job_;
    submitted_job_ = 0;
    if (was != 0) {
      if (job == JOB_FAILED) {
        ++JobFailures;
        // The count is reset only by a successful job or by DropConnection. At three failures
        // during a live poll the connection is dropped, and elsewhere the sequence ends with an
        // error.
        if (JobFailures >= 3) {
          if (SeqState == SEQ_POLL) {
            DropConnection();
            return;
          }
          JobFailed();
        }
      } else {
        JobFailures = 0;
        // The live block is not taken while the view plays back recorded data.
        if (was == JOB_EXCHANGE && !view_.PlayingBack()) TakeLiveBlock();
        JobDone();
      }
    }
  }

  if (SeqState == SEQ_IDLE) {
    SeqTries = 0;
    if (UnitRequest != 0) {
      SeqState = UnitRequest;
      UnitRequest = 0;
    } else if (tick_ - LastPollTick >= kLivePollTicks) {
      LastPollTick = tick_;
      SeqState = SEQ_POLL;
    }
  }

  // Only one job is in flight at a time: a new one is submitted only when the link's job slot is
  // empty and nothing submitted is outstanding.
  if (link_.Job.load() == 0 && submitted_job_ == 0 && link_.LinkState.load() != LINK_OFF) Submit();

  if (SaveCountdown > 0) {
    if (SeqState == SEQ_IDLE || SeqState == SEQ_POLL) Progress(kTextSaving);
    // SaveCountdown comes from the unit's live block, so the gauge fills as it counts down; with a
    // full value of F and F/4 left, the gauge shows 75%.
    SetGauge((kSaveCountdownFull - SaveCountdown) * 100 / kSaveCountdownFull, kCyan);
  } else if (ProgramPending) {
    SetUnitCopyValid(true);
    view_.RefreshComparison();
    ProgramPending = false;
    Progress(kTextProgramOk);
    SetGauge(100, kCyan);
  }
}

void Sequencer::ProgressGaugeFromJob() {
  const int32_t span = RangeEnd - RangeStart;
  if (span <= 0) return;
  // The link's current address inside the submitted range gives the job's percentage: address 300
  // in range 0..1200 gives 25.
  const int32_t p = std::clamp((link_.Address.load() - RangeStart) * 100 / span, 0, 100);
  const GaugeBand band = CheckBand(SeqState);
  if (band.High > 0) {
    SetGauge((band.Low * 100 + (band.High - band.Low) * p) / 2400, kKeepColour);
  } else {
    SetGauge(p, kKeepColour);
  }
}

void Sequencer::JobFailed() {
  if (IsCheckState(SeqState)) {
    Error(kTextCheckingError);
  } else if (SeqState == SEQ_READ1 || SeqState == SEQ_READ2) {
    Error(kTextReadError);
  } else if (SeqState == SEQ_VERIFY ||
             (SeqState >= SEQ_PROGRAM_INFO1 && SeqState <= SEQ_PROGRAM_READBACK)) {
    Error(kTextVerifyError);
  }
  SeqState = SEQ_IDLE;
}

bool Sequencer::SubmitRange(int32_t job, int32_t start, int32_t end, int32_t flags) {
  RangeStart = start;
  RangeEnd = end;
  if (!link_.SubmitJob(job, start, end - start, flags)) return false;
  submitted_job_ = job;
  return true;
}

void Sequencer::Submit() {
  const int32_t s = SeqState;
  // Every poll state sends the live request built by the view in a single exchange, which is not
  // retried.
  const bool poll = s == SEQ_POLL || s == SEQ_CHECK_POLL ||
                    (s >= SEQ_QUARTER_POLL1 && s < SEQ_QUARTER2) ||
                    (s >= SEQ_QUARTER_POLL2 && s <= SEQ_QUARTER_POLL2_Q3);
  if (poll) {
    std::memset(link_.TxImage, 0, kInfoBlockLen);
    view_.BuildLiveRequest(link_.TxImage);
    SubmitRange(JOB_EXCHANGE, 0, kInfoBlockLen, JOBF_PENDING | JOBF_SINGLE_TRY);
    return;
  }
  switch (s) {
    case SEQ_CHECK_INFO1:
    case SEQ_CHECK_INFO2:
    case SEQ_PROGRAM_INFO1:
    case SEQ_PROGRAM_INFO2:
      Progress(kTextChecking);
      SetGauge(0, kCyan);
      // Tries are counted only on the first info read, so the INFO1 and INFO2 pair is attempted at
      // most twice before the comparison fails.
      if (SubmitRange(JOB_READ_INFO, 0, kInfoBlockLen, JOBF_PENDING | JOBF_CLEAR) &&
          (s == SEQ_CHECK_INFO1 || s == SEQ_PROGRAM_INFO1))
        ++SeqTries;
      return;
    case SEQ_CHECK_WHOLE1:
    case SEQ_CHECK_WHOLE2:
      Progress(kTextChecking);
      SubmitRange(JOB_READ, 0, RS_LEN_EXE, JOBF_PENDING | JOBF_CLEAR);
      return;
    case SEQ_QUARTER1:
    case SEQ_QUARTER1_Q1:
    case SEQ_QUARTER1_Q2:
    case SEQ_QUARTER1_Q3:
    case SEQ_QUARTER2:
    case SEQ_QUARTER2_Q1:
    case SEQ_QUARTER2_Q2:
    case SEQ_QUARTER2_Q3: {
      Progress(kTextChecking);
      const int q = QuarterOf(s);
      // A quarter read covers QuarterStart(q) up to QuarterStart(q+1). Only the first quarter's
      // first read counts a try, so the quarter pass runs twice before failing.
      if (SubmitRange(JOB_READ, QuarterStart(q), QuarterStart(q + 1), JOBF_PENDING | JOBF_CLEAR) &&
          s == SEQ_QUARTER1)
        ++SeqTries;
      return;
    }
    case SEQ_READ1:
      ProgramPending = false;
      Progress(kTextRead);
      SetGauge(0, kCyan);
      view_.ClearFileName();
      if (SubmitRange(JOB_READ, 0, RS_LEN_EXE, JOBF_PENDING | JOBF_CLEAR)) ++SeqTries;
      return;
    case SEQ_READ2:
      Progress(kTextVerify);
      SetGauge(0, kCyan);
      SubmitRange(JOB_READ, 0, RS_LEN_EXE, JOBF_PENDING | JOBF_CLEAR);
      return;
    case SEQ_VERIFY:
      Progress(kTextVerify);
      SetGauge(0, kCyan);
      if (SubmitRange(JOB_READ, 0, RS_LEN_EXE, JOBF_PENDING | JOBF_CLEAR)) ++SeqTries;
      return;
    case SEQ_PROGRAM_WRITE: {
      Progress(kTextProgram);
      SetGauge(0, kCyan);
      // The unit copy is set to the bytes being written but stays invalid until the readback and
      // the save confirm them.
      SetUnitCopyRange(0, RS_LEN_EXE, image_.bytes().data());
      SetUnitCopyValid(false);
      view_.RefreshComparison();
      std::memcpy(link_.TxImage, image_.bytes().data(), RS_LEN_EXE);
      bool submitted;
      if (ProgramAll) {
        submitted = SubmitRange(JOB_WRITE, 0, RS_LEN_EXE, JOBF_PENDING);
      } else {
        // Without ProgramAll, only bytes whose changed flag is set are marked pending for the
        // write.
        std::memcpy(link_.Pending, ChangedFlags(), RS_LEN_EXE);
        submitted = SubmitRange(JOB_WRITE, 0, RS_LEN_EXE, 0);
      }
      if (submitted) ++SeqTries;
      return;
    }
    case SEQ_PROGRAM_READBACK:
      Progress(kTextVerify);
      if (ProgramAll) {
        SubmitRange(JOB_READ, 0, RS_LEN_EXE, JOBF_PENDING | JOBF_CLEAR);
      } else {
        std::memcpy(link_.Pending, ChangedFlags(), RS_LEN_EXE);
        SubmitRange(JOB_READ, 0, RS_LEN_EXE, JOBF_CLEAR);
      }
      return;
    case SEQ_RESET:
    case SEQ_RESET_RELEASE:
      std::memset(link_.TxImage, 0, kInfoBlockLen);
      // The reset command is built entirely from these fixed bytes and command fields and sent as
      // a one-byte JOB_COMMAND.
      link_.TxImage[12] = 0xA5;
      link_.TxImage[13] = 0x10;
      link_.CmdWord = 0xF000;
      link_.CmdAddress = 1600;
      link_.CmdLength = 0;
      SubmitRange(JOB_COMMAND, 0, 1, JOBF_PENDING);
      return;
    default:
      return;
  }
}

bool Sequencer::Differs(int32_t start, int32_t end, const uint8_t* a, const uint8_t* b,
                        const uint8_t* only) const {
  start = std::clamp(start, 0, RS_LEN_EXE);
  end = std::clamp(end, start, RS_LEN_EXE);
  for (int32_t i = start; i < end; ++i) {
    // When only is given, only bytes whose flag is nonzero are compared.
    if ((!only || only[i]) && a[i] != b[i]) return true;
  }
  return false;
}

void Sequencer::TakeLiveBlock() {
  // The block is stored shifted by one, so LiveBlock[i] holds received byte i-1.
  std::memcpy(LiveBlock.data() + 1, link_.RxImage, kInfoBlockLen);
  KeyEqual = KeyText(KeyTextNow, sizeof KeyTextNow, LiveBlock[150], LiveBlock[149]);
  view_.SetKeyText(KeyTextNow, KeyEqual);
  view_.ShowMessage(1, "", 0, kKeepColour, kKeepColour, 10);
  constexpr int kCountdown = 2 * settings::MonwSaveCountdown;
  // The countdown is read as a little-endian 16-bit word from the live block.
  SaveCountdown = static_cast<uint16_t>(LiveBlock[kCountdown] | LiveBlock[kCountdown + 1] << 8);
  view_.LiveBlockTaken(LiveBlock.data());
}

void Sequencer::JobDone() {
  const uint8_t* rx = link_.RxImage;
  uint8_t* image = image_.bytes().data();
  const int32_t s = SeqState;
  switch (s) {
    case SEQ_POLL:
      SeqState = SEQ_IDLE;
      return;
    case SEQ_CHECK_POLL:
      SeqState = SEQ_CHECK_WHOLE1;
      return;
    case SEQ_CHECK_WHOLE1:
    case SEQ_QUARTER1:
    case SEQ_QUARTER1_Q1:
    case SEQ_QUARTER1_Q2:
    case SEQ_QUARTER1_Q3:
      std::memcpy(FirstRead.data() + RangeStart, rx + RangeStart,
                  static_cast<size_t>(RangeEnd - RangeStart));
      // After the whole first read comes the whole second read; a quarter's first read moves to
      // the next quarter's poll.
      SeqState = s == SEQ_CHECK_WHOLE1 ? SEQ_CHECK_WHOLE2 : AfterFirstRead(s);
      return;
    case SEQ_QUARTER_POLL1:
    case SEQ_QUARTER_POLL1_Q1:
    case SEQ_QUARTER_POLL1_Q2:
    case SEQ_QUARTER_POLL1_Q3:
    case SEQ_QUARTER_POLL2:
    case SEQ_QUARTER_POLL2_Q1:
    case SEQ_QUARTER_POLL2_Q2:
    case SEQ_QUARTER_POLL2_Q3:
      SeqState = ReadAfterPoll(s);
      return;
    case SEQ_CHECK_WHOLE2:
    case SEQ_QUARTER2:
    case SEQ_QUARTER2_Q1:
    case SEQ_QUARTER2_Q2:
    case SEQ_QUARTER2_Q3:
      if (Differs(RangeStart, RangeEnd, FirstRead.data(), rx)) {
        // After a whole-image mismatch SeqTries is still 0, so the quarter pass starts. A quarter
        // mismatch on the first pass (SeqTries 1) restarts the quarters, and on the second pass
        // (SeqTries 2) the check fails.
        if (SeqTries > 1) {
          FailComparison(kTextCheckingError);
        } else {
          SetGauge(12, kKeepColour);
          SeqState = SEQ_QUARTER_POLL1;
        }
        return;
      }
      // Each quarter that read the same twice goes into the unit copy at once; the copy is marked
      // valid only after the last quarter or the whole image.
      SetUnitCopyRange(RangeStart, RangeEnd, rx);
      if (s == SEQ_CHECK_WHOLE2 || s == SEQ_QUARTER2_Q3) {
        SetUnitCopyValid(true);
        view_.RefreshComparison();
        Progress(kTextCheckingOk);
        SetGauge(100, kCyan);
        SeqState = SEQ_IDLE;
      } else {
        SeqState = AfterSecondRead(s);
      }
      return;
    case SEQ_CHECK_INFO1:
    case SEQ_PROGRAM_INFO1:
      std::memcpy(FirstRead.data(), rx, kInfoBlockLen);
      SeqState = s == SEQ_CHECK_INFO1 ? SEQ_CHECK_INFO2 : SEQ_PROGRAM_INFO2;
      return;
    case SEQ_CHECK_INFO2:
    case SEQ_PROGRAM_INFO2: {
      if (Differs(0, kInfoBlockLen, FirstRead.data(), rx)) {
        if (SeqTries < 2) {
          SetGauge(0, kKeepColour);
          SeqState = s == SEQ_CHECK_INFO2 ? SEQ_CHECK_INFO1 : SEQ_PROGRAM_INFO1;
        } else {
          FailComparison(kTextCheckingError);
        }
        return;
      }
      std::memcpy(InfoBlock.data(), rx, kInfoBlockLen);
      view_.InfoBlockRead(InfoBlock.data());
      const int32_t code = InfoBlock[10];
      const int32_t sub = InfoBlock[11];
      // A unit of another version stops the sequence here, so nothing is ever written to it.
      if (code != 105 || sub != 0) {
        // Nothing more happens with a unit of another version: no check, nothing written.
        SeqState = SEQ_IDLE;
        char box[200];
        KeyText(box, sizeof box, code, sub);
        view_.MessageBox(box);
        return;
      }
      SeqTries = 0;
      // The check path goes on to the image reads, and the program path goes straight to writing.
      SeqState = s == SEQ_CHECK_INFO2 ? SEQ_CHECK_POLL : SEQ_PROGRAM_WRITE;
      return;
    }
    case SEQ_READ1:
      std::memcpy(FirstRead.data(), rx, RS_LEN_EXE);
      SeqState = SEQ_READ2;
      return;
    case SEQ_READ2:
      if (Differs(0, RS_LEN_EXE, FirstRead.data(), rx)) {
        if (SeqTries > 1) {
          FailComparison(kTextVerifyError);
        } else {
          SetGauge(0, kKeepColour);
          // A mismatch on the first attempt starts both reads again; SeqTries is then 2, so a
          // second mismatch fails.
          SeqState = SEQ_READ1;
        }
        return;
      }
      // The flags are cleared before the image is replaced and again after the view is told,
      // because the view's reaction may mark bytes as changed.
      ClearChangedFlags();
      std::memcpy(image, rx, RS_LEN_EXE);
      SetUnitCopyRange(0, RS_LEN_EXE, image);
      SetUnitCopyValid(true);
      view_.SettingsReadFromUnit();
      // The history's snapshot of the new image must not count as an edit.
      ClearChangedFlags();
      view_.RefreshComparison();
      Progress(kTextVerifyOk);
      SetGauge(100, kCyan);
      SeqState = SEQ_IDLE;
      return;
    case SEQ_VERIFY:
      if (Differs(0, RS_LEN_EXE, image, rx)) {
        if (SeqTries > 1) {
          FailComparison(kTextVerifyError);
        } else {
          // The state stays SEQ_VERIFY, so Submit in this same tick issues the read again and
          // counts a second try.
          SetGauge(0, kKeepColour);
        }
        return;
      }
      Progress(kTextVerifyOk);
      SetGauge(100, kCyan);
      SeqState = SEQ_IDLE;
      return;
    case SEQ_PROGRAM_WRITE:
      SeqState = SEQ_PROGRAM_READBACK;
      return;
    case SEQ_PROGRAM_READBACK: {
      // What was written is UnitCopy; the image may have been edited since.
      const uint8_t* written = UnitCopy().bytes().data();
      // Without ProgramAll, only the bytes flagged as changed were written, so only those are
      // compared.
      if (Differs(0, RS_LEN_EXE, written, rx, ProgramAll ? nullptr : ChangedFlags())) {
        if (SeqTries > 1) {
          FailComparison(kTextVerifyError);
        } else {
          SetGauge(0, kKeepColour);
          SeqState = SEQ_PROGRAM_WRITE;
        }
        return;
      }
      // An edit made while the job ran keeps its mark, so it is programmed next time.
      if (std::memcmp(written, image, RS_LEN_EXE) == 0) {
        ClearChangedFlags();
      } else if (!history_) {
        for (int32_t i = 0; i < RS_LEN_EXE; ++i) {
          // Bytes that still equal what was written lose their mark, while bytes edited during the
          // job keep it.
          if (written[i] == image[i]) changed_[i] = 0;
        }
      }
      Progress(kTextVerifyOk);
      SetGauge(100, kCyan);
      SeqState = SEQ_IDLE;
      ProgramPending = true;
      // A countdown of 1 holds back the program result until the next live block reports the
      // unit's real countdown.
      SaveCountdown = 1;
      return;
    }
    case SEQ_RESET:
      SeqState = SEQ_IDLE;
      return;
    case SEQ_RESET_RELEASE:
      SeqState = SEQ_IDLE;
      DisableLink();
      return;
    default:
      return;
  }
}

}  // namespace ravset::link
