/*
 * Tests the fixed port-number rules and CCOMIOSYS port handling over an in-memory serial backend.
 * The Ports fixture builds a CCOMIOSYS on a shared MemoryBackend, so tests script lines, device
 * names and failures on the backend and watch the port slots change. Open and close requests take
 * effect only as Supervise runs; Serve repeats Supervise until the slot reaches the wanted IoState
 * with no request pending. SetTmr sets the timer that the periodic listing and the open timeout
 * count against. Bytes move through each slot's RxRing and TxBuffer/TxCount without Supervise
 * being called, so those tests just poll with WaitFor.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "TestWait.h"
#include "link/CCOMIOSYS.h"
#include "link/MemorySerial.h"
#include "link/PortNames.h"

namespace ravset::link {
namespace {

using testing::WaitFor;

TEST(PortNames, FixedRuleBothWays) {
  struct Case {
    int port;
    const char* path;
  };
  // ttyS n maps to n+1, ttyUSB n to 33+n, ttyACM n to 65+n, rfcomm n to 97+n. For example ttyS11
  // is 12 and rfcomm30 is 127.
  const Case cases[] = {{1, "/dev/ttyS0"},     {12, "/dev/ttyS11"},   {32, "/dev/ttyS31"},
                        {33, "/dev/ttyUSB0"},  {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"},
                        {96, "/dev/ttyACM31"}, {97, "/dev/rfcomm0"},  {127, "/dev/rfcomm30"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FixedPortPath(c.port), c.path);
    EXPECT_EQ(FixedPortNumber(c.path), c.port);
  }
  // Numbers 0 and 128 and above have no fixed path.
  for (int port : {0, 128, 200, 255}) EXPECT_EQ(FixedPortPath(port), "") << port;
  // Rejected: no digits, out of range (ttyS32, rfcomm31), a leading zero, trailing characters, a
  // relative name, and names outside the four families.
  for (const char* path :
       {"/dev/ttyS", "/dev/ttyS32", "/dev/ttyS07", "/dev/ttyS123", "/dev/ttyUSB1234",
        "/dev/rfcomm31", "/dev/tty0", "/dev/ttyS1x", "ttyS1", "/dev/pts/3"}) {
    EXPECT_EQ(FixedPortNumber(path), 0) << path;
  }
  // Splits on ':' and drops empty pieces.
  EXPECT_EQ(SplitPortList("/tmp/a::/dev/pts/7:"),
            (std::vector<std::string>{"/tmp/a", "/dev/pts/7"}));
}

struct Ports : ::testing::Test {
  std::shared_ptr<MemoryBackend> backend = std::make_shared<MemoryBackend>();
  std::unique_ptr<CCOMIOSYS> sys;
  void SetUp() override { sys = std::make_unique<CCOMIOSYS>(backend); }

  // Runs the supervisor until the port is open (or closed, with `open` false).
  bool Serve(int port, uint8_t io) {
    // Succeeds when the slot reaches io and no request bits are left, running Supervise as the
    // step between checks.
    return WaitFor(
        [&] { return sys->Port(port).IoState.load() == io && sys->Port(port).Request == 0; },
        [&] { sys->Supervise(); });
  }
};

TEST_F(Ports, ListingMapsDeviceNamesToNumbers) {
  // Only ttyS0, ttyUSB11, ttyACM31 and rfcomm30 fit the rule, giving 1, 44, 96 and 127. The
  // malformed names, tty0 and console are ignored.
  backend->SetExtraNames({"/dev/ttyS0", "/dev/ttyUSB11", "/dev/ttyACM31", "/dev/rfcomm30",
                          "/dev/ttyS32", "/dev/ttyS", "/dev/ttyUSB007", "/dev/ttyS1234",
                          "/dev/tty0", "/dev/console"});
  backend->Line("/tmp/sim-unit");
  // Extra paths are numbered from 128. Adding the same path again returns its number; a new path
  // takes 129. A fixed-rule path keeps its own number: ttyUSB3 gives 33 + 3 = 36.
  const int extra = sys->AddExtraPort("/tmp/sim-unit");
  EXPECT_EQ(extra, 128);
  EXPECT_EQ(sys->AddExtraPort("/tmp/sim-unit"), 128);
  EXPECT_EQ(sys->AddExtraPort("/tmp/absent"), 129);
  EXPECT_EQ(sys->AddExtraPort("/dev/ttyUSB3"), 36);

  EXPECT_TRUE(sys->ListPorts());
  std::vector<int> present;
  for (int n = 0; n < kPortSlots; ++n) {
    if (sys->Port(n).Present) present.push_back(n);
  }
  // 128 is present because the backend has that line. 129 and 36 have neither a line nor a listed
  // name.
  EXPECT_EQ(present, (std::vector<int>{1, 44, 96, 127, 128}));
  // ListPorts returns true only when the set of present ports changed.
  EXPECT_FALSE(sys->ListPorts());  // same set: no change

  backend->Remove("/tmp/sim-unit");
  EXPECT_TRUE(sys->ListPorts());
  EXPECT_FALSE(sys->Port(128).Present);

  // When the machine's list cannot be read, ports 0 to 29 count as present.
  backend->SetListFails(true);
  EXPECT_TRUE(sys->ListPorts());
  for (int n = 0; n < 40; ++n) EXPECT_EQ(sys->Port(n).Present, n < 30 ? 1 : 0) << n;
}

TEST_F(Ports, SupervisorListsOnceASecondAndAtOnceWhenANodeIsAnnounced) {
  sys->SetTmr(0);
  sys->Supervise();
  EXPECT_EQ(sys->PortsListed, 1);
  sys->PortsChanged = 0;
  // A node the backend does not announce waits for the periodic listing.
  backend->SetExtraNames({"/dev/ttyUSB1"});
  // After the listing at TMR 0, TMR 1000 brings none and 1001 does, so a listing needs more than
  // 1000 ticks since the last one.
  sys->SetTmr(1000);
  sys->Supervise();
  EXPECT_EQ(sys->PortsChanged, 0);
  sys->SetTmr(1001);
  sys->Supervise();
  EXPECT_EQ(sys->PortsChanged, 1);
  EXPECT_EQ(sys->Port(34).Present, 1);
  // An announced one is listed at the next step.
  sys->PortsChanged = 0;
  // Creating the line announces the node, so it is listed at TMR 1002, only one tick later.
  backend->Line("/dev/ttyUSB0");
  sys->SetTmr(1002);
  sys->Supervise();
  EXPECT_EQ(sys->PortsChanged, 1);
  EXPECT_EQ(sys->Port(33).Present, 1);
}

TEST_F(Ports, ReopenAtAnotherBaudRateClosesFirst) {
  auto line = backend->Line("/dev/ttyUSB0");
  sys->RequestOpen(33, 57600);
  ASSERT_TRUE(Serve(33, IO_OPEN));
  EXPECT_EQ(line->Baud(), 57600);
  EXPECT_STREQ(sys->Port(33).Mode, "57600,N,8,1");

  sys->RequestOpen(33, 115200);
  // A reopen at a new rate sets both open and close bits, and the next Supervise issues the close
  // first.
  EXPECT_EQ(sys->Port(33).Request, REQ_OPEN | REQ_CLOSE);
  sys->Supervise();
  EXPECT_EQ(sys->Port(33).Command.load(), CMD_CLOSE);
  ASSERT_TRUE(Serve(33, IO_OPEN));
  EXPECT_EQ(line->Baud(), 115200);
  EXPECT_EQ(line->Opens(), 2);
  EXPECT_STREQ(sys->Port(33).Mode, "115200,N,8,1");

  sys->RequestClose(33);
  ASSERT_TRUE(Serve(33, IO_CLOSED));
  EXPECT_FALSE(line->IsOpen());
}

// The open starts at TMR 100. At 5100, exactly 5000 later, it still counts as pending; at 5101 it
// times out and the request turns into a close.
TEST_F(Ports, OpenThatNeverCompletesIsClosedAfter5000Tmr) {
  auto line = backend->Line("/dev/ttyUSB0");
  line->SetOpenHeld(true);
  sys->SetTmr(100);
  sys->RequestOpen(33, 57600);
  ASSERT_TRUE(WaitFor([&] { return sys->Port(33).IoState.load() == IO_OPENING; },
                      [&] { sys->Supervise(); }));
  sys->SetTmr(5100);
  sys->Supervise();
  EXPECT_EQ(sys->Port(33).Status.load(), PORT_OK);
  sys->SetTmr(5101);
  sys->Supervise();
  EXPECT_EQ(sys->Port(33).Status.load(), PORT_OPEN_TIMEOUT);
  EXPECT_EQ(sys->Port(33).Request, REQ_CLOSE);
  // When the open finally returns, the port is closed again and stays closed.
  line->SetOpenHeld(false);
  ASSERT_TRUE(Serve(33, IO_CLOSED));
  EXPECT_TRUE(WaitFor([&] { return !line->IsOpen(); }, [&] { sys->Supervise(); }));
}

TEST_F(Ports, FailedOpensKeepTheReason) {
  struct Case {
    const char* path;
    SerialError set;
    SerialError want;
  };
  const Case cases[] = {{"/dev/ttyUSB0", SerialError::Permission, SerialError::Permission},
                        {"/dev/ttyUSB1", SerialError::Busy, SerialError::Busy},
                        {"/dev/ttyUSB2", SerialError::None, SerialError::NotFound}};
  for (const Case& c : cases) {
    if (c.set != SerialError::None) backend->Line(c.path)->SetOpenError(c.set);
    const int port = FixedPortNumber(c.path);
    sys->RequestOpen(port, 57600);
    ASSERT_TRUE(WaitFor([&] { return sys->Port(port).Request == 0; }, [&] { sys->Supervise(); }));
    EXPECT_EQ(sys->Port(port).Status.load(), PORT_OPEN_FAILED) << c.path;
    EXPECT_EQ(sys->Port(port).OpenError.load(), c.want) << c.path;
    EXPECT_STREQ(sys->Port(port).Path, c.path);
  }
  // A new request clears the fault and tries again.
  backend->Line("/dev/ttyUSB0")->SetOpenError(SerialError::None);
  sys->RequestOpen(33, 57600);
  // RequestOpen resets Status to PORT_OK at once, before any Supervise.
  EXPECT_EQ(sys->Port(33).Status.load(), PORT_OK);
  ASSERT_TRUE(Serve(33, IO_OPEN));
  EXPECT_EQ(sys->Port(33).OpenError.load(), SerialError::None);
}

TEST_F(Ports, RingKeepsOneByteFreeAndTheRestWaitsInTheQueue) {
  auto line = backend->Line("/dev/ttyACM0");
  sys->RequestOpen(65, 115200);
  ASSERT_TRUE(Serve(65, IO_OPEN));
  CCOM& port = sys->Port(65);
  std::vector<uint8_t> sent(400);
  // Bytes vary (i*13) so that loss or reordering shows.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 13);
  line->FarWrite(sent);
  ASSERT_TRUE(WaitFor([&] { return line->NearWaiting() == 71; }));
  // 329 in the ring plus 71 still waiting make 400. The ring stops one byte short of full, so read
  // equal to write still means empty.
  EXPECT_EQ(port.RingCount(), 329u);

  // Draining the ring lets the rest in, in order, across the wrap.
  std::vector<uint8_t> got;
  ASSERT_TRUE(WaitFor([&] {
    while (!port.RingEmpty()) {
      uint32_t r = port.RxRead.load();
      got.push_back(port.RxRing[r]);
      // The test acts as the consumer, advancing RxRead modulo kPortBufferSize across the wrap.
      port.RxRead.store((r + 1) % kPortBufferSize);
    }
    return got.size() >= sent.size();
  }));
  EXPECT_EQ(got, sent);
}

TEST_F(Ports, SendBufferIsWrittenInOneCallThenFreed) {
  auto line = backend->Line("/dev/ttyS0");
  sys->RequestOpen(1, 57600);
  ASSERT_TRUE(Serve(1, IO_OPEN));
  CCOM& port = sys->Port(1);
  // All 330 bytes must go out in a single write on the line.
  for (uint32_t i = 0; i < 330; ++i) port.TxBuffer[i] = static_cast<uint8_t>(i);
  port.TxCount.store(330);
  ASSERT_TRUE(WaitFor([&] { return port.TxCount.load() == 0; }));
  auto writes = line->FarWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], std::vector<uint8_t>(port.TxBuffer, port.TxBuffer + 330));
}

TEST_F(Ports, LostLineIsNoted) {
  auto line = backend->Line("/dev/ttyS0");
  sys->RequestOpen(1, 57600);
  ASSERT_TRUE(Serve(1, IO_OPEN));
  EXPECT_FALSE(sys->Port(1).LineLost.load());
  line->HangUp();
  EXPECT_TRUE(WaitFor([&] { return sys->Port(1).LineLost.load(); }));
}

TEST_F(Ports, TeardownReleasesOpenPorts) {
  auto line = backend->Line("/dev/ttyS0");
  sys->RequestOpen(1, 57600);
  ASSERT_TRUE(Serve(1, IO_OPEN));
  // Destroying CCOMIOSYS closes lines that are still open.
  sys.reset();
  EXPECT_FALSE(line->IsOpen());
}

TEST_F(Ports, TraceLinesOfPortEvents) {
  const std::string path = ::testing::TempDir() + "link-trace.txt";
  std::remove(path.c_str());
  ASSERT_TRUE(sys->AttachTrace(path));
  // A second attach to an open trace is refused.
  EXPECT_FALSE(sys->AttachTrace(path));
  auto line = backend->Line("/dev/ttyS4");
  sys->SetTmr(250);
  sys->RequestOpen(5, 57600);
  ASSERT_TRUE(Serve(5, IO_OPEN));
  CCOM& port = sys->Port(5);
  const uint8_t blocks[2][3] = {{0x30, 0x01, 0x02}, {0x41, 0xAB, 0x00}};
  for (const auto& block : blocks) {
    std::memcpy(port.TxBuffer, block, 3);
    port.TxCount.store(3);
    ASSERT_TRUE(WaitFor([&] { return port.TxCount.load() == 0; }));
  }
  // The Rounds value appears in parentheses on Trace lines; the opening "Open LOG" line shows (0).
  sys->Rounds.store(17);
  sys->Trace("Frame rec [0x%02x] (%i)...", 0xC1, 152);
  sys->RequestClose(5);
  ASSERT_TRUE(Serve(5, IO_CLOSED));
  // The file is read only after the system is destroyed.
  sys.reset();

  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string t = text.str();
  // Port events are preceded by a blank line and tagged with port and TMR; TMR stays 250 because
  // it is never advanced. Only the second block, starting 0x41, appears as a TX line; the first,
  // starting 0x30, leaves none.
  const std::regex want(
      "\\d\\d:\\d\\d:\\d\\d\\.\\d\\d:   \\(0\\) Open LOG\n"
      "\n\\[5:TMR=250\\]OPEN /dev/ttyS4 \\(57600,N,8,1\\)\n"
      "\n\\[5:TMR=250\\]TX 0:\n41\tab\t00\t\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d\\d:   \\(17\\) Frame rec \\[0xc1\\] \\(152\\)\\.\\.\\.\n"
      "\n\\[5:TMR=250\\]CLOSE /dev/ttyS4\n");
  EXPECT_TRUE(std::regex_match(t, want)) << t;
}

}  // namespace
}  // namespace ravset::link
