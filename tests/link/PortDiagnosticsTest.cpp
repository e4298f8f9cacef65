/*
 * Checks DiagnosePorts and its report text against a fake machine built from files under a
 * temporary directory, then against a real pseudo-terminal. FakeTree::SetUp writes sysfs, /dev and
 * /proc trees and a DiagnosticUser whose user and group names come from lambdas. Each test calls
 * DiagnosePorts with those roots and that user, then picks ports out by path with Find and
 * findings with HasProblem. Between calls, tests change node modes, the user's groups or the
 * process list, and the next call sees the change. TearDown deletes the whole temporary root.
 */
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "link/PortDiagnostics.h"

namespace ravset::link {
namespace {

namespace fs = std::filesystem;

// A machine made of files: sysfs with one FTDI adapter, two on-board UARTs (one a placeholder),
// a sysfs entry without a node, device nodes as plain files, and /proc with a terminal program
// holding the adapter.
struct FakeTree : ::testing::Test {
  // Temporary directory that every fake tree hangs under; TearDown removes it recursively.
  fs::path root;
  DiagnosticRoots roots;
  // The user being diagnosed. tryOpen is cleared in SetUp, so the verdicts here are taken without
  // this process opening the fake nodes.
  DiagnosticUser user;

  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char tmpl[] = "/tmp/ravset-diag-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // The three roots, in the order sys, proc, dev, all under the temporary directory.
    roots = {(root / "sys").string(), (root / "proc").string(), (root / "dev").string()};
    // The USB device directory. Its attribute files end in a newline as in real sysfs, and the
    // test expects the values back without it, e.g. "0403".
    const fs::path usb = root / "sys/devices/pci0000:00/usb1/1-2";
    Write(usb / "idVendor", "0403\n");
    Write(usb / "idProduct", "6001\n");
    Write(usb / "manufacturer", "FTDI\n");
    Write(usb / "product", "FT232R USB UART\n");
    const fs::path port = usb / "1-2:1.0/ttyUSB0";
    fs::create_directories(port);
    fs::create_directories(root / "sys/bus/usb-serial/drivers/ftdi_sio");
    // The basename of this link's target, ftdi_sio, is what the first test expects as the driver.
    fs::create_symlink(root / "sys/bus/usb-serial/drivers/ftdi_sio", port / "driver");
    Device("ttyUSB0", port);
    // ttyACM0 gets a sysfs entry but no /dev node, so it is listed with nodeFound false and a
    // NoNode finding.
    Device("ttyACM0", usb / "1-2:1.1");  // sysfs only: no node
    const fs::path uarts = root / "sys/devices/platform/serial8250";
    Device("ttyS0", uarts / "tty0");
    // ttyACM0 has no node either and is still listed, so ttyS0 is dropped for its type value of 0,
    // unlike ttyS1 with 4.
    Write(root / "sys/class/tty/ttyS0/type", "0\n");
    Device("ttyS1", uarts / "tty1");
    Write(root / "sys/class/tty/ttyS1/type", "4\n");
    // tty0 gets a /dev node below but no device link, and it does not appear in the listing.
    fs::create_directories(root / "sys/class/tty/tty0");  // a console: no device link
    Node("ttyUSB0", 0660);
    Node("ttyS1", 0600);
    Node("tty0", 0620);
    // The fd link holds the plain /dev/ttyUSB0 name, not a path under root. Pid 1 holds only
    // /dev/null, so it is never reported as a holder.
    Process(4242, "minicom", "/dev/ttyUSB0");
    Process(1, "systemd", "/dev/null");

    user.uid = 1000;
    user.gid = 1000;
    user.name = "alice";
    user.processGroups = {1000};
    user.accountGroups = {1000};
    user.tryOpen = false;
    // Nodes created by this process carry its effective group, and groupName maps exactly that gid
    // to "dialout", so expectations can name the group regardless of the host.
    const gid_t nodeGroup = getegid();
    user.userName = [](uid_t u) { return u == 0 ? std::string("root") : std::to_string(u); };
    user.groupName = [nodeGroup](gid_t g) {
      return g == nodeGroup ? std::string("dialout") : std::to_string(g);
    };
  }
  void TearDown() override { fs::remove_all(root); }

