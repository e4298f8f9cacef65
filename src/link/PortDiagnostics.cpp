/*
 * Explains why each serial device may be unusable, reading only files under the given sys, proc
 * and dev roots. DiagnosePorts scans the proc tree once for open device descriptors and for the
 * two daemons. It then gathers device names from sysfs, from the dev root and from the caller's
 * paths, and reads each device's driver and USB identity. Diagnose then stats each node, checks
 * the user's rights, lists the processes that hold it and, if asked, tries a real open. Each
 * problem becomes a PortFinding with a detail and a shell command, which FindingText and
 * DiagnosticsText render in one language.
 */
#include "link/PortDiagnostics.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "link/DeviceWatch.h"
#include "link/PortNames.h"
#include "text/LangText.h"

namespace ravset::link {

namespace {

// Process names of the daemons that open USB serial adapters behind the user's back.
constexpr const char* kModemManager = "ModemManager";
constexpr const char* kBrailleDaemon = "brltty";
// ReadLine never reads more than this many bytes of a file.
constexpr std::size_t kMaxSysfsText = 256;

// Skips every entry that starts with a dot. Sorting keeps the order of the report stable. A
// directory that cannot be opened yields an empty list.
std::vector<std::string> DirNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// First line of a small sysfs or proc file, bounded.
std::string ReadLine(const std::string& path) {
  // An unreadable file gives an empty string, and callers treat that as "not present".
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string s(kMaxSysfsText, '\0');
  in.read(s.data(), static_cast<std::streamsize>(s.size()));
  s.resize(static_cast<std::size_t>(in.gcount()));
  // Keeps only the text before the first CR or LF and then trims trailing spaces. Example: "abc
  // \n" becomes "abc".
  const std::size_t end = s.find_first_of("\r\n");
  if (end != std::string::npos) s.resize(end);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// readlink does not add a terminating byte, so the string is built from the returned length. A
// failure gives an empty string, and BaseName of that stays empty.
std::string LinkTarget(const std::string& path) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

// Resolves every symlink. An empty result ends the sysfs walk and makes HoldersOf skip the name.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Selects the process directories of the proc tree. An empty string is rejected.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Has(const std::vector<gid_t>& groups, gid_t g) {
  return std::find(groups.begin(), groups.end(), g) != groups.end();
}

// Where a /dev path lives under the given roots.
std::string FsPath(const DiagnosticRoots& roots, const std::string& path) {
  // substr(4) keeps the leading slash. Example: with dev root "/t/dev", "/dev/ttyUSB0" becomes
  // "/t/dev/ttyUSB0". Paths outside /dev are returned unchanged.
  if (path.compare(0, 5, "/dev/") == 0) return roots.dev + path.substr(4);
  return path;
}

// Driver and USB identity from the device link of /sys/class/tty/NAME.
void ReadSysfs(const DiagnosticRoots& roots, const std::string& name, PortDiagnosis& p) {
  const std::string dev = roots.sys + "/class/tty/" + name + "/device";
  p.driver = BaseName(LinkTarget(dev + "/driver"));
  // Each failed step drops the last path component. From top/a/b/c it tries c, then b, then a, and
  // it stops without a result once only top is left or the path leaves top.
  std::string dir = RealPath(dev);
  const std::string top = RealPath(roots.sys);
  // The USB device is the nearest parent with vendor and product ids; stop at the sysfs root.
  while (!dir.empty() && !top.empty() && dir.size() > top.size() &&
         dir.compare(0, top.size(), top) == 0) {
    const std::string vendor = ReadLine(dir + "/idVendor");
    if (!vendor.empty()) {
      p.usbVendor = vendor;
      p.usbProduct = ReadLine(dir + "/idProduct");
      p.manufacturer = ReadLine(dir + "/manufacturer");
      p.product = ReadLine(dir + "/product");
      break;
    }
    // The loop condition keeps dir longer than top and starting with it, so a slash is always
    // found here.
    dir.resize(dir.rfind('/'));
  }
}

// On-board UARTs that are only placeholders report the port type 0.
bool IsPhantomUart(const DiagnosticRoots& roots, const std::string& name) {
  // Only ttyS names are checked, and the type file is compared as text with "0".
  return name.compare(0, 4, "ttyS") == 0 &&
         ReadLine(roots.sys + "/class/tty/" + name + "/type") == "0";
}

// holders is keyed by the raw link target, so one device can appear under both its /dev path and
// its path under the dev root.
struct ProcScan {
  std::map<std::string, std::vector<PortHolder>> holders;  // by link target
  std::vector<PortHolder> modemManager, brailleDaemon;
};

ProcScan ScanProc(const DiagnosticRoots& roots) {
  ProcScan scan;
  for (const std::string& pid : DirNames(roots.proc)) {
    // Non-numeric entries are skipped. Names longer than 9 digits are skipped as well, which keeps
    // atoi within int range.
    if (!AllDigits(pid) || pid.size() > 9) continue;
    const std::string base = roots.proc + "/" + pid;
    const PortHolder h{std::atoi(pid.c_str()), ReadLine(base + "/comm")};
    if (h.command == kModemManager) scan.modemManager.push_back(h);
    if (h.command == kBrailleDaemon) scan.brailleDaemon.push_back(h);
    // Other users' descriptors are unreadable without root: those holders stay unknown.
    for (const std::string& fd : DirNames(base + "/fd")) {
      const std::string target = LinkTarget(base + "/fd/" + fd);
      // Counts targets under /dev or under the dev root. Sockets, pipes and ordinary files are
      // skipped.
      const bool device =
          target.compare(0, 5, "/dev/") == 0 || target.compare(0, roots.dev.size(), roots.dev) == 0;
      if (!device) continue;
      auto& list = scan.holders[target];
      // A process's descriptors are scanned one after another, so checking the last entry lists
      // each process once per target.
      if (list.empty() || list.back().pid != h.pid) list.push_back(h);
    }
  }
  return scan;
}

// The holders of a device under any of the names its descriptors may show, each process once.
std::vector<PortHolder> HoldersOf(const ProcScan& scan, std::initializer_list<std::string> names) {
  // Merges the lists of all names and drops a pid that is already present, so a process seen under
  // both paths is reported once.
  std::vector<PortHolder> out;
  for (const std::string& key : names) {
    auto it = scan.holders.find(key);
    if (key.empty() || it == scan.holders.end()) continue;
    for (const PortHolder& h : it->second)
      if (std::none_of(out.begin(), out.end(), [&](const PortHolder& o) { return o.pid == h.pid; }))
        out.push_back(h);
  }
  return out;
}

// Replaces only the first "%s". A text without one is returned unchanged.
std::string Fill(std::string_view langText, int language, const std::string& detail) {
  std::string s(text::ResolveLangText(langText, language));
  const std::size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, detail);
  return s;
}

// A udev rule that keeps the modem manager away from one adapter (or from all USB serial ports).
std::string ModemRuleFix(const PortDiagnosis* p) {
  // With a diagnosis, the rule matches that adapter's USB vendor and product ids. With null, it
  // matches every ttyUSB and ttyACM name. Either rule is appended to a rules file and udev is
  // reloaded in one shell line.
  std::string match =
      p ? "ATTRS{idVendor}==\"" + p->usbVendor + "\", ATTRS{idProduct}==\"" + p->usbProduct + "\""
        : std::string("SUBSYSTEM==\"tty\", KERNEL==\"ttyUSB[0-9]*|ttyACM[0-9]*\"");
  return "echo '" + match +
         ", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | sudo tee -a /etc/udev/rules.d/99-ravset2.rules"
         " && sudo udevadm control --reload-rules && sudo udevadm trigger";
}

// Only one permission class applies, checked in this order: root, then owner, then group (the
// primary group or a group this process holds), then others. The chosen class needs both its read
// and write bits. Example: mode 0660 and a user who is neither the owner nor in the group falls to
// others, 0006 is unset, so the check fails. canOpen keeps its default of false when the check
// fails.
void CheckRights(const DiagnosticUser& user, PortDiagnosis& p) {
  const unsigned m = p.mode;
  bool ok = false;
  if (user.uid == 0) {
    ok = true;
  } else if (p.ownerUid == user.uid) {
    ok = (m & 0600) == 0600;
  } else if (p.groupGid == user.gid || Has(user.processGroups, p.groupGid)) {
    ok = (m & 0060) == 0060;
  } else {
    ok = (m & 0006) == 0006;
  }
  if (ok) {
    p.canOpen = true;
    return;
  }
  // The group class could grant access, but the user holds neither that group nor is the owner. If
  // the account database already lists the group, only the session lags behind (newgrp). Otherwise
  // the user must be added to it. Every other case, such as an owner without rw bits, ends as
  // NoRights.
  const bool groupMay = (m & 0060) == 0060 && p.ownerUid != user.uid;
  const bool inGroup = p.groupGid == user.gid || Has(user.processGroups, p.groupGid);
  if (groupMay && !inGroup && Has(user.accountGroups, p.groupGid)) {
    p.findings.push_back({PortProblem::GroupNotActive, p.group, "newgrp " + p.group});
  } else if (groupMay && !inGroup) {
    p.findings.push_back(
        {PortProblem::NotInGroup, p.group,
         "sudo usermod -aG " + p.group + " " + (user.name.empty() ? "$USER" : user.name)});
  } else {
    p.findings.push_back({PortProblem::NoRights, ModeText(m) + " " + p.owner + " " + p.group,
                          "sudo chgrp dialout " + p.path + " && sudo chmod 0660 " + p.path});
  }
}

void TryOpen(const std::string& fsPath, PortDiagnosis& p) {
  // O_NONBLOCK keeps the open from waiting for the line, and O_NOCTTY keeps the port from becoming
  // the controlling terminal. A successful descriptor is closed at once and canOpen stays true.
  const int fd = ::open(fsPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  // errno is saved before any other call can change it.
  const int e = errno;
  p.canOpen = false;
  if (e == EBUSY) {
    p.findings.push_back({PortProblem::Busy, std::strerror(e), {}});
  } else {
    p.findings.push_back({PortProblem::OpenFailed, std::strerror(e), {}});
  }
}

void Diagnose(const DiagnosticRoots& roots, const DiagnosticUser& user, const ProcScan& scan,
              PortDiagnosis& p) {
  const std::string fs = FsPath(roots, p.path);
  struct stat st {};
  // Without a node, Diagnose records only NoNode. nodeFound and canOpen stay false and every other
  // check is skipped.
  if (stat(fs.c_str(), &st) != 0) {
    p.findings.push_back({PortProblem::NoNode, p.path, {}});
    return;
  }
  p.nodeFound = true;
  p.ownerUid = st.st_uid;
  p.groupGid = st.st_gid;
  // Keeps the permission bits together with the setuid, setgid and sticky bits, and drops the file
  // type.
  p.mode = st.st_mode & 07777;
  p.owner = user.userName ? user.userName(st.st_uid) : std::to_string(st.st_uid);
  p.group = user.groupName ? user.groupName(st.st_gid) : std::to_string(st.st_gid);
  CheckRights(user, p);
  // Looks up both the /dev path and the path under the dev root, because descriptors opened under
  // a test root show the latter.
  p.holders = HoldersOf(scan, {p.path, fs});
  // This process stays in holders, but it gets no HeldBy finding.
  for (const PortHolder& h : p.holders)
    if (h.pid != getpid())
      p.findings.push_back({PortProblem::HeldBy, h.command + " (" + std::to_string(h.pid) + ")",
                            "kill " + std::to_string(h.pid)});
  // The real open is tried only after the rights check passes and only when tryOpen is set.
  if (p.canOpen && user.tryOpen) TryOpen(fs, p);
  // Each USB port gets its own modem-manager finding, naming the first such process and carrying a
  // rule for this adapter.
  if (!scan.modemManager.empty() && !p.usbVendor.empty()) {
    p.findings.push_back(
        {PortProblem::ModemManager, std::to_string(scan.modemManager[0].pid), ModemRuleFix(&p)});
  }
}

// A sysfs tty name is kept if it has a device link or matches the serial naming rule, unless it is
// a placeholder UART. Serial names found only under the dev root are then added, without
// duplicates.
std::vector<std::string> DevicePaths(const DiagnosticRoots& roots) {
  std::vector<std::string> names;
  for (const std::string& name : DirNames(roots.sys + "/class/tty")) {
    struct stat st {};
    const bool hardware = stat((roots.sys + "/class/tty/" + name + "/device").c_str(), &st) == 0;
    if ((hardware || IsSerialDeviceName(name.c_str())) && !IsPhantomUart(roots, name))
      names.push_back(name);
  }
  for (const std::string& name : DirNames(roots.dev)) {
    if (IsSerialDeviceName(name.c_str()) &&
        std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  return names;
}

}  // namespace

DiagnosticUser DiagnosticUser::Current() {
  DiagnosticUser u;
  u.uid = getuid();
  u.gid = getgid();
  // The first getgroups call returns only the count. The second fills the vector, and a negative
  // result leaves it empty.
  const int n = getgroups(0, nullptr);
  if (n > 0) {
    u.processGroups.resize(static_cast<std::size_t>(n));
    const int got = getgroups(n, u.processGroups.data());
    u.processGroups.resize(static_cast<std::size_t>(std::max(got, 0)));
  }
  if (const passwd* pw = getpwuid(u.uid)) {
    u.name = pw->pw_name;
    // Starts with 64 slots. When getgrouplist fails, it stores the size it needs in count, and the
    // call is repeated once if that size lies between 1 and 65535.
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0 && count > 0 &&
        count < 65536) {
      groups.resize(static_cast<std::size_t>(count));
      getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
    }
    groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    u.accountGroups = std::move(groups);
  }
  // Both lookups fall back to the numeric id when the database has no entry.
  u.userName = [](uid_t id) {
    const passwd* pw = getpwuid(id);
    return pw ? std::string(pw->pw_name) : std::to_string(id);
  };
  u.groupName = [](gid_t id) {
    const group* gr = getgrgid(id);
    return gr ? std::string(gr->gr_name) : std::to_string(id);
  };
  return u;
}

std::vector<PortHolder> PortHolders(const DiagnosticRoots& roots, const std::string& path) {
  // Runs a fresh proc scan on each call. Resolving the path lets a symlinked name match the
  // descriptors of the real node. This process is then removed from the result.
  std::vector<PortHolder> out = HoldersOf(ScanProc(roots), {path, RealPath(path)});
  std::erase_if(out, [](const PortHolder& h) { return h.pid == getpid(); });
  return out;
}

PortDiagnostics DiagnosePorts(const DiagnosticRoots& roots, const DiagnosticUser& user,
                              const std::vector<std::string>& extraPaths) {
  PortDiagnostics d;
  const ProcScan scan = ScanProc(roots);
  d.modemManager = scan.modemManager;
  d.brailleDaemon = scan.brailleDaemon;
  for (const std::string& name : DevicePaths(roots)) {
    PortDiagnosis p;
    p.path = "/dev/" + name;
    p.number = FixedPortNumber(p.path);
    ReadSysfs(roots, name, p);
    d.ports.push_back(std::move(p));
  }
  // Caller paths that are empty or already listed are skipped. A path with no fixed number takes
  // the next extra slot up to kLastPort, and after that its number stays 0.
  int extra = kFirstExtraPort;
  for (const std::string& path : extraPaths) {
    const bool known = std::any_of(d.ports.begin(), d.ports.end(),
                                   [&](const PortDiagnosis& p) { return p.path == path; });
    if (path.empty() || known) continue;
    PortDiagnosis p;
    p.path = path;
    p.number = FixedPortNumber(path);
    if (p.number == 0 && extra <= kLastPort) p.number = extra++;
    d.ports.push_back(std::move(p));
  }
  // Every port is diagnosed against the same single proc scan.
  for (PortDiagnosis& p : d.ports) Diagnose(roots, user, scan, p);
  // Unnumbered ports sort as 1000, so they come last. stable_sort keeps the order in which they
  // were found. Example: numbers 3, 0, 1 end as 1, 3, 0.
  std::stable_sort(d.ports.begin(), d.ports.end(),
                   [](const PortDiagnosis& a, const PortDiagnosis& b) {
                     return (a.number ? a.number : 1000) < (b.number ? b.number : 1000);
                   });
  const bool anyUsb = std::any_of(d.ports.begin(), d.ports.end(),
                                  [](const PortDiagnosis& p) { return !p.usbVendor.empty(); });
  // The machine-wide modem-manager finding appears only when no port shows USB ids, because
  // otherwise each USB port already carries its own.
  if (!scan.modemManager.empty() && !anyUsb)
    d.findings.push_back({PortProblem::ModemManager, std::to_string(scan.modemManager[0].pid),
                          ModemRuleFix(nullptr)});
  if (!scan.brailleDaemon.empty()) {
    d.findings.push_back({PortProblem::BrailleDaemon, std::to_string(scan.brailleDaemon[0].pid),
                          "sudo systemctl mask --now brltty-udev.service brltty.service"});
  }
  return d;
}

// The leading 'c' is always present, and bits above the permission bits are ignored. Example: 0660
// gives "crw-rw----". At i = 0, bit 0400 puts 'r' at position 1.
std::string ModeText(unsigned mode) {
  std::string s = "c---------";
  const char* rwx = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) {
    if (mode & (0400u >> i)) s[static_cast<std::size_t>(i) + 1] = rwx[i];
  }
  return s;
}

// Each case fills the finding's detail into a text of three languages. A value outside the enum
// gives an empty string.
std::string FindingText(const PortFinding& f, int language) {
  switch (f.problem) {
    case PortProblem::NoNode:
      return Fill(
          "###The device node %s does not exist.##Der Geräteknoten %s existiert nicht.##Soubor "
          "zařízení %s neexistuje.",
          language, f.detail);
    case PortProblem::NotInGroup:
      return Fill(
          "###You are not in the group \"%s\" that may use this port: join it, then log out and "
          "log in again."
          "##Sie sind nicht in der Gruppe \"%s\", die diesen Port benutzen darf: treten Sie ihr "
          "bei, dann ab- und wieder anmelden."
          "##Nejste ve skupině \"%s\", která smí port používat: přidejte se do ní, pak se odhlaste "
          "a znovu přihlaste.",
          language, f.detail);
    case PortProblem::GroupNotActive:
      return Fill(
          "###Your account is in the group \"%s\", but this session is not yet: log out and log in "
          "again."
          "##Ihr Konto ist in der Gruppe \"%s\", diese Sitzung noch nicht: ab- und wieder anmelden."
          "##Váš účet je ve skupině \"%s\", tato relace ještě ne: odhlaste se a znovu přihlaste.",
          language, f.detail);
    case PortProblem::NoRights:
      return Fill(
          "###Nobody but its owner may use this port (%s)."
          "##Nur der Eigentümer darf diesen Port benutzen (%s)."
          "##Port smí používat jen jeho vlastník (%s).",
          language, f.detail);
    case PortProblem::HeldBy:
      return Fill(
          "###The port is open in another program: %s.##Der Port ist in einem anderen Programm "
          "geöffnet: %s."
          "##Port je otevřen jiným programem: %s.",
          language, f.detail);
    case PortProblem::Busy:
      return Fill(
          "###Another program uses the port exclusively (%s).##Ein anderes Programm benutzt den "
          "Port exklusiv (%s)."
          "##Port výhradně používá jiný program (%s).",
          language, f.detail);
    case PortProblem::OpenFailed:
      return Fill(
          "###The port cannot be opened: %s.##Der Port kann nicht geöffnet werden: %s.##Port nelze "
          "otevřít: %s.",
          language, f.detail);
    case PortProblem::ModemManager:
      return Fill(
          "###A modem manager is running (process %s): it opens USB serial adapters when they are "
          "plugged in."
          "##Ein Modem-Manager läuft (Prozess %s): er öffnet USB-Seriell-Adapter beim Einstecken."
          "##Běží správce modemů (proces %s): otevírá USB sériové převodníky po připojení.",
          language, f.detail);
    case PortProblem::BrailleDaemon:
      return Fill(
          "###A braille-display daemon is running (process %s): it claims some USB serial adapters."
          "##Ein Braillezeilen-Dienst läuft (Prozess %s): er belegt manche USB-Seriell-Adapter."
          "##Běží služba Braillova řádku (proces %s): zabírá některé USB sériové převodníky.",
          language, f.detail);
  }
  return {};
}

// For each port, the text holds a heading ("COMn (path)" or only the path) and then, indented by
// two spaces, the driver, the mode line (only when the node exists), whether the port can be
// opened, its holders and its findings. Next come one status line per daemon, and last the
// machine-wide findings without indent.
std::string DiagnosticsText(const PortDiagnostics& d, int language) {
  auto t = [&](std::string_view lt) { return std::string(text::ResolveLangText(lt, language)); };
  std::string out;
  auto finding = [&](const PortFinding& f, const char* indent) {
    out += indent + t("###problem:##Problem:##Problém:") + " " + FindingText(f, language) + "\n";
    if (!f.fix.empty()) out += indent + t("###fix:##Abhilfe:##Náprava:") + " " + f.fix + "\n";
  };
  if (d.ports.empty())
    out += t("###No serial devices found.##Keine seriellen Geräte gefunden.##Nenalezena žádná "
             "sériová zařízení.") +
           "\n";
  for (const PortDiagnosis& p : d.ports) {
    out += (p.number ? "COM" + std::to_string(p.number) + " (" + p.path + ")" : p.path) + "\n";
    std::string hw = p.driver.empty() ? std::string("-") : p.driver;
    if (!p.usbVendor.empty()) {
      hw += ", USB " + p.usbVendor + ":" + p.usbProduct;
      const std::string name = (p.manufacturer + " " + p.product);
      // name is a single space only when both USB strings are empty, and then nothing is appended.
      // Otherwise whichever strings are present are shown.
      if (name != " ")
        hw += " (" +
              (p.manufacturer.empty() ? p.product
               : p.product.empty()    ? p.manufacturer
                                      : name) +
              ")";
    }
    out += "  " + t("###driver:##Treiber:##Ovladač:") + " " + hw + "\n";
    if (p.nodeFound) out += "  " + ModeText(p.mode) + " " + p.owner + " " + p.group + "\n";
    out += "  " + t("###can be opened:##kann geöffnet werden:##lze otevřít:") + " " +
           (p.canOpen ? t("###yes##ja##ano") : t("###no##nein##ne")) + "\n";
    for (const PortHolder& h : p.holders)
      out += "  " + t("###held by:##geöffnet von:##drží:") + " " + h.command + " (" +
             std::to_string(h.pid) + ")\n";
    for (const PortFinding& f : p.findings) finding(f, "  ");
  }
  // Shows only the first process of each daemon.
  auto daemon = [&](std::string_view label, const std::vector<PortHolder>& list) {
    out += t(label) + " " +
           (list.empty() ? t("###not running##läuft nicht##neběží")
                         : t("###running, process##läuft, Prozess##běží, proces") + " " +
                               std::to_string(list[0].pid)) +
           "\n";
  };
  daemon("###modem manager:##Modem-Manager:##správce modemů:", d.modemManager);
  daemon("###braille-display daemon:##Braillezeilen-Dienst:##služba Braillova řádku:",
         d.brailleDaemon);
  for (const PortFinding& f : d.findings) finding(f, "");
  return out;
}

}  // namespace ravset::link
