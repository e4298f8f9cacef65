// Word and number reader of the .ign settings text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravset::files {

// Longest word kept; longer words are cut (no keyword comes near this length).
inline constexpr std::size_t IGN_MAX_WORD = 63;

// One read position over the whole file text. The text ends at its first NUL,
// as the program has always held it as a C string.
class IgnScanner {
 public:
  explicit IgnScanner(std::string_view text);

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Position() const { return pos_; }

  // Next word up to a blank, TAB or LF (consumed). With dropCr a CR ends the
  // word and the rest of it is dropped. Empty words are skipped; returns false
  // at the end of the text.
  bool NextWord(std::string& word, bool dropCr = true);

  // Next number: skips everything that is neither '-' nor a digit, then takes
  // the sign and digit run and converts it as "%i" does (a leading 0 means
  // octal, so "010" is 8 and "09" is 0). Fails at the end of the text or on a
  // lone '-'; value is then 0. Runs beyond 32 bits saturate.
  bool NextNumber(int32_t& value);

  // Skips n numbers.
  void SkipNumbers(int n);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// "%i" conversion of one sign-and-digit run ("-" optional, digits only).
int32_t ConvertDigitRun(std::string_view run);

}  // namespace ravset::files
