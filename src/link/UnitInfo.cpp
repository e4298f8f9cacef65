/*
 * Formats the serial number held in bytes 39..46 of the unit's information block as text.
 */
#include "link/UnitInfo.h"

#include <cstdio>

namespace ravset::link {

std::string UnitSerialText(const uint8_t* b) {
  if (b[39] == 0 || b[39] == 255) return {};
  if (b[46] == 255) return "none";
  char text[64];
  // Bytes go out from 46 down to 40 as decimal fields, then byte 39 as two hex digits; bytes 40 =
  // 5 and 39 = 171 end the text in "005ab".
  std::snprintf(text, sizeof text, "%02i%02i%02i-%02i%02i%02i-%03i%02x", b[46], b[45], b[44], b[43],
                b[42], b[41], b[40], b[39]);
  return text;
}

}  // namespace ravset::link
