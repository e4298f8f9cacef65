// The port search: identification requests, the unit type table, the probes against simulated
// units and plugs on the virtual clock, and the port menu.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "VirtualBench.h"
#include "link/CCOMSEARCH.h"
#include "link/PortMenu.h"

namespace ravset::link {
namespace {

using testing::RecordingView;
using testing::SimBackend;
using testing::VirtualBench;

// Builds a simulated unit's configuration. The fixed seed makes the unit behave the same on every
// run. Baud 0 is passed through unchanged.
sim::SimConfig Unit(const char* protocol, uint32_t baud = 0) {
  sim::SimConfig c;
  c.protocol = protocol;
  c.baud = baud;
  c.seed = 3;
  return c;
}

std::vector<uint8_t> Bytes(const uint8_t* p, int32_t n) {
  return std::vector<uint8_t>(p, p + n);
}

// Pins the identification request of each protocol byte for byte. A block request is its block
// size plus 2 bytes long, and its first byte is 0x30. An unknown protocol (77) gives length 0.
TEST(SearchRequest, IdentificationRequestsAreExact) {
  uint8_t frame[400];
  const std::vector<uint8_t> wcom = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xBB,
                                     0xEE, 0xFE, 0x00, 0x00, 0x00, 0x00, 0xD8, 0x69};
  const std::vector<uint8_t> wcoms = {0xFF, 0xFF, 0xFF, 0xFF, 0xA5, 0x5A, 0xBB, 0xFB,
                                      0xEE, 0xFE, 0x00, 0x00, 0x00, 0x00, 0xB3, 0xAA};
  int32_t n = BuildIdentifyRequest(frame, PROT_WCOM, 105);
  EXPECT_EQ(Bytes(frame, n), wcom);
  n = BuildIdentifyRequest(frame, PROT_WCOMS, 105);
  EXPECT_EQ(Bytes(frame, n), wcoms);

  std::vector<uint8_t> ign150(152, 0);
  ign150[0] = 0x30;
  ign150[150] = 0x69;
  ign150[151] = 0xA6;
  n = BuildIdentifyRequest(frame, PROT_IGN150, 105);
  EXPECT_EQ(Bytes(frame, n), ign150);

  // 50+2 and 100+2 bytes for the smaller block families.
  EXPECT_EQ(BuildIdentifyRequest(frame, PROT_IGN50, 105), 52);
  EXPECT_EQ(BuildIdentifyRequest(frame, PROT_IGN100, 105), 102);
  n = BuildIdentifyRequest(frame, PROT_IGN300, 105);
  ASSERT_EQ(n, 302);
  EXPECT_EQ(frame[0], 0x30);
  // Every byte after the command stays zero in the 300-byte request.
  for (int i = 1; i <= 300; ++i) ASSERT_EQ(frame[i], 0) << "no key in the 300-byte request " << i;
  EXPECT_EQ(BuildIdentifyRequest(frame, 77, 105), 0);
}

// Rows are checked by index against the expected table. The {3150, 57600, 175} entries recur
// between the other rows, and an index past the table reads as PROT_NONE.
TEST(SearchTables, ProtocolTableHasThePreferredVariantBetweenTheOthers) {
  CCOMSEARCH search(std::make_shared<SimBackend>());
  const ProtocolRow expected[] = {{3150, 57600, 175}, {1, 57600, 75},      {2, 57600, 125},
                                  {3150, 57600, 175}, {3050, 57600, 125},  {3150, 57600, 175},
                                  {3100, 57600, 175}, {3150, 57600, 175},  {3150, 57600, 175},
                                  {3150, 57600, 175}, {1, 115200, 75},     {2, 115200, 325},
                                  {3150, 57600, 175}, {3300, 115200, 175}, {0, 0, 0}};
  for (int i = 0; i < kProtocolRows; ++i) {
    EXPECT_EQ(search.Row(i).Protocol, expected[i].Protocol) << i;
    EXPECT_EQ(search.Row(i).Baud, expected[i].Baud) << i;
    EXPECT_EQ(search.Row(i).Timeout, expected[i].Timeout) << i;
  }
  EXPECT_EQ(search.Row(99).Protocol, PROT_NONE);
}

// Codes 1 to 111 without 27 and 62 give 109 entries, 301 to 311 give 11 more, and 1000 and 1001
// bring the total to 122. Entry 122 is the "none" sentinel. Every name must be shorter than 32
// characters. A missing code or 0 has no name.
TEST(SearchTables, UnitTypeTableCoversTheCodesAndEndsWithNone) {
  std::vector<int32_t> codes;
  for (int32_t c = 1; c <= 111; ++c)
    if (c != 27 && c != 62) codes.push_back(c);
  for (int32_t c = 301; c <= 311; ++c) codes.push_back(c);
  codes.push_back(1000);
  codes.push_back(1001);
  ASSERT_EQ(codes.size(), 122u);
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(kUnitTypes[i].Code, codes[i]);
    EXPECT_LT(std::strlen(kUnitTypes[i].Name), 32u) << kUnitTypes[i].Name;
  }
  EXPECT_EQ(kUnitTypes[122].Code, 0);
  EXPECT_STREQ(kUnitTypes[122].Name, "none");
  EXPECT_STREQ(UnitTypeName(105), "RAVSET IGN-105");
  EXPECT_EQ(UnitTypeName(27), nullptr);
  EXPECT_EQ(UnitTypeName(0), nullptr);
}

