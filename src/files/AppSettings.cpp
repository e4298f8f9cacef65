/*
 * Keeps the program's state between runs in two files of one data folder: INI keys for the window,
 * port, language and history, and a plain-text dump of the settings image. Text values pass
 * through EscapeText and UnescapeText so that UTF-16 names survive the 8-bit INI. AppSettingsStore
 * ties the parts together. Prepare must run first, because it fixes the paths and loads the INI
 * object that Load and Save use. Load reads the keys, then the image file, then applies the value
 * rules; Save writes both files.
 */
#include "files/AppSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "files/SafeFile.h"

namespace ravset::files {

using settings::RS_LEN_EXE;
using settings::SettingsImage;

// Checks the override variable first, then XDG_DATA_HOME, then HOME. Only the override is returned
// without the program and version subfolders appended. With no override, no absolute XDG value and
// no HOME, the result is empty.
std::string DataFolderFromEnvironment() {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
  };
  std::string base = env("RAVSET2_DATA_DIR");
  if (!base.empty()) {
    if (base.back() != '/') base += '/';
    return base;
  }
  base = env("XDG_DATA_HOME");
  if (base.empty() || base.front() != '/') {  // relative values are to be ignored
    const std::string home = env("HOME");
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  // For example, XDG_DATA_HOME "/data" becomes "/data/", followed by the program's subfolders and
  // the APP_DATA_VERSION number, each ending in '/'.
  if (base.back() != '/') base += '/';
  return base + "Velmotra/RAVSET2/" + std::to_string(APP_DATA_VERSION) + "/";
}

AppFiles PrepareAppFiles(const std::string& folder) {
  AppFiles f;
  f.folder = folder;
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that cannot be made shows itself when the files are written.
  }
  f.iniPath = folder + "application.ini";
  f.lastPath = folder + "default.ini";
  return f;
}

// ---- Escaped text ------------------------------------------------------------

std::string EscapeText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // A stored value that begins like an unescaped old path is read back as it
  // stands, so such a beginning is written escaped: a leading single backslash,
  // and the colon of a drive name when an escape follows it.
  const auto plain = [](char16_t u) { return u < 0x100 && u >= 0x20; };
  // True for a letter and a colon followed by a unit that will be escaped. The colon is then
  // escaped as well, because "C:" followed by a \x escape would start like an old drive path and
  // be read back raw.
  const bool drive =
      text.size() >= 3 &&
      ((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z')) &&
      text[1] == u':' && !plain(text[2]);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A single leading backslash is forced to \x005C. Its doubled form followed by an ordinary
    // character, such as two backslashes and then 'a', would look like an old server path to
    // UnescapeText.
    const bool force = (i == 0 && u == u'\\') || (i == 1 && drive);
    // Control characters would break the line of the INI file; they take the
    // escaped form, which reads back the same.
    if (plain(u) && !force) {
      // Units 0x20 to 0xFF go out as one byte each, with a backslash doubled.
      if (u == u'\\') out += '\\';
      out += char(u);
    } else {
      char buf[8];
      // Writes four uppercase hex digits of the unit: U+0100 gives \x0100 and a tab gives \x0009.
      // The seven characters and the terminator fit in buf.
      std::snprintf(buf, sizeof buf, "\\x%04X", unsigned(u));
      out += buf;
    }
  }
  return out;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// EscapeText never starts a value with either of these openings. It never writes two leading
// backslashes, and a drive prefix is broken up by escaping the colon.
bool LooksLikeOldPath(std::string_view t) {
  if (t.size() >= 3 && t[0] == '\\' && t[1] == '\\' && t[2] != '\\') return true;
  const bool letter =
      t.size() >= 4 && ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= 'a' && t[0] <= 'z'));
  return letter && t[1] == ':' && t[2] == '\\' && t[3] != '\\';
}
}  // namespace

std::u16string UnescapeText(std::string_view t) {
  // The cut comes before decoding, so an escape split at the limit fails the length test and is
  // kept as literal text.
  if (t.size() > INI_MAX_VALUE) t = t.substr(0, INI_MAX_VALUE);
  std::u16string out;
  out.reserve(t.size());
  if (LooksLikeOldPath(t)) {
    // Each byte becomes the code unit of the same value, so an old path comes back exactly as it
    // was stored.
    for (char c : t) out += char16_t(static_cast<unsigned char>(c));
    return out;
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c != '\\') {
      out += char16_t(static_cast<unsigned char>(c));
      continue;
    }
    if (i + 1 < t.size() && t[i + 1] == '\\') {
      out += u'\\';
      ++i;
      continue;
    }
    // Backslash, one marker character, four hex digits.
    unsigned v = 0;
    // Needs the backslash and five more characters. The character at i + 1 is skipped unread. For
    // example, \x00E9 yields U+00E9 and moves i past all six characters.
    bool ok = i + 5 < t.size();
    for (std::size_t j = i + 2; ok && j < i + 6; ++j) {
      const int d = HexDigit(t[j]);
      if (d < 0) ok = false;
      v = (v << 4) | unsigned(d < 0 ? 0 : d);
    }
    if (ok) {
      out += char16_t(v);
      i += 5;
    } else {
      out += u'\\';  // a broken escape is kept as text, nothing is lost
    }
  }
  return out;
}

