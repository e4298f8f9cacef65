/*
 * Handles the --help and --version options before anything else runs. HandleInfoOptions scans the
 * arguments in order and stops at the first one that matches. It prints either the usage text or
 * the version line to standard output and returns exit code 0. With neither option present it
 * returns an empty optional, so start-up goes on with the same arguments.
 */
#include "app/InfoOptions.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "text/BuildInfo.h"

namespace ravset::app {

namespace {

// Printed unchanged by --help. Of the options it lists, only --help, -h and --version are acted on
// in this file.
constexpr const char* kHelp =
    "usage: ravset2 [ENGLISH|DEUTSCH|CESKY|nopatchcheck] [--simulate] [--port PATH]...\n"
    "               [--service[=PORT]] [FILE.ign]\n"
    "       ravset2 [ENGLISH|DEUTSCH|CESKY] --export-pdf OUT.pdf [FILE.ign]\n"
    "\n"
    "The RAVSET2 window: reads, edits, programs and verifies the settings of the\n"
    "ignition unit on a serial port and shows the running engine.\n"
    "\n"
    "  ENGLISH, DEUTSCH, CESKY  as the first word: the language of the window\n"
    "  nopatchcheck             as the first word: no update check at start-up\n"
    "  --simulate               serve a simulated unit inside the program\n"
    "  --port PATH              add a serial device to the COM menu (repeatable)\n"
    "  --service[=PORT]         service mode: the Servis menu; PORT (1-255) replaces the\n"
    "                           stored port\n"
    "  FILE.ign                 a settings file to open at start-up (the first of several)\n"
    "  --export-pdf OUT.pdf [FILE.ign]\n"
    "                           write every page (of FILE.ign, else of the last\n"
    "                           settings) into one PDF without showing a window;\n"
    "                           exit 0 on success, 1 with a message on failure\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and build date and exit\n"
    "\n"
    "Environment: RAVSET2_PORTS (extra devices, colon-separated), RAVSET2_DATA_DIR\n"
    "(folder of application.ini), RAVSET2_TRACE (link trace file), RAVSET2_UPDATE_URL\n"
    "(address of the update descriptor; empty: no update check).\n";

}  // namespace

std::optional<int> HandleInfoOptions(int argc, const char* const* argv) {
  // The loop starts at 1 to skip the program name, and a match may sit at any position, e.g.
  // "FILE.ign -h" still prints help and returns 0.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--version") {
      // The version line is built from the name passed in and is followed by one newline.
      std::printf("%s\n", text::VersionLine("ravset2").c_str());
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace ravset::app
