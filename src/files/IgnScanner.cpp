/*
 * Splits .ign settings text into words separated by blank, TAB or LF, and into signed numbers
 * converted as "%i" does. Both kinds of read share one read position, so they can be mixed in any
 * order and each call starts where the last one stopped. The constructor cuts the text at its
 * first NUL, so nothing after the NUL is ever scanned.
 */
#include "files/IgnScanner.h"

#include <cstring>
#include <limits>

namespace ravset::files {

namespace {
bool IsDelimiter(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

IgnScanner::IgnScanner(std::string_view text) : text_(text) {
  const std::size_t nul = text_.find('\0');
  if (nul != std::string_view::npos) text_ = text_.substr(0, nul);
}

bool IgnScanner::NextWord(std::string& word, bool dropCr) {
  for (;;) {
    if (AtEnd()) {
      word.clear();
      return false;
    }
    word.clear();
    // Once a CR is seen, cut stays set, so the rest of the word is consumed but not kept.
    // Characters past IGN_MAX_WORD are also consumed and dropped.
    bool cut = false;
    while (pos_ < text_.size() && !IsDelimiter(text_[pos_])) {
      const char c = text_[pos_++];
      if (dropCr && c == '\r') cut = true;
      if (!cut && word.size() < IGN_MAX_WORD) word.push_back(c);
    }
    if (pos_ < text_.size()) ++pos_;  // the delimiter
    // Two delimiters in a row give an empty word, so the loop moves on to the next word instead of
    // returning it.
    if (!word.empty()) return true;
  }
}

bool IgnScanner::NextNumber(int32_t& value) {
  value = 0;
  while (pos_ < text_.size() && text_[pos_] != '-' && !IsDigit(text_[pos_])) ++pos_;
  if (AtEnd()) return false;
  const std::size_t start = pos_;
  if (text_[pos_] == '-') ++pos_;
  const std::size_t digits = pos_;
  while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
  // pos_ is already past the '-', so the next call resumes after it.
  if (pos_ == digits) return false;  // a lone '-'
  value = ConvertDigitRun(text_.substr(start, pos_ - start));
  return true;
}

void IgnScanner::SkipNumbers(int n) {
  int32_t v;
  for (int i = 0; i < n; ++i) NextNumber(v);
}

int32_t ConvertDigitRun(std::string_view run) {
  bool negative = false;
  if (!run.empty() && run.front() == '-') {
    negative = true;
    run.remove_prefix(1);
  }
  int64_t base = 10;
  // A leading 0 selects octal: "017" gives 15, and in "09" the 9 ends the run, which leaves 0.
  if (!run.empty() && run.front() == '0') base = 8;
  int64_t v = 0;
  constexpr int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
  for (char c : run) {
    const int d = c - '0';
    if (d >= base) break;  // "%i" stops at the first digit outside the base
    v = v * base + d;
    // Clamping at 2^31 stops long runs from overflowing and lets "-2147483648" come out exact; the
    // clamp after negation brings a positive 2^31 down to INT32_MAX.
    if (v > limit) v = limit;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return int32_t(v);
}

}  // namespace ravset::files
