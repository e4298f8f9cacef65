#pragma once
// Serial port slots, their worker threads, the port supervisor and the traffic trace.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/SerialBackend.h"

namespace ravset::link {

constexpr int kPortSlots = 256;
constexpr uint32_t kPortBufferSize = 330;  // TxBuffer and RxRing

// IoState
constexpr uint8_t IO_CLOSED = 0x00;
constexpr uint8_t IO_OPENING = 0x10;
constexpr uint8_t IO_OPEN = 0x20;
constexpr uint8_t IO_CLOSING = 0x30;
// Status
constexpr uint8_t PORT_OK = 0;
constexpr uint8_t PORT_OPEN_FAILED = 1;
constexpr uint8_t PORT_OPEN_TIMEOUT = 2;
constexpr uint8_t PORT_NO_WORKER = 3;
// Command
constexpr uint8_t CMD_NONE = 0;
constexpr uint8_t CMD_OPEN = 1;
constexpr uint8_t CMD_CLOSE = 2;
// Request bits
constexpr uint8_t REQ_OPEN = 1;
constexpr uint8_t REQ_CLOSE = 2;
// WorkerState
constexpr uint8_t WORKER_NONE = 0;
constexpr uint8_t WORKER_RUNNING = 1;
constexpr uint8_t WORKER_ENDED = 2;

// Time-outs applied at open, in milliseconds.
struct PortTimeouts {
  int32_t ReadInterval = 10;
  int32_t ReadTotalMultiplier = 1;
  int32_t ReadTotalConstant = 100;
  int32_t WriteTotalMultiplier = 0;
  int32_t WriteTotalConstant = 100;
};

// Line state applied at open: the baud rate, 8N1 and the driver queue sizes.
struct PortLine {
  int32_t Baud = 115200;
  uint8_t DataBits = 8;
  char Parity = 'N';
  uint8_t StopBits = 1;
  int32_t InQueue = 10000;
  int32_t OutQueue = 1024;
};

struct CCOM {
  uint8_t Number = 0;
  char Path[128] = {};  // device path; changed only while the slot has no worker
  char Mode[20] = {};   // "%i,N,8,1" with Baud, written when an open starts
  std::atomic<uint8_t> IoState{IO_CLOSED};
  std::atomic<uint8_t> Status{PORT_OK};
  std::atomic<int32_t> Baud{115200};
  int32_t Present = 0;
  int32_t Excluded = 0;
  std::thread Worker;
  std::unique_ptr<SerialPort> Handle;  // used by the worker only
  std::atomic<uint8_t> WorkerState{WORKER_NONE};
  PortTimeouts Timeouts;
  PortLine Line;
  uint8_t Request = 0;
  std::atomic<uint8_t> Command{CMD_NONE};
  int32_t RequestTime = 0;
  uint8_t TxBuffer[kPortBufferSize] = {};
  std::atomic<uint32_t> TxCount{0};
  uint8_t RxRing[kPortBufferSize] = {};
  std::atomic<uint32_t> RxRead{0};
  std::atomic<uint32_t> RxWrite{0};
  // Why the last open failed (Status 1), so the caller can tell the user, e.g. to join dialout.
  std::atomic<SerialError> OpenError{SerialError::None};
  // Set by the worker when the line went away while open; cleared at the next open.
  std::atomic<bool> LineLost{false};
  // Set by the frame layer before a new job: the worker throws away what waits in the input
  // queue (late answers to earlier requests), then clears it.
  std::atomic<bool> DropInput{false};
  // Set while a search probe waits for an answer here: input then asks for a sequencer step at
  // once (the job engine reads the connected port itself, so its input wakes nobody).
  std::atomic<bool> WakeOnInput{false};

  // An eventfd the worker waits on beside the port: a send, a command or a drop of the input
  // wakes it at once, so it need not poll every millisecond while the line is quiet.
  int WakeFd = -1;
  void Wake() const;

  bool RingEmpty() const { return RxRead.load() == RxWrite.load(); }
  uint32_t RingCount() const {
    uint32_t r = RxRead.load(), w = RxWrite.load();
    return (w + kPortBufferSize - r) % kPortBufferSize;
  }
};

// Told, on a worker or engine thread, the moment the link has news the sequencer should act on
// at once instead of at the next tick: a port opened or failed to, a probe's answer came in, a
// job ended. It must only hand the news over to the owner's thread.
class StepSink {
 public:
  virtual ~StepSink() = default;
  virtual void StepSoon() = 0;
};

class CCOMIOSYS {
 public:
  // Serves ports through the given backend; the termios backend when none is given.
  // Extra ports come from the environment variable RAVSET2_PORTS (colon-separated paths), and a
  // trace file from RAVSET2_TRACE.
  explicit CCOMIOSYS(std::shared_ptr<SerialBackend> backend = nullptr);
  virtual ~CCOMIOSYS();
  CCOMIOSYS(const CCOMIOSYS&) = delete;
  CCOMIOSYS& operator=(const CCOMIOSYS&) = delete;

  // The link clock, set by the caller's tick (50 per 55 ms tick).
  void SetTmr(int32_t tmr) { tmr_.store(tmr); }
  int32_t Tmr() const { return tmr_.load(); }

  void RequestOpen(int port, int32_t baud);
  void RequestClose(int port);
  void CloseAll();
  void Supervise();
  // The slot part of Supervise alone: requests made since the step began are served at once
  // instead of at the next step.
  void ServeRequests();
  // Re-lists the ports; true when the set of present ports changed.
  bool ListPorts();

  // Gives the next free number of the extra range to a device path (or the number it has
  // already); 0 when the range is full or the path is empty.
  int AddExtraPort(const std::string& path);
  // The port number of a device path (fixed rule or extra), 0 when unknown.
  int PortNumber(const std::string& path) const;

  // Where the news goes; null: nobody. Any thread; takes effect for the next news.
  void SetStepSink(StepSink* sink) { step_sink_.store(sink); }
  void StepSoon() {
    if (StepSink* sink = step_sink_.load()) sink->StepSoon();
  }

  CCOM& Port(int port) { return ports_[port & 0xFF]; }
  const CCOM& Port(int port) const { return ports_[port & 0xFF]; }
  SerialBackend& Backend() { return *backend_; }

  int32_t PortsListed = 0;
  int32_t PortsChanged = 0;

  // Trace: attaching a file starts it with "Open LOG"; false when it cannot be opened or a
  // file is attached already.
  bool AttachTrace(const std::string& path);
  bool TraceAttached() const { return trace_.load() != nullptr; }
  // A message line of the frame layer or the port search.
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Rounds made by the frame engine, shown in the message lines.
  std::atomic<uint32_t> Rounds{0};

  // Sets the stop flag and waits for every port worker; ports still open are released.
  void Shutdown();
  bool Stopping() const { return stop_.load(); }

 protected:
  std::atomic<bool> stop_{false};
  std::atomic<StepSink*> step_sink_{nullptr};

 private:
  void Worker(CCOM& slot);
  void WorkerOpen(CCOM& slot);
  void WorkerClose(CCOM& slot);
  void WorkerWrite(CCOM& slot);
  void WorkerDrop(CCOM& slot);
  void WorkerRead(CCOM& slot);
  void TraceRaw(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::shared_ptr<SerialBackend> backend_;
  CCOM ports_[kPortSlots];
  std::atomic<int32_t> tmr_{0};
  bool listed_once_ = false;
  int32_t last_list_ = 0;
  std::vector<std::string> list_buffer_;
  std::atomic<FILE*> trace_{nullptr};
  std::atomic<int32_t> trace_writes_{0};
};

}  // namespace ravset::link