// A block answer whose first byte is 0xB0 identifies the unit. The code sits in the byte at the
// block size (150, 50 or 100), except in IGN300, which stores it high byte first at bytes 2 and 3.
// MaxFrame is taken from the answer length passed in, and the name joins the table name with the
// code as a version.
TEST(SearchIdentify, BlockAnswersGiveCodeFrameSizeAndName) {
  CCOMSEARCH search(std::make_shared<SimBackend>());
  struct Case {
    int32_t protocol;
    int at_hi, at_lo;  // where the code goes (-1: single byte at at_lo)
    int32_t code;
    int32_t max_frame;
    const char* name;
  };
  const Case cases[] = {
      {PROT_IGN150, -1, 150, 105, 152, "RAVSET IGN-105 v105"},
      {PROT_IGN150, -1, 150, 3, 152, "RAVSET IGN-3 Twin v3"},
      {PROT_IGN50, -1, 50, 200, 52, "Velmotra 200"},
      {PROT_IGN100, -1, 100, 105, 102, "RAVSET IGN-105 v105"},
      {PROT_IGN300, 2, 3, 301, 302, "RAVSET PSM-1 Servo v301"},
  };
  for (const Case& c : cases) {
    // Only the first byte is set to 0xB0. The remaining bytes start at zero before the code is
    // placed.
    uint8_t answer[302] = {0xB0};
    if (c.at_hi < 0) {
      answer[c.at_lo] = static_cast<uint8_t>(c.code);
    } else {
      answer[c.at_hi] = static_cast<uint8_t>(c.code >> 8);
      answer[c.at_lo] = static_cast<uint8_t>(c.code);
    }
    ProbeSlot probe;
    ASSERT_TRUE(search.Identify(c.protocol, answer, c.max_frame, probe)) << c.name;
    EXPECT_EQ(probe.UnitCode, c.code);
    EXPECT_EQ(probe.MaxFrame, c.max_frame);
    EXPECT_STREQ(probe.UnitName, c.name);
  }
  // A first byte of 0xC0 is not an identification answer.
  uint8_t not_id[152] = {0xC0};
  ProbeSlot probe;
  EXPECT_FALSE(search.Identify(PROT_IGN150, not_id, 152, probe));
  uint8_t short_answer[10] = {0xB0};
  // The code byte lies past the 10 bytes given, so Identify must refuse rather than read beyond
  // the length.
  EXPECT_FALSE(search.Identify(PROT_IGN150, short_answer, 10, probe)) << "bounded by the length";
}

