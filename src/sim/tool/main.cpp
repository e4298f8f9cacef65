// ravset2-sim: a simulated ignition unit on a pseudo-terminal. Prints the
// device path on the first line and serves until SIGTERM or SIGINT.
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sim/PtyServer.h"
#include "sim/SimImage.h"
#include "text/BuildInfo.h"
#if RAVSET2_SIM_WITH_IGN
#include "files/IgnReader.h"
#endif

namespace {

// Written only by OnSignal and read by the main loop, which checks it every 20 ms; it also decides
// the exit status.
volatile sig_atomic_t g_stop = 0;
// Only sets the flag, so the loop ends on its own and the server is stopped and the link removed.
void OnSignal(int) {
  g_stop = 1;
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: ravset2-sim [--protocol ign150|ign100|ign50|ign300|wcom|wcoms] [--baud N]\n"
               "                   [--image FILE] [--link PATH] [--fault KIND:RATE]... [--seed N]\n"
               "                   [--replug MS]\n"
               "  --image FILE      settings the unit holds: a settings file (.ign), 1050 raw\n"
               "                    bytes, or the 1050 numbers of the last-settings text\n"
               "  --link PATH       make PATH a symbolic link to the device (removed on exit)\n"
               "  --fault KIND:RATE KIND is drop, corrupt, delay, silent, echo, othertype,\n"
               "                    unplug or capture; RATE 0..1 per answer (1 = always);\n"
               "                    capture damages that share of the pick-up streams\n"
               "  --fault selftest:NAME  the unit leaves one reaction out while its tests run,\n"
               "                    so the self-test fails: servo, tacho, pickup1, pickup2,\n"
               "                    powerout1, in0, in1 or advance\n"
               "  --replug MS       after an unplug, plug in again MS milliseconds later on a\n"
               "                    new device: its path is printed as a new line and --link\n"
               "                    follows it\n"
               "  --help            show this help and exit\n"
               "  --version         show the version and build date and exit\n");
}

// Compares the last four characters without regard to case, so "unit.IGN" matches and a
// three-character name never does.
bool EndsWithIgn(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return tail == ".ign";
}

// Settings for the unit from a file: a settings file (.ign) loaded as the Open
// command loads it, else a raw image or the numbers of the last-settings text.
bool LoadSettings(const std::string& path, ravset::sim::SettingsBytes* out, std::string* error) {
#if RAVSET2_SIM_WITH_IGN
  // The .ign route only exists when the settings-file reader is built in; otherwise every path
  // goes to LoadImageFile below.
  if (EndsWithIgn(path)) {
    // The image starts from the unit's default settings before the file is loaded into it.
    ravset::settings::SettingsImage image(ravset::sim::DefaultUnitSettings());
    ravset::files::IgnReadOptions opts;
    int message = 0;
    opts.showMessage = [&message](int m) { message = m; };
    const auto r = ravset::files::LoadIgnFile(image, path, -1, opts);
    // A load that reports success but has version 0 is treated as a failure too; the refused
    // version is added only when the reader set one.
    if (r.status != ravset::files::IgnLoadStatus::Loaded || r.read.version == 0) {
      *error = path + ": not a readable settings file";
      if (r.read.refusedVersion >= 0)
        *error += " (version " + std::to_string(r.read.refusedVersion) + ")";
      return false;
    }
    *out = image.bytes();
    return true;
  }
#else
  (void)EndsWithIgn;
#endif
  // Covers raw 1050-byte images and last-settings text, and .ign files in builds without the
  // reader.
  return ravset::sim::LoadImageFile(path, out, error);
}