  // The temporary ofstream writes the text and closes the file at the end of the statement.
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void Device(const std::string& name, const fs::path& dir) {
    fs::create_directories(dir);
    fs::create_directories(root / "sys/class/tty" / name);
    // The device link points at the absolute directory under root.
    fs::create_symlink(dir, root / "sys/class/tty" / name / "device");
  }
  void Node(const std::string& name, unsigned mode) {
    Write(root / "dev" / name, "");
    // chmod is applied explicitly because the creation mode would be masked by the umask.
    ASSERT_EQ(chmod((root / "dev" / name).c_str(), mode), 0);
  }
  void Process(int pid, const std::string& comm, const std::string& holds) {
    const fs::path dir = root / "proc" / std::to_string(pid);
    Write(dir / "comm", comm + "\n");
    fs::create_directories(dir / "fd");
    // The link target is never created; the dangling link still carries the held path.
    fs::create_symlink(holds, dir / "fd/3");
  }
  // Returns a pointer into d.ports, valid only while d lives, or nullptr when no port has that
  // path.
  const PortDiagnosis* Find(const PortDiagnostics& d, const std::string& path) {
    for (const PortDiagnosis& p : d.ports)
      if (p.path == path) return &p;
    return nullptr;
  }
  // Reports the first finding with that problem and sets out only on a match.
  static bool HasProblem(const std::vector<PortFinding>& list, PortProblem problem,
                         const PortFinding** out = nullptr) {
    for (const PortFinding& f : list) {
      if (f.problem != problem) continue;
      if (out) *out = &f;
      return true;
    }
    return false;
  }
};

TEST_F(FakeTree, ListsSerialDevicesWithNumbersDriverAndUsbIdentity) {
  // The extra path does not exist yet, and it is still listed after the fixed-rule ports, with
  // number 128.
  const PortDiagnostics d = DiagnosePorts(roots, user, {"/tmp/sim-unit"});
  std::vector<std::string> paths;
  for (const PortDiagnosis& p : d.ports) paths.push_back(p.path);
  // The placeholder UART and the console are left out; numbers lead the order.
  EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyS1", "/dev/ttyUSB0", "/dev/ttyACM0",
                                             "/tmp/sim-unit"}));
  const PortDiagnosis* usb = Find(d, "/dev/ttyUSB0");
  ASSERT_NE(usb, nullptr);
  // ttyUSB0 takes 33 by the fixed rule; ttyS1 takes 2 and the extra port 128, giving the order
  // checked above.
  EXPECT_EQ(usb->number, 33);
  EXPECT_EQ(usb->driver, "ftdi_sio");
  EXPECT_EQ(usb->usbVendor, "0403");
  EXPECT_EQ(usb->usbProduct, "6001");
  EXPECT_EQ(usb->product, "FT232R USB UART");
  EXPECT_EQ(usb->mode, 0660u);
  EXPECT_EQ(Find(d, "/dev/ttyS1")->number, 2);
  // The platform UART has no USB identity files, so its vendor stays empty.
  EXPECT_EQ(Find(d, "/dev/ttyS1")->usbVendor, "");
  EXPECT_EQ(Find(d, "/tmp/sim-unit")->number, 128);
  const PortDiagnosis* acm = Find(d, "/dev/ttyACM0");
  EXPECT_FALSE(acm->nodeFound);
  EXPECT_FALSE(acm->canOpen);
  EXPECT_TRUE(HasProblem(acm->findings, PortProblem::NoNode));
}