// ---- the probes on the virtual clock ----

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// /dev/ttyUSB0 is port 33. The unit answers only at 115200, so the search sends rows 0 to 9 at
// 57600 on one opening, each sending at least the 16-byte WCOM request. It then reopens the port
// at 115200 for row 10.
TEST(SearchProbes, WcomAt115200IsFoundAfterTheRowsAt57600WithThePortKeptOpen) {
  VirtualBench bench;
  auto line = bench.AddUnit("/dev/ttyUSB0", Unit("wcom", 115200));
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() != 0; }, 300));
  EXPECT_EQ(bench.link().Connected.load(), 33);
  // Rows 0 to 9 on one opening at 57600, row 10 on a new one at 115200.
  EXPECT_EQ(line->Opens(), 2);
  EXPECT_GE(line->Foreign(), 10u * 16) << "the rows at 57600 were sent";
  EXPECT_EQ(bench.link().Port(33).Baud.load(), 115200);
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().LinkState.load() != LINK_OFF; }, 10));
  EXPECT_EQ(bench.link().Link.Channel.Protocol, PROT_WCOM);
  EXPECT_EQ(bench.link().Link.UnitCode, 105);
  EXPECT_EQ(bench.link().Link.MaxFrame, 528);
  EXPECT_EQ(bench.link().Link.Overhead, 16);
  EXPECT_STREQ(bench.link().Link.UnitName, "Velmotra IGN v105 (hw:21)");
  const auto* m = bench.view.Last(1);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->text, "Velmotra IGN v105 (hw:21) connected");
  EXPECT_EQ(m->priority, 100);
  EXPECT_LT(m->duration, 0) << "until replaced";
  EXPECT_EQ(m->back, kWhite);
  EXPECT_NE(std::find(bench.view.raw.begin(), bench.view.raw.end(),
                      "###Velmotra IGN v105 (hw:21) connected##Velmotra IGN v105 (hw:21) "
                      "verbunden##Velmotra IGN v105 (hw:21) připojen"),
            bench.view.raw.end());
  EXPECT_EQ(bench.link().NextPort, 33);
  // Once the unit is connected, every probe slot is freed.
  for (const ProbeSlot& p : bench.link().Probes) EXPECT_EQ(p.Port, 0);
}

// What connected last is probed first, on its port and at its row; a remembered row that no
// longer answers falls back to the usual order. The port a probe chooses opens in that same step.
TEST(SearchProbes, RememberedPortAndRowAreTriedFirst) {
  // The row the unit really answers at. A remembered row holding kPreferredRow is stale, because
  // this unit does not answer at 57600.
  const ProtocolRow wcom115{PROT_WCOM, 115200, 75};
  struct Case {
    const char* name;
    ProtocolRow remembered;
    int32_t opens;  // of the unit's line until connected
  } const cases[] = {
      {"right row", wcom115, 1},
      {"stale row", kPreferredRow, 2},  // then rows 0 to 9 at 57600, row 10 at 115200
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualBench bench;
    // A silent unit on COM1 comes earlier in the usual order. Probes[0] holding port 33 after one
    // tick shows that the remembered port jumps ahead of it.
    auto silent = bench.AddUnit("/dev/ttyS0", Unit("ign150"));  // COM1, before it in the order
    silent->WithUnit([](sim::SimUnit& u) {
      u.SetFault(sim::FaultKind::Silent, 1.0);
      return 0;
    });
    auto line = bench.AddUnit("/dev/ttyUSB0", Unit("wcom", 115200));
    bench.link().RememberFirstTry(33, c.remembered);
    bench.Tick();
    EXPECT_EQ(bench.link().Probes[0].Port, 33);
    EXPECT_EQ(line->Opens(), 1) << "opened in the step that chose it";
    ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() != 0; }, 300));
    EXPECT_EQ(bench.link().Connected.load(), 33);
    EXPECT_EQ(line->Opens(), c.opens);
    ProtocolRow good;
    // LastGood reports the port and row that connected, which the next search will try first.
    EXPECT_EQ(bench.link().LastGood(&good), 33);
    EXPECT_EQ(good.Protocol, PROT_WCOM);
    EXPECT_EQ(good.Baud, 115200);
  }
}

