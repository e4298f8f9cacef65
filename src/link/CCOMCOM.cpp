#include "link/CCOMCOM.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ravset::link {

int32_t ProtocolTimeout(int32_t protocol) {
  switch (protocol) {
    case PROT_WCOM:
      return 75;
    case PROT_WCOMS:
      return 125;
    case PROT_IGN50:
      return 125;
    default:
      return 175;
  }
}

ProbeSlot MakeLinkRecord(int32_t port, int32_t protocol) {
  ProbeSlot slot;
  slot.Port = port;
  if (IsBlockProtocol(protocol)) {
    slot.MaxFrame = BlockSize(protocol) + kBlockOverhead;
    slot.Overhead = kBlockOverhead;
  } else {
    slot.MaxFrame = kAddressedMaxData + kAddressedOverhead;
    slot.Overhead = kAddressedOverhead;
  }
  slot.UnitCode = 105;
  ResetChannel(slot.Channel, protocol, ProtocolTimeout(protocol));
  return slot;
}

CCOMCOM::CCOMCOM(std::shared_ptr<SerialBackend> backend) : CCOMSEARCH(std::move(backend)) {
  Engine = std::thread([this] { EngineLoop(); });
}

CCOMCOM::~CCOMCOM() {
  stop_.store(true);
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    wake_flag_ = true;
  }
  wake_.notify_all();
  if (Engine.joinable()) Engine.join();
  Shutdown();
}

bool CCOMCOM::SubmitJob(int32_t job, int32_t start, int32_t length, int32_t flags) {
  if (Job.load() != 0) return false;
  // A job cut off by a lost link may still be in its last round on the engine thread.
  if (engine_active_.load()) return false;
  start = std::clamp(start, 0, COMMAXBUF);
  const int32_t end = std::clamp(start + std::max(length, 0), start, COMMAXBUF);
  Address.store(start);
  JobLength = length;
  JobEnd = end;
  Tries.store(0);
  for (int32_t a = start; a < end; ++a) {
    if (flags & JOBF_CLEAR) TxImage[a] = 0;
    if (flags & JOBF_PENDING) Pending[a] = 1;
  }
  std::memset(RxImage, 0, sizeof RxImage);
  std::memset(Received, 0, sizeof Received);
  MaxTries = (flags & JOBF_SINGLE_TRY) ? 1 : 3;
  Expected = -1;
  ChunkLength = 0;
  fresh_job_ = true;
  Job.store(job);
  WakeEngine();
  return true;
}

void CCOMCOM::TickLink() {
  SearchStep();
  const int32_t state = LinkState.load();
  const bool connected = Connected.load() != 0;
  const bool enabled = Enabled.load() != 0;
  if (state != LINK_OFF && (!connected || !enabled)) {
    LinkState.store(LINK_OFF);
    Job.store(0);
    return;
  }
  if (state == LINK_WAITING && Tmr() - SendTime.load() > kAnswerTimeout) {
    int32_t waiting = LINK_WAITING;
    LinkState.compare_exchange_strong(waiting, LINK_OVERDUE);
  }
  if (state == LINK_OFF && connected && enabled && !link_handoff_.load()) {
    Job.store(0);
    LinkState.store(LINK_READY);
  }
}

void CCOMCOM::ClosePort() {
  const int32_t port = Connected.load();
  if (port == 0) return;
  Trace("Close Port COM%i...", port);
  LinkState.store(LINK_OFF);
  Job.store(0);
  RequestClose(port);
  Connected.store(0);
  PortsChanged = 1;
}

bool CCOMCOM::Connect(const ProbeSlot& probe) {
  if (link_handoff_.load() || probe.Port <= 0 || probe.Port > 255) return false;
  pending_link_ = probe;
  link_handoff_.store(true);
  Connected.store(probe.Port);
  Enabled.store(1);
  PortsChanged = 1;
  WakeEngine();  // it takes the record over at once, not at the end of its idle sleep
  return true;
}

// ---- engine thread ----

