/*
 * Drives UpdateChecker end to end against a LoopbackHttp server on the loopback interface, with
 * FakeView recording every call the checker makes to the window. A check starts with
 * StartUpdateThread and advances only through UpdateTick calls carrying the link clock and
 * language. It moves from UPDATE_NOT_STARTED through UPDATE_REQUESTED to UPDATE_SHOWN, then hands
 * the best recommendation to ShowPatch, whose answer decides whether settings are stored, the
 * browser is opened or the window is closed. HttpGet and UpdateAddress are also checked directly
 * for redirects, the size limit and address filtering.
 */
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LoopbackHttp.h"
#include "update/HttpGet.h"

namespace ravset::update {
namespace {

using testing::LoopbackHttp;
using Clock = std::chrono::steady_clock;

constexpr const char* kBuild = "2026_12_12";

// Stands in for the window: each override records its arguments, and ShowPatch answers with
// whatever choice the test set beforehand.
struct FakeView : UpdateView {
  // The default answer, so tests that only look at what was shown need not set one.
  PatchChoice choice = PatchChoice::RemindLater;
  std::vector<std::string> status;
  std::vector<Recommendation> shown;
  std::vector<std::string> opened;
  std::string noteTitle, note;
  // Counts StoreAppSettings calls, so a test can tell one store from none or several.
  int stored = 0;
  bool closed = false;

