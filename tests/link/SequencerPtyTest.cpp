// The search and the sequencer on the real clock against the simulated unit on a
// pseudo-terminal, through the termios backend.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "VirtualBench.h"
#include "link/CCOMCOM.h"
#include "link/Sequencer.h"
#include "link/TickDriver.h"
#include "sim/PtyServer.h"

namespace ravset::link {
namespace {

using testing::RecordingView;

class PtyRig {
 public:
  explicit PtyRig(const char* protocol, uint32_t baud)
      : seq_(link_, view, image), ticks_(link_, seq_) {
    sim::SimConfig config;
    config.protocol = protocol;
    config.baud = baud;
    config.seed = 9;
    std::string error;
    started = server.Start(config, &error);
    EXPECT_TRUE(started) << error;
    port = link_.AddExtraPort(server.Path());
    // Only the simulated unit: the machine's own ports are left alone.
    link_.PortChoice = port;
  }

  // The 55 ms tick on the real clock; the sequencer on every second tick.
  template <typename F>
  bool Until(F done, int seconds = 20) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_until(start_ +
                                    std::chrono::milliseconds(kTickMs * (ticks_.Count() + 1)));
      ticks_.Tick();
    }
    return done();
  }

  CCOMCOM& link() { return link_; }
  Sequencer& seq() { return seq_; }

  sim::PtyServer server;
  bool started = false;
  int port = 0;
  RecordingView view;
  settings::SettingsImage image;

 private:
  CCOMCOM link_;
  Sequencer seq_;
  TickDriver ticks_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct Family {
  const char* name;
  uint32_t baud;
};

void PrintTo(const Family& f, std::ostream* os) {
  *os << f.name;
}

class SequencerPty : public ::testing::TestWithParam<Family> {};

TEST_P(SequencerPty, CheckReadProgramChangedAndVerify) {
  PtyRig rig(GetParam().name, GetParam().baud);
  ASSERT_TRUE(rig.started);
  ASSERT_TRUE(rig.Until([&] { return rig.view.Saw("Checking: OK"); }));
  EXPECT_EQ(rig.link().Connected.load(), rig.port);
  EXPECT_EQ(rig.seq().UnitCopy().bytes(), rig.server.Settings());

  rig.seq().RequestRead();
  ASSERT_TRUE(rig.Until([&] { return rig.view.Saw("Verify: OK"); }));
  EXPECT_EQ(rig.image.bytes(), rig.server.Settings());

  rig.view.Clear();
  rig.image.bytes()[333] ^= 0x21;
  rig.image.bytes()[1049] ^= 0x01;
  rig.seq().MarkChanged(333);
  rig.seq().MarkChanged(1049);
  rig.seq().RequestProgram(false);
  ASSERT_TRUE(rig.Until([&] { return rig.view.Saw("Program device: OK"); }));
  EXPECT_TRUE(rig.view.Saw("Saving:"));
  EXPECT_EQ(rig.image.bytes(), rig.server.Settings());

  rig.view.Clear();
  rig.seq().RequestVerify();
  ASSERT_TRUE(rig.Until([&] { return rig.view.Saw("Verify: OK"); }));

  // The unit goes away: three failed polls and the search takes over again.
  rig.server.Unplug();
  ASSERT_TRUE(rig.Until([&] { return rig.link().Connected.load() == 0; }));
  EXPECT_EQ(rig.view.Last(1)->text, "No connection with PC...");
}

INSTANTIATE_TEST_SUITE_P(Families, SequencerPty,
                         ::testing::Values(Family{"ign150", 0}, Family{"wcom", 115200}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ravset::link
