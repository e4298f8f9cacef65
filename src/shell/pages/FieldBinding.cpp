/*
 * Builds bindings from the field catalogue and converts between image bytes or words and control
 * values. Bind looks the field up, copies its range, and derives scale, biases and signedness from
 * its encoding. The load and store functions apply those values in opposite directions, so storing
 * a loaded value returns the original byte.
 */
#include "shell/pages/FieldBinding.h"

#include <cstdio>
#include <cstdlib>

namespace ravset::shell {

using settings::Encoding;

FieldBinding Bind(std::string_view name, BindKind kind, int element) {
  const settings::FieldDef* f = settings::FindFieldByName(name);
  // An unknown name or an element beyond the field's count stops the program with a message.
  if (!f || element < 0 || element >= f->count) {
    std::fprintf(stderr, "page binding: no catalogue field %.*s[%d]\n",
                 static_cast<int>(name.size()), name.data(), element);
    std::abort();
  }
  FieldBinding b;
  b.field = f;
  b.element = element;
  b.kind = kind;
  b.min = f->min;
  b.max = f->max;
  switch (f->encoding) {
    case Encoding::U8xN:
      b.scale = f->scale > 0 ? f->scale : 1;
      break;
    case Encoding::U8Plus100:
      // Degrees or per cent + 100: -100 on the way in, +156 (= -100 mod 256) out.
      b.loadBias = -100;
      b.storeBias = 156;
      break;
    case Encoding::S8:
    case Encoding::S16:
      b.isSigned = true;
      break;
    case Encoding::U16:
      break;
    default:
      break;
  }
  // Spin bindings of word fields switch to word access by themselves.
  if (kind == BindKind::ByteSpin && f->isWord()) b.kind = BindKind::WordSpin;
  // One arrow step moves the value by one raw unit.
  b.step = b.scale;
  return b;
}

FieldBinding BindSpin(std::string_view name, int element) {
  return Bind(name, BindKind::ByteSpin, element);
}

FieldBinding BindBit(std::string_view name, int bit) {
  FieldBinding b = Bind(name, BindKind::CheckBit);
  b.bit = bit;
  return b;
}

int LoadSpin(const settings::SettingsImage& img, const FieldBinding& b) {
  if (b.kind == BindKind::WordSpin) {
    const int w = b.isSigned ? img.sw(b.wordIndex()) : img.w(b.wordIndex());
    return w + b.loadBias;
  }
  if (b.isSigned) return img.sb(b.offset()) * b.scale + b.loadBias;
  // The sum is taken as a 16-bit signed number before scaling.
  const auto sum = static_cast<int16_t>(img.b(b.offset()) + b.loadBias);
  return sum * b.scale;
}

void StoreSpin(settings::SettingsImage& img, const FieldBinding& b, int value) {
  if (b.kind == BindKind::WordSpin) {
    img.setW(b.wordIndex(), value - b.loadBias);
    return;
  }
  // A zero scale is treated as 1 so the division cannot fail.
  const int s = b.scale != 0 ? b.scale : 1;
  img.setB(b.offset(), value / s - b.storeBias);  // setB keeps the low 8 bits
}

bool LoadCheck(const settings::SettingsImage& img, const FieldBinding& b) {
  const int v = img.b(b.offset());
  // CheckBit tests one bit; other kinds treat any nonzero byte as checked.
  return b.kind == BindKind::CheckBit ? ((v >> b.bit) & 1) != 0 : v != 0;
}

void StoreCheck(settings::SettingsImage& img, const FieldBinding& b, bool checked) {
  if (b.kind != BindKind::CheckBit) {
    img.setB(b.offset(), checked ? 1 : 0);
    return;
  }
  int v = img.b(b.offset());
  // Read, change, write keeps the byte's other bits.
  v = checked ? (v | (1 << b.bit)) : (v & ~(1 << b.bit));
  img.setB(b.offset(), v);
}

int LoadByte(const settings::SettingsImage& img, const FieldBinding& b) {
  return img.b(b.offset());
}

void StoreByte(settings::SettingsImage& img, const FieldBinding& b, int value) {
  img.setB(b.offset(), value);
}

}  // namespace ravset::shell
