/*
 * Tests for the link engine, run over an in-memory backend line with a scripted unit answering on
 * its far side. Start builds a fresh line, engine and unit, opens the port and connects, and
 * leaves the link ready with no job. Run and RunWithTimeouts submit one job, then pump the unit
 * and tick the engine until Job holds JOB_DONE or JOB_FAILED. The tests then check the requests
 * the unit saw, its answers and the images. Each test resets com before the next Start or at its
 * end, so the engine is gone before the line it uses is replaced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "ScriptedUnit.h"
#include "TestWait.h"
#include "link/CCOMCOM.h"

namespace ravset::link {
namespace {

using testing::Request;
using testing::ScriptedUnit;
using testing::WaitFor;

constexpr int kPort = 33;  // /dev/ttyUSB0

struct Engine : ::testing::Test {
  // Shared by every Start in a test: Start removes and recreates the line under the same path
  // rather than making a new backend.
  std::shared_ptr<MemoryBackend> backend = std::make_shared<MemoryBackend>();
  std::shared_ptr<MemoryLine> line = backend->Line("/dev/ttyUSB0");
  std::unique_ptr<CCOMCOM> com;
  std::unique_ptr<ScriptedUnit> unit;

  void Start(int32_t protocol, int32_t max_frame = 0) {
    // The previous engine is dropped before its line is removed and recreated.
    com.reset();
    backend->Remove("/dev/ttyUSB0");  // a fresh line for every run
    line = backend->Line("/dev/ttyUSB0");
    com = std::make_unique<CCOMCOM>(backend);
    unit = std::make_unique<ScriptedUnit>(line, protocol);
    // WCOM and WCOMS families open at 115200 baud; every block family opens at 57600.
    com->RequestOpen(kPort, protocol == PROT_WCOM || protocol == PROT_WCOMS ? 115200 : 57600);
    ASSERT_TRUE(WaitFor([&] { return com->Port(kPort).IoState.load() == IO_OPEN; },
                        [&] { com->TickLink(); }));
    ProbeSlot record = MakeLinkRecord(kPort, protocol);
    // A max_frame of 0 keeps the size that MakeLinkRecord put in the record.
    if (max_frame) record.MaxFrame = max_frame;
    ASSERT_TRUE(com->Connect(record));
    ASSERT_TRUE(
        WaitFor([&] { return com->LinkState.load() == LINK_READY; }, [&] { com->TickLink(); }));
    // A freshly connected link holds no job result.
    EXPECT_EQ(com->Job.load(), 0);
  }

  // Runs a job to its end with the unit answering; returns the result code and frees the engine.
  int32_t Run(int32_t job, int32_t start, int32_t length, int32_t flags) {
    // SubmitJob can refuse while the engine is busy, so it is retried until accepted; this wait
    // ticks nothing.
    EXPECT_TRUE(WaitFor([&] { return com->SubmitJob(job, start, length, flags); }));
    int32_t result = 0;
    // Each step lets the unit answer what has arrived and then ticks the engine, so request and
    // answer alternate within one step.
    EXPECT_TRUE(WaitFor(
        [&] {
          result = com->Job.load();
          return result == JOB_DONE || result == JOB_FAILED;
        },
        [&] {
          unit->Pump();
          com->TickLink();
        }));
    // LastJob names the job that produced the result, even after Job is cleared below.
    EXPECT_EQ(com->LastJob.load(), job);
    // Job keeps its result until it is cleared; a later SubmitJob waits on this.
    com->Job.store(0);
    return result;
  }

  // Runs a job whose answers may not come: each wait is cut short by moving the clock on.
  int32_t RunWithTimeouts(int32_t job, int32_t start, int32_t length, int32_t flags) {
    // Submitted once, without retrying, so the engine must already be free.
    EXPECT_TRUE(com->SubmitJob(job, start, length, flags));
    int32_t result = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
          result = com->Job.load();
          return result == JOB_DONE || result == JOB_FAILED;
        },
        [&] {
          // The request is on the line once the send buffer is free; the clock moves on only
          // when its answer, if any, has come and gone without ending the wait.
          const bool sent =
              com->LinkState.load() == LINK_WAITING && com->Port(kPort).TxCount.load() == 0;
          unit->Pump();
          // Quiet means nothing waits on the near side of the line and the port ring is empty, so
          // no answer is in transit.
          auto quiet = [&] {
            return com->LinkState.load() == LINK_WAITING && line->NearWaiting() == 0 &&
                   com->Port(kPort).RingEmpty();
          };
          // The 3 ms sleep and second check give a late answer its chance. Only then is the clock
          // pushed past kAnswerTimeout, e.g. from Tmr 1000 to 1000 + kAnswerTimeout + 1, which
          // ends the wait as a time-out.
          if (sent && quiet()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            if (quiet()) com->SetTmr(com->Tmr() + kAnswerTimeout + 1);
          }
          com->TickLink();
        }));
    com->Job.store(0);
    return result;
  }

  // The command code of each request the unit received, in order of arrival.
  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const Request& r : unit->requests) out.push_back(r.command);
    return out;
  }
};

// 1050 bytes in 150-byte blocks make seven requests, 0x41 to 0x47; each answer is its request code
// plus 0x80.
TEST_F(Engine, ReadOf1050BytesOverIgn150TakesSevenBlocks) {
  Start(PROT_IGN150);
  ASSERT_EQ(Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  EXPECT_EQ(Commands(), (std::vector<int>{0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}));
  EXPECT_EQ(unit->answers, (std::vector<int>{0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7}));
  EXPECT_EQ(std::memcmp(com->RxImage, unit->settings, 1050), 0);
  for (int a = 0; a < 1050; ++a) ASSERT_EQ(com->Received[a], 1) << a;
  // The byte just past the requested range is never marked received.
  EXPECT_EQ(com->Received[1050], 0);
}

// The news of a job's end must come when the engine can take the next job: the step it wakes
// submits that job at once instead of at the next tick. The sink holds the engine thread while
// the test, as that step, submits.
TEST_F(Engine, JobEndIsToldWhenTheNextJobCanBeSubmitted) {
  Start(PROT_IGN150);
  struct Sink : StepSink {
    std::mutex mutex;
    std::condition_variable cv;
    bool told = false, stepped = false;
    // Called on the engine thread. It reports the job's end, then holds that thread for up to two
    // seconds until the test has submitted.
    void StepSoon() override {
      std::unique_lock<std::mutex> lock(mutex);
      stepped = false;
      told = true;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::seconds(2), [this] { return stepped; });
    }
  } sink;
  com->SetStepSink(&sink);
  ASSERT_TRUE(com->SubmitJob(JOB_READ_INFO, 0, 150, JOBF_PENDING | JOBF_CLEAR));
  // Three rounds, so each job is submitted while the engine is still inside the sink's call for
  // the previous one.
  for (int job = 0; job < 3; ++job) {
    ASSERT_TRUE(WaitFor(
        [&] {
          std::lock_guard<std::mutex> lock(sink.mutex);
          return sink.told;
        },
        [&] { unit->Pump(); }))
        << job;
    EXPECT_EQ(com->Job.load(), JOB_DONE);
    com->Job.store(0);
    // This submit runs while the engine thread is blocked in StepSoon, so it only succeeds if the
    // engine has already freed itself for the next job.
    const bool submitted = com->SubmitJob(JOB_READ_INFO, 0, 150, JOBF_PENDING | JOBF_CLEAR);
    {
      std::lock_guard<std::mutex> lock(sink.mutex);
      sink.told = false;
      // Setting stepped releases the engine thread waiting in StepSoon.
      sink.stepped = true;
    }
    sink.cv.notify_all();
    ASSERT_TRUE(submitted) << job;
  }
  // The engine may still be on its way out of the sink; it goes before the sink does (the last
  // job waits for answers nobody pumps).
  com.reset();
}

TEST_F(Engine, WriteOf1050BytesOverIgn150SendsSevenBlocks) {
  Start(PROT_IGN150);
  // a * 3 wraps modulo 256, so the 1050 bytes are not all distinct.
  for (int a = 0; a < 1050; ++a) com->TxImage[a] = static_cast<uint8_t>(a * 3);
  ASSERT_EQ(Run(JOB_WRITE, 0, 1050, JOBF_PENDING), JOB_DONE);
  // Write requests run 0x01 to 0x07, and their answers add 0x80 as reads do.
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}));
  EXPECT_EQ(unit->answers, (std::vector<int>{0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}));
  EXPECT_EQ(std::memcmp(com->TxImage, unit->settings, 1050), 0);
}

TEST_F(Engine, ChangedBytesOnlyAddressedFramesVersusWholeBlocks) {
  for (int32_t protocol : {PROT_WCOM, PROT_IGN150}) {
    SCOPED_TRACE(protocol);
    Start(protocol);
    // Byte a holds a + 1 modulo 256, so address 500 holds 501 & 0xFF = 245.
    for (int a = 0; a < 1050; ++a) com->TxImage[a] = static_cast<uint8_t>(a + 1);
    std::memset(com->Pending, 0, sizeof com->Pending);
    // With no JOBF_PENDING flag, only bytes marked in Pending are written.
    com->Pending[10] = com->Pending[500] = 1;
    ASSERT_EQ(Run(JOB_WRITE, 0, 1050, 0), JOB_DONE);
    ASSERT_EQ(unit->requests.size(), 2u);
    // An addressed family sends each marked byte in its own frame with its own address and one
    // data byte.
    if (protocol == PROT_WCOM) {
      EXPECT_EQ(unit->requests[0].address, 10);
      EXPECT_EQ(unit->requests[0].data, std::vector<uint8_t>{11});
      EXPECT_EQ(unit->requests[1].address, 500);
      EXPECT_EQ(unit->requests[1].data, std::vector<uint8_t>{static_cast<uint8_t>(501)});
    } else {
      EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x04}));
      EXPECT_EQ(unit->requests[0].data, std::vector<uint8_t>(com->TxImage, com->TxImage + 150));
      EXPECT_EQ(unit->requests[1].data,
                std::vector<uint8_t>(com->TxImage + 450, com->TxImage + 600));
    }
    // Dropped before the next Start replaces the line.
    com.reset();
  }
}

TEST_F(Engine, AddressedChunksBridgeShortGapsAndKeepToTheLargestFrame) {
  struct Case {
    std::vector<int> pending;
    int32_t max_frame;
    std::vector<std::pair<int, int>> frames;  // address, length
  };
  // Case three: an addressed frame is 16 bytes plus its data, so a 48-byte largest frame leaves 32
  // data bytes, and pending bytes 0 to 31 fill one frame while 32 needs another.
  const std::vector<Case> cases = {
      {{10, 62}, 528, {{10, 53}}},            // 51 bytes between: one frame
      {{10, 63}, 528, {{10, 1}, {63, 1}}},    // 52 bytes between: two frames
      {{0, 31, 32}, 48, {{0, 32}, {32, 1}}},  // 32 data bytes at most
      {{5, 600}, 0, {{5, 1}, {600, 1}}},      // no size known: 32 bytes
  };
  for (const Case& c : cases) {
    // WCOM is used throughout; the largest frame varies per case.
    Start(PROT_WCOM, c.max_frame);
    std::memset(com->Pending, 0, sizeof com->Pending);
    for (int a : c.pending) com->Pending[a] = 1;
    // Bytes between two marked ones are sent along in the frame bridging them, which is why the
    // first case writes 53 bytes from address 10.
    ASSERT_EQ(Run(JOB_WRITE, 0, 1050, 0), JOB_DONE);
    std::vector<std::pair<int, int>> got;
    for (const Request& r : unit->requests) got.emplace_back(r.address, r.length);
    EXPECT_EQ(got, c.frames);
    com.reset();
  }
}

TEST_F(Engine, LongReadAndWriteOverTheWordSum) {
  // WCOMS frames carry a word sum instead of the plain check.
  Start(PROT_WCOMS);
  ASSERT_EQ(Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  EXPECT_EQ(std::memcmp(com->RxImage, unit->settings, 1050), 0);
  std::vector<std::pair<int, int>> got;
  // A read request gives its wanted length little-endian in its first two data bytes: 0, 512 and
  // 1024 ask 512, 512 and 1050 − 1024 = 26 bytes.
  for (const Request& r : unit->requests) got.emplace_back(r.address, r.data[0] | r.data[1] << 8);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 512}, {512, 512}, {1024, 26}}));
  // Read requests are 18 bytes long, whatever they ask for.
  for (const auto& w : line->FarWrites()) EXPECT_EQ(w.size(), 18u);

  for (int a = 0; a < 512; ++a) com->TxImage[a] = static_cast<uint8_t>(255 - a);
  const size_t before = line->FarWriteCount();
  ASSERT_EQ(Run(JOB_WRITE, 0, 512, JOBF_PENDING), JOB_DONE);
  auto writes = line->FarWrites();
  // A full write frame is 16 + 512 = 528 bytes, more than the 330 the send buffer takes at once.
  ASSERT_EQ(writes.size() - before, 2u);  // 528 bytes: 330, then the other 198
  EXPECT_EQ(writes[before].size(), 330u);
  EXPECT_EQ(writes[before + 1].size(), 198u);
  EXPECT_EQ(std::memcmp(unit->settings, com->TxImage, 512), 0);
}

// 150 information bytes take three requests: one 0x40 followed by numbered requests 0x71 and 0x72.
TEST_F(Engine, InformationBlockOverIgn50UsesNumberedRequests) {
  Start(PROT_IGN50);
  ASSERT_EQ(Run(JOB_READ_INFO, 0, 150, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  EXPECT_EQ(Commands(), (std::vector<int>{0x40, 0x71, 0x72}));
  EXPECT_EQ(std::memcmp(com->RxImage, unit->info, 150), 0);
}

TEST_F(Engine, ExchangeCarriesTheKeyAndStoresTheLiveBlock) {
  Start(PROT_IGN150);
  ASSERT_EQ(Run(JOB_EXCHANGE, 0, 150, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  ASSERT_EQ(Commands(), std::vector<int>{0x30});
  // Request byte 150 follows the command byte, so data index 149 is where the key 105 sits.
  EXPECT_EQ(unit->requests[0].data[149], 105);
  EXPECT_EQ(std::memcmp(com->RxImage, unit->live, 150), 0);
}

// The scripted unit can answer the reset in a short or a full form, and the engine must take both
// as JOB_DONE.
TEST_F(Engine, ResetIsAcceptedInBothAnswerForms) {
  for (bool short_form : {false, true}) {
    Start(PROT_WCOM);
    // Set after Start, which creates a new unit with its default answer form.
    unit->short_reset = short_form;
    com->CmdWord = 0xF000;
    com->CmdAddress = 1600;
    com->CmdLength = 0;
    ASSERT_EQ(Run(JOB_COMMAND, 0, 1, JOBF_PENDING), JOB_DONE) << short_form;
    ASSERT_EQ(unit->requests.size(), 1u);
    EXPECT_EQ(unit->requests[0].command, 0xF000);
    EXPECT_EQ(unit->requests[0].address, 1600);
    EXPECT_EQ(unit->requests[0].length, 0);
    com.reset();
  }
}

TEST_F(Engine, SilentUnitGetsExactlyMaxTriesSends) {
  struct Case {
    int32_t flags;
    size_t sends;
  };
  for (const Case& c : {Case{JOBF_PENDING, 3}, Case{JOBF_PENDING | JOBF_SINGLE_TRY, 1}}) {
    Start(PROT_IGN150);
    // Returning false makes the unit send no answer, so each try ends by time-out.
    unit->spoil = [](std::vector<uint8_t>&, int) { return false; };
    EXPECT_EQ(RunWithTimeouts(JOB_READ, 0, 150, c.flags), JOB_FAILED);
    EXPECT_EQ(unit->requests.size(), c.sends);
    // Each try puts exactly one write on the far end of the line.
    EXPECT_EQ(line->FarWriteCount(), c.sends);
    com.reset();
  }
}

TEST_F(Engine, BadAnswersAreRetriedAndNeverEndAsDone) {
  struct Case {
    const char* name;
    int32_t protocol;
    int32_t job;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Rebuilds an answer from its data bytes (between the first byte and the check), optionally
  // flipping one bit. BuildBlock then gives it a fresh, valid check under the chosen first byte,
  // so only its content is wrong.
  auto block_rebuild = [](std::vector<uint8_t>& a, int first, int flip_at) {
    const int d = static_cast<int>(a.size()) - 2;
    std::vector<uint8_t> data(a.begin() + 1, a.end() - 1);
    if (flip_at >= 0) data[static_cast<size_t>(flip_at)] ^= 1;
    BuildBlock(a.data(), d, first, 0, data.data(), 0);
  };
  const std::vector<Case> cases = {
      {"block answer of another request", PROT_IGN150, JOB_READ,
       [&](std::vector<uint8_t>& a) { block_rebuild(a, 0xC2, -1); }},
      {"block answer of another block", PROT_IGN150, JOB_EXCHANGE,
       [&](std::vector<uint8_t>& a) { block_rebuild(a, 0xB1, -1); }},
      {"block write copy differs", PROT_IGN150, JOB_WRITE,
       [&](std::vector<uint8_t>& a) { block_rebuild(a, a[0], 17); }},
      {"block bad check", PROT_IGN150, JOB_READ, [](std::vector<uint8_t>& a) { a[20] ^= 4; }},
      {"addressed answer of another address", PROT_WCOM, JOB_READ,
       [](std::vector<uint8_t>& a) {
         // Addressed data starts after the 14-byte header and ends before the two check bytes; it
         // is resent under address 1 instead of 0.
         std::vector<uint8_t> data(a.begin() + 14, a.end() - 2);
         BuildAddressed(a.data(), CMD_READ | FRAME_ANSWER, 1, static_cast<int32_t>(data.size()),
                        data.data());
       }},
      {"addressed short data", PROT_WCOMS, JOB_READ_INFO,
       [](std::vector<uint8_t>& a) {
         // With the word sum, one data byte fewer is kept and the frame shrinks by one, so it
         // checks but carries less than was asked.
         std::vector<uint8_t> data(a.begin() + 14, a.end() - 3);
         a.resize(a.size() - 1);
         BuildAddressed(a.data(), CMD_READ_INFO | FRAME_ANSWER | FRAME_WORDSUM, 0,
                        static_cast<int32_t>(data.size()), data.data());
       }},
      {"addressed bad check", PROT_WCOM, JOB_READ, [](std::vector<uint8_t>& a) { a[30] ^= 0x80; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One spoiled answer is followed by a good one and succeeds on the second send. Three spoil
    // every try, so the job fails after three sends.
    for (int spoiled : {1, 3}) {
      Start(c.protocol);
      // A write then sends the bytes the unit already holds.
      for (int a = 0; a < 150; ++a) com->TxImage[a] = unit->settings[a];
      unit->spoil = [&, spoiled](std::vector<uint8_t>& a, int index) {
        // The index counts answers from 0, so only the first spoiled answers are altered.
        if (index < spoiled) c.spoil(a);
        return true;
      };
      const int32_t result = RunWithTimeouts(c.job, 0, 150, JOBF_PENDING);
      EXPECT_EQ(result, spoiled < 3 ? JOB_DONE : JOB_FAILED) << spoiled;
      // One frame carries the whole range: each spoiled answer costs one more send.
      EXPECT_EQ(unit->requests.size(), std::min<size_t>(3, spoiled + 1)) << spoiled;
      // A write has no received image to compare.
      if (result == JOB_DONE && c.job != JOB_WRITE) {
        const uint8_t* want = c.job == JOB_READ       ? unit->settings
                              : c.job == JOB_EXCHANGE ? unit->live
                                                      : unit->info;
        EXPECT_EQ(std::memcmp(com->RxImage, want, 150), 0);
      }
      com.reset();
    }
  }
}

TEST_F(Engine, LateAnswerOfAnEarlierRequestIsPassedOver) {
  // Without a time-out: a bad answer to this request ends the wait at once, a late answer to
  // another request does not.
  struct Case {
    int32_t protocol;
    std::function<std::vector<uint8_t>()> late;
  };
  const Case cases[] = {
      {PROT_IGN150,
       [] {
         // A valid 152-byte block answer labelled 0xC7, the answer to the last block request
         // rather than the first.
         std::vector<uint8_t> f(152);
         BuildBlock(f.data(), 150, 0xC7, 0, nullptr, 0);
         return f;
       }},
      {PROT_WCOM,
       [] {
         std::vector<uint8_t> f(kFrameBufferSize);
         const uint8_t data[2] = {1, 2};
         // A valid read answer for address 600, not for the address just asked.
         f.resize(
             static_cast<size_t>(BuildAddressed(f.data(), CMD_READ | FRAME_ANSWER, 600, 2, data)));
         return f;
       }},
  };
  for (const Case& c : cases) {
    Start(c.protocol);
    unit->spoil = [&](std::vector<uint8_t>& a, int) {
      std::vector<uint8_t> late = c.late();
      // The late frame goes right before the proper answer in the same delivery.
      late.insert(late.end(), a.begin(), a.end());
      a = late;
      return true;
    };
    ASSERT_EQ(Run(JOB_READ, 0, 150, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
    // One request means the late frame neither ended the wait nor caused a resend.
    EXPECT_EQ(unit->requests.size(), 1u);
    EXPECT_EQ(std::memcmp(com->RxImage, unit->settings, 150), 0);
    com.reset();
  }
}

TEST_F(Engine, ClosingThePortEndsTheLink) {
  Start(PROT_IGN150);
  // The unit stays silent, so the job is still waiting when the port closes.
  unit->spoil = [](std::vector<uint8_t>&, int) { return false; };
  ASSERT_TRUE(com->SubmitJob(JOB_READ, 0, 1050, JOBF_PENDING));
  ASSERT_TRUE(WaitFor([&] { return com->LinkState.load() == LINK_WAITING; }));
  const int32_t opens = line->Opens();
  com->ClosePort();
  EXPECT_EQ(com->LinkState.load(), LINK_OFF);
  EXPECT_EQ(com->Job.load(), 0);
  EXPECT_EQ(com->Connected.load(), 0);
  // Closing the port raises PortsChanged once.
  EXPECT_EQ(com->PortsChanged, 1);
  // The search goes on and may open the port again in the very step that saw it closed.
  ASSERT_TRUE(
      WaitFor([&] { return !line->IsOpen() || line->Opens() > opens; }, [&] { com->TickLink(); }));
  // Nothing runs without a link.
  EXPECT_TRUE(WaitFor([&] { return com->SubmitJob(JOB_READ, 0, 10, JOBF_PENDING); }));
  // The job accepted above does not start, because the link stays off after this tick.
  com->TickLink();
  EXPECT_EQ(com->LinkState.load(), LINK_OFF);
}

}  // namespace
}  // namespace ravset::link