// Each malformed or truncated sequence yields one U+FFFD and costs only its lead byte, except the
// range-checked forms below, which consume their full length.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    auto cont = [&](std::size_t k) {
      return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(1)) {
      cp = char32_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = char32_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
      len = 3;
      // Overlong forms and encoded surrogates become U+FFFD. For example, E2 82 AC gives U+20AC.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = char32_t(((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                    (s[i + 3] & 0x3F));
      len = 4;
      // For example, F0 9F 98 80 gives U+1F600, which is then split into the pair D83D DE00.
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

// A valid surrogate pair becomes one four-byte sequence. Any unpaired surrogate is written as
// U+FFFD, that is, EF BF BD.
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// ---- Keys ----------------------------------------------------------------------

int LanguageToStored(int language) {
  // Only 2 changes, to 3; every other value passes through as it is.
  return language == 2 ? 3 : language;
}

// Stored 2, and any value not listed, give -1.
int LanguageFromStored(int stored) {
  switch (stored) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 3:
      return 2;
    default:
      return -1;
  }
}

namespace {
std::string HistoryKey(int n) {
  char buf[24];
  // n runs from 0 to 9 here, giving MenuHistory00 through MenuHistory09.
  std::snprintf(buf, sizeof buf, "MenuHistory%02i", n);
  return buf;
}
}  // namespace

// Most keys default to the matching field of cur. NEWINSTAL instead defaults to 1, and ComPort,
// MONITORPLAYER, File, UpdateURL and the Last keys default to 0 or empty, whatever cur holds.
AppState LoadAppState(const IniFile& ini, const AppState& cur) {
  AppState s = cur;
  const auto* sec = APP_SECTION;
  s.left = ini.ReadInteger(sec, "Left", cur.left);
  s.top = ini.ReadInteger(sec, "Top", cur.top);
  s.height = ini.ReadInteger(sec, "Height", cur.height);
  s.width = ini.ReadInteger(sec, "Width", cur.width);
  s.newInstal = ini.ReadInteger(sec, "NEWINSTAL", 1);
  s.comPort = ini.ReadInteger(sec, "ComPort", 0);
  s.comPortAuto = ini.ReadInteger(sec, "ComPortAuto", cur.comPortAuto);
  // The default is cur.language in stored form, so a missing key maps back to it. A stored value
  // that means no language leaves the copied language unchanged.
  const int lang =
      LanguageFromStored(ini.ReadInteger(sec, "Language", LanguageToStored(cur.language)));
  if (lang >= 0) s.language = lang;
  const std::string file = ini.ReadString(sec, "File", "");
  s.file = UnescapeText(file);
  // A missing IniFileDir defaults to the still-escaped File text, so both are unescaped the same
  // way.
  s.iniFileDir = UnescapeText(ini.ReadString(sec, "IniFileDir", file));
  s.pageIndex = ini.ReadInteger(sec, "PageControl1->ActivePageIndex", cur.pageIndex);
  s.monitorPlayer = ini.ReadInteger(sec, "MONITORPLAYER", 0);
  s.updateUrl = ini.ReadString(sec, "UpdateURL", "");
  s.lastPort = ini.ReadInteger(sec, "LastPort", 0);
  s.lastProtocol = ini.ReadInteger(sec, "LastProtocol", 0);
  s.lastBaud = ini.ReadInteger(sec, "LastBaud", 0);
  s.lastTimeout = ini.ReadInteger(sec, "LastTimeout", 0);
  s.history.clear();
  for (int n = 0; n < APP_HISTORY_MAX; ++n) {
    const std::string v = ini.ReadString(sec, HistoryKey(n), "");
    // Entry 0 is always taken, even when empty, so the list has at least one entry. Reading stops
    // at the first empty key after it.
    if (v.empty() && n > 0) break;
    s.history.push_back(UnescapeText(v));
  }
  return s;
}

