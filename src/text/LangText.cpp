/*
 * Resolves three-language texts to one language and holds the process-wide language setting.
 * Analyse sorts a text into plain, a fresh "###...##...##..." string that SplitFresh cuts up, or
 * an already split form that ReadSplit reads. ResolveLangText repeats that work on every call,
 * while LangText::Resolve stores the variant offsets and lengths on its first success and
 * afterwards only picks one. A malformed text goes to ShowError, which raises an error box through
 * ShowMessageBox, and is then returned whole. Both resolvers fall back to variant 0 when the
 * wanted variant is missing, empty or "..".
 */
#include "text/LangText.h"

#include <cstdio>

#include "text/Cp1250.h"
#include "text/MessageBox.h"

namespace ravset::text {

namespace {

// Starts as English until SetCurrentLanguage or the command line changes it; EffectiveLanguage
// reads it whenever it is given -1.
int g_language = kEnglish;

// The three error texts are the program's own and read the same in every language.
constexpr char kErrorTitle[] = "Error";
constexpr char kNoPrefixText[] = "Chybi ### na zacatku v jazykovem retezci !\n";
constexpr char kTooLongText[] = "Prilis dlouha jazykova mutace (>255 chars) !\n";

struct Variants {
  int count = 0;
  std::array<std::string_view, 3> v{};
};

enum class Outcome { Plain, Split, NoPrefix, TooLong, BadCount };

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits a text that starts with "##" at its "##" separators.
Outcome SplitFresh(std::string_view text, Variants* out) {
  // Only "###" passes; a text starting "##" with any other third character is NoPrefix. For
  // "###Off##Aus##Vypnut" the loop takes "Off" (bytes 3..5) and "Aus" (8..10), then "Vypnut" as
  // the rest; in "###a##b##c##d" it stops after three variants, so "d" is dropped.
  if (text.size() < 3 || text[2] != '#') return Outcome::NoPrefix;
  std::size_t pos = 3;
  while (out->count < 3) {
    const std::size_t sep = text.find("##", pos);
    if (sep == std::string_view::npos) {
      // The last variant is taken as it stands.
      out->v[out->count++] = text.substr(pos);
      break;
    }
    std::string_view variant = text.substr(pos, sep - pos);
    // Only variants followed by a separator are length-checked and trimmed; the last variant keeps
    // its trailing blanks.
    if (Utf8CharCount(variant) > kMaxVariantChars) return Outcome::TooLong;
    std::size_t end = variant.size();
    // A variant of nothing but blanks keeps its first character.
    while (end > 1 && IsBlank(variant[end - 1])) --end;
    out->v[out->count++] = variant.substr(0, end);
    pos = sep + 2;
  }
  return Outcome::Split;
}

// Reads a text already in split form: "#", the number of variants as a byte,
// then per variant its length byte, its characters ended by a NUL, and the
// next length byte one place further on. Every offset is bounded by the text.
Outcome ReadSplit(std::string_view text, Variants* out) {
  // The count byte is read unsigned, so it is 0..255, and anything outside 1..3 is BadCount; it is
  // stored first so that ShowError can print it.
  const int count = text.size() > 1 ? static_cast<unsigned char>(text[1]) : 0;
  out->count = count;
  if (count == 0 || count > 3) return Outcome::BadCount;
  std::size_t p = 2;
  for (int k = 0; k < count; ++k) {
    if (p >= text.size()) break;  // missing variants stay empty
    const std::size_t len = static_cast<unsigned char>(text[p]);
    const std::size_t start = p + 1;
    // substr clips len at the end of the text, and start never passes the size because p was
    // checked just above.
    std::string_view variant = text.substr(start, len);
    const std::size_t nul = variant.find('\0');
    if (nul != std::string_view::npos) variant = variant.substr(0, nul);
    out->v[k] = variant;
    // Steps over the variant's bytes and its terminator to reach the next length byte.
    p = start + len + 1;
  }
  return Outcome::Split;
}

Outcome Analyse(std::string_view text, Variants* out) {
  // An empty view at the end of the text keeps every variant's data() inside the text, which
  // LangText::Resolve needs to turn the views into offsets.
  out->v.fill(text.substr(text.size()));  // missing variants: empty, inside the text
  if (text.empty() || text[0] != '#') return Outcome::Plain;
  if (text.size() > 1 && text[1] == '#') return SplitFresh(text, out);
  return ReadSplit(text, out);
}

// Raises an Ok box with the error icon for a malformed outcome; Plain and Split show nothing. The
// NoPrefix and TooLong messages end with the offending text, and the BadCount one with the count.
void ShowError(Outcome outcome, std::string_view text, int count) {
  std::string message;
  switch (outcome) {
    case Outcome::NoPrefix:
      message = kNoPrefixText;
      message.append(text);
      break;
    case Outcome::TooLong:
      message = kTooLongText;
      message.append(text);
      break;
    case Outcome::BadCount: {
      char buf[96];
      std::snprintf(buf, sizeof buf, "Chybny pocet jazykovych mutaci (%i > %i || %i==0) !\n ",
                    count, 3, count);
      message = buf;
      break;
    }
    case Outcome::Plain:
    case Outcome::Split:
      return;
  }
  ShowMessageBox(message, kErrorTitle, MsgButtons::Ok, MsgIcon::Error);
}

// ".." counts as empty, so the caller shows variant 0 instead.
bool IsEmptyVariant(std::string_view v) {
  return v.empty() || v == "..";
}

}  // namespace

int CurrentLanguage() {
  return g_language;
}
void SetCurrentLanguage(int language) {
  g_language = language;
}
int* CurrentLanguageStorage() {
  return &g_language;
}

// For example, -1 with a stored language of 2 gives 2, while 5, or -1 with a stored 7, gives
// English.
int EffectiveLanguage(int language) {
  if (language == kCurrentLanguage) language = g_language;
  return language >= kEnglish && language <= kCzech ? language : kEnglish;
}

std::optional<int> LanguageFromArgument(std::string_view word) {
  if (word == "ENGLISH") return kEnglish;
  if (word == "DEUTSCH") return kGerman;
  if (word == "CESKY") return kCzech;
  return std::nullopt;
}

bool ApplyCommandLineLanguage(int argc, const char* const* argv) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return false;
  const std::optional<int> language = LanguageFromArgument(argv[1]);
  if (!language) return false;
  SetCurrentLanguage(*language);
  return true;
}

