/*
 * Finds the product block in a fetched descriptor by literal substring search, picks the
 * applicable recommendation with the highest update number, and turns its text into UTF-8 plain
 * text. Between and Attribute do all the matching. UpdateNumber and DateAttribute read the
 * attributes of a recommendation tag, and Address keeps a link only when IsWebAddress accepts it.
 * RtfToPlainText walks RTF groups and control words with a few counters. EvaluateDescriptor runs
 * these steps in order: the product block, the scan over recommendations, the choice of language,
 * then the addresses.
 */
#include "update/Descriptor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "text/Cp1250.h"

namespace ravset::update {

namespace {

// The text between the first `open` and the next `close` after it.
std::optional<std::string_view> Between(std::string_view text, std::string_view open,
                                        std::string_view close) {
  // Only the first `open` counts, and `close` is searched only after it, so a `close` before it is
  // ignored. Example: "a<b>x</b>" with "<b>" and "</b>" gives "x".
  const std::size_t a = text.find(open);
  if (a == std::string_view::npos) return std::nullopt;
  const std::size_t start = a + open.size();
  const std::size_t b = text.find(close, start);
  if (b == std::string_view::npos) return std::nullopt;
  return text.substr(start, b - start);
}

// name="value" inside an opening tag.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  std::string open(name);
  open += "=\"";
  return Between(tag, open, "\"");
}

// Digits only: an empty value or any other character gives 0. The cap at 0x7FFFFFFF keeps the long
// from overflowing, so "99999999999" gives 2147483647 and "4a" gives 0.
int UpdateNumber(std::string_view tag) {
  const auto v = Attribute(tag, "update_number");
  if (!v || v->empty()) return 0;
  long n = 0;
  for (char c : *v) {
    if (c < '0' || c > '9') return 0;
    n = std::min(n * 10 + (c - '0'), 0x7FFFFFFFL);
  }
  return static_cast<int>(n);
}

std::string DateAttribute(std::string_view tag, std::string_view name, std::string_view missing) {
  const auto v = Attribute(tag, name);
  // A present but empty attribute stays empty rather than taking `missing`, and an empty "from"
  // sorts below every build date.
  return std::string(v ? v->substr(0, kMaxDateChars) : missing);
}

std::string ToUtf8(std::string_view bytes) {
  // Valid UTF-8 passes through unchanged; any other byte sequence is read as Windows-1250.
  return text::IsValidUtf8(bytes) ? std::string(bytes) : text::Cp1250ToUtf8(bytes);
}

// An address between the tags, cut to its limit, kept only when it is one a
// browser may open.
std::string Address(std::string_view body, std::string_view open, std::string_view close) {
  const auto v = Between(body, open, close);
  if (!v) return {};
  // The cut comes before the check, so the kept address is at most kMaxAddressChars long.
  const std::string_view cut = v->substr(0, kMaxAddressChars);
  return IsWebAddress(cut) ? std::string(cut) : std::string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// These are RTF destinations whose content is never visible text; the whole group that one of them
// opens is dropped.
bool IsHiddenDestination(std::string_view word) {
  static constexpr std::string_view kHidden[] = {
      "fonttbl", "colortbl",  "stylesheet",        "info",    "pict",      "object",   "header",
      "footer",  "listtable", "listoverridetable", "rsidtbl", "generator", "themedata"};
  return std::find(std::begin(kHidden), std::end(kHidden), word) != std::end(kHidden);
}

}  // namespace

bool IsWebAddress(std::string_view a) {
  std::size_t scheme = 0;
  auto startsNoCase = [&a](std::string_view p) {
    // Only the address side is lowercased, so each prefix passed in must already be lower case.
    if (a.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != p[i]) return false;
    return true;
  };
  if (startsNoCase("https://"))
    scheme = 8;
  else if (startsNoCase("http://"))
    scheme = 7;
  else
    return false;
  if (a.size() == scheme || a[scheme] == '/') return false;  // no host
  // The whole address is scanned, scheme included: a blank, a control character, DEL, a double
  // quote or a backslash rejects it.
  for (char c : a) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\\') return false;
  }
  return true;
}

