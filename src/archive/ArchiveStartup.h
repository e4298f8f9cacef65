#pragma once

#include <filesystem>
#include <memory>

#include "archive/ArchiveCommand.h"

namespace ravset::archive {

// Start-up: opens the archive appended to the program file; when it holds no
// entries, imports the folder "../VIZIZ/NEW_<dataVersion>" (taken from
// baseFolder) into its root. Nothing is saved. Returns whether an archive is open.
bool OpenProgramArchive(const std::filesystem::path& programFile,
                        const std::filesystem::path& baseFolder, int dataVersion,
                        std::unique_ptr<CViziz>& archive, const ArchiveOutput& out = {});

}  // namespace ravset::archive
