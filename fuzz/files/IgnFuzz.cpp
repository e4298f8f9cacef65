// The .ign reader on arbitrary bytes: the full loading procedure, then the
// loaded image written and read back must give every carried field again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/IgnReader.h"
#include "files/IgnWriter.h"
#include "settings/Defaults.h"
#include "settings/FieldCatalog.h"
#include "settings/ValueRules.h"

using namespace ravset;
using namespace ravset::settings;

namespace {
const SettingsImage& StartImage() {
  static const SettingsImage im = [] {
    SettingsImage s;
    s.setB(AdrbBike, 7);
    DefaultsContext ctx;
    ResetToDefaults(s, -1, ctx);
    ApplyValueRules(s);
    return s;
  }();
  return im;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool service = data[0] & 1;
  const int page = (data[0] >> 1) % 11 - 1;  // -1..9
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  SettingsImage im = StartImage();
  files::IgnReadOptions opts;
  opts.serviceMode = service;
  int messages = 0;
  opts.showMessage = [&](int) { ++messages; };
  files::LoadIgnText(im, text, page, opts);
  if (messages > 1) __builtin_trap();  // at most one message per load

  SettingsImage back = im;
  back.bytes().fill(0xA5);
  files::IgnReadOptions quiet;
  const files::IgnReadResult r = files::ReadIgnText(back, files::WriteIgnText(im, {}), quiet);
  if (r.version != files::IGN_VERSION || !r.bikeMet) __builtin_trap();
  for (const FieldDef& f : kFields) {
    if (!f.inFile() || f.fileReadOnly()) continue;
    for (int i = 0; i < f.size(); ++i) {
      const int off = f.offset + i;
      if (im.b(off) == back.b(off)) continue;
      // Known one-way readings: model 22, the old "quickshift inverted" code, and
      // flag bytes of which the file carries four bits.
      if (off == AdrbBike && im.b(off) == 22) continue;
      if ((off == AdrbInputFunction(0) || off == AdrbInputFunction(1)) && im.b(off) == 4) continue;
      if (f.encoding == Encoding::Bits && (im.b(off) & 0x0F) == back.b(off)) continue;
      __builtin_trap();
    }
  }
  return 0;
}