std::string RtfToPlainText(std::string_view rtf) {
  std::string out;
  out.reserve(rtf.size());
  int depth = 0;
  // While this is set, nothing is emitted until the closing brace of that same group, whatever
  // groups are nested inside it.
  int hiddenDepth = -1;  // depth of the hidden group being skipped, or -1
  int skipChars = 0;     // characters that stand in for the last \uN
  bool groupStart = false;
  const auto emit = [&](char32_t cp) {
    if (hiddenDepth >= 0) return;
    if (skipChars > 0) {
      --skipChars;
      return;
    }
    text::AppendUtf8(out, cp);
  };
  for (std::size_t i = 0; i < rtf.size();) {
    const char c = rtf[i];
    if (c == '{') {
      ++depth;
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      if (hiddenDepth == depth) hiddenDepth = -1;
      // Stray closing braces never push depth below zero.
      if (depth > 0) --depth;
      groupStart = false;
      ++i;
      continue;
    }
    // True only for the first token after '{'; \* and the destination words hide a group only in
    // that position.
    const bool atGroupStart = groupStart;
    groupStart = false;
    // Raw line breaks are not text in RTF; only \par and \line produce them.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(text::Cp1250ToUnicode(static_cast<unsigned char>(c)));
      ++i;
      continue;
    }
    // A control word or symbol.
    if (i + 1 >= rtf.size()) break;
    const char n = rtf[i + 1];
    if (n == '\\' || n == '{' || n == '}') {
      emit(static_cast<unsigned char>(n));
      i += 2;
      continue;
    }
    if (n == '*') {
      // "{\*\foo ...}" drops the whole group, even when the word after the star is not one the
      // table knows.
      if (atGroupStart && hiddenDepth < 0) hiddenDepth = depth;
      i += 2;
      continue;
    }
    if (n == '\'') {
      // Both hex digits must exist. For "\'e8" the byte 0xE8 is mapped through Windows-1250.
      // Without two valid digits only "\'" is skipped, and what follows is read as text.
      const int h = i + 3 < rtf.size() ? HexDigit(rtf[i + 2]) : -1;
      const int l = h >= 0 ? HexDigit(rtf[i + 3]) : -1;
      if (l >= 0) emit(text::Cp1250ToUnicode(static_cast<unsigned char>(h * 16 + l)));
      i += l >= 0 ? 4 : 2;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(n))) {
      // \~ is a non-breaking space, U+00A0; every other control symbol is dropped.
      if (n == '~') emit(0xA0);
      i += 2;
      continue;
    }
    std::size_t j = i + 1;
    while (j < rtf.size() && j - i <= 32 && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string_view word = rtf.substr(i + 1, j - i - 1);
    bool negative = false;
    long param = 0;
    bool hasParam = false;
    if (j < rtf.size() && rtf[j] == '-') {
      negative = true;
      ++j;
    }
    while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) {
      // The parameter is capped at 0xFFFFF, so a long digit run cannot overflow.
      param = std::min(param * 10 + (rtf[j] - '0'), 0xFFFFFL);
      hasParam = true;
      ++j;
    }
    if (negative) param = -param;
    // A single space after a control word is its delimiter, not text.
    if (j < rtf.size() && rtf[j] == ' ') ++j;  // the delimiter belongs to the word
    i = j;
    if (atGroupStart && hiddenDepth < 0 && IsHiddenDestination(word)) {
      hiddenDepth = depth;
    } else if (word == "par" || word == "line") {
      emit('\n');
    } else if (word == "tab") {
      emit('\t');
    } else if (word == "u" && hasParam) {
      // A signed 16-bit number; surrogate halves are not shown as text.
      const long cp = param < 0 ? param + 65536 : param;
      const bool shown = cp > 0 && cp <= 0xFFFF && (cp < 0xD800 || cp > 0xDFFF);
      emit(shown ? static_cast<char32_t>(cp) : 0xFFFD);
      skipChars = 1;
    }
  }
  return out;
}

std::optional<Recommendation> EvaluateDescriptor(std::string_view descriptor,
                                                 std::string_view buildDate, int language) {
  char head[64];
  // With the header constants this builds `<product class="RAVSET2" key="105">`, which fits the
  // 64-byte buffer.
  std::snprintf(head, sizeof head, "<product class=\"%s\" key=\"%i\">", kProductClass, kProductKey);
  const auto product = Between(descriptor, head, "</product>");
  if (!product) return std::nullopt;

  std::optional<std::string_view> best;
  int bestNumber = 0;
  for (std::string_view rest = *product;;) {
    const std::size_t a = rest.find("<recommendation");
    if (a == std::string_view::npos) break;
    const std::size_t tagEnd = rest.find('>', a);
    if (tagEnd == std::string_view::npos) break;
    const std::size_t end = rest.find("</recommendation>", tagEnd + 1);
    if (end == std::string_view::npos) break;
    const std::string_view tag = rest.substr(a, tagEnd - a);
    const std::string_view body = rest.substr(tagEnd + 1, end - tagEnd - 1);
    // 17 is the length of "</recommendation>", so the next search starts right after this block.
    rest.remove_prefix(end + 17);
    const int number = UpdateNumber(tag);
    const std::string from = DateAttribute(tag, "from", "0000_00_00");
    const std::string to = DateAttribute(tag, "to", "9999_99_99");
    // The dates are compared as strings, which works for zero-padded "YYYY_MM_DD". "from" is
    // inclusive and "to" is exclusive, and the defaults leave a missing bound open.
    const bool applies = from <= buildDate && buildDate < to;
    // The comparison is strictly greater, so ties keep the first. A recommendation numbered 0 is
    // still taken when nothing else applies, because `best` is empty then.
    if (applies && (!best || number > bestNumber)) {
      best = body;
      bestNumber = number;
    }
  }
  if (!best) return std::nullopt;

  // Only Czech has its own tags; German and English both read <english>.
  const bool czech = language == 2;
  Recommendation r;
  r.number = bestNumber;
  std::optional<std::string_view> text;
  if (czech) text = Between(*best, "<czech>", "</czech>");
  if (!text) text = Between(*best, "<english>", "</english>");
  if (text) {
    // A text is treated as RTF when "{\rtf1" appears anywhere in it.
    r.richText = text->find("{\\rtf1") != std::string_view::npos;
    r.text = r.richText ? RtfToPlainText(*text) : ToUtf8(*text);
  } else {
    // Used when neither language tag is present; it names the product class, key and update
    // number.
    char fallback[96];
    std::snprintf(fallback, sizeof fallback, "Velmotra patch %s Key=%i Ver=%i", kProductClass,
                  kProductKey, bestNumber);
    r.text = fallback;
  }
  if (czech) r.web = Address(*best, "<web_cz>", "</web_cz>");
  // A Czech address that is missing or rejected falls back to <web>.
  if (r.web.empty()) r.web = Address(*best, "<web>", "</web>");
  r.download = Address(*best, "<download>", "</download>");
  return r;
}

}  // namespace ravset::update
