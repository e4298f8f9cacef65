/*
 * Converts between raw integer values and their display text. The number of decimals comes from
 * the axis scale. Numbers are formatted and parsed with to_chars and from_chars, which keeps the
 * text independent of the C locale. FormatValue shows raw x scale with digits grouped in threes.
 * In the other direction, ParseNumber reads typed text and ToRaw divides by the scale and rounds
 * back to a raw value.
 */
#include "mapeditor/model/FormatValue.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ravset::mapeditor {

// Scale 0.1 gives 1.99 and so 1 decimal, 0.05 gives 2.29 and so 2, and 0.25 gives 1.59 and so 1; a
// scale of 0 is capped at 9.
int ScaleDecimals(double scale) {
  double s = std::fabs(scale);
  if (!(s < 1.0)) return 0;  // also NaN
  if (s == 0) return 9;
  double d = 0.99 - std::log10(s);
  if (d > 9) return 9;
  return static_cast<int>(d);
}

int FormatFixed(char* out, int size, double v, int decimals) {
  if (size <= 0) return 0;
  // Infinity and NaN are shown as 0 rather than as a text to_chars might produce.
  if (!std::isfinite(v)) v = 0;
  char tmp[400];
  auto res = std::to_chars(tmp, tmp + sizeof tmp - 1, v, std::chars_format::fixed, decimals);
  // A conversion error yields an empty string, and text that does not fit is cut to size - 1 so
  // the terminator always fits.
  int len = res.ec == std::errc() ? static_cast<int>(res.ptr - tmp) : 0;
  if (len >= size) len = size - 1;
  std::memcpy(out, tmp, static_cast<size_t>(len));
  out[len] = 0;
  return len;
}

int FormatValue(char* out, int size, int32_t value, double scale, const char* unit, bool withUnit) {
  if (size <= 0) return 0;
  char num[400];
  int dec = ScaleDecimals(scale);
  int len = FormatFixed(num, sizeof num, static_cast<double>(value) * scale, dec);
  // Trailing zeros and then a trailing point go.
  if (std::memchr(num, '.', static_cast<size_t>(len))) {
    while (len > 0 && num[len - 1] == '0') --len;
    if (len > 0 && num[len - 1] == '.') --len;
    num[len] = 0;
  }
  // A negative zero arises for value 0 with a negative scale, since 0 x -0.1 is -0.0 and prints as
  // "-0.0", which stripping turns into "-0".
  if (std::strcmp(num, "-0") == 0) {
    num[0] = '0';
    num[1] = 0;
    len = 1;
  }
  const char* dot = static_cast<const char*>(std::memchr(num, '.', static_cast<size_t>(len)));
  int intEnd = dot ? static_cast<int>(dot - num) : len;
  int digitsStart = (len > 0 && num[0] == '-') ? 1 : 0;
  int digits = intEnd - digitsStart;

  // Grouping counts from the right: for seven digits, spaces go before i = 1 and i = 4, giving "1
  // 234 567"; the sign and the fraction are copied around the grouped digits.
  char buf[512];
  int o = 0;
  for (int i = 0; i < digitsStart; ++i) buf[o++] = num[i];
  for (int i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0) buf[o++] = ' ';
    buf[o++] = num[digitsStart + i];
  }
  for (int i = intEnd; i < len; ++i) buf[o++] = num[i];
  if (withUnit && unit && unit[0]) {
    buf[o++] = ' ';
    // The unit is copied only while room is left in buf.
    for (const char* u = unit; *u && o < static_cast<int>(sizeof buf) - 1; ++u) buf[o++] = *u;
  }
  if (o >= size) o = size - 1;
  std::memcpy(out, buf, static_cast<size_t>(o));
  out[o] = 0;
  return o;
}

// The result is limited to 127 characters by the local buffer.
std::string FormatValue(int32_t value, double scale, const char* unit, bool withUnit) {
  char buf[128];
  int n = FormatValue(buf, sizeof buf, value, scale, unit, withUnit);
  return std::string(buf, static_cast<size_t>(n));
}

int32_t RoundHalfAwayFromZero(double v) {
  v = v < 0 ? v - 0.5 : v + 0.5;
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

int32_t ToRaw(double number, double scale) {
  if (!std::isfinite(number)) return 0;
  // A zero or non-finite scale takes the number as raw; otherwise -1.25 with scale 0.5 gives -2.5,
  // which rounds to -3.
  double v = (scale == 0 || !std::isfinite(scale)) ? number : number / scale;
  return RoundHalfAwayFromZero(v);
}

bool ParseNumber(const char* text, int len, double& out) {
  if (!text || len <= 0) return false;
  int i = 0;
  while (i < len && (text[i] == ' ' || text[i] == '\t')) ++i;
  // One leading plus is skipped because from_chars accepts only a minus; characters after the
  // number are not looked at.
  if (i < len && text[i] == '+') ++i;
  double v = 0;
  auto res = std::from_chars(text + i, text + len, v, std::chars_format::fixed);
  if (res.ec != std::errc() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace ravset::mapeditor
