// The archive's text command interpreter: OPEN, CLEAR, SAVE, IMPORT, EXPORT,
// SET, MKDIR, DELETE and RENAME, one line at a time, printing its results.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "archive/Viziz.h"

namespace ravset::archive {

// Receives the printed texts; an empty function prints to standard output.
using ArchiveOutput = std::function<void(std::string_view)>;

struct CommandOptions {
  ArchiveOutput out;
  // Relative disk paths are taken from this folder (empty: the current folder).
  std::filesystem::path diskBase;
  // Refuse disk paths that lead outside diskBase (after resolving links).
  bool confineToBase = false;
};

// How a command went, beside the number it returns.
enum class CommandStatus {
  Done,           // the command did what it was asked
  Failed,         // " (error)" was printed
  NotRecognised,  // no command word: nothing done
  NoArchive,      // the command needs an open archive
  NothingDone,    // EXPORT of a folder or of a missing path
};

// Runs one command line against `archive`, which OPEN replaces. Returns the
// command's number (OPEN 5, CLEAR 5, SAVE 9, IMPORT 1, EXPORT 2, SET 1 or 0,
// MKDIR 1, DELETE 1, RENAME 1; 0 when nothing was recognised or done).
// `why`, when given, receives the reason of a failed OPEN, SAVE or EXPORT
// (such as "busy: ..." or "cannot be written...: No space left on device").
int ArchiveCommand(std::string_view line, std::unique_ptr<CViziz>& archive,
                   const CommandOptions& opts = {}, CommandStatus* status = nullptr,
                   std::string* why = nullptr);

}  // namespace ravset::archive