// The remembered row is read from the application settings: a row the search would never try
// is forgotten, and the answer time-out is always the search's own.
TEST(SearchProbes, RememberedRowIsTakenOnlyAsTheSearchKnowsIt) {
  // Port 0 in a case means that RememberFirstTry dropped the row and LastGood reports nothing. A
  // known row keeps only its protocol and baud rate; the time-out becomes the table's 75, whatever
  // the remembered value was.
  struct Case {
    const char* name;
    ProtocolRow remembered;
    int32_t port;     // remembered afterwards, 0 = nothing
    int32_t timeout;  // of the row remembered
  } const cases[] = {
      {"known row", {PROT_WCOM, 115200, 75}, 33, 75},
      {"time-out from the file", {PROT_WCOM, 115200, 2000000000}, 33, 75},
      {"unknown baud rate", {PROT_WCOM, 12345, 75}, 0, 0},
      {"unknown protocol", {9999, 57600, 175}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualBench bench;
    bench.link().RememberFirstTry(33, c.remembered);
    ProtocolRow row;
    EXPECT_EQ(bench.link().LastGood(&row), c.port);
    if (c.port) {
      EXPECT_EQ(row.Timeout, c.timeout);
    }
  }
}

// Port numbers follow the device index plus one: /dev/ttyS1 is COM2 and /dev/ttyS4 is COM5. Both
// units start silent so that the probes keep cycling.
TEST(SearchProbes, FixedPortConfinesTheSearchToProbeZero) {
  VirtualBench bench;
  sim::SimConfig quiet = Unit("ign150");
  auto other = bench.AddUnit("/dev/ttyS1", quiet);  // COM2, never answers
  other->WithUnit([](sim::SimUnit& u) {
    u.SetFault(sim::FaultKind::Silent, 1.0);
    return 0;
  });
  auto wanted = bench.AddUnit("/dev/ttyS4", Unit("ign150"));  // COM5
  wanted->WithUnit([](sim::SimUnit& u) {
    u.SetFault(sim::FaultKind::Silent, 1.0);
    return 0;
  });
  // In automatic mode both ports get probes.
  ASSERT_TRUE(bench.TickUntil([&] {
    std::set<int> held;
    for (const ProbeSlot& p : bench.link().Probes) held.insert(p.Port);
    return held.count(2) && held.count(5);
  }));
  // A fixed choice leaves slots 1 and 2 empty on every tick, and slot 0 may hold only port 5.
  bench.link().PortChoice = 5;
  for (int i = 0; i < 30; ++i) {
    bench.Tick();
    EXPECT_EQ(bench.link().Probes[1].Port, 0) << i;
    EXPECT_EQ(bench.link().Probes[2].Port, 0) << i;
    EXPECT_TRUE(bench.link().Probes[0].Port == 0 || bench.link().Probes[0].Port == 5) << i;
  }
  // COM2's open count is taken once the port is fixed, so any later opening would show as a search
  // outside the chosen port.
  const int com2_opens = other->Opens();
  wanted->WithUnit([](sim::SimUnit& u) {
    u.ClearFaults();
    return 0;
  });
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() != 0; }));
  EXPECT_EQ(bench.link().Connected.load(), 5);
  EXPECT_EQ(other->Opens(), com2_opens) << "port 2 is left alone";
}

TEST(SearchProbes, EchoingPortFailsAndTheUnitOnAnotherPortIsFound) {
  // The trace file is removed first, so the log read below holds only this run's output.
  const std::string trace = ::testing::TempDir() + "search-echo.log";
  std::remove(trace.c_str());
  VirtualBench bench;
  ASSERT_TRUE(bench.link().AttachTrace(trace));
  auto echo = bench.AddEcho("/dev/ttyS0");  // COM1
  // A second opening shows that the port was given up and probed again.
  ASSERT_TRUE(bench.TickUntil([&] { return echo->Opens() >= 2; }));
  // The block rows do not take the echo of their request for a frame; the first addressed row
  // does, and the port is given up there instead of going through the other rows.
  const std::string log = ReadFile(trace);
  // The log order shows that the block rows and the WCOM row ran before the echo was detected. The
  // WCOMS row appears only after the echo, when the port is tried again, and the port is closed
  // after the echo line.
  EXPECT_NE(log.find("COM found"), std::string::npos);
  const size_t echo_at = log.find("[0] ECHO !");
  ASSERT_NE(echo_at, std::string::npos);
  EXPECT_LT(log.find("[0] Send Once (WCOM)..."), echo_at);
  EXPECT_LT(log.find("[0] Frame rec (16)..."), echo_at);
  EXPECT_GT(log.find("[0] Send Once (WCOMS)..."), echo_at);
  EXPECT_NE(log.find("[0]FAIL PORT - Close port COM1", echo_at), std::string::npos);
  EXPECT_EQ(bench.link().Connected.load(), 0);

  // A real unit on COM2 added afterwards is still found, so the echoing port did not stall the
  // search.
  bench.AddUnit("/dev/ttyS1", Unit("ign150"));
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() != 0; }));
  EXPECT_EQ(bench.link().Connected.load(), 2);
}

