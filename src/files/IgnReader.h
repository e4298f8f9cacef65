// Reader of .ign settings files (the current version, the older versions of
// the format and, in service mode, the files of related unit families) and the
// complete loading procedure of the Open commands.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/Defaults.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"

namespace ravset::files {

// Files larger than this are not read.
inline constexpr std::size_t IGN_MAX_FILE = 10u * 1024u * 1024u;

enum class IgnVersionClass {
  Current,      // 105
  Older,        // 60, 76, 79, 85, 91
  FourChannel,  // 96, 98, 104, 108: related family, four pick-up channels
  OneChannel,   // 106
  TwoChannel,   // 107
  Refused,
};
IgnVersionClass ClassifyIgnVersion(int version);
// Channel lines of the BIKE section for a version class.
int IgnChannelLines(IgnVersionClass c);

// Message numbers of the message table that reading and loading show.
inline constexpr int MSG_OPEN_FILE_ERROR = 33;
inline constexpr int MSG_OLDER_VERSION = 35;
inline constexpr int MSG_UNMATCHED_VERSION = 36;
inline constexpr int MSG_CROSS_TRANSFORMATION = 37;

struct IgnReadOptions {
  bool withMessages = false;
  bool serviceMode = false;  // accept the related families
  // Shows a message-table entry in a box with an OK button; when empty the
  // texts library's message box is used.
  std::function<void(int message)> showMessage;
  // The defaults' shared state (the Bike page's "model just chosen" flag and
  // the special-values notification), owned by the window. May be null.
  settings::DefaultsContext* defaults = nullptr;
  // Language and port choice that the value rules also put right.
  settings::RulesContext rules;
};

struct IgnReadResult {
  int version = 0;          // accepted version, 0 when nothing was read
  bool bikeMet = false;     // a BIKE section was read
  bool keyFound = false;    // the file carries the key
  int refusedVersion = -1;  // the version number found but refused, else -1
};

// Reads settings text into the image.
IgnReadResult ReadIgnText(settings::SettingsImage& image, std::string_view text,
                          const IgnReadOptions& opts);
// Reads a file; unreadable and oversized files are ignored (result 0).
IgnReadResult ReadIgnFile(settings::SettingsImage& image, const std::string& path,
                          const IgnReadOptions& opts);

enum class IgnLoadStatus { Loaded, CannotOpen, NotRead };
struct IgnLoadResult {
  IgnLoadStatus status = IgnLoadStatus::NotRead;
  IgnReadResult read;
};

// The loading procedure of the Open commands: read without messages, defaults
// for the page's groups (page -1: all) when the file has a BIKE section, read
// again with messages, value rules. A file that cannot be opened shows "Open
// file error!" and leaves the image untouched. opts.withMessages is ignored.
IgnLoadResult LoadIgnFile(settings::SettingsImage& image, const std::string& path, int page,
                          const IgnReadOptions& opts);
IgnLoadResult LoadIgnText(settings::SettingsImage& image, std::string_view text, int page,
                          const IgnReadOptions& opts);

}  // namespace ravset::files
