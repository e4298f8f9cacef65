// Three-language texts and the current language.
//
// A LangText is one string "###" English "##" German "##" Czech, for example
// "###Off##Aus##Vypnut", resolved to the variant of a language at the moment it
// is shown. A text that does not start with "#" is shown unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace ravset::text {

inline constexpr int kEnglish = 0;
inline constexpr int kGerman = 1;
inline constexpr int kCzech = 2;
// Passed as the language: use the current language.
inline constexpr int kCurrentLanguage = -1;

// A variant followed by a separator may hold at most this many characters.
inline constexpr std::size_t kMaxVariantChars = 255;

// The process-wide language: 0 English, 1 German, 2 Czech. Any other stored
// value counts as English wherever it is used (the value rules put it back to
// 0). Main thread only.
int CurrentLanguage();
void SetCurrentLanguage(int language);
// The stored value itself, for the value rules that correct it.
int* CurrentLanguageStorage();

// -1 means the current language; anything outside 0..2 means English.
int EffectiveLanguage(int language = kCurrentLanguage);

// The language named by a command-line word: "ENGLISH" 0, "DEUTSCH" 1,
// "CESKY" 2, compared exactly (so "english" names none).
std::optional<int> LanguageFromArgument(std::string_view word);

// Looks at the first argument only (argv[1]) and sets the current language
// when it names one. Returns whether it did.
bool ApplyCommandLineLanguage(int argc, const char* const* argv);

// Resolves a text for a language (-1 = current). The result points into
// `text`. A malformed LangText shows its error box (see ShowMessageBox) each
// time it is resolved and comes back whole, "#" characters included.
std::string_view ResolveLangText(std::string_view text, int language = kCurrentLanguage);

// A LangText that keeps its split after the first resolution, so that showing
// it again costs no more than picking a variant. Not thread-safe: like every
// text on the screen it belongs to the main thread.
class LangText {
 public:
  LangText() = default;
  explicit LangText(std::string text) : text_(std::move(text)) {}
  LangText(const char* text) : text_(text ? text : "") {}  // NOLINT: texts are written inline

  const std::string& Raw() const { return text_; }
  // True once a resolution has split the text; a plain text or a malformed
  // one is never split.
  bool IsSplit() const { return count_ != 0; }

  // The variant for a language (-1 = current); valid while this object lives
  // unchanged.
  std::string_view Resolve(int language = kCurrentLanguage) const;

 private:
  std::string text_;
  mutable std::uint8_t count_ = 0;
  mutable std::array<std::uint32_t, 3> offset_{};
  mutable std::array<std::uint32_t, 3> length_{};
};

}  // namespace ravset::text
