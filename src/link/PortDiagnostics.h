#pragma once
// Why a serial port cannot be used: what sysfs, the device node and /proc tell about every
// serial device, and the command that fixes each problem. Needs no root rights. The roots of
// /sys, /proc and /dev and the user's identity are passed in, so the whole check runs on a tree
// made by a test as well as on the machine.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ravset::link {

struct DiagnosticRoots {
  std::string sys = "/sys";
  std::string proc = "/proc";
  std::string dev = "/dev";
};

// Who asks. `processGroups` are the groups this process holds; `accountGroups` those the group
// database gives the account now (they differ after "usermod -aG" until the next log-in).
struct DiagnosticUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::vector<gid_t> processGroups;
  std::vector<gid_t> accountGroups;
  // Open the node for real (only meaningful when the identity is this process's own).
  bool tryOpen = true;
  std::function<std::string(uid_t)> userName;
  std::function<std::string(gid_t)> groupName;
  std::function<bool(const std::string& group, gid_t* gid)> groupId;

  // The identity of this process, names from the system's databases.
  static DiagnosticUser Current();
};

enum class PortProblem : uint8_t {
  NoNode,          // sysfs knows the device but there is no node in /dev
  NotInGroup,      // group rights would allow it, the user is not in the group
  GroupNotActive,  // the account is in the group, this log-in session is not yet
  NoRights,        // neither owner, group nor others may read and write
  HeldBy,          // another process has it open
  Busy,            // the open was refused as busy (exclusive use)
  OpenFailed,      // any other open error
  ModemManager,    // the modem manager probes USB serial adapters
  BrailleDaemon,   // the braille-display daemon claims USB serial adapters
};

struct PortHolder {
  int pid = 0;
  std::string command;  // /proc/PID/comm
};

struct PortFinding {
  PortProblem problem;
  std::string detail;  // group name, process, errno text: filled into the text
  std::string fix;     // the command that mends it, empty when there is none
};

struct PortDiagnosis {
  int number = 0;    // COM number by the fixed rule, or the extra slot; 0 when none is free
  std::string path;  // /dev/NAME as the link opens it
  std::string driver;
  std::string usbVendor, usbProduct;  // four hex digits each, empty when not USB
  std::string manufacturer, product;  // the USB device's own strings
  bool nodeFound = false;
  uid_t ownerUid = 0;
  gid_t groupGid = 0;
  unsigned mode = 0;  // permission bits
  std::string owner, group;
  bool canOpen = false;
  std::vector<PortHolder> holders;
  std::vector<PortFinding> findings;
};

struct PortDiagnostics {
  std::vector<PortDiagnosis> ports;
  std::vector<PortHolder> modemManager;   // running modem-manager processes
  std::vector<PortHolder> brailleDaemon;  // running braille-display daemons
  std::vector<PortFinding> findings;      // problems of the machine, not of one port
};

// The processes other than this one that have `path` (or the device it links to) open.
std::vector<PortHolder> PortHolders(const DiagnosticRoots& roots, const std::string& path);

// Every serial device (sysfs, the device names of the fixed rule, and `extraPaths` given by
// the user in the order of their extra COM numbers), diagnosed for `user`.
PortDiagnostics DiagnosePorts(const DiagnosticRoots& roots, const DiagnosticUser& user,
                              const std::vector<std::string>& extraPaths = {});

// One finding as a sentence (a LangText of three languages, details filled in).
std::string FindingText(const PortFinding& f, int language);
// "crw-rw----" for a character device's permission bits.
std::string ModeText(unsigned mode);
// The whole report as plain text in one language, as `ravset2-cli ports` prints it.
std::string DiagnosticsText(const PortDiagnostics& d, int language);

}  // namespace ravset::link
