/*
 * Converts between Windows-1250 bytes and UTF-8. Bytes below 0x80 pass through as ASCII, and
 * higher bytes are looked up in kHigh. The way back binary-searches kReverse, a copy of kHigh
 * sorted by code point at compile time. DecodeUtf8 reads one strict UTF-8 sequence; Utf8ToCp1250
 * uses it and keeps undecodable bytes as raw 8-bit bytes, while IsValidUtf8 uses it to reject the
 * text.
 */
#include "text/Cp1250.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ravset::text {

namespace {

// Code points of the bytes 0x80..0xFF; below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

// One pair of the reverse table: a code point and the byte in 0x80..0xFF that carries it.
struct ReverseEntry {
  char32_t cp;
  int byte;
};

// The table sorted by code point, for the way back.
constexpr std::array<ReverseEntry, 128> MakeReverse() {
  // Index i of kHigh is byte 0x80 + i, so each pair records its byte before the sort reorders the
  // entries.
  std::array<ReverseEntry, 128> r{};
  for (std::size_t i = 0; i < kHigh.size(); ++i) r[i] = {kHigh[i], static_cast<int>(0x80 + i)};
  // std::sort is usable in a constant expression from C++20 on, so the sorted table is built at
  // compile time. UnicodeToCp1250's lower_bound depends on this ordering.
  std::sort(r.begin(), r.end(),
            [](const ReverseEntry& x, const ReverseEntry& y) { return x.cp < y.cp; });
  return r;
}
constexpr std::array<ReverseEntry, 128> kReverse = MakeReverse();

// Decodes one well-formed UTF-8 sequence at text[pos]. Returns its length, or
// 0 when the bytes there are not well-formed UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t* cp) {
  // pos must be below text.size(); both callers loop only while that holds.
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t value;
  char32_t min;
  // The lead byte sets the sequence length, the payload bits it contributes and the smallest value
  // that length may encode. A lone continuation byte, or a lead of 0xF8 or above, falls to the
  // else branch and returns 0.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, value = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, value = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is rejected instead of being read past the end.
  if (text.size() - pos < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. Example: 0xC3 0xA9 starts with 0x03, then (0x03 << 6)
    // | 0x29 = 0xE9, which is at least min 0x80 and is accepted.
    value = (value << 6) | (b & 0x3F);
  }
  // Rejects overlong forms (0xC0 0x80 decodes to 0, below min 0x80), values beyond 0x10FFFF and
  // the surrogate range.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

}  // namespace

// Writes one, two or three bytes, and the high bits of the lead byte (0xC0 or 0xE0) mark the
// length. Example: 0x10C gives 0xC0 | 4 = 0xC4, then 0x80 | 0x0C = 0x8C.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

char32_t Cp1250ToUnicode(unsigned char byte) {
  // kHigh holds char16_t values, so every result is below 0x10000 and within the range AppendUtf8
  // writes.
  return byte < 0x80 ? char32_t{byte} : char32_t{kHigh[byte - 0x80]};
}

int UnicodeToCp1250(char32_t code_point) {
  if (code_point < 0x80) return static_cast<int>(code_point);
  const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), code_point,
                                   [](const ReverseEntry& e, char32_t cp) { return e.cp < cp; });
  // lower_bound stops at the first entry not below code_point. Only an exact match yields a byte,
  // so code points between table entries give -1.
  return it != kReverse.end() && it->cp == code_point ? it->byte : -1;
}

std::string Cp1250ToUtf8(std::string_view bytes) {
  std::string out;
  // Each ASCII byte becomes one UTF-8 byte and each high byte two or three. The reservation is
  // therefore an estimate, and the string grows past it when needed.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1250(std::string_view utf8, std::size_t* unmapped) {
  std::string out;
  // Each step writes exactly one byte and consumes at least one input byte, so the output never
  // exceeds the input size.
  out.reserve(utf8.size());
  std::size_t missing = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, pos, &cp);
    if (len == 0) {
      // A malformed sequence is consumed one byte per step, so its bytes are copied individually
      // and a valid sequence right after it is still decoded.
      out.push_back(utf8[pos]);  // already an 8-bit byte: keep it
      ++pos;
      continue;
    }
    const int byte = UnicodeToCp1250(cp);
    if (byte < 0) {
      // Code points the code page lacks become '?'. This covers every four-byte sequence, because
      // no kHigh entry reaches 0x10000.
      out.push_back('?');
      ++missing;
    } else {
      out.push_back(static_cast<char>(byte));
    }
    pos += len;
  }
  // unmapped is optional and is written once at the end, so an empty input sets it to 0.
  if (unmapped) *unmapped = missing;
  return out;
}

// Stops at the first malformed sequence. An empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(text, pos, &cp);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::size_t Utf8CharCount(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) {
    // Bytes of the form 10xxxxxx continue a sequence and are skipped. Example: a three-letter word
    // whose first letter takes two bytes is 4 bytes long and counts 3. Stray continuation bytes in
    // invalid input are not counted at all.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace ravset::text
