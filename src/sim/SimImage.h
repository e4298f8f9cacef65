// Settings images for the simulated unit from files: a raw 1050-byte image or
// the last-settings text (1050 numbers 0..255 separated by white space).
#pragma once

#include <string>

#include "sim/LiveModel.h"

namespace ravset::sim {

// Files larger than this are not images.
inline constexpr size_t kImageFileMax = 1u << 20;

// Reads the file; on failure *error tells why and *out is untouched.
bool LoadImageFile(const std::string& path, SettingsBytes* out, std::string* error);
// The same for text or bytes already in memory.
bool ParseImage(std::string_view content, SettingsBytes* out, std::string* error);

}  // namespace ravset::sim
