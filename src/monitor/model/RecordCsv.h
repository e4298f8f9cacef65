// Live records as CSV rows: the record's time, then the columns of `ravset2-cli live --csv`.
// `log --csv` and the log viewer's export write through these two functions only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravset::monitor {

std::string_view RecordCsvHeader();  // without the line end
// One row of a live block (byte n = block byte n; bytes 1..145 are read) at `seconds`, without
// the line end. Returns the length written (cut to size - 1).
int FormatRecordCsv(char* out, size_t size, const uint8_t* live, double seconds);

}  // namespace ravset::monitor
