/*
 * Collects the subcommands that each command file registers and hands the command line to one of
 * them. Each file's namespace-scope Registrar objects append to one shared vector during static
 * initialization. main takes the --port options out wherever they appear, treats the first
 * remaining word as the command name, and passes the remaining words and the ports to that
 * command's run function. --version and help are handled before the lookup, and a missing or
 * unknown command prints the usage with exit status 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "text/BuildInfo.h"

namespace ravset::cli {

namespace {
// A function-local static is built on first use, so it exists before any Registrar constructor in
// another file appends to it, whatever order those files initialize in.
std::vector<Command>& Registry() {
  static std::vector<Command> r;
  return r;
}
}  // namespace

// Commands are listed in registration order; with a duplicate name, main runs the first one
// registered.
Registrar::Registrar(Command c) {
  Registry().push_back(c);
}
const std::vector<Command>& Commands() {
  return Registry();
}

}  // namespace ravset::cli

namespace {
void PrintUsage(FILE* to) {
  std::fprintf(to, "usage: ravset2-cli [--port PATH|COMn] COMMAND [ARGS...]\n\ncommands:\n");
  for (const auto& c : ravset::cli::Commands())
    std::fprintf(to, "  %.*s\n", int(c.usage.size()), c.usage.data());
  std::fprintf(to,
               "\noptions:\n"
               "  --port PATH|COMn   search only this device, or fix the port number (repeatable)\n"
               "  --help             show this help and exit\n"
               "  --version          show the version and build date and exit\n");
}
}  // namespace

int main(int argc, char** argv) {
  using namespace ravset::cli;
  Options opts;
  std::vector<std::string> rest;
  // --port is taken before or after the command, as "--port X" or "--port=X"; "--port=" alone adds
  // an empty string.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--port") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ravset2-cli: --port needs a device path or COMn\n");
        return 2;
      }
      opts.ports.push_back(argv[++i]);
    } else if (a.rfind("--port=", 0) == 0) {
      opts.ports.push_back(a.substr(7));
    } else {
      rest.push_back(std::move(a));
    }
  }
  // --version counts only as the first word left once the --port options are removed.
  if (!rest.empty() && rest[0] == "--version") {
    std::printf("%s\n", ravset::text::VersionLine("ravset2-cli").c_str());
    return 0;
  }
  // No command at all is a usage error (stderr, status 2); asking for help prints to stdout with
  // status 0.
  if (rest.empty() || rest[0] == "help" || rest[0] == "--help" || rest[0] == "-h") {
    PrintUsage(rest.empty() ? stderr : stdout);
    return rest.empty() ? 2 : 0;
  }
  for (const auto& c : Commands()) {
    if (c.name == rest[0]) {
      std::vector<std::string> args(rest.begin() + 1, rest.end());
      return c.run(args, opts);
    }
  }
  std::fprintf(stderr, "ravset2-cli: unknown command '%s'\n", rest[0].c_str());
  PrintUsage(stderr);
  return 2;
}
