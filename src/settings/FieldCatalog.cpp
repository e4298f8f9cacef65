/*
 * Checks the field catalogue at compile time and converts one element at a time between its stored
 * bytes and the value the pages show, switching on the field's encoding; FindField and
 * FindFieldByName locate a row by byte offset or by name with a linear scan.
 */
#include "settings/FieldCatalog.h"

namespace ravset::settings {

namespace {

// No two entries share a byte and every entry lies inside the image.
constexpr bool CatalogueIsSound() {
  std::array<bool, RS_LEN_EXE> used{};
  for (const FieldDef& f : kFields) {
    if (f.offset < 0 || f.end() > RS_LEN_EXE || f.count < 1) return false;
    for (int i = f.offset; i < f.end(); ++i) {
      if (used[i]) return false;
      if (i >= kReservedFirst && i <= kReservedLast) return false;
      used[i] = true;
    }
  }
  return true;
}
// kFields is constexpr, so an overlapping, reserved or out-of-range entry stops the build instead
// of misplacing bytes.
static_assert(CatalogueIsSound(), "field catalogue overlaps or leaves the image");

}  // namespace

int PageValue(const SettingsImage& img, const FieldDef& f, int e) {
  if (e < 0 || e >= f.count) return 0;
  const int off = f.elementOffset(e);
  switch (f.encoding) {
    case Encoding::U8:
    case Encoding::Bits:
      return img.b(off);
    case Encoding::U8xN:
      // Example: limiter, scale 100, stored byte 110 shows 11000.
      return img.b(off) * f.scale;
    case Encoding::U8Plus100:
      return img.b(off) - 100;
    case Encoding::S8:
      return img.sb(off);
    case Encoding::U16:
      return img.w(off / 2);
    case Encoding::S16:
      return img.sw(off / 2);
    case Encoding::Lobe:
      return LobeNumber(img.b(off), img.b(AdrbSyncMethod));
  }
  return 0;
}

void SetPageValue(SettingsImage& img, const FieldDef& f, int e, int value) {
  if (e < 0 || e >= f.count) return;
  const int off = f.elementOffset(e);
  switch (f.encoding) {
    case Encoding::U8:
    case Encoding::Bits:
      img.setB(off, value);
      break;
    case Encoding::U8xN:
      // Division truncates: 11050 with scale 100 stores 110, which reads back as 11000.
      img.setB(off, f.scale > 0 ? value / f.scale : value);
      break;
    case Encoding::U8Plus100:
      img.setB(off, value + 100);
      break;
    case Encoding::S8:
      img.setSB(off, value);
      break;
    case Encoding::U16:
    case Encoding::S16:
      img.setW(off / 2, value);
      break;
    case Encoding::Lobe: {
      // Keeps the flags, replaces the number.
      const int sync = img.b(AdrbSyncMethod);
      // The sync method is read once and used for both decode and encode, so the same layout is
      // applied both ways.
      Lobe l = DecodeLobe(img.b(off), sync);
      l.number = value;
      img.setB(off, EncodeLobe(l, sync));
      break;
    }
  }
}

const FieldDef* FindField(int off, int* element) {
  for (const FieldDef& f : kFields) {
    if (off >= f.offset && off < f.end()) {
      // Byte 5 past the start of a word field gives element 2, so both bytes of a word map to one
      // element.
      if (element) *element = (off - f.offset) / f.width();
      return &f;
    }
  }
  return nullptr;
}

const FieldDef* FindFieldByName(std::string_view name) {
  for (const FieldDef& f : kFields)
    if (name == f.name) return &f;
  return nullptr;
}

}  // namespace ravset::settings