void CCOMCOM::EngineLoop() {
  pthread_setname_np(pthread_self(), "ravset-engine");
  bool idle = true;
  while (!stop_.load()) {
    if (idle) {
      // Idle: 50 ms, cut short when a job is submitted.
      std::unique_lock<std::mutex> lock(wake_mutex_);
      wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return wake_flag_; });
      wake_flag_ = false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (stop_.load()) break;
    Rounds.fetch_add(1);
    if (link_handoff_.load(std::memory_order_acquire)) {
      Link = pending_link_;
      link_handoff_.store(false, std::memory_order_release);
      StepSoon();  // the main thread makes the link ready
    }
    engine_active_.store(true);
    const int32_t state = LinkState.load();
    const int32_t port_number = Connected.load();
    CCOM* port = (port_number > 0 && port_number < kPortSlots) ? &Port(port_number) : nullptr;
    if (state == LINK_OFF) {
      Link.Channel.TxLength = 0;
      Link.Channel.TxNext = -1;
      if (Capture.Armed()) Capture.Disarm();
    } else if (Capture.Armed() && port) {
      if (Capture.Count() >= kCaptureSize) {
        Capture.Disarm();
        engine_active_.store(false);
        idle = false;
        continue;
      }
      ReceiveBytes(Link.Channel, *port, Tmr(), &Capture);
    }
    const int32_t job = Job.load();
    idle = job == 0 || job == JOB_FAILED || job == JOB_DONE || state == LINK_OFF || !port;
    // Steps that follow each other at once (answer taken, next frame built, handed to the port)
    // run in the same round; waiting steps end it.
    for (int step = 0; !idle && step < 4; ++step) {
      const int32_t before = LinkState.load();
      JobStep(job, *port);
      const int32_t after = LinkState.load();
      if (after == before || after == LINK_WAITING || after == LINK_OFF) break;
      const int32_t now_job = Job.load();
      if (now_job == 0 || now_job == JOB_DONE || now_job == JOB_FAILED) break;
    }
    // A capture in progress needs the 1 ms rounds as well.
    if (Capture.Armed()) idle = false;
    engine_active_.store(false);
    // Told only now: a step woken by it may submit the next job at once.
    if (job_ended_) {
      job_ended_ = false;
      StepSoon();
    }
  }
}

void CCOMCOM::JobStep(int32_t job, CCOM& port) {
  const int32_t now = Tmr();
  switch (LinkState.load()) {
    case LINK_OVERDUE: {
      Trace("COM timeout or redirection (%i)...", Tries.load());
      const int32_t tries = Tries.load() + 1;
      Tries.store(tries);
      if (tries >= MaxTries) {
        Finish(job, JOB_FAILED);
      } else {
        Link.Channel.TxNext = -1;
        SendTime.store(now);
        int32_t overdue = LINK_OVERDUE;
        LinkState.compare_exchange_strong(overdue, LINK_SENDING);
      }
      break;
    }
    case LINK_WAITING: {
      if (!ReceiveBytes(Link.Channel, port, now, &Capture)) break;
      Trace("Frame rec [0x%02x] (%i)...", Link.Channel.RxFrame[0], Link.Channel.FrameLength);
      if (IsBlockProtocol(Link.Channel.Protocol)) {
        AcceptBlock(job);
      } else {
        AcceptAddressed(job);
      }
      break;
    }
    case LINK_SENDING: {
      PumpSend(Link.Channel, port, this);
      if (Link.Channel.TxLeft == 0) {
        int32_t sending = LINK_SENDING;
        LinkState.compare_exchange_strong(sending, LINK_WAITING);
      }
      break;
    }
    case LINK_READY:
      NextChunk(job);
      break;
    default:
      break;
  }
}

// Before the first frame of a job, late answers to earlier requests are thrown away, so they
// cannot be taken for answers of this job. Not while a pick-up stream is being captured.
bool CCOMCOM::LineClear(CCOM& port) {
  if (!fresh_job_) return true;
  if (Capture.Armed() || port.IoState.load() != IO_OPEN) {
    fresh_job_ = drop_asked_ = false;
    return true;
  }
  if (!drop_asked_) {
    drop_asked_ = true;
    port.DropInput.store(true, std::memory_order_release);
    port.Wake();
    return false;
  }
  if (port.DropInput.load(std::memory_order_acquire)) return false;
  port.RxRead.store(port.RxWrite.load(std::memory_order_acquire), std::memory_order_release);
  Link.Channel.Position = 0;
  fresh_job_ = drop_asked_ = false;
  return true;
}

void CCOMCOM::WakeEngine() {
  {
    std::lock_guard<std::mutex> lock(wake_mutex_);
    wake_flag_ = true;
  }
  wake_.notify_one();
}

void CCOMCOM::Finish(int32_t job, int32_t result) {
  LastJob.store(job);
  int32_t state = LinkState.load();
  if (state != LINK_OFF) LinkState.compare_exchange_strong(state, LINK_READY);
  // The results are written before the code; a job cancelled meanwhile stays cancelled.
  int32_t expected = job;
  if (Job.compare_exchange_strong(expected, result)) job_ended_ = true;
}

