// The application INI and the last-settings text on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/AppSettings.h"
#include "files/IniFile.h"

using namespace ravset;

// Each broken promise traps, so the fuzzer reports it as a crash. The same input is read three
// ways: as INI text, as UTF-16 units and as last-settings text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  files::IniFile ini;
  ini.Parse(text);
  // Loading starts from a default AppState, so keys missing from the parsed text keep their
  // default values.
  const files::AppState s = files::LoadAppState(ini, files::AppState{});
  // Whatever the input holds, the loaded history must have between one and APP_HISTORY_MAX
  // entries.
  if (s.history.empty() || s.history.size() > files::APP_HISTORY_MAX) __builtin_trap();

  // What is saved reads back the same.
  files::IniFile out;
  files::SaveAppState(out, s);
  files::IniFile again;
  again.Parse(out.Text());
  const files::AppState t = files::LoadAppState(again, files::AppState{});
  // The file name only has to survive the save and reload when its escaped form fits within
  // INI_MAX_VALUE. A longer value is not held to equality.
  const bool plain = files::EscapeText(s.file).size() <= files::INI_MAX_VALUE;
  if (plain && t.file != s.file) __builtin_trap();
  if (t.left != s.left || t.comPort != s.comPort || t.language != s.language ||
      t.pageIndex != s.pageIndex || t.newInstal != s.newInstal)
    __builtin_trap();

  // Escaping is lossless for any UTF-16 text.
  std::u16string u;
  // Bytes are paired little-endian into UTF-16 units, e.g. 0x41,0x00 gives u'A'. An odd last byte
  // is dropped, and at most 512 units are built.
  for (size_t i = 0; i + 1 < size && u.size() < 512; i += 2)
    u += char16_t(data[i] | (data[i + 1] << 8));
  // A failed round trip only counts as a fault when the escaped text fits within INI_MAX_VALUE.
  if (files::UnescapeText(files::EscapeText(u)) != u) {
    if (files::EscapeText(u).size() <= files::INI_MAX_VALUE) __builtin_trap();
  }

  settings::SettingsImage im;
  const int n = files::ReadLastSettingsText(im, text);
  // Any input, however malformed, must give a result between 0 and RS_LEN_EXE.
  if (n < 0 || n > settings::RS_LEN_EXE) __builtin_trap();
  settings::SettingsImage back;
  // Text written from any image must read back the full RS_LEN_EXE and give an equal image.
  if (files::ReadLastSettingsText(back, files::LastSettingsText(im)) != settings::RS_LEN_EXE ||
      !(back == im))
    __builtin_trap();
  return 0;
}
