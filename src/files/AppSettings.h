// The program's own settings between runs: the data folder, the application
// INI (section "FORM_HLAV") and the last-settings text "default.ini".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "files/IniFile.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"

namespace ravset::files {

inline constexpr int APP_DATA_VERSION = 105;
inline constexpr const char* APP_SECTION = "FORM_HLAV";
inline constexpr int APP_HISTORY_MAX = 10;

// The data folder with its trailing '/': RAVSET2_DATA_DIR when set (for tests
// and portable installs), else $XDG_DATA_HOME or ~/.local/share, followed by
// "Velmotra/RAVSET2/105/". Empty when no base folder is known: the files then
// lie in the current directory.
std::string DataFolderFromEnvironment();

struct AppFiles {
  std::string folder;    // with trailing '/', or empty
  std::string iniPath;   // folder + "application.ini"
  std::string lastPath;  // folder + "default.ini"
};
// Builds the file names and creates the folder levels when missing.
AppFiles PrepareAppFiles(const std::string& folder);

// File names are kept as UTF-16 and escaped code unit by code unit for the
// 8-bit INI: units below 0x100 as that byte ('\' doubled), others as \xHHHH.
std::string EscapeText(std::u16string_view text);
// Reverses EscapeText; a value that begins like a path stored by an older
// version (\\server... or C:\...) is taken as it stands.
std::u16string UnescapeText(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

// Language codes: 0 English, 1 German, 2 Czech; stored as 0, 1 and 3.
int LanguageToStored(int language);
// -1 when the stored value means no language (the language stays as it was).
int LanguageFromStored(int stored);

// The keys of "FORM_HLAV". Load takes the current values as the defaults of
// missing keys.
struct AppState {
  int left = 0, top = 0, height = 0, width = 0;
  int comPort = 0;
  int comPortAuto = 1;
  int language = 0;  // 0, 1, 2
  std::u16string file;
  std::u16string iniFileDir;
  int pageIndex = 0;
  int newInstal = 1;
  int monitorPlayer = 0;
  std::vector<std::u16string> history;  // newest first, 1..10 entries after Load
  // The port and protocol row that connected last (the search tries them first); port 0: none.
  int lastPort = 0, lastProtocol = 0, lastBaud = 0, lastTimeout = 0;
  // "UpdateURL": the update descriptor's address, empty = no check. Set by
  // hand or by an installer; read only, so Save leaves the key as it was.
  std::string updateUrl;
};

// Reads every key; missing keys keep the values of `current`.
AppState LoadAppState(const IniFile& ini, const AppState& current);
// Writes every key (history entries below history.size(), at most ten).
void SaveAppState(IniFile& ini, const AppState& state);

// "default.ini": the 1050 image bytes as "%5u ", a line break after every
// tenth value and another after every hundredth.
std::string LastSettingsText(const settings::SettingsImage& image);
// Reads unsigned numbers into bytes 0, 1, ... (each kept to 8 bits) until the
// end of the text, something that is not a number, or 1050 values. Returns the
// count of bytes set; the rest of the image is left as it was.
int ReadLastSettingsText(settings::SettingsImage& image, std::string_view text);
// File forms; a missing file leaves the image alone (returns -1).
int ReadLastSettingsFile(settings::SettingsImage& image, const std::string& path);
bool WriteLastSettingsFile(const settings::SettingsImage& image, const std::string& path);

// The INI file object of the running program: prepared at the start of
// window creation, loaded once, saved many times. Keys it does not know are
// kept as they were.
class AppSettingsStore {
 public:
  // Builds the folder and file names (creating the folder) and reads the INI.
  void Prepare(const std::string& folder);
  const AppFiles& files() const { return files_; }
  IniFile& ini() { return ini_; }

  // Reads every key (missing ones keep `current`), then "default.ini" into the
  // image, then the value rules. Returns the state read.
  AppState Load(const AppState& current, settings::SettingsImage& image,
                const settings::RulesContext& rules = {});
  // Writes every key and "default.ini"; false when either could not be written
  // (the program does not report it).
  bool Save(const AppState& state, const settings::SettingsImage& image);

 private:
  AppFiles files_;
  IniFile ini_;
};

}  // namespace ravset::files