// A unit that identifies as another type gets a red line-1 message at priority 10 for 6000, in
// three languages, and is not connected.
TEST(SearchProbes, UnitOfAnotherTypeIsNamedAndDropped) {
  VirtualBench bench;
  auto line = bench.AddUnit("/dev/ttyS2", Unit("ign150"));  // COM3
  line->WithUnit([](sim::SimUnit& u) {
    u.SetFault(sim::FaultKind::OtherType, 1.0);
    return 0;
  });
  ASSERT_TRUE(
      bench.TickUntil([&] { return bench.view.Last(1) && bench.view.Last(1)->priority == 10; }));
  const auto* m = bench.view.Last(1);
  EXPECT_EQ(m->text, "COM 3:RAVSET IGN-3 Twin v3 (unmatched)");
  EXPECT_EQ(m->back, kRed);
  EXPECT_EQ(m->duration, 6000);
  EXPECT_EQ(bench.view.raw.back(),
            "###COM 3:RAVSET IGN-3 Twin v3 (unmatched)##COM 3:RAVSET IGN-3 Twin v3 verbunden "
            "(unübertroffen)##COM 3:RAVSET IGN-3 Twin v3 připojen (nekompatibilní)");
  EXPECT_EQ(bench.link().Connected.load(), 0);
  // The port is closed and comes back later: then a unit of our type is connected.
  const int opens = line->Opens();
  line->WithUnit([](sim::SimUnit& u) {
    u.ClearFaults();
    return 0;
  });
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Connected.load() == 3; }));
  EXPECT_GT(line->Opens(), opens);
}

TEST(SearchProbes, AddressedAnswerWithOneValueIsUnmatched) {
  VirtualBench bench;
  auto line = bench.AddEcho("/dev/ttyS3");  // COM4
  // Name "XR" and one value (MaxFrame 64); no hardware and no type code.
  const uint8_t data[] = {'X', 'R', 0, 64, 0};
  uint8_t frame[64];
  const int32_t n = BuildAddressed(frame, CMD_IDENTIFY | FRAME_ANSWER, 0, sizeof data, data);
  // The echo line sends this fixed frame back to any request, so only an addressed row reads it as
  // an identification answer.
  line->SetReply(std::vector<uint8_t>(frame, frame + n));
  // The block rows ignore the frame; the first addressed row reads it.
  ASSERT_TRUE(
      bench.TickUntil([&] { return bench.view.Last(1) && bench.view.Last(1)->priority == 10; }));
  EXPECT_EQ(bench.view.Last(1)->text, "COM 4:XR v-1 (hw:ffffffff) (unmatched)");
  EXPECT_EQ(bench.link().Connected.load(), 0);
}

TEST(SearchProbes, SearchOffClosesEveryProbe) {
  VirtualBench bench;
  auto line = bench.AddUnit("/dev/ttyS0", Unit("ign150"));
  line->WithUnit([](sim::SimUnit& u) {
    u.SetFault(sim::FaultKind::Silent, 1.0);
    return 0;
  });
  // Waits until probe slot 0 holds COM1.
  ASSERT_TRUE(bench.TickUntil([&] { return bench.link().Probes[0].Port == 1; }));
  // PortChoice -1 turns the search off. Two ticks are enough to free every slot, close the port
  // and show "COM=OFF".
  bench.link().PortChoice = -1;
  bench.Tick();
  bench.Tick();
  for (const ProbeSlot& p : bench.link().Probes) {
    EXPECT_EQ(p.Port, 0);
    EXPECT_EQ(p.ProbeState, PROBE_IDLE);
  }
  EXPECT_EQ(bench.link().Port(1).IoState.load(), IO_CLOSED);
  EXPECT_EQ(bench.seq().PortLabel, std::string("COM=OFF"));
  // Back in automatic mode with no port present, the label becomes "COM=none".
  bench.link().PortChoice = 0;
  bench.Remove("/dev/ttyS0");
  ASSERT_TRUE(bench.TickUntil([&] { return bench.seq().PortLabel == std::string("COM=none"); }));
}

// ---- the port menu ----