void CCOMCOM::Overdue() {
  int32_t waiting = LINK_WAITING;
  LinkState.compare_exchange_strong(waiting, LINK_OVERDUE);
}

void CCOMCOM::Commit(int32_t advance) {
  int32_t state = LINK_WAITING;
  if (!LinkState.compare_exchange_strong(state, LINK_READY)) {
    // The time-out was noted just as a valid answer came: the answer still counts.
    if (state != LINK_OVERDUE || !LinkState.compare_exchange_strong(state, LINK_READY)) return;
  }
  const int32_t start = Address.load();
  const int32_t end = std::min(start + advance, COMMAXBUF);
  for (int32_t a = start; a < end; ++a) Pending[a] = 0;
  Address.store(start + advance);
  Tries.store(0);
}

void CCOMCOM::AcceptBlock(int32_t job) {
  const FrameChannel& ch = Link.Channel;
  const uint8_t answer = ch.RxFrame[0];
  if (answer != Expected) {
    // A late answer to an earlier request: counting it as a failed send would send again at
    // once and make one more late answer each time, so it is passed over and the wait goes on.
    Trace("COM not expected answer 0x%02x!=0x%02x (%i)...", answer, Expected, Tries.load());
    return;
  }
  const int32_t size = ch.FrameLength - kBlockOverhead;
  int32_t block = answer & 0x3F;
  if (block >= 0x30) block &= 0x0F;
  int32_t at = size * block;
  if (job == JOB_WRITE || job == JOB_READ) at -= size;
  const int32_t address = Address.load();
  if (at != address) {
    Trace("address is not equal %i!=%i (%i)...", address, at, Tries.load());
    Overdue();
    return;
  }
  const int32_t n = std::clamp(COMMAXBUF - address, 0, size);
  if (job == JOB_WRITE) {
    int32_t errors = 0;
    for (int32_t i = 0; i < size; ++i) {
      const uint8_t sent = i < n ? TxImage[address + i] : 0;
      if (ch.RxFrame[1 + i] != sent) ++errors;
    }
    if (errors) {
      Trace("COM verify fail, %i errors (%i)...", errors, Tries.load());
      Overdue();
      return;
    }
  } else if (job == JOB_READ || job == JOB_READ_INFO || job == JOB_EXCHANGE) {
    std::memcpy(RxImage + address, ch.RxFrame + 1, static_cast<size_t>(n));
    std::memset(Received + address, 1, static_cast<size_t>(n));
  }
  Commit(size);
}

void CCOMCOM::AcceptAddressed(int32_t job) {
  const FrameChannel& ch = Link.Channel;
  if ((FrameType(ch) & 0x0F) != 0x0C || FrameCommand(ch) != Expected) return;
  const int32_t at = FrameAddress(ch);
  const int32_t length = FrameDataLength(ch);
  const bool carries = job == JOB_READ || job == JOB_READ_INFO || job == JOB_EXCHANGE;
  const int32_t address = Address.load();
  if (at != address || (carries && length != ChunkLength)) {
    Trace("len or address is not equal %i!=%i (%i)...", address, at, Tries.load());
    // Another address is a late answer to an earlier request (see AcceptBlock); a wrong length
    // at this address is a bad answer to this one.
    if (at == address) Overdue();
    return;
  }
  if (carries) {
    const int32_t n = std::clamp(COMMAXBUF - address, 0, length);
    std::memcpy(RxImage + address, FrameData(ch), static_cast<size_t>(n));
    std::memset(Received + address, 1, static_cast<size_t>(n));
  }
  Commit(ChunkLength);
}

