// Windows-1250 code page <-> UTF-8.
//
// Inside the program every text is UTF-8 (the text tables in the sources too);
// settings files, the archive and the unit carry 8-bit Windows-1250 texts, so
// the conversion happens where bytes enter or leave the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ravset::text {

// The code point of one Windows-1250 byte. Total: the five bytes the code page
// leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98) map to the control code
// points of the same number, so no byte is ever lost.
char32_t Cp1250ToUnicode(unsigned char byte);

// The Windows-1250 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1250(char32_t code_point);

// Windows-1250 bytes to UTF-8. Lossless: Utf8ToCp1250(Cp1250ToUtf8(b)) == b for
// every byte string b.
std::string Cp1250ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1250. A character the code page lacks becomes '?'; a byte
// that is not part of valid UTF-8 is taken as a Windows-1250 byte already and
// kept as it is. `unmapped`, when given, receives the number of '?' written.
std::string Utf8ToCp1250(std::string_view utf8, std::size_t* unmapped = nullptr);

// Appends one code point of the basic plane (below 0x10000, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

// True when the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// Number of characters in a UTF-8 text: bytes that do not continue a sequence.
// For text converted from Windows-1250 this is the number of 8-bit characters.
std::size_t Utf8CharCount(std::string_view text);

}  // namespace ravset::text
