/*
 * Tests the conversions between UTF-8 and the 8-bit Windows-1250 code page, using the system iconv
 * as an independent reference. Every one of the 256 bytes is converted both ways and compared with
 * iconv; mixed Czech and German text is converted in both directions; and the tests pin the rules
 * for characters with no code and for input that is not valid UTF-8, plus the UTF-8 validity check
 * itself.
 */
#include "text/Cp1250.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>
#include <string>

namespace ravset::text {
namespace {

// The system's converter serves as an independent reference.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  // iconv_open reports failure as (iconv_t)-1, for example when the system has no CP1250
  // converter.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // iconv takes non-const char pointers and moves them forward, so it works on a copy of the
  // input.
  std::string src = in;
  // Four output bytes for each input byte plus slack is more than either direction here can need;
  // one CP1250 byte becomes at most three UTF-8 bytes.
  std::string out(in.size() * 4 + 8, '\0');
  char* inp = src.data();
  size_t inleft = src.size();
  char* outp = out.data();
  size_t outleft = out.size();
  const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  // A conversion error, such as a byte the converter has no mapping for, gives nullopt, and the
  // caller cannot tell it apart from a missing converter.
  if (r == static_cast<size_t>(-1)) return std::nullopt;
  // outleft is the unused tail, so the resize keeps only the bytes written.
  out.resize(out.size() - outleft);
  return out;
}

TEST(Cp1250Test, EveryByteRoundTripsAndAgreesWithTheSystemConverter) {
  // With the converter known to exist, a later nullopt can only mean that a single byte has no
  // mapping.
  ASSERT_TRUE(Iconv("UTF-8", "CP1250", "a").has_value()) << "no CP1250 in iconv";
  std::set<int> unassigned;
  std::string all;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    all += byte;
    const std::string utf8 = Cp1250ToUtf8(byte);
    EXPECT_TRUE(IsValidUtf8(utf8));
    // Every byte, ASCII or not, becomes exactly one UTF-8 character.
    EXPECT_EQ(Utf8CharCount(utf8), 1u);
    EXPECT_EQ(Utf8ToCp1250(utf8), byte);
    EXPECT_EQ(UnicodeToCp1250(Cp1250ToUnicode(static_cast<unsigned char>(b))), b);

    const std::optional<std::string> reference = Iconv("UTF-8", "CP1250", byte);
    if (reference) {
      EXPECT_EQ(utf8, *reference);
    } else {
      unassigned.insert(b);
      // A byte iconv cannot map is given the code point of equal value, so it still round-trips.
      EXPECT_EQ(Cp1250ToUnicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
    }
  }
  // The test expects exactly these five bytes to lack a mapping in the system converter.
  EXPECT_EQ(unassigned, (std::set<int>{0x81, 0x83, 0x88, 0x90, 0x98}));
  // The whole 256-byte sequence round-trips at once, not just one byte at a time.
  EXPECT_EQ(Utf8ToCp1250(Cp1250ToUtf8(all)), all);
}

TEST(Cp1250Test, CzechAndGermanTextConvertsBothWays) {
  const std::string utf8 =
      "Příliš žluťoučký kůň úpěl ďábelské ódy; PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY; "
      "Zündung öffnen, Größe, Spätzündung – „Änderung“ 5 °C, ±1 €";
  const std::optional<std::string> reference = Iconv("CP1250", "UTF-8", utf8);
  ASSERT_TRUE(reference.has_value());
  std::size_t unmapped = 99;
  EXPECT_EQ(Utf8ToCp1250(utf8, &unmapped), *reference);
  EXPECT_EQ(unmapped, 0u);
  EXPECT_EQ(Cp1250ToUtf8(*reference), utf8);
  // Each Czech letter becomes a single byte of the code page.
  EXPECT_EQ(Utf8ToCp1250("čŘ"), "\xE8\xD8");
}

// Each character with no code becomes one '?' and raises the count by one; an emoji of four UTF-8
// bytes still yields a single '?'.
TEST(Cp1250Test, CharactersWithoutCodeBecomeQuestionMarksAndStrayBytesAreKept) {
  const struct {
    std::string utf8;
    std::string bytes;
    std::size_t unmapped;
  } cases[] = {
      {"日本", "??", 2},
      {"a😀b", "a?b", 1},
      {"ő ű", "\xF5 \xFB", 0},
      // Not UTF-8: taken as 8-bit bytes already.
      {"\xE8"
       "ep",
       "\xE8"
       "ep",
       0},
      {"x\xC5", "x\xC5", 0},
      {"\xC0\xAF", "\xC0\xAF", 0},                  // overlong form
      {"\xED\xA0\x80", "\xED\xA0\x80", 0},          // surrogate
      {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80", 0},  // beyond the last code point
      {"", "", 0},
  };
  for (const auto& c : cases) {
    std::size_t unmapped = 99;
    EXPECT_EQ(Utf8ToCp1250(c.utf8, &unmapped), c.bytes) << c.utf8;
    EXPECT_EQ(unmapped, c.unmapped) << c.utf8;
  }
}

// Rejects lone lead bytes, stray continuation bytes, overlong forms, surrogates and five-byte
// sequences, while the empty string counts as valid.
TEST(Cp1250Test, Utf8Validity) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},          {"ascii", true},
      {"čšž", true},       {"😀", true},
      {"\xE8", false},     {"\xC4", false},
      {"\xC0\x80", false}, {"\xED\xBF\xBF", false},
      {"\x80", false},     {"\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace ravset::text
