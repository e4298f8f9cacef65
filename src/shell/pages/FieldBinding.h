// How one page control maps to its place in the settings image. The places,
// ranges and scales come from the field catalogue by name; the conversions are
// the page's own (they differ from the file's in the bias of signed bytes).
// Qt-free so the arithmetic is tested and measured without widgets.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/FieldCatalog.h"
#include "settings/SettingsImage.h"

namespace ravset::shell {

enum class BindKind : uint8_t {
  ByteSpin,    // value = (byte + loadBias) x scale; signed: (int8)byte x scale + loadBias
  WordSpin,    // value = word (+ signed) + loadBias
  Check,       // checked = byte != 0
  CheckBit,    // checked = bit set
  RadioIndex,  // item index = byte
  Coded,       // item with the byte as its code; 255 when none is selected
};

struct FieldBinding {
  const settings::FieldDef* field = nullptr;
  int element = 0;
  BindKind kind = BindKind::ByteSpin;
  int scale = 1;
  int loadBias = 0;
  int storeBias = 0;
  bool isSigned = false;
  int bit = 0;
  // Spin range and step as the page shows them.
  int min = 0;
  int max = 0;
  int step = 1;

  int offset() const { return field ? field->elementOffset(element) : 0; }
  int wordIndex() const { return offset() / 2; }
};

// A binding of the named catalogue field (element e) of a kind; the spin
// parameters follow the field's encoding. Aborts on a name the catalogue does
// not know: a misspelt name is a programming error found by the first test.
FieldBinding Bind(std::string_view name, BindKind kind, int element = 0);
FieldBinding BindSpin(std::string_view name, int element = 0);
FieldBinding BindBit(std::string_view name, int bit);

// Spin fields.
int LoadSpin(const settings::SettingsImage& img, const FieldBinding& b);
void StoreSpin(settings::SettingsImage& img, const FieldBinding& b, int value);
// Check boxes, radio indices and codes (the raw byte or the bit).
bool LoadCheck(const settings::SettingsImage& img, const FieldBinding& b);
void StoreCheck(settings::SettingsImage& img, const FieldBinding& b, bool checked);
int LoadByte(const settings::SettingsImage& img, const FieldBinding& b);
void StoreByte(settings::SettingsImage& img, const FieldBinding& b, int value);

}  // namespace ravset::shell