  void ShowStatus(std::string_view t) override { status.emplace_back(t); }
  PatchChoice ShowPatch(const Recommendation& r) override {
    shown.push_back(r);
    return choice;
  }
  void OpenInBrowser(const std::string& a) override { opened.push_back(a); }
  void ShowDownloadNote(std::string_view title, std::string_view t) override {
    noteTitle = title;
    note = t;
  }
  void StoreAppSettings() override { ++stored; }
  void CloseMainWindow() override { closed = true; }
};

std::string Descriptor(const std::string& recommendations) {
  return "<patches><product class=\"RAVSET2\" key=\"105\">" + recommendations +
         "</product></patches>";
}

std::string Rec(int number, const std::string& body = "<english>News</english>") {
  return "<recommendation update_number=\"" + std::to_string(number) + "\">" + body +
         "</recommendation>";
}

// Ticks as the window does, with the link clock past the start, until the
// descriptor is evaluated or the deadline passes (only the worker's real
// network time is waited for).
void RunCheck(UpdateChecker& c, FakeView& view, int language = 0) {
  c.StartUpdateThread();
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // Starting at 1950 with steps of 50 means the first ticks fall at or before 2000, where no
  // request is made yet; the link-clock test shows 2000 leaving the check unstarted and 2050
  // requesting.
  for (uint32_t tmr = 1950; c.UpdateState() != UPDATE_SHOWN && Clock::now() < deadline; tmr += 50) {
    c.UpdateTick(tmr, language, view);
    // Sleeping only while the request is out gives the worker thread time on the network without
    // slowing the other ticks.
    if (c.UpdateState() == UPDATE_REQUESTED)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(UpdateCheck, ShowsTheBestRecommendationFromTheServer) {
  LoopbackHttp server([](const std::string&) {
    return LoopbackHttp::Ok(Descriptor(Rec(3) + Rec(5, "<english>Five</english>")));
  });
  UpdateChecker c(server.Url(), kBuild);
  FakeView view;
  RunCheck(c, view);
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].number, 5);
  EXPECT_EQ(view.shown[0].text, "Five");
  // There are exactly two status texts: the trying message when the request goes out, and an empty
  // one clearing the panel after the dialog.
  ASSERT_EQ(view.status.size(), 2u);
  EXPECT_EQ(view.status[0], "Trying updates...");
  EXPECT_EQ(view.status[1], "") << "panel 0 is cleared after the dialog";
  EXPECT_FALSE(view.closed);
  // One connection proves the checker fetched the descriptor once and did not retry.
  EXPECT_EQ(server.Connections(), 1);
  // The request carries the expected headers.
  const std::string request = server.Requests().at(0);
  EXPECT_NE(request.find("GET /patch.xml HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"),
            std::string::npos);
  EXPECT_NE(request.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,"
                         "*/*;q=0.8\r\n"),
            std::string::npos);
}

TEST(UpdateCheck, WaitsForTheLinkClockAndKeepsTheCzechStatusText) {
  LoopbackHttp server([](const std::string&) { return LoopbackHttp::Ok(Descriptor(Rec(1))); });
  UpdateChecker c(server.Url(), kBuild);
  FakeView view;
  c.StartUpdateThread();
  // Language 2 selects the Czech status text. At 2000 the clock has not yet passed the start, so
  // no request is made.
  c.UpdateTick(2000, 2, view);
  EXPECT_EQ(c.UpdateState(), UPDATE_NOT_STARTED);
  c.UpdateTick(2050, 2, view);
  EXPECT_EQ(c.UpdateState(), UPDATE_REQUESTED);
  EXPECT_EQ(view.status.at(0), "Zjišťuji aktualizace...");
}

TEST(UpdateCheck, DeclinedNumberHidesThatUpdateAndOlderOnes) {
  struct Case {
    int best;
    bool shown;
  };
  // With update 5 declined, best 5 and best 4 stay hidden while 6 is shown. The state still
  // reaches UPDATE_SHOWN when nothing is displayed.
  for (const Case k : {Case{5, false}, Case{6, true}, Case{4, false}}) {
    LoopbackHttp server(
        [&](const std::string&) { return LoopbackHttp::Ok(Descriptor(Rec(3) + Rec(k.best))); });
    UpdateChecker c(server.Url(), kBuild);
    c.SetDeclinedUpdate(5);
    FakeView view;
    RunCheck(c, view);
    EXPECT_EQ(c.UpdateState(), UPDATE_SHOWN);
    EXPECT_EQ(view.shown.size(), k.shown ? 1u : 0u) << "best " << k.best;
  }
}

TEST(UpdateCheck, DontRemindKeepsTheNumberAndStoresTheSettings) {
  LoopbackHttp server([](const std::string&) { return LoopbackHttp::Ok(Descriptor(Rec(8))); });
  UpdateChecker c(server.Url(), kBuild);
  FakeView view;
  view.choice = PatchChoice::DontRemind;
  RunCheck(c, view);
  // Don't-remind makes the shown number the declined one, so a later check offering 8 or lower
  // would show nothing; the settings are stored once to keep it.
  EXPECT_EQ(c.DeclinedUpdate(), 8);
  EXPECT_EQ(view.stored, 1);
  EXPECT_FALSE(view.closed);
}

TEST(UpdateCheck, DownloadOpensTheAddressTellsWhatToDoAndCloses) {
  struct Case {
    const char* address;
    const char* note;
  };
  // The note depends on the download: the .exe address gets the installer note, and the .zip one
  // gets the note about replacing the current version.
  const Case cases[] = {
      {"https://example.com/ravset2_setup_106.exe", "After downloading run new installer."},
      {"https://example.com/ravset2_106.zip",
       "After downloading store new version to suitable location instead of current version."},
  };
  for (const Case& k : cases) {
    const std::string d = Descriptor(Rec(2, std::string("<download>") + k.address + "</download>"));
    LoopbackHttp server([&](const std::string&) { return LoopbackHttp::Ok(d); });
    UpdateChecker c(server.Url(), kBuild);
    FakeView view;
    view.choice = PatchChoice::Download;
    RunCheck(c, view);
    ASSERT_EQ(view.opened.size(), 1u);
    EXPECT_EQ(view.opened[0], k.address);
    EXPECT_EQ(view.noteTitle, "Downloading");
    EXPECT_EQ(view.note, k.note);
    // Choosing Download closes the main window after opening the address.
    EXPECT_TRUE(view.closed);
  }
}

TEST(UpdateCheck, AddressesOtherThanWebAreNeverOpened) {
  LoopbackHttp server([](const std::string&) {
    return LoopbackHttp::Ok(Descriptor(
        Rec(2, "<web>javascript:alert(1)</web><download>file:///etc/passwd</download>")));
  });
  UpdateChecker c(server.Url(), kBuild);
  FakeView view;
  view.choice = PatchChoice::Download;
  RunCheck(c, view);
  // The patch is still shown, but with both addresses emptied, so Download has nothing to open and
  // the window stays open.
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].web, "");
  EXPECT_EQ(view.shown[0].download, "");
  EXPECT_TRUE(view.opened.empty());
  EXPECT_FALSE(view.closed);
}

TEST(UpdateCheck, NoPatchCheckOrNoAddressMakesNoRequest) {
  LoopbackHttp server([](const std::string&) { return LoopbackHttp::Ok(Descriptor(Rec(1))); });
  // The first address is valid but the check is switched off, while the empty and file addresses
  // fail the address rule. None of the three ever requests across ten seconds of ticks.
  for (const std::string& address :
       {server.Url(), std::string(), std::string("file:///etc/passwd")}) {
    UpdateChecker c(address, kBuild);
    c.SetNoPatchCheck(address == server.Url());
    FakeView view;
    c.StartUpdateThread();
    for (uint32_t tmr = 0; tmr < 10000; tmr += 50) c.UpdateTick(tmr, 0, view);
    EXPECT_EQ(c.UpdateState(), UPDATE_NOT_STARTED);
    EXPECT_TRUE(view.status.empty());
    c.StopUpdate();
  }
  // Zero connections confirms that no checker reached the server, not only that no state changed.
  EXPECT_EQ(server.Connections(), 0);
}

