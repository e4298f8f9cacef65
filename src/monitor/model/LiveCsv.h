// The live values as CSV, the same columns for `live --csv`, `log --csv` and the log viewer's
// export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravset::monitor {

std::string_view LiveCsvHeader();  // without the line end
// One row of a live block (byte n = block byte n; bytes 1..145 are read) at `seconds`, without
// the line end. Returns the length written (cut to size - 1).
int FormatLiveCsv(char* out, size_t size, const uint8_t* live, double seconds);

}  // namespace ravset::monitor