void CCOMCOM::NextChunk(int32_t job) {
  FrameChannel& ch = Link.Channel;
  const int32_t protocol = ch.Protocol;
  const int32_t end = std::min(JobEnd, COMMAXBUF);
  const int32_t from = Address.load();
  int32_t start = -1;
  int32_t length = 0;
  if (IsBlockProtocol(protocol)) {
    // Whole blocks, counted from address 0; the first one holding a pending byte.
    const int32_t size = BlockSize(protocol);
    for (int32_t block = from / size; block * size < end && start < 0; ++block) {
      const int32_t lo = block * size;
      const int32_t hi = std::min(lo + size, COMMAXBUF);
      for (int32_t a = std::max(lo, 0); a < hi; ++a) {
        if (Pending[a]) {
          start = lo;
          length = size;
          break;
        }
      }
    }
  } else {
    int32_t largest = Link.MaxFrame - Link.Overhead;
    if (largest <= 0) largest = 48 - kAddressedOverhead;
    largest = std::min(largest, kAddressedMaxData);
    int32_t last = -1;
    int32_t gap = 0;
    for (int32_t a = from; a < end; ++a) {
      if (start >= 0 && a >= start + largest) break;
      if (Pending[a]) {
        if (start < 0) start = a;
        last = a;
        gap = 0;
      } else if (start >= 0 && ++gap >= 52) {
        break;  // gaps of up to 51 bytes are sent along, longer ones split the frame
      }
    }
    if (start >= 0) length = last - start + 1;
  }
  if (start < 0) {
    Finish(job, JOB_DONE);
    return;
  }

  int32_t tx_length = 0;
  if (IsBlockProtocol(protocol)) {
    const int32_t size = BlockSize(protocol);
    const int32_t block = start / size;
    int32_t command = -1, answer = -1, key = 0;
    switch (job) {
      case JOB_WRITE:
        command = 0x01 + block;
        answer = 0x81 + block;
        break;
      case JOB_READ:
        command = 0x41 + block;
        answer = 0xC1 + block;
        break;
      case JOB_EXCHANGE:
        if (block <= 0x0F) command = 0x30 + block, answer = 0xB0 + block;
        key = ExpectedSub * 256 + ExpectedCode;
        break;
      case JOB_COMMAND:
        command = 0x00;
        answer = 0x80;
        break;
      case JOB_READ_INFO:
        // Block 0 as the unit always had it; further blocks of the information block use
        // their own numbered requests so they cannot be taken for settings reads.
        if (block == 0) {
          command = 0x40, answer = 0xC0;
        } else if (block <= 0x0F) {
          command = 0x70 + block, answer = 0xF0 + block;
        }
        break;
      default:
        break;
    }
    if (command < 0 || command > 0x7F) {
      Trace("block %i out of range (Job=%i)...", block, job);
      Finish(job, JOB_FAILED);
      return;
    }
    const uint8_t* data = TxImage + start;
    if (start + size > COMMAXBUF) {
      std::memset(block_buffer_, 0, sizeof block_buffer_);
      std::memcpy(block_buffer_, TxImage + start, static_cast<size_t>(COMMAXBUF - start));
      data = block_buffer_;
    }
    tx_length = BuildBlock(ch.TxFrame, size, command, 0, data, key);
    Expected = answer;
  } else {
    const uint32_t options = protocol == PROT_WCOMS ? FRAME_WORDSUM : 0;
    const uint8_t count[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
    switch (job) {
      case JOB_WRITE:
        tx_length = BuildAddressed(ch.TxFrame, CMD_WRITE | options, start, length, TxImage + start);
        Expected = CMD_WRITE;
        break;
      case JOB_READ:
        tx_length = BuildAddressed(ch.TxFrame, CMD_READ | options, start, 2, count);
        Expected = CMD_READ;
        break;
      case JOB_READ_INFO:
        tx_length = BuildAddressed(ch.TxFrame, CMD_READ_INFO | options, start, 2, count);
        Expected = CMD_READ_INFO;
        break;
      case JOB_EXCHANGE:
        tx_length =
            BuildAddressed(ch.TxFrame, CMD_EXCHANGE | options, start, length, TxImage + start);
        Expected = CMD_EXCHANGE;
        break;
      case JOB_COMMAND: {
        const int32_t n = std::clamp(CmdLength, 0, std::min(kAddressedMaxData, COMMAXBUF - start));
        tx_length = BuildAddressed(ch.TxFrame, (static_cast<uint32_t>(CmdWord) & 0xFFFF) | options,
                                   CmdAddress, n, TxImage + start);
        Expected = CmdWord & 0xFFFF;
        break;
      }
      default:
        Trace("unknown job %i...", job);
        Finish(job, JOB_FAILED);
        return;
    }
  }
  Address.store(start);
  ChunkLength = static_cast<uint16_t>(length);
  // The frame as built: a read request is short whatever the length it asks for.
  ch.TxLength = tx_length;
  ch.TxNext = -1;
  SendTime.store(Tmr());
  int32_t ready = LINK_READY;
  if (!LinkState.compare_exchange_strong(ready, LINK_SENDING)) return;
  Trace("Frame send [0x%02x] (%i).../Job=%i,len=%i/ data[21]=0x%02x", ch.TxFrame[0], ch.TxLength,
        job, JobLength, ch.TxFrame[21]);
}

}  // namespace ravset::link
