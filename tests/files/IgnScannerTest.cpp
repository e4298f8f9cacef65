/*
 * Tests IgnScanner, which walks a text word by word or number by number. Words split on blank, tab
 * and LF, and a CR cuts the rest of a word when asked. The text stops at the first NUL and long
 * words are cut to IGN_MAX_WORD. Numbers convert as with %i and saturate at the 32-bit limits.
 */
#include "files/IgnScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravset::files {
namespace {

// Collects words until NextWord reports the end; dropCr is passed to every call.
std::vector<std::string> Words(std::string_view text, bool dropCr = true) {
  IgnScanner s(text);
  std::vector<std::string> out;
  std::string w;
  while (s.NextWord(w, dropCr)) out.push_back(w);
  return out;
}

TEST(IgnScanner, WordsSplitOnBlankTabAndLineFeedAndDropCrTails) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Words("BIKE     7 \r\n  1\t2"), (V{"BIKE", "7", "1", "2"}));
  EXPECT_EQ(Words("AB\rCD EF"), (V{"AB", "EF"}));  // a CR ends the word, the rest is dropped
  EXPECT_EQ(Words("KEY\r\n", false), (V{"KEY\r"}));
  EXPECT_EQ(Words(""), V{});
  EXPECT_EQ(Words(" \t\n\r\n"), V{});
}

TEST(IgnScanner, TextEndsAtFirstNul) {
  const std::string t("A B\0C D", 7);
  EXPECT_EQ(Words(t), (std::vector<std::string>{"A", "B"}));
}

TEST(IgnScanner, LongWordsAreCut) {
  const std::string longWord(5000, 'X');
  const auto w = Words(longWord + " NEXT");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].size(), IGN_MAX_WORD);
  EXPECT_EQ(w[1], "NEXT");
}

TEST(IgnScanner, NumbersConvertLikePercentI) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // Letters before digits are skipped, so abc12 gives 12. Octal reading stops at the first
  // non-octal digit, so 0189 gives 1. Too large values saturate, so 2147483648 gives 2147483647.
  const Case cases[] = {
      {"  110 ", true, 110},
      {"-5", true, -5},
      {"010", true, 8},  // leading zero: octal
      {"09", true, 0},   // 9 is no octal digit
      {"0189", true, 1},
      {"-010", true, -8},
      {"0", true, 0},
      {"abc12", true, 12},  // letters are skipped
      {"POWER_OUT1", true, 1},
      {"x-", false, 0},  // lone minus
      {"- 5", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"99999999999999999999", true, 2147483647},
      {"-99999999999999999999", true, -2147483647 - 1},
      {"2147483648", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    IgnScanner s(c.text);
    // Starts at 1234 so the failing cases prove v is set to 0 even when no number is found.
    int32_t v = 1234;
    EXPECT_EQ(s.NextNumber(v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// "09" is consumed whole, giving 0, so the next call reads 7 and not 9. A lone minus fails but is
// passed over, so the following call reads 3. The end of the text fails.
TEST(IgnScanner, NumberRunIsConsumedWholeAndLoneMinusMovesOn) {
  IgnScanner s("09 7 - 3");
  int32_t v;
  ASSERT_TRUE(s.NextNumber(v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(s.NextNumber(v));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(s.NextNumber(v));
  ASSERT_TRUE(s.NextNumber(v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(s.NextNumber(v));
}

}  // namespace
}  // namespace ravset::files