std::string_view ResolveLangText(std::string_view text, int language) {
  Variants variants;
  const Outcome outcome = Analyse(text, &variants);
  if (outcome == Outcome::Plain) return text;
  if (outcome != Outcome::Split) {
    ShowError(outcome, text, variants.count);
    return text;
  }
  const int lang = EffectiveLanguage(language);
  // Language 2 on a text with only two variants, or a variant that is "" or "..", falls back to
  // variant 0.
  if (lang >= variants.count || IsEmptyVariant(variants.v[lang])) return variants.v[0];
  return variants.v[lang];
}

std::string_view LangText::Resolve(int language) const {
  const std::string_view text(text_);
  // count_ stays 0 for plain and malformed texts, so those are analysed again on every call, and a
  // malformed one shows its box each time.
  if (count_ == 0) {
    Variants variants;
    const Outcome outcome = Analyse(text, &variants);
    if (outcome == Outcome::Plain) return text;
    if (outcome != Outcome::Split) {
      ShowError(outcome, text, variants.count);
      return text;
    }
    for (int k = 0; k < variants.count; ++k) {
      // Offsets are relative to text_, so they hold only while text_ is unchanged.
      offset_[k] = static_cast<std::uint32_t>(variants.v[k].data() - text.data());
      length_[k] = static_cast<std::uint32_t>(variants.v[k].size());
    }
    count_ = static_cast<std::uint8_t>(variants.count);
  }
  const int lang = EffectiveLanguage(language);
  // Missing variants were stored with length 0, so they fall back to variant 0 here too.
  const int k =
      (lang >= count_ || length_[lang] == 0 || text.substr(offset_[lang], length_[lang]) == "..")
          ? 0
          : lang;
  return text.substr(offset_[k], length_[k]);
}

}  // namespace ravset::text
