#pragma once

#include <cstdint>
#include <string>

namespace ravset::mapeditor {

// Decimals shown for a scale: none from 1 up, else the truncated 0.99 - log10(scale).
int ScaleDecimals(double scale);

// raw x scale with the scale's decimals, digits grouped in threes by a space, trailing
// zeros dropped, " unit" appended when wanted. Returns the length written into out.
int FormatValue(char* out, int size, int32_t value, double scale, const char* unit = nullptr,
                bool withUnit = false);
std::string FormatValue(int32_t value, double scale, const char* unit = nullptr,
                        bool withUnit = false);

// Fixed-point text of v with the given decimals, independent of the C locale.
int FormatFixed(char* out, int size, double v, int decimals);

// A typed or pasted number as a raw value: truncate(number / scale + 0.5 by sign),
// kept inside the 32-bit range.
int32_t ToRaw(double number, double scale);
int32_t RoundHalfAwayFromZero(double v);

// Reads a decimal number (digits, one point, leading minus) from text; false when none.
bool ParseNumber(const char* text, int len, double& out);

}  // namespace ravset::mapeditor
