#include "link/CCOMIOSYS.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <algorithm>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/SafeFile.h"
#include "link/PortNames.h"
#include "link/PosixSerial.h"

namespace ravset::link {

namespace {

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void CopyPath(char (&dst)[128], const std::string& src) {
  std::snprintf(dst, sizeof dst, "%s", src.c_str());
}

}  // namespace

void CCOM::Wake() const {
  if (WakeFd < 0) return;
  const uint64_t one = 1;
  if (write(WakeFd, &one, sizeof one) < 0) {
    // The counter is full: a wake-up is pending anyway.
  }
}

CCOMIOSYS::CCOMIOSYS(std::shared_ptr<SerialBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_shared<PosixSerialBackend>();
  for (int n = 0; n < kPortSlots; ++n) {
    CCOM& slot = ports_[n];
    slot.Number = static_cast<uint8_t>(n);
    CopyPath(slot.Path, FixedPortPath(n));
  }
  if (const char* extra = std::getenv("RAVSET2_PORTS")) {
    for (const std::string& path : SplitPortList(extra)) AddExtraPort(path);
  }
  if (const char* trace = std::getenv("RAVSET2_TRACE"); trace && *trace) AttachTrace(trace);
  // A device node appearing is news: the listing runs at once, not at the next tick.
  backend_->setNews([this] { StepSoon(); });
}

CCOMIOSYS::~CCOMIOSYS() {
  Shutdown();
  for (CCOM& slot : ports_) {
    if (slot.WakeFd >= 0) close(slot.WakeFd);
    slot.WakeFd = -1;
  }
  if (FILE* f = trace_.exchange(nullptr)) std::fclose(f);
}

void CCOMIOSYS::Shutdown() {
  backend_->setNews({});
  stop_.store(true);
  for (CCOM& slot : ports_) slot.Wake();
  for (CCOM& slot : ports_) {
    if (slot.Worker.joinable()) slot.Worker.join();
  }
}

int CCOMIOSYS::AddExtraPort(const std::string& path) {
  if (path.empty() || path.size() >= sizeof(CCOM::Path)) return 0;
  if (int n = PortNumber(path)) return n;
  for (int n = kFirstExtraPort; n <= kLastPort; ++n) {
    CCOM& slot = ports_[n];
    if (slot.Path[0] == 0 && slot.WorkerState.load() == WORKER_NONE && !slot.Worker.joinable()) {
      CopyPath(slot.Path, path);
      listed_once_ = false;  // a new path is looked at with the next supervision
      return n;
    }
  }
  return 0;
}

int CCOMIOSYS::PortNumber(const std::string& path) const {
  if (int n = FixedPortNumber(path)) return n;
  for (int n = kFirstExtraPort; n <= kLastPort; ++n) {
    if (path == ports_[n].Path) return n;
  }
  return 0;
}

void CCOMIOSYS::RequestOpen(int port, int32_t baud) {
  if (port < 0 || port > 255) return;
  CCOM& slot = ports_[port];
  slot.Status.store(PORT_OK);
  slot.Baud.store(baud);
  if (slot.IoState.load() == IO_CLOSED && slot.Request == 0) {
    slot.Request = REQ_OPEN;
  } else {
    slot.Request = REQ_OPEN | REQ_CLOSE;
  }
}

void CCOMIOSYS::RequestClose(int port) {
  if (port < 0 || port > 255) return;
  CCOM& slot = ports_[port];
  slot.WakeOnInput.store(false);
  if (slot.IoState.load() != IO_CLOSED || slot.Request != 0) {
    slot.Status.store(PORT_OK);
    slot.Request = REQ_CLOSE;
  }
}

void CCOMIOSYS::CloseAll() {
  for (int n = 0; n < kPortSlots; ++n) RequestClose(n);
}

bool CCOMIOSYS::ListPorts() {
  bool present[kPortSlots] = {};
  if (!backend_->list(list_buffer_)) {
    for (int n = 0; n < 30; ++n) present[n] = true;
  } else {
    for (const std::string& path : list_buffer_) {
      if (int n = FixedPortNumber(path)) present[n] = true;
    }
    // Extra ports are not in the machine's list; they count when their node exists.
    for (int n = kFirstExtraPort; n <= kLastPort; ++n) {
      if (ports_[n].Path[0] && backend_->exists(ports_[n].Path)) present[n] = true;
    }
    present[0] = false;
  }
  bool changed = false;
  for (int n = 0; n < kPortSlots; ++n) {
    int32_t flag = present[n] ? 1 : 0;
    if (ports_[n].Present != flag) changed = true;
    ports_[n].Present = flag;
  }
  return changed;
}

void CCOMIOSYS::Supervise() {
  const int32_t now = Tmr();
  // A node that appeared or went is listed at once; the periodic listing stays as the fallback.
  const bool news = backend_->changed();  // taken every time, so it is not told again
  if (!listed_once_ || now - last_list_ > 1000 || news) {
    if (ListPorts()) PortsChanged = 1;
    PortsListed = 1;
    listed_once_ = true;
    last_list_ = now;
  }
  ServeRequests();
}

void CCOMIOSYS::ServeRequests() {
  const int32_t now = Tmr();
  for (CCOM& slot : ports_) {
    if (slot.WorkerState.load() == WORKER_ENDED) {
      if (slot.Worker.joinable()) slot.Worker.join();
      slot.WorkerState.store(WORKER_NONE);
    }
    if (slot.Request == 0) continue;
    const uint8_t io = slot.IoState.load();
    if (slot.Request & REQ_CLOSE) {
      if (io == IO_CLOSED) {
        slot.Request &= static_cast<uint8_t>(~REQ_CLOSE);
        // An open the worker has not started yet is withdrawn, so the port does not open later.
        uint8_t open = CMD_OPEN;
        slot.Command.compare_exchange_strong(open, CMD_NONE);
      } else if (io != IO_CLOSING) {
        slot.RequestTime = now;
        slot.Command.store(CMD_CLOSE);
        slot.Wake();
      }
      continue;
    }
    if (slot.Status.load() == PORT_OPEN_FAILED) {
      slot.Request = 0;
    } else if (io == IO_OPEN) {
      slot.Request = 0;
    } else if (io == IO_OPENING || slot.Command.load() == CMD_OPEN) {
      if (now - slot.RequestTime > 5000) {
        slot.Status.store(PORT_OPEN_TIMEOUT);
        slot.Command.store(CMD_CLOSE);
        slot.Request = REQ_CLOSE;
        slot.Wake();
      }
    } else {
      if (!slot.Worker.joinable() && slot.WorkerState.load() == WORKER_NONE) {
        // The worker must see WorkerState 1 and the command; both are set before it starts.
        std::snprintf(slot.Mode, sizeof slot.Mode, "%i,N,8,1", slot.Baud.load());
        slot.Line.Baud = slot.Baud.load();
        slot.RequestTime = now;
        slot.Status.store(PORT_OK);
        slot.WorkerState.store(WORKER_RUNNING);
        slot.Command.store(CMD_OPEN);
        if (slot.WakeFd < 0) slot.WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        try {
          slot.Worker = std::thread([this, &slot] { Worker(slot); });
        } catch (...) {
          slot.Command.store(CMD_NONE);
          slot.WorkerState.store(WORKER_NONE);
          slot.Status.store(PORT_NO_WORKER);
          slot.Request = 0;
        }
        continue;
      }
      if (slot.WorkerState.load() == WORKER_RUNNING) {
        std::snprintf(slot.Mode, sizeof slot.Mode, "%i,N,8,1", slot.Baud.load());
        slot.Line.Baud = slot.Baud.load();
        slot.RequestTime = now;
        slot.Status.store(PORT_OK);
        slot.Command.store(CMD_OPEN);
      }
    }
  }
}

// ---- port worker ----

void CCOMIOSYS::Worker(CCOM& slot) {
  char name[16];
  std::snprintf(name, sizeof name, "ravset-com%i", slot.Number);
  pthread_setname_np(pthread_self(), name);
  while (!stop_.load()) {
    // Open: 1 ms, cut short when input arrives (unless the ring is full and cannot take it).
    bool input = true;
    if (slot.IoState.load() == IO_CLOSED) {
      // An open waiting for a new worker is served at once.
      if (slot.Command.load() != CMD_OPEN || slot.WorkerState.load() != WORKER_RUNNING) SleepMs(50);
    } else if (slot.Handle && slot.RingCount() < kPortBufferSize - 1) {
      input = slot.Handle->wait(50, slot.WakeFd);
      // Bytes trickle in at the line rate: take them in 1 ms batches, as a port polled every
      // millisecond would, instead of waking for every byte.
      if (input) SleepMs(1);
    } else {
      SleepMs(1);
    }
    if (slot.WorkerState.load() != WORKER_RUNNING) continue;
    const uint8_t io = slot.IoState.load();
    const uint8_t cmd = slot.Command.load();
    if (io == IO_CLOSED && cmd == CMD_OPEN) {
      WorkerOpen(slot);
      if (slot.IoState.load() == IO_CLOSED) break;  // the open failed
      continue;
    }
    if (io == IO_OPEN && cmd == CMD_CLOSE) {
      WorkerClose(slot);
      break;
    }
    if (io != IO_OPEN) continue;
    WorkerDrop(slot);
    WorkerWrite(slot);
    if (input) WorkerRead(slot);
  }
  // A port still open at tear-down is released so other programs can use it.
  if (slot.Handle) {
    slot.Handle->purge();
    slot.Handle->close();
    slot.Handle.reset();
    slot.IoState.store(IO_CLOSED);
  }
  slot.WorkerState.store(WORKER_ENDED);
}

void CCOMIOSYS::WorkerOpen(CCOM& slot) {
  TraceRaw("\n[%i:TMR=%i]OPEN %s (%s)\n", slot.Number, Tmr(), slot.Path, slot.Mode);
  slot.IoState.store(IO_OPENING);
  SerialError error = SerialError::None;
  slot.Handle = slot.Path[0] ? backend_->open(slot.Path, slot.Baud.load(), &error) : nullptr;
  if (!slot.Handle) {
    if (error == SerialError::None) error = SerialError::NotFound;
    slot.OpenError.store(error);
    slot.Command.store(CMD_NONE);
    slot.IoState.store(IO_CLOSED);
    slot.Status.store(PORT_OPEN_FAILED);
    StepSoon();
    return;
  }
  slot.OpenError.store(SerialError::None);
  slot.LineLost.store(false);
  slot.RxRead.store(0);
  slot.RxWrite.store(0);
  slot.TxCount.store(0);
  slot.DropInput.store(false);
  slot.WakeOnInput.store(false);
  slot.Command.store(CMD_NONE);
  slot.IoState.store(IO_OPEN);
  StepSoon();
}

void CCOMIOSYS::WorkerClose(CCOM& slot) {
  TraceRaw("\n[%i:TMR=%i]CLOSE %s\n", slot.Number, Tmr(), slot.Path);
  slot.RxRead.store(0);
  slot.RxWrite.store(0);
  slot.IoState.store(IO_CLOSING);
  if (slot.Handle) {
    slot.Handle->purge();
    slot.Handle->close();
    slot.Handle.reset();
  }
  slot.TxCount.store(0);
  slot.IoState.store(IO_CLOSED);
  slot.Command.store(CMD_NONE);
  StepSoon();  // a probe waiting for the port to close goes on
}

void CCOMIOSYS::WorkerDrop(CCOM& slot) {
  if (!slot.DropInput.load(std::memory_order_acquire)) return;
  // Until the line has been quiet for 3 ms (at most 200 ms): bytes held back while the ring was
  // full keep coming for a while once the queue is emptied.
  uint8_t scratch[256];
  // Nothing waiting at all: nothing was held back either.
  int quiet = slot.Handle->waiting() > 0 ? 0 : 3;
  for (int round = 0; round < 200 && quiet < 3 && !stop_.load(); ++round) {
    const int32_t waiting = slot.Handle->waiting();
    if (waiting > 0 && slot.Handle->read(scratch, std::min<int32_t>(waiting, sizeof scratch)) > 0) {
      quiet = 0;
      continue;
    }
    ++quiet;
    SleepMs(1);
  }
  slot.DropInput.store(false, std::memory_order_release);
}

void CCOMIOSYS::WorkerWrite(CCOM& slot) {
  uint32_t count = slot.TxCount.load(std::memory_order_acquire);
  if (count == 0) return;
  if (count > kPortBufferSize) count = kPortBufferSize;
  if (slot.TxBuffer[0] != 0x30 && TraceAttached()) {
    FILE* f = trace_.load();
    // One buffered block per write keeps lines of other threads out of it.
    char line[64 + kPortBufferSize * 3];
    int len = std::snprintf(line, sizeof line, "\n[%i:TMR=%i]TX %i:\n", slot.Number, Tmr(),
                            trace_writes_.fetch_add(1));
    for (uint32_t i = 0; i < count; ++i) {
      len += std::snprintf(line + len, sizeof line - len, "%02x\t", slot.TxBuffer[i]);
    }
    std::snprintf(line + len, sizeof line - len, "\n");
    std::fputs(line, f);
    std::fflush(f);
  }
  if (slot.Handle->write(slot.TxBuffer, static_cast<int32_t>(count)) < 0) {
    slot.LineLost.store(true);
  }
  slot.TxCount.store(0, std::memory_order_release);
}

void CCOMIOSYS::WorkerRead(CCOM& slot) {
  int32_t waiting = slot.Handle->waiting();
  if (waiting < 0) {
    slot.LineLost.store(true);
    return;
  }
  if (waiting == 0) return;
  const uint32_t read_pos = slot.RxRead.load(std::memory_order_acquire);
  uint32_t write_pos = slot.RxWrite.load(std::memory_order_relaxed);
  uint32_t span1, span2;
  if (write_pos >= read_pos) {
    span1 = kPortBufferSize - write_pos;
    span2 = read_pos;
  } else {
    span1 = read_pos - write_pos;
    span2 = 0;
  }
  // One byte always stays free so that a full ring never looks empty.
  if (span2 > 0) {
    --span2;
  } else {
    --span1;
  }
  int32_t ask = static_cast<int32_t>(std::min<uint32_t>(span1, static_cast<uint32_t>(waiting)));
  int32_t got = ask > 0 ? slot.Handle->read(slot.RxRing + write_pos, ask) : 0;
  if (got < 0) got = 0;
  write_pos = (write_pos + static_cast<uint32_t>(got)) % kPortBufferSize;
  slot.RxWrite.store(write_pos, std::memory_order_release);
  if (got > 0 && slot.WakeOnInput.load()) StepSoon();
  if (got < ask) return;
  int32_t ask2 =
      static_cast<int32_t>(std::min<uint32_t>(span2, static_cast<uint32_t>(waiting - got)));
  if (ask2 <= 0) return;
  int32_t got2 = slot.Handle->read(slot.RxRing, ask2);
  if (got2 > 0) slot.RxWrite.store(static_cast<uint32_t>(got2), std::memory_order_release);
}

// ---- trace ----

bool CCOMIOSYS::AttachTrace(const std::string& path) {
  if (TraceAttached()) return false;
  // A pipe or device named as the trace would stall or be written to.
  FILE* f = files::OpenForAppend(path);
  if (!f) return false;
  FILE* expected = nullptr;
  if (!trace_.compare_exchange_strong(expected, f)) {
    std::fclose(f);
    return false;
  }
  Trace("Open LOG");
  return true;
}

void CCOMIOSYS::TraceRaw(const char* format, ...) {
  FILE* f = trace_.load();
  if (!f) return;
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, f);
  std::fflush(f);
}

void CCOMIOSYS::Trace(const char* format, ...) {
  FILE* f = trace_.load();
  if (!f) return;
  char message[400];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const double frac =
      static_cast<double>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000) /
      1000.0;
  std::tm local{};
  localtime_r(&secs, &local);
  TraceRaw("%02i:%02i:%05.2f:   (%i) %s\n", local.tm_hour, local.tm_min, local.tm_sec + frac,
           static_cast<int>(Rounds.load()), message);
}

}  // namespace ravset::link