// strtoul would turn "-1" into a huge value, so a leading minus is refused. Empty text, trailing
// characters such as "12x", out-of-range errors and values above 32 bits all fail.
bool ParseUnsigned(const char* s, uint32_t* out) {
  if (s == nullptr || *s == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(s, &end, 10);
  if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFul || s[0] == '-') return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// Splits at the first colon. "drop:0.25" gives Drop and 0.25. "drop:" fails because nothing was
// parsed. "drop:1.5" fails the range test, and NaN fails it as well because both comparisons are
// false.
bool ParseFault(const char* arg, ravset::sim::FaultKind* kind, double* rate) {
  const char* colon = std::strchr(arg, ':');
  if (colon == nullptr) return false;
  const std::string name(arg, colon);
  if (!ravset::sim::ParseFaultKind(name.c_str(), kind)) return false;
  char* end = nullptr;
  errno = 0;
  const double r = std::strtod(colon + 1, &end);
  if (errno != 0 || end == colon + 1 || *end != '\0' || !(r >= 0.0 && r <= 1.0)) return false;
  *rate = r;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ravset::sim;
  // First of all, so that a stop request at any moment ends the program cleanly.
  struct sigaction sa;
  // Zeroing gives an empty signal mask and no flags.
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // With SIGPIPE ignored, a write to a closed peer returns an error instead of ending the process.
  signal(SIGPIPE, SIG_IGN);

  SimConfig config;
  std::string image_path, link_path;
  uint32_t replug_ms = 0;
  bool replug = false;
  // Faults are gathered here because they can only be set on the server once it has started.
  std::vector<std::pair<FaultKind, double>> faults;

  static const option kOptions[] = {
      {"protocol", required_argument, nullptr, 'p'}, {"baud", required_argument, nullptr, 'b'},
      {"image", required_argument, nullptr, 'i'},    {"link", required_argument, nullptr, 'l'},
      {"fault", required_argument, nullptr, 'f'},    {"seed", required_argument, nullptr, 's'},
      {"replug", required_argument, nullptr, 'r'},   {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0},
  };
  for (;;) {
    // The short-option string is empty, so only the long options exist; anything else returns '?'
    // and lands in the default case.
    const int c = getopt_long(argc, argv, "", kOptions, nullptr);
    if (c == -1) break;
    switch (c) {
      case 'p':
        config.protocol = optarg;
        break;
      case 'b':
        // An explicit 0 is refused because in the config 0 means "the protocol's own baud rate".
        if (!ParseUnsigned(optarg, &config.baud) || config.baud == 0) {
          std::fprintf(stderr, "ravset2-sim: bad baud rate '%s'\n", optarg);
          return 2;
        }
        break;
      case 'i':
        image_path = optarg;
        break;
      case 'l':
        link_path = optarg;
        break;
      case 'f': {
        // "selftest:" is checked first because it is not a FaultKind name and carries a name
        // rather than a rate; it goes into the config before the server starts.
        if (std::strncmp(optarg, "selftest:", 9) == 0) {
          if (!ParseSelftestFault(optarg + 9, &config.selftest_fault)) {
            std::fprintf(stderr, "ravset2-sim: bad self-test fault '%s'\n", optarg + 9);
            return 2;
          }
          break;
        }
        FaultKind kind;
        double rate;
        if (!ParseFault(optarg, &kind, &rate)) {
          std::fprintf(stderr, "ravset2-sim: bad fault '%s' (KIND:RATE, RATE 0..1)\n", optarg);
          return 2;
        }
        faults.emplace_back(kind, rate);
        break;
      }
      case 's':
        if (!ParseUnsigned(optarg, &config.seed)) {
          std::fprintf(stderr, "ravset2-sim: bad seed '%s'\n", optarg);
          return 2;
        }
        break;
      case 'r':
        // A replug time of 0 is accepted and means plugging in again at the first poll after the
        // close is noticed.
        if (!ParseUnsigned(optarg, &replug_ms)) {
          std::fprintf(stderr, "ravset2-sim: bad replug time '%s'\n", optarg);
          return 2;
        }
        replug = true;
        break;
      case 'h':
        Usage(stdout);
        return 0;
      case 'V':
        std::printf("%s\n", ravset::text::VersionLine("ravset2-sim").c_str());
        return 0;
      default:
        Usage(stderr);
        return 2;
    }
  }
  if (optind < argc) {
    std::fprintf(stderr, "ravset2-sim: unexpected argument '%s'\n", argv[optind]);
    Usage(stderr);
    return 2;
  }
  std::string error;
  // Usage errors exit with 2 before any file is read; failures at run time exit with 1.
  if (!ValidateConfig(config, &error)) {
    std::fprintf(stderr, "ravset2-sim: %s\n", error.c_str());
    return 2;
  }
  if (!image_path.empty()) {
    SettingsBytes image;
    if (!LoadSettings(image_path, &image, &error)) {
      std::fprintf(stderr, "ravset2-sim: %s\n", error.c_str());
      return 1;
    }
    // Left empty without --image, which makes the unit use its default settings.
    config.settings = image;
  }

  PtyServer server;
  if (!server.Start(config, &error)) {
    std::fprintf(stderr, "ravset2-sim: %s\n", error.c_str());
    return 1;
  }
  for (const auto& [kind, rate] : faults) server.SetFault(kind, rate);

  bool linked = false;
  auto make_link = [&]() {
    struct stat st;
    // Replace only an old link, never a file of the user's.
    if (lstat(link_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(link_path.c_str());
    if (symlink(server.Path().c_str(), link_path.c_str()) != 0) {
      std::fprintf(stderr, "ravset2-sim: cannot make the link %s: %s\n", link_path.c_str(),
                   std::strerror(errno));
      return false;
    }
    return true;
  };
  if (!link_path.empty()) {
    // A failed link stops the server before the device path is ever printed, so a reader of stdout
    // sees no path.
    if (!make_link()) {
      server.Stop();
      return 1;
    }
    linked = true;
  }

  // The path alone goes to stdout and is flushed at once, so a parent reading through a pipe gets
  // it without waiting for a buffer to fill.
  std::printf("%s\n", server.Path().c_str());
  std::fflush(stdout);
  std::fprintf(
      stderr, "ravset2-sim: unit type 105 on %s, %s at %u baud\n", server.Path().c_str(),
      config.protocol.c_str(), config.baud != 0 ? config.baud : [&] {
        Protocol p;
        ParseProtocol(config.protocol.c_str(), &p);
        return DefaultBaud(p);
      }());

  bool told_closed = false;
  // told_closed makes each close reported once, and closed_at starts the replug delay from the
  // poll that first saw the close.
  auto closed_at = std::chrono::steady_clock::now();
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!server.LineClosed()) continue;
    if (!told_closed) {
      std::fprintf(stderr, "ravset2-sim: the unit was unplugged; the line is closed\n");
      told_closed = true;
      closed_at = std::chrono::steady_clock::now();
    }
    // Timing has the 20 ms poll as its step; with --replug 500, plugging in happens at the first
    // poll at least 500 ms after the close was noticed.
    if (replug &&
        std::chrono::steady_clock::now() - closed_at >= std::chrono::milliseconds(replug_ms)) {
      // A failed replug leaves the loop with g_stop still 0, so the program exits with 1.
      if (!server.Replug(&error)) {
        std::fprintf(stderr, "ravset2-sim: cannot plug in again: %s\n", error.c_str());
        break;
      }
      // Moves the link to the new device; a failure is printed, but serving goes on.
      if (linked) make_link();
      std::printf("%s\n", server.Path().c_str());
      std::fflush(stdout);
      std::fprintf(stderr, "ravset2-sim: plugged in again on %s\n", server.Path().c_str());
      // Cleared so that the next unplug is reported and timed again.
      told_closed = false;
    }
  }
  server.Stop();
  if (linked) unlink(link_path.c_str());
  // 0 after a stop signal, 1 after the loop broke on a failed replug.
  return g_stop ? 0 : 1;
}
