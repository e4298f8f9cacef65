// The link against the simulated unit on a real pseudo-terminal, through the termios backend,
// with the clock running in real time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "link/CCOMCOM.h"
#include "sim/PtyServer.h"

namespace ravset::link {
namespace {

struct Family {
  const char* name;
  int32_t protocol;
  int32_t baud;
};
const Family kFamilies[] = {
    {"ign150", PROT_IGN150, 57600},  {"ign100", PROT_IGN100, 57600}, {"ign50", PROT_IGN50, 57600},
    {"ign300", PROT_IGN300, 115200}, {"wcom", PROT_WCOM, 115200},    {"wcoms", PROT_WCOMS, 115200},
};

class Bench {
 public:
  explicit Bench(const Family& f) : family_(f) {
    sim::SimConfig config;
    config.protocol = f.name;
    config.baud = static_cast<uint32_t>(f.baud);
    config.seed = 7;
    std::string error;
    started_ = server_.Start(config, &error);
    EXPECT_TRUE(started_) << error;
  }

  // Opens the pty as a port and makes it the connected link.
  bool Connect() {
    if (!started_) return false;
    port_ = com_.AddExtraPort(server_.Path());
    if (port_ == 0) return false;
    com_.RequestOpen(port_, family_.baud);
    if (!Until([&] { return com_.Port(port_).IoState.load() == IO_OPEN; })) return false;
    if (!com_.Connect(MakeLinkRecord(port_, family_.protocol))) return false;
    return Until([&] { return com_.LinkState.load() == LINK_READY; });
  }

  // Runs a job to its end on the real clock; returns the result and frees the engine.
  int32_t Run(int32_t job, int32_t start, int32_t length, int32_t flags) {
    if (!Until([&] { return com_.SubmitJob(job, start, length, flags); })) return -1;
    int32_t result = -1;
    Until([&] {
      result = com_.Job.load();
      return result == JOB_DONE || result == JOB_FAILED;
    });
    com_.Job.store(0);
    return result;
  }

  // Keeps ticking for a while (late answers of a delaying unit drain meanwhile).
  void Idle(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    Until([&] { return std::chrono::steady_clock::now() >= until; });
  }

  CCOMCOM& com() { return com_; }
  sim::PtyServer& server() { return server_; }
  int port() const { return port_; }