TEST(UpdateAddress, EnvironmentOverridesTheStoredAddress) {
  // A null environment value keeps the stored address and any non-null one replaces it, with an
  // empty one disabling the check. Non-web addresses from either source become empty.
  EXPECT_EQ(UpdateAddress("http://a.example/patch.xml", nullptr), "http://a.example/patch.xml");
  EXPECT_EQ(UpdateAddress("http://a.example/p", "https://b.example/p"), "https://b.example/p");
  EXPECT_EQ(UpdateAddress("http://a.example/p", ""), "") << "empty turns the check off";
  EXPECT_EQ(UpdateAddress("file:///etc/passwd", nullptr), "");
  EXPECT_EQ(UpdateAddress("", "javascript:alert(1)"), "");
}

TEST(HttpGet, FollowsAtMostThreeRedirectsAndOnlyToWebAddresses) {
  LoopbackHttp server([](const std::string& path) -> std::string {
    // /hopN redirects to /hop(N-1), and /hop1 redirects to /patch.xml. So /hop3 needs three
    // redirects and succeeds, while /hop4 needs four and fails.
    if (path.rfind("/hop", 0) == 0) {
      const int n = std::stoi(path.substr(4));
      return LoopbackHttp::Redirect(n > 1 ? "/hop" + std::to_string(n - 1) : "/patch.xml");
    }
    // Redirects may only lead to web addresses, so a Location with the file scheme fails the
    // request.
    if (path == "/to-file") return LoopbackHttp::Redirect("file:///etc/passwd");
    // A 404 fails even though it carries a body.
    if (path == "/missing") return "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno\n";
    return LoopbackHttp::Ok("descriptor");
  });
  struct Case {
    const char* path;
    bool ok;
  };
  const Case cases[] = {{"/patch.xml", true},
                        {"/hop3", true},
                        {"/hop4", false},
                        {"/to-file", false},
                        {"/missing", false}};
  std::atomic<bool> stop{false};
  for (const Case& k : cases) {
    std::string body;
    EXPECT_EQ(HttpGet(server.Url(k.path), stop, &body), k.ok) << k.path;
    // Every failure leaves the output body empty.
    EXPECT_EQ(body, k.ok ? "descriptor" : "") << k.path;
  }
  std::string body;
  EXPECT_FALSE(HttpGet("file:///etc/passwd", stop, &body));
}

TEST(HttpGet, ReadsAtMostTheLimit) {
  // The body is larger than the limit, so the read must stop at kMaxDescriptorBytes.
  const std::string big = Descriptor(Rec(1)) + std::string(200 * 1024, 'x');
  LoopbackHttp server([&](const std::string&) { return LoopbackHttp::Ok(big); });
  std::atomic<bool> stop{false};
  std::string body;
  EXPECT_TRUE(HttpGet(server.Url(), stop, &body));
  // Reaching the limit is not an error: the call succeeds with the first kMaxDescriptorBytes
  // bytes.
  EXPECT_EQ(body.size(), kMaxDescriptorBytes);
  EXPECT_EQ(body, big.substr(0, kMaxDescriptorBytes));
}

TEST(UpdateCheck, AServerThatNeverAnswersDoesNotHoldUpTheStop) {
  // An empty answer makes LoopbackHttp accept the connection and never reply.
  LoopbackHttp server([](const std::string&) { return std::string(); });
  UpdateChecker c(server.Url(), kBuild);
  FakeView view;
  c.StartUpdateThread();
  // A single tick at 2050 starts the request at once.
  c.UpdateTick(2050, 0, view);
  ASSERT_EQ(c.UpdateState(), UPDATE_REQUESTED);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  // Waits until the request has reached the server, so the following ticks run while the worker is
  // really blocked on the reply.
  while (server.Requests().empty() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server.Requests().size(), 1u) << "the request reached the server";
  // The window keeps ticking meanwhile: nothing blocks.
  const auto tickStart = Clock::now();
  for (uint32_t tmr = 2100; tmr < 4000; tmr += 50) c.UpdateTick(tmr, 0, view);
  // 38 ticks in under 50 ms show that UpdateTick never waits on the network.
  EXPECT_LT(Clock::now() - tickStart, std::chrono::milliseconds(50));
  const auto stopStart = Clock::now();
  c.StopUpdate();
  // StopUpdate must end the pending read within a second rather than wait for an answer that never
  // comes.
  EXPECT_LT(Clock::now() - stopStart, std::chrono::seconds(1));
  // Nothing was received, so the descriptor size stays 0 and no dialog appears.
  EXPECT_EQ(c.DescriptorSize(), 0u);
  EXPECT_TRUE(view.shown.empty());
}

}  // namespace
}  // namespace ravset::update
