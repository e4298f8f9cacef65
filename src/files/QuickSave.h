// Numbered quick-save versions of a settings file: road.ign -> road_001.ign, road_002.ign, ...
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravset::files {

// The version number a sibling's name carries: the digits after its last '_' (leading zeros
// skipped); 0 without them. Capped so that the next number cannot overflow.
int VersionNumberOf(std::string_view name);

// The highest version among the names (file names without folder) that match the current
// file's name with "*" before its extension, plus 1.
int NextVersionNumber(std::string_view currentName, const std::vector<std::string>& siblings);

// current with "_%03i" (n) inserted before its extension; empty when it has no '.' in its
// file name.
std::string VersionFileName(const std::string& current, int n);

// The whole step: lists current's folder and returns the next version file's full name
// (empty when current has no extension).
std::string NextVersionFile(const std::string& current);

}  // namespace ravset::files