TEST_F(FakeTree, RightsOfTheUserDecideAndNameTheGroupAndItsFix) {
  struct Case {
    const char* what;
    std::vector<gid_t> process, account;
    unsigned mode;
    bool canOpen;
    PortProblem problem;  // NoNode stands for "no rights problem"
  };
  // Same gid that groupName reports as "dialout".
  const gid_t dialout = getegid();
  // The verdict comes from group membership and mode bits. Membership only in the account groups
  // means the user joined but has not logged in again. With 0640 the group may not write even to a
  // member. 0666 lets anyone open.
  const Case cases[] = {
      {"not in the group", {1000}, {1000}, 0660, false, PortProblem::NotInGroup},
      {"joined, not logged in again",
       {1000},
       {1000, dialout},
       0660,
       false,
       PortProblem::GroupNotActive},
      {"in the group", {1000, dialout}, {1000, dialout}, 0660, true, PortProblem::NoNode},
      {"group may not write", {1000, dialout}, {1000, dialout}, 0640, false, PortProblem::NoRights},
      {"open to all", {1000}, {1000}, 0666, true, PortProblem::NoNode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rewrites the mode and groups on the fixture, and DiagnosePorts reads them again.
    ASSERT_EQ(chmod((root / "dev/ttyUSB0").c_str(), c.mode), 0);
    user.processGroups = c.process;
    user.accountGroups = c.account;
    const PortDiagnosis* p = nullptr;
    const PortDiagnostics d = DiagnosePorts(roots, user);
    p = Find(d, "/dev/ttyUSB0");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->canOpen, c.canOpen);
    EXPECT_EQ(p->group, "dialout");
    // Each of the three rights problems must appear exactly when it is the case's expected one, so
    // a NoNode case expects none of them.
    for (PortProblem rights :
         {PortProblem::NotInGroup, PortProblem::GroupNotActive, PortProblem::NoRights})
      EXPECT_EQ(HasProblem(p->findings, rights), rights == c.problem) << int(rights);
  }
  // The sentence and the command name the group and the user.
  ASSERT_EQ(chmod((root / "dev/ttyUSB0").c_str(), 0660), 0);
  // Back to a user outside the group at 0660, which gives NotInGroup.
  user.processGroups = user.accountGroups = {1000};
  const PortDiagnostics d = DiagnosePorts(roots, user);
  const PortFinding* f = nullptr;
  ASSERT_TRUE(HasProblem(Find(d, "/dev/ttyUSB0")->findings, PortProblem::NotInGroup, &f));
  // The fix is built from the group name and user.name.
  EXPECT_EQ(f->fix, "sudo usermod -aG dialout alice");
  EXPECT_NE(FindingText(*f, 0).find("\"dialout\""), std::string::npos);
  EXPECT_NE(FindingText(*f, 0).find("log in again"), std::string::npos);
  // Indices 1 and 2 of FindingText must give text different from index 0.
  EXPECT_NE(FindingText(*f, 1), FindingText(*f, 0));
  EXPECT_NE(FindingText(*f, 2), FindingText(*f, 0));
}

