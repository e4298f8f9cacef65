// The texts of the main window that do not need the window to be made: title,
// status-bar texts, build date, command-line words, dropped files and the
// lines of the port hand-over channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/BuildInfo.h"

namespace ravset::shell {

inline constexpr const char* kProgramName = "RAVSET2";
inline constexpr int kDataVersion = 105;
inline constexpr int kSubVersion = 0;

// Message line 4 after a comparison of the image with the unit's settings.
inline constexpr const char* kTextUnitIdentical =
    "###Unit and PC settings are identical##Einrichten des Einheit und der PC ist die "
    "gleichen##Nastavení v jednotce a PC je shodné";
inline constexpr const char* kTextUnitDifferent =
    "###Unit and PC settings are different##Einrichten der Einheit und der PC sind "
    "anders##Nastavení v jednotce a PC se liší";

using text::BuildDateText;

// "  RAVSET2 (v105)       " followed by the file name while the image equals
// its file, and the bootloader note while the link is switched off.
std::string WindowTitle(std::string_view fileName, bool referenceEqual, bool linkEnabled,
                        int language = -1);

// Status-bar panel 2; newVersion is appended when the update check found one.
std::string KeyStatusText(std::string_view buildDate, std::string_view newVersion = {});

// What is known of the connected unit, for status-bar panel 4.
struct UnitStatus {
  bool identified = false;  // its type is known
  bool infoRead = false;    // its information block was read
  std::string name;         // the unit's name
  std::string unitText = "Unit = --";
  std::string dateText = "Date = --";
  std::string timeText = "--:--";
  // When the information block carries its own description.
  std::string description;
  std::string description2;
  std::string info1;
  std::string info2;
};
std::string UnitStatusText(const UnitStatus& unit);

// The words the program is started with.
struct CommandLine {
  std::optional<int> language;      // from the first argument only, exact spelling
  bool noPatchCheck = false;        // first argument "nopatchcheck"
  bool simulate = false;            // --simulate
  std::vector<std::string> ports;   // --port PATH, in the order given
  std::vector<std::string> errors;  // words that could not be used
};
// args are the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Of the dropped file names, the first settings file: at least 4 characters,
// ending in ".ign" in any case of the letters.
std::optional<std::string> PickDroppedSettingsFile(const std::vector<std::string>& names);

// Codes of the port hand-over.
inline constexpr uint32_t kHandOverRelease = 0x7FFFFFA1;
inline constexpr uint32_t kHandOverRestart = 0x7FFFFFA2;
inline constexpr uint32_t kHandOverRetake = 0x7FFFFFA4;
// Longest line the hand-over channel reads.
inline constexpr std::size_t kHandOverMaxLine = 64;

struct HandOver {
  int port = 0;
  uint32_t code = 0;
};
// "PORT CODE", each decimal or 0x hexadecimal, separated by blanks; port 0..255.
std::optional<HandOver> ParseHandOverLine(std::string_view line);

}  // namespace ravset::shell
