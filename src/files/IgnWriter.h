// Writer of version-105 .ign settings files.
#pragma once

#include <cstdint>
#include <string>

#include "files/SafeFile.h"
#include "settings/SettingsImage.h"

namespace ravset::files {

inline constexpr int IGN_VERSION = 105;

// What the file says besides the image: the unit's program texts (as its
// labels show them, Windows-1250), the program's build stamp, and the monitor
// calibration coefficients, which are written only while a unit is connected.
struct IgnWriteInfo {
  bool unitConnected = false;
  std::string unitDate, unitTime, unitVersion;
  std::string exeDate, exeTime;  // "Jun 21 2022", "12:51:53"
  int32_t calibEE = 0, calibFlash = 0, calibNew = 0;
};

// The program's own build date and time in the form the file carries.
std::string BuildDate();
std::string BuildTime();
// IgnWriteInfo with this build's stamp and no unit.
IgnWriteInfo DefaultWriteInfo();

// Keyword column width for a keyword of n characters.
int KeywordWidth(int n);

// The whole file text, CR LF line ends.
std::string WriteIgnText(const settings::SettingsImage& image, const IgnWriteInfo& info);

// Writes the file safely (temporary file, flush, rename); on any error the
// previous file is untouched and the result says why.
SaveResult WriteIgnFile(const std::string& path, const settings::SettingsImage& image,
                        const IgnWriteInfo& info);

}  // namespace ravset::files
