#pragma once
// The job engine: moves whole address ranges between the PC and the unit as a series of frames
// on its own thread, with time-outs, retries and answer checks.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "link/CCOMSEARCH.h"
#include "settings/Layout.h"

namespace ravset::link {

using settings::COMMAXBUF;

// Jobs and results
constexpr int32_t JOB_WRITE = 17;
constexpr int32_t JOB_READ = 18;
constexpr int32_t JOB_EXCHANGE = 35;
constexpr int32_t JOB_COMMAND = 65;
constexpr int32_t JOB_READ_INFO = 66;
constexpr int32_t JOB_FAILED = 132;
constexpr int32_t JOB_DONE = 136;

// SubmitJob flags
constexpr int32_t JOBF_PENDING = 1;     // every byte of the range is to be transferred
constexpr int32_t JOBF_CLEAR = 2;       // clear TxImage over the range
constexpr int32_t JOBF_SINGLE_TRY = 4;  // fail on the first time-out

// LinkState
constexpr int32_t LINK_OFF = 0;
constexpr int32_t LINK_READY = 1;
constexpr int32_t LINK_SENDING = 2;
constexpr int32_t LINK_WAITING = 3;
constexpr int32_t LINK_OVERDUE = 4;

constexpr int32_t kAnswerTimeout = 400;  // TMR

// Gap limit (answer time-out of the protocol's row in the protocol table) in TMR.
int32_t ProtocolTimeout(int32_t protocol);
// A link record for a unit known to speak `protocol` on `port`: the frame sizes of the
// family (the addressed family at its largest frame) and the row's gap limit.
ProbeSlot MakeLinkRecord(int32_t port, int32_t protocol);

class CCOMCOM : public CCOMSEARCH {
 public:
  // Starts the engine thread at once.
  explicit CCOMCOM(std::shared_ptr<SerialBackend> backend = nullptr);
  ~CCOMCOM() override;

  // Main thread. Starts a job; false (nothing done) while a job or its result is still there.
  bool SubmitJob(int32_t job, int32_t start, int32_t length, int32_t flags);
  // Main thread, once per sequencer tick: search step, link state and the answer time-out.
  void TickLink();
  // Main thread: drops the connected port.
  void ClosePort();
  // Main thread: makes the probe the connected link (the engine takes the record over at its
  // next round; TickLink makes the link ready after that). False while a hand-over is pending.
  bool Connect(const ProbeSlot& probe) override;

  std::atomic<int32_t> LinkState{LINK_OFF};
  std::atomic<int32_t> Job{JOB_DONE};
  std::atomic<int32_t> LastJob{JOB_DONE};
  int32_t CmdWord = 0;
  int32_t CmdAddress = 0;
  int32_t CmdLength = 0;
  int32_t Expected = -1;
  std::atomic<int32_t> Address{0};
  uint16_t ChunkLength = 0;
  std::atomic<int32_t> Tries{0};
  int32_t MaxTries = 3;
  int32_t JobLength = 0;
  int32_t JobEnd = 0;
  // Main thread may touch these only while Job is 0 (before SubmitJob) or after a result.
  uint8_t TxImage[COMMAXBUF] = {};
  uint8_t Pending[COMMAXBUF] = {};
  uint8_t RxImage[COMMAXBUF] = {};
  uint8_t Received[COMMAXBUF] = {};
  std::atomic<int32_t> SendTime{0};
  CaptureBox Capture;

 private:
  void EngineLoop();
  void JobStep(int32_t job, CCOM& port);
  void NextChunk(int32_t job);
  bool LineClear(CCOM& port);
  void AcceptBlock(int32_t job);
  void AcceptAddressed(int32_t job);
  void Overdue();
  void Commit(int32_t advance);
  void Finish(int32_t job, int32_t result);
  void WakeEngine();

  std::thread Engine;
  ProbeSlot pending_link_;
  std::atomic<bool> link_handoff_{false};
  std::atomic<bool> engine_active_{false};
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  bool wake_flag_ = false;
  uint8_t block_buffer_[300] = {};
  bool fresh_job_ = false;  // set with a new job: clear the line before its first frame
  bool drop_asked_ = false;
  bool job_ended_ = false;  // engine thread: tell the main thread once the round is over
};

}  // namespace ravset::link