struct MenuBench {
  // Builds a search over a simulated backend with no unit behind the ports. Present adds count
  // ports named /dev/ttyS0 upward and lists them, so they become COM1 upward.
  std::shared_ptr<SimBackend> backend = std::make_shared<SimBackend>();
  CCOMSEARCH search{backend};
  PortMenu menu;
  void Present(int count) {
    for (int i = 0; i < count; ++i) backend->Add("/dev/ttyS" + std::to_string(i), nullptr);
    search.ListPorts();
  }
};

// The menu starts with three fixed rows (offline, auto and a separator), followed by one radio row
// per present port. Three ports therefore give 6 rows, and row 6 is hidden. The last argument
// chooses the language of the captions: 0 gives English, 2 gives Czech.
TEST(PortMenuModel, RowsCaptionsAndChecks) {
  MenuBench b;
  b.Present(3);
  b.search.PortChoice = 0;
  RebuildPortMenu(b.search, b.menu, 0);
  ASSERT_EQ(b.menu.Rows, 6);
  EXPECT_STREQ(b.menu.Items[0].Caption, "COM &offline");
  EXPECT_FALSE(b.menu.Items[0].Checked);
  EXPECT_STREQ(b.menu.Items[1].Caption, "COM &auto");
  EXPECT_TRUE(b.menu.Items[1].Checked);
  EXPECT_TRUE(b.menu.Items[2].Separator);
  EXPECT_STREQ(b.menu.Items[3].Caption, "COM&1 (/dev/ttyS0)");
  EXPECT_STREQ(b.menu.Items[5].Caption, "COM&3 (/dev/ttyS2)");
  EXPECT_TRUE(b.menu.Items[3].Radio);
  EXPECT_FALSE(b.menu.Items[6].Visible);

  // A fixed port that is not present gets its own row, checked and disabled.
  b.search.PortChoice = 9;
  RebuildPortMenu(b.search, b.menu, 2);
  ASSERT_EQ(b.menu.Rows, 7);
  EXPECT_STREQ(b.menu.Items[0].Caption, "COM &odpojen");
  EXPECT_STREQ(b.menu.Items[1].Caption, "COM &automaticky");
  EXPECT_EQ(b.menu.Items[6].Port, 9);
  EXPECT_TRUE(b.menu.Items[6].Checked);
  EXPECT_FALSE(b.menu.Items[6].Enabled);
  EXPECT_FALSE(b.menu.Items[3].Radio);
  EXPECT_FALSE(b.menu.Items[3].Checked);

  // PortChoice -1 checks the offline row, and the extra row goes away.
  b.search.PortChoice = -1;
  RebuildPortMenu(b.search, b.menu, 0);
  EXPECT_TRUE(b.menu.Items[0].Checked);
  EXPECT_EQ(b.menu.Rows, 6);
}

// With 32 ports the menu stops at 30 rows: the 3 fixed rows and 27 port rows. Row r shows port
// r-2, so row 28 shows port 26. The last row, 29, shows the checked port when that port lies
// beyond the rows, and port 27 otherwise.
TEST(PortMenuModel, MoreThan27PortsShowTheCheckedOneInTheLastRow) {
  MenuBench b;
  b.Present(32);  // COM1..COM32
  b.search.PortChoice = 31;
  RebuildPortMenu(b.search, b.menu, 0);
  ASSERT_EQ(b.menu.Rows, 30);
  EXPECT_EQ(b.menu.Items[28].Port, 26);
  EXPECT_EQ(b.menu.Items[29].Port, 31);
  EXPECT_TRUE(b.menu.Items[29].Checked);
  // In automatic mode the connected port is the checked one.
  b.search.PortChoice = 0;
  // In automatic mode the connected port stands in for the choice when the check is placed.
  b.search.Connected.store(30);
  RebuildPortMenu(b.search, b.menu, 0);
  EXPECT_EQ(b.menu.Items[29].Port, 30);
  EXPECT_TRUE(b.menu.Items[29].Checked);
  // A checked port within the rows stays in its place.
  b.search.Connected.store(4);
  RebuildPortMenu(b.search, b.menu, 0);
  EXPECT_EQ(b.menu.Items[29].Port, 27);
  EXPECT_TRUE(b.menu.Items[6].Checked);
}

}  // namespace
}  // namespace ravset::link
