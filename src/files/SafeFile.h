// Whole-file reading with a size bound, and saving that never destroys the
// previous file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravset::files {

enum class ReadStatus { Ok, CannotOpen, TooLarge };

// Reads the whole file if it is at most maxBytes long.
ReadStatus ReadFileBounded(const std::string& path, std::size_t maxBytes, std::string& out);
inline bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  return ReadFileBounded(path, maxBytes, out) == ReadStatus::Ok;
}

// Writes a temporary file in the target's folder, flushes it to disk and
// renames it over the target. On any failure the temporary file is removed,
// the old file is untouched and false is returned.
bool WriteFileSafely(const std::string& path, std::string_view data);

}  // namespace ravset::files
