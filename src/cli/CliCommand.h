// Sub-commands of ravset2-cli register themselves here, one file per area
// (files, archive, unit), so main() needs no list of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravset::cli {

// Arguments after the sub-command word; global options (--port) are kept in
// Options. Returns the process exit status.
struct Options {
  std::vector<std::string> ports;  // --port PATH|COMn, in the order given
};

// A --port word that names a COM number (COM7, com7) rather than a device path.
inline bool IsComWord(const std::string& p) {
  return p.size() > 3 && (p.compare(0, 3, "COM") == 0 || p.compare(0, 3, "com") == 0) &&
         p.find_first_not_of("0123456789", 3) == std::string::npos;
}

using CommandFn = int (*)(std::span<const std::string> args, const Options& opts);

struct Command {
  std::string_view name;
  std::string_view usage;  // one line, shown by "ravset2-cli help"
  CommandFn run;
};

// Static registration: `static const Registrar r{{"name", "usage", &fn}};`
struct Registrar {
  explicit Registrar(Command c);
};

const std::vector<Command>& Commands();

}  // namespace ravset::cli
