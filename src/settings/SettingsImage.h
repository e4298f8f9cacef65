// The settings image: the 1050 bytes the unit stores, with byte access by Adrb
// offset and little-endian word access by Adrw index over the same memory.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "settings/Layout.h"

namespace ravset::settings {

class SettingsImage {
 public:
  using Bytes = std::array<uint8_t, RS_LEN_EXE>;

  SettingsImage() { bytes_.fill(0); }
  explicit SettingsImage(const Bytes& b) : bytes_(b) {}

  static constexpr bool ValidByte(int off) { return off >= 0 && off < RS_LEN_EXE; }
  static constexpr bool ValidWord(int idx) { return idx >= 0 && 2 * idx + 1 < RS_LEN_EXE; }

  // Out-of-range offsets read 0 and are not written: offsets can come from
  // tables filled by files, and a stray one must not reach other memory.
  uint8_t b(int off) const { return ValidByte(off) ? bytes_[off] : 0; }
  void setB(int off, int v) {
    if (ValidByte(off)) bytes_[off] = static_cast<uint8_t>(v);
  }
  int8_t sb(int off) const { return static_cast<int8_t>(b(off)); }
  void setSB(int off, int v) { setB(off, static_cast<uint8_t>(static_cast<int8_t>(v))); }

  uint16_t w(int idx) const {
    if (!ValidWord(idx)) return 0;
    return static_cast<uint16_t>(bytes_[2 * idx] | (bytes_[2 * idx + 1] << 8));
  }
  void setW(int idx, int v) {
    if (!ValidWord(idx)) return;
    const auto u = static_cast<uint16_t>(v);
    bytes_[2 * idx] = static_cast<uint8_t>(u & 0xFF);
    bytes_[2 * idx + 1] = static_cast<uint8_t>(u >> 8);
  }
  int16_t sw(int idx) const { return static_cast<int16_t>(w(idx)); }
  void setSW(int idx, int v) { setW(idx, static_cast<uint16_t>(static_cast<int16_t>(v))); }

  std::span<uint8_t, RS_LEN_EXE> data() { return bytes_; }
  std::span<const uint8_t, RS_LEN_EXE> data() const { return bytes_; }
  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }
  void clear() { bytes_.fill(0); }

  bool operator==(const SettingsImage&) const = default;

 private:
  Bytes bytes_;
};

// ---- Lobe bytes --------------------------------------------------------------
// Normal systems: bits 0-5 lobe number, bit 6 "2nd Edge", bit 7 "2nd Pick-up".
// System 14: bits 0-5 and bit 7 form a 7-bit lobe number, bit 6 "2nd Edge".

inline constexpr uint8_t kLobeSecondEdge = 0x40;
inline constexpr uint8_t kLobeSecondPickup = 0x80;

struct Lobe {
  int number = 0;
  bool secondEdge = false;
  bool secondPickup = false;  // never set for system 14
  bool operator==(const Lobe&) const = default;
};

constexpr int LobeNumber(uint8_t byte, int syncMethod) {
  if (syncMethod == kSyncSystem14) return (byte & 0x3F) | ((byte & 0x80) >> 1);
  return byte & 0x3F;
}

constexpr Lobe DecodeLobe(uint8_t byte, int syncMethod) {
  Lobe l;
  l.number = LobeNumber(byte, syncMethod);
  l.secondEdge = (byte & kLobeSecondEdge) != 0;
  l.secondPickup = syncMethod != kSyncSystem14 && (byte & kLobeSecondPickup) != 0;
  return l;
}

// Numbers beyond what the byte can hold are cut to its bits (6 or 7).
constexpr uint8_t EncodeLobe(const Lobe& l, int syncMethod) {
  unsigned v;
  if (syncMethod == kSyncSystem14) {
    v = (l.number & 0x3F) | ((l.number & 0x40) << 1);
  } else {
    v = (l.number & 0x3F) | (l.secondPickup ? kLobeSecondPickup : 0);
  }
  if (l.secondEdge) v |= kLobeSecondEdge;
  return static_cast<uint8_t>(v);
}

}  // namespace ravset::settings