TEST_F(FakeTree, HoldersAndDaemonsAreReportedWithTheirFixes) {
  PortDiagnostics d = DiagnosePorts(roots, user);
  const PortDiagnosis* usb = Find(d, "/dev/ttyUSB0");
  // Only pid 4242 holds ttyUSB0; pid 1's /dev/null is ignored.
  ASSERT_EQ(usb->holders.size(), 1u);
  EXPECT_EQ(usb->holders[0].pid, 4242);
  EXPECT_EQ(usb->holders[0].command, "minicom");
  EXPECT_TRUE(HasProblem(usb->findings, PortProblem::HeldBy));
  EXPECT_TRUE(Find(d, "/dev/ttyS1")->holders.empty());
  EXPECT_FALSE(HasProblem(usb->findings, PortProblem::ModemManager));
  EXPECT_TRUE(d.modemManager.empty());
  EXPECT_TRUE(d.findings.empty());

  // Processes are recognised by their comm name, and the next call picks up the new entries.
  Process(812, "ModemManager", "/dev/null");
  Process(90, "brltty", "/dev/null");
  d = DiagnosePorts(roots, user);
  usb = Find(d, "/dev/ttyUSB0");
  const PortFinding* mm = nullptr;
  ASSERT_TRUE(HasProblem(usb->findings, PortProblem::ModemManager, &mm));
  // The ModemManager fix is a udev rule matched on the adapter's vendor and product ids.
  EXPECT_NE(mm->fix.find("ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\""),
            std::string::npos);
  EXPECT_NE(mm->fix.find("ENV{ID_MM_DEVICE_IGNORE}=\"1\""), std::string::npos);
  // The ModemManager finding attaches only to ports with a USB identity.
  EXPECT_FALSE(HasProblem(Find(d, "/dev/ttyS1")->findings, PortProblem::ModemManager))
      << "an on-board UART is no USB adapter";
  ASSERT_EQ(d.modemManager.size(), 1u);
  EXPECT_EQ(d.modemManager[0].pid, 812);
  // brltty raises a machine-wide finding rather than one per port.
  EXPECT_TRUE(HasProblem(d.findings, PortProblem::BrailleDaemon));

  const std::string report = DiagnosticsText(d, 0);
  for (const char* part :
       {"COM33 (/dev/ttyUSB0)", "driver: ftdi_sio, USB 0403:6001 (FTDI FT232R USB UART)",
        "crw-rw---- root dialout", "held by: minicom (4242)", "modem manager: running, process 812",
        "fix: sudo systemctl"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

// A real pseudo-terminal set to root:dialout 0660 by the test, diagnosed for an ordinary user
// that is not in the group, and for this process, which holds it open.
TEST(PortDiagnosticsPty, GroupOnlyDeviceIsUnopenableForOthers) {
  // Standard pseudo-terminal setup: open the master, grant and unlock it, then ptsname gives the
  // slave path.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string path = ptsname(master);
  // Keeping the slave open makes this process a holder, which the heldByUs check relies on.
  const int slave = open(path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const group* dialout = getgrnam("dialout");
  // Without a dialout group, the test falls back to its own effective group.
  const gid_t gid = dialout ? dialout->gr_gid : getegid();
  // Owner becomes this user (or root), group the chosen gid. If the host refuses the change, the
  // test is skipped.
  if (fchown(slave, geteuid() == 0 ? 0 : geteuid(), gid) != 0 || fchmod(slave, 0660) != 0) {
    close(slave);
    close(master);
    GTEST_SKIP() << "no rights to set the group of a pseudo-terminal";
  }
  // Identity replaced by 65534, which is neither the owner nor in the group.
  DiagnosticUser other = DiagnosticUser::Current();
  other.uid = 65534;
  other.gid = 65534;
  other.name = "nobody";
  other.processGroups = other.accountGroups = {65534};
  other.tryOpen = false;
  // The slave path is passed as an extra port. Pseudo-terminal paths have no fixed number, so it
  // gets 128.
  PortDiagnostics d = DiagnosePorts(DiagnosticRoots{}, other, {path});
  const PortDiagnosis* p = nullptr;
  for (const PortDiagnosis& q : d.ports)
    if (q.path == path) p = &q;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->number, 128);
  EXPECT_EQ(p->mode, 0660u);
  EXPECT_FALSE(p->canOpen);
  ASSERT_FALSE(p->findings.empty());
  EXPECT_EQ(p->findings[0].problem, PortProblem::NotInGroup);
  // The finding's detail carries the group name, which falls back to whatever group the port
  // reports when no dialout group exists.
  EXPECT_EQ(p->findings[0].detail, dialout ? "dialout" : p->group);
  bool heldByUs = false;
  for (const PortHolder& h : p->holders) heldByUs |= h.pid == getpid();
  EXPECT_TRUE(heldByUs);

  // This process owns it (or is root) and really opens it.
  d = DiagnosePorts(DiagnosticRoots{}, DiagnosticUser::Current(), {path});
  for (const PortDiagnosis& q : d.ports) {
    if (q.path == path) {
      EXPECT_TRUE(q.canOpen);
    }
  }
  close(slave);
  close(master);
}

}  // namespace
}  // namespace ravset::link
