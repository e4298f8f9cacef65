/*
 * Builds the main window's title and status-bar strings, and parses the program's arguments,
 * dropped file names and hand-over lines, all without a window. Three-language texts are resolved
 * through text::ResolveLangText. The parsers report bad input as std::nullopt or as entries in
 * CommandLine::errors.
 */
#include "shell/ShellTexts.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "text/LangText.h"

namespace ravset::shell {

namespace {

constexpr const char* kBootloaderNote =
    "###(Disconnected by bootloader)##(Von Bootloader getrennt)##(Dočasně odpojeno "
    "bootloaderem)";

// Leading blanks and tabs go; trailing ones also lose carriage returns and line feeds, so a line
// read with its line end still parses.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// Accepts decimal or a 0x/0X hexadecimal number; a sign, trailing characters or a bare "0x" (read
// as decimal, stopping at the x) give nullopt.
std::optional<uint64_t> ParseNumber(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // At most 16 digits after the prefix; from_chars also fails on values beyond uint64_t.
  if (s.empty() || s.size() > 16) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string WindowTitle(std::string_view fileName, bool referenceEqual, bool linkEnabled,
                        int language) {
  char head[48];
  std::snprintf(head, sizeof head, "  %s (v%i)       ", kProgramName, kDataVersion);
  std::string title = head;
  // Four cases: equal and linked gives the head and the file name; equal but unlinked adds three
  // spaces and the note; not equal shows only the note when unlinked, else just the head.
  const std::string_view note = text::ResolveLangText(kBootloaderNote, language);
  if (referenceEqual) {
    title += fileName;
    if (!linkEnabled) {
      title += "   ";
      title += note;
    }
  } else if (!linkEnabled) {
    title += note;
  }
  return title;
}

std::string KeyStatusText(std::string_view buildDate, std::string_view newVersion) {
  char buf[160];
  // %.*s takes the date's length, so buildDate need not end in NUL; with kSubVersion 0 the key
  // reads "RSKEY=105.00".
  std::snprintf(buf, sizeof buf, "%s   RSKEY=%i.%02i   COMPILE=%.*s", kProgramName, kDataVersion,
                kSubVersion, static_cast<int>(buildDate.size()), buildDate.data());
  std::string s = buf;
  if (!newVersion.empty()) {
    s += "   NEW=";
    s += newVersion;
  }
  return s;
}

std::string UnitStatusText(const UnitStatus& u) {
  // The checks go from least to most known: no type, then just the name, then the description form
  // when the block carries one, else unit, name, date and time.
  if (!u.identified) return "not connected";
  if (!u.infoRead) return u.name;
  if (!u.description.empty())
    return u.description + "   " + u.name + "   (" + u.description2 + ")   " + u.info1 + "   " +
           u.info2;
  return u.unitText + "   " + u.name + "   " + u.dateText + "   " + u.timeText;
}

namespace {

bool IsCommandWord(const std::string& a) {
  return text::LanguageFromArgument(a).has_value() || a == "nopatchcheck";
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  // Language and nopatchcheck come from args[0] alone; the loop below visits args[0] too, where
  // IsCommandWord keeps it out of the file and error lists.
  if (!args.empty()) {
    c.language = text::LanguageFromArgument(args[0]);
    c.noPatchCheck = args[0] == "nopatchcheck";
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--simulate") {
      c.simulate = true;
    } else if (a == "--port") {
      // "--port" takes the next argument as the path and skips over it; a missing or empty one
      // records an error instead.
      if (i + 1 < args.size() && !args[i + 1].empty())
        c.ports.push_back(args[++i]);
      else
        c.errors.push_back("--port needs a device path");
    } else if (a.rfind("--port=", 0) == 0 && a.size() > 7) {
      c.ports.push_back(a.substr(7));
    } else if (a == "--service") {
      c.service = true;
    } else if (a.rfind("--service=", 0) == 0) {
      c.service = true;
      const std::string n = a.substr(10);
      char* end = nullptr;
      // strtol must consume the whole text: "--service=3" gives port 3, while "--service=3x",
      // "--service=" or 0 record an error and leave servicePort as it was, though service is still
      // set.
      const long port = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || port < 1 || port > 255)
        c.errors.push_back("--service=PORT needs a port number 1..255");
      else
        c.servicePort = static_cast<int>(port);
    } else if (IsCommandWord(a)) {
      // Only the first word counts; later ones are not used.
      if (i > 0) c.errors.push_back("only the first word can be " + a);
    } else if (!a.empty() && a[0] != '-') {
      c.files.push_back(a);
    } else {
      c.errors.push_back("unknown argument: " + a);
    }
  }
  return c;
}

std::optional<std::string> PickDroppedSettingsFile(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    if (n.size() < 4) continue;
    // Compares the last four characters: "CAR.IGN" matches, "car.ign.bak" and "ign" do not; only
    // ASCII capitals are folded.
    std::string_view ext = std::string_view(n).substr(n.size() - 4);
    bool match = ext[0] == '.';
    static constexpr std::string_view kIgn = "ign";
    for (std::size_t i = 0; match && i < 3; ++i) {
      char c = ext[i + 1];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      match = c == kIgn[i];
    }
    if (match) return n;
  }
  return std::nullopt;
}

std::optional<HandOver> ParseHandOverLine(std::string_view line) {
  // The length is checked before trimming, so padding counts toward kHandOverMaxLine.
  if (line.size() > kHandOverMaxLine) return std::nullopt;
  line = Trim(line);
  // The port is the text before the first blank or tab; the rest, trimmed, must be exactly one
  // number, so "3 5 6" fails.
  const std::size_t gap = line.find_first_of(" \t");
  if (gap == std::string_view::npos) return std::nullopt;
  auto port = ParseNumber(line.substr(0, gap));
  auto code = ParseNumber(Trim(line.substr(gap)));
  // Example: "3 0x7FFFFFA1" gives port 3 with kHandOverRelease; "256 1" fails the port range.
  if (!port || !code || *port > 255 || *code > 0xFFFFFFFFu) return std::nullopt;
  return HandOver{static_cast<int>(*port), static_cast<uint32_t>(*code)};
}

}  // namespace ravset::shell