void SaveAppState(IniFile& ini, const AppState& s) {
  const auto* sec = APP_SECTION;
  ini.WriteInteger(sec, "Left", s.left);
  ini.WriteInteger(sec, "Top", s.top);
  ini.WriteInteger(sec, "Height", s.height);
  ini.WriteInteger(sec, "Width", s.width);
  ini.WriteInteger(sec, "ComPort", s.comPort);
  ini.WriteInteger(sec, "ComPortAuto", s.comPortAuto);
  ini.WriteInteger(sec, "Language", LanguageToStored(s.language));
  ini.WriteString(sec, "File", EscapeText(s.file));
  ini.WriteString(sec, "IniFileDir", EscapeText(s.iniFileDir));
  ini.WriteInteger(sec, "PageControl1->ActivePageIndex", s.pageIndex);
  ini.WriteInteger(sec, "NEWINSTAL", s.newInstal);
  ini.WriteInteger(sec, "MONITORPLAYER", s.monitorPlayer);
  ini.WriteInteger(sec, "LastPort", s.lastPort);
  ini.WriteInteger(sec, "LastProtocol", s.lastProtocol);
  ini.WriteInteger(sec, "LastBaud", s.lastBaud);
  ini.WriteInteger(sec, "LastTimeout", s.lastTimeout);
  const int n = std::min<int>(int(s.history.size()), APP_HISTORY_MAX);
  for (int i = 0; i < n; ++i) ini.WriteString(sec, HistoryKey(i), EscapeText(s.history[i]));
  // Entries dropped from the history must not come back on the next start.
  for (int i = n; i < APP_HISTORY_MAX; ++i) ini.Remove(sec, HistoryKey(i));
}

// ---- default.ini ------------------------------------------------------------------

std::string LastSettingsText(const SettingsImage& image) {
  std::string out;
  out.reserve(RS_LEN_EXE * 6 + 240);
  char buf[16];
  for (int i = 0; i < RS_LEN_EXE; ++i) {
    std::snprintf(buf, sizeof buf, "%5u ", unsigned(image.b(i)));
    out += buf;
    // A newline follows every tenth value, and a second one follows every hundredth, leaving a
    // blank line between blocks of ten lines.
    if ((i + 1) % 10 == 0) out += '\n';
    if ((i + 1) % 100 == 0) out += '\n';
  }
  return out;
}

int ReadLastSettingsText(SettingsImage& image, std::string_view t) {
  std::size_t i = 0;
  int n = 0;
  while (n < RS_LEN_EXE) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n' ||
                            t[i] == '\v' || t[i] == '\f'))
      ++i;
    if (i >= t.size()) break;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') {
      negative = t[i] == '-';
      ++i;
    }
    const std::size_t digits = i;
    unsigned v = 0;  // only the low eight bits are kept
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') v = (v * 10 + unsigned(t[i++] - '0')) & 0xFF;
    // A lone sign or any other character ends the read; bytes already set stay set.
    if (i == digits) break;  // not a number: the rest keeps its values
    // For example, "-1" becomes 255 and "-0" stays 0.
    if (negative) v = (0x100 - v) & 0xFF;
    image.setB(n++, int(v));
  }
  return n;
}

int ReadLastSettingsFile(SettingsImage& image, const std::string& path) {
  std::string text;
  // When the bounded read fails, -1 is returned before the image is touched.
  if (!ReadWholeFile(path, INI_MAX_FILE, text)) return -1;
  return ReadLastSettingsText(image, text);
}

bool WriteLastSettingsFile(const SettingsImage& image, const std::string& path) {
  return WriteFileSafely(path, LastSettingsText(image));
}

// ---- The store ---------------------------------------------------------------------

void AppSettingsStore::Prepare(const std::string& folder) {
  // Load and Save both depend on the paths and the INI object set here.
  files_ = PrepareAppFiles(folder);
  ini_.Load(files_.iniPath);
}

AppState AppSettingsStore::Load(const AppState& current, SettingsImage& image,
                                const settings::RulesContext& rules) {
  const AppState s = LoadAppState(ini_, current);
  // The count and any failure are ignored, so a missing or short file leaves the rest of the image
  // as passed in. The value rules still run over it.
  ReadLastSettingsFile(image, files_.lastPath);
  settings::ApplyValueRules(image, rules);
  return s;
}

bool AppSettingsStore::Save(const AppState& state, const SettingsImage& image) {
  SaveAppState(ini_, state);
  // Both writes are attempted before the results are combined, so a failed INI save does not skip
  // default.ini.
  const bool iniOk = ini_.Save(files_.iniPath);
  const bool lastOk = WriteLastSettingsFile(image, files_.lastPath);
  return iniOk && lastOk;
}

}  // namespace ravset::files
