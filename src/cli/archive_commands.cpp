// ravset2-cli archive HOST 'COMMAND' ...: runs archive commands on a host file.
#include <cstdio>
#include <memory>
#include <string>

#include "CliCommand.h"
#include "archive/ArchiveCommand.h"

namespace ravset::cli {
namespace {

using archive::ArchiveCommand;
using archive::CommandStatus;

const char* Why(CommandStatus st) {
  switch (st) {
    case CommandStatus::NotRecognised:
      return "not an archive command (OPEN, CLEAR, SAVE, IMPORT, EXPORT, SET, MKDIR, DELETE, "
             "RENAME)";
    case CommandStatus::NoArchive:
      return "no archive is open";
    case CommandStatus::NothingDone:
      return "no such file in the archive";
    default:
      return "failed";
  }
}

// The host is opened first; the commands then run in order and the first one
// that fails ends the run, so a later SAVE never stores a half-done change.
int RunArchive(std::span<const std::string> args, const Options&) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli archive HOST 'COMMAND' ...\n");
    return 2;
  }
  std::unique_ptr<archive::CViziz> open;
  CommandStatus st = CommandStatus::Failed;
  std::string why;
  ArchiveCommand("OPEN \"" + args[0] + "\"", open, {}, &st, &why);
  if (st != CommandStatus::Done) {
    std::fprintf(stderr, "ravset2-cli: cannot open the archive in '%s'%s%s\n", args[0].c_str(),
                 why.empty() ? "" : ": ", why.c_str());
    return 1;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    ArchiveCommand(args[i], open, {}, &st, &why);
    if (st != CommandStatus::Done) {
      std::fprintf(stderr, "ravset2-cli: '%s': %s\n", args[i].c_str(),
                   why.empty() ? Why(st) : why.c_str());
      return 1;
    }
  }
  return 0;
}

const Registrar registrar{{"archive",
                           "archive HOST 'COMMAND' ...   run archive commands (OPEN, CLEAR, SAVE, "
                           "IMPORT, EXPORT, SET, MKDIR, DELETE, RENAME) on HOST",
                           &RunArchive}};

}  // namespace
}  // namespace ravset::cli
