// ports: every serial device with what stands between it and this program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "link/PortDiagnostics.h"
#include "link/PortNames.h"
#include "text/LangText.h"

namespace ravset::cli {
namespace {

int RunPorts(std::span<const std::string> args, const Options& opts) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli [--port PATH] ports\n");
    return 2;
  }
  // Extra paths in the order the link numbers them: the environment first, then --port.
  std::vector<std::string> extra;
  if (const char* env = std::getenv("RAVSET2_PORTS")) extra = link::SplitPortList(env);
  for (const std::string& p : opts.ports)
    if (!IsComWord(p)) extra.push_back(p);
  const link::PortDiagnostics d =
      link::DiagnosePorts(link::DiagnosticRoots{}, link::DiagnosticUser::Current(), extra);
  std::fputs(link::DiagnosticsText(d, text::kEnglish).c_str(), stdout);
  return 0;
}

const Registrar r_ports{{"ports",
                         "ports                     serial devices: rights, holders, modem manager",
                         &RunPorts}};

}  // namespace
}  // namespace ravset::cli
