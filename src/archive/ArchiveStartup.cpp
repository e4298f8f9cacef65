#include "archive/ArchiveStartup.h"

#include <string>

namespace ravset::archive {

bool OpenProgramArchive(const std::filesystem::path& programFile,
                        const std::filesystem::path& baseFolder, int dataVersion,
                        std::unique_ptr<CViziz>& archive, const ArchiveOutput& out) {
  CommandOptions opts;
  opts.out = out;
  opts.diskBase = baseFolder;
  // The program file is named as given (a relative name from the current
  // folder); only the import folder is taken from baseFolder.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::absolute(programFile, ec);
  ArchiveCommand("OPEN \"" + (ec ? programFile : program).string() + "\"", archive, opts);
  if (!archive) return false;
  if (archive->root.entries.empty()) {
    const std::string folder = "../VIZIZ/NEW_" + std::to_string(dataVersion);
    ArchiveCommand("IMPORT \"" + folder + "\" \"\"", archive, opts);
  }
  // Never saved from here: other programs may work on the file meanwhile.
  if (archive) archive->Unlock();
  return true;
}

}  // namespace ravset::archive
