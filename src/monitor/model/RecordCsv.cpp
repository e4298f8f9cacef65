#include "monitor/model/RecordCsv.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "monitor/model/LiveDecoder.h"
#include "settings/LiveLayout.h"

namespace ravset::monitor {

std::string_view RecordCsvHeader() {
  // The time column, then exactly the live columns.
  static const std::string header = "time_s," + std::string(LiveCsvHeader());
  return header;
}

int FormatRecordCsv(char* out, size_t size, const uint8_t* live150, double seconds) {
  if (size == 0) return 0;
  // A record keeps 150 bytes; the decoder reads a whole block.
  uint8_t block[settings::kLiveBlockLen + 1] = {};
  std::copy_n(live150, settings::kLiveBlockLen, block);
  const int t = std::snprintf(out, size, "%.3f,", seconds);
  if (t < 0) return 0;
  if (static_cast<size_t>(t) >= size) return static_cast<int>(size) - 1;
  return t + FormatLiveCsv(DecodeValues(block), out + t, size - static_cast<size_t>(t));
}

}  // namespace ravset::monitor