 private:
  // The main thread's part: the clock and TickLink, every few milliseconds.
  template <typename F>
  bool Until(F done) {
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(20)) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start_)
                          .count();
      com_.SetTmr(static_cast<int32_t>(ms * 50 / 55));
      com_.TickLink();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  Family family_;
  sim::PtyServer server_;
  CCOMCOM com_;
  bool started_ = false;
  int port_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

void PrintTo(const Family& f, std::ostream* os) {
  *os << f.name;
}

class LinkE2e : public ::testing::TestWithParam<Family> {};

TEST_P(LinkE2e, ReadWriteExchangeInfoAndResetMoveTheExactBytes) {
  Bench bench(GetParam());
  ASSERT_TRUE(bench.Connect());
  CCOMCOM& com = bench.com();

  ASSERT_EQ(bench.Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  const auto before = bench.server().Settings();
  EXPECT_EQ(std::memcmp(com.RxImage, before.data(), 1050), 0);

  for (int a = 0; a < 1050; ++a) com.TxImage[a] = static_cast<uint8_t>(a * 11 + 5);
  ASSERT_EQ(bench.Run(JOB_WRITE, 0, 1050, JOBF_PENDING), JOB_DONE);
  const auto after = bench.server().Settings();
  EXPECT_EQ(std::memcmp(com.TxImage, after.data(), 1050), 0);

  // Changed bytes only.
  std::memset(com.Pending, 0, sizeof com.Pending);
  com.TxImage[10] = 0xA1;
  com.TxImage[500] = 0xB2;
  com.Pending[10] = com.Pending[500] = 1;
  ASSERT_EQ(bench.Run(JOB_WRITE, 0, 1050, 0), JOB_DONE);
  EXPECT_EQ(bench.server().Settings()[10], 0xA1);
  EXPECT_EQ(bench.server().Settings()[500], 0xB2);
  uint8_t written[1050];
  std::memcpy(written, com.TxImage, sizeof written);
  ASSERT_EQ(bench.Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  EXPECT_EQ(std::memcmp(com.RxImage, written, 1050), 0);

  ASSERT_EQ(bench.Run(JOB_EXCHANGE, 0, 150, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  EXPECT_EQ(com.RxImage[149], 105);  // type code at the end of the live block
  EXPECT_EQ(com.RxImage[148], 0);    // sub-version

  ASSERT_EQ(bench.Run(JOB_READ_INFO, 0, 150, JOBF_PENDING | JOBF_CLEAR), JOB_DONE);
  EXPECT_EQ(com.RxImage[10], 105);
  EXPECT_EQ(com.RxImage[11], 0);
  for (int a = 0; a < 150; ++a) ASSERT_EQ(com.Received[a], 1) << a;

  std::memset(com.TxImage, 0, 150);
  com.TxImage[12] = 0xA5;
  com.TxImage[13] = 0x10;
  com.CmdWord = 0xF000;
  com.CmdAddress = 1600;
  com.CmdLength = 0;
  EXPECT_EQ(bench.Run(JOB_COMMAND, 0, 1, JOBF_PENDING), JOB_DONE);
}

TEST_P(LinkE2e, FaultsEndInRetriesOrFailureNeverInWrongData) {
  struct Case {
    sim::FaultKind kind;
    double rate;
  };
  const Case cases[] = {
      {sim::FaultKind::Drop, 1.0},    {sim::FaultKind::Corrupt, 1.0}, {sim::FaultKind::Delay, 1.0},
      {sim::FaultKind::Silent, 1.0},  {sim::FaultKind::Echo, 1.0},    {sim::FaultKind::Drop, 0.3},
      {sim::FaultKind::Corrupt, 0.3}, {sim::FaultKind::Delay, 0.3},
  };
  Bench bench(GetParam());
  ASSERT_TRUE(bench.Connect());
  CCOMCOM& com = bench.com();
  const auto truth = bench.server().Settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " at " << c.rate);
    bench.server().SetFault(c.kind, c.rate);
    const int32_t result = bench.Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR);
    ASSERT_TRUE(result == JOB_DONE || result == JOB_FAILED) << result;
    // A late answer still counts when it comes while the same request is sent again.
    if (c.rate >= 1.0 && c.kind != sim::FaultKind::Delay) {
      EXPECT_EQ(result, JOB_FAILED);
    }
    if (result == JOB_DONE) {
      EXPECT_EQ(std::memcmp(com.RxImage, truth.data(), 1050), 0);
    }
    // What did arrive is right, whatever the end.
    for (int a = 0; a < 1050; ++a) {
      if (com.Received[a]) {
        ASSERT_EQ(com.RxImage[a], truth[static_cast<size_t>(a)]) << a;
      }
    }
    bench.server().SetFault(c.kind, 0);
    bench.Idle(c.kind == sim::FaultKind::Delay ? 1500 : 300);
  }
  // The link works again once the faults are gone; late answers still under way are passed
  // over.
  const int32_t result = bench.Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR);
  ASSERT_EQ(result, JOB_DONE);
  EXPECT_EQ(std::memcmp(com.RxImage, truth.data(), 1050), 0);
}

TEST_P(LinkE2e, UnpluggedUnitFailsTheJobAndIsNoticed) {
  Bench bench(GetParam());
  ASSERT_TRUE(bench.Connect());
  bench.server().Unplug();
  EXPECT_EQ(bench.Run(JOB_READ, 0, 1050, JOBF_PENDING | JOBF_CLEAR), JOB_FAILED);
  EXPECT_TRUE(bench.com().Port(bench.port()).LineLost.load());
}

INSTANTIATE_TEST_SUITE_P(Families, LinkE2e, ::testing::ValuesIn(kFamilies),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace ravset::link
