// The update descriptor: a small XML-like text from the update server, matched
// by literal substrings (never parsed as XML, never shown as anything but
// plain text).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravset::update {

// The longest descriptor that is read; the rest of a longer answer is dropped.
inline constexpr std::size_t kMaxDescriptorBytes = 64 * 1024;
// Addresses are cut to this many characters.
inline constexpr std::size_t kMaxAddressChars = 249;
// At most this many characters of a "from" or "to" date are kept.
inline constexpr std::size_t kMaxDateChars = 11;
inline constexpr const char* kProductClass = "RAVSET2";
inline constexpr int kProductKey = 105;

// The recommendation that applies to this program and its build date.
struct Recommendation {
  int number = 0;         // update_number
  std::string text;       // UTF-8 plain text for the dialog
  bool richText = false;  // the text came as RTF and was reduced to plain text
  std::string web;        // web page, http or https only; empty when none
  std::string download;   // download address, http or https only; empty when none
};

// Picks the recommendation with the highest update number for which
// from <= buildDate < to (compared as texts); ties keep the first. The texts
// and addresses are taken for `language` (0 English, 1 German, 2 Czech).
// Nothing when the product block or a matching recommendation is missing.
std::optional<Recommendation> EvaluateDescriptor(std::string_view descriptor,
                                                 std::string_view buildDate, int language);

// True for an absolute http:// or https:// address (scheme in any case) with a
// host, and nothing a browser could take for a local command (no control
// characters or blanks).
bool IsWebAddress(std::string_view address);

// The visible text of an RTF document: paragraphs as line breaks, \'hh as
// Windows-1250 characters, \uN as Unicode, font and colour tables and other
// hidden groups dropped. Valid UTF-8.
std::string RtfToPlainText(std::string_view rtf);

}  // namespace ravset::update
