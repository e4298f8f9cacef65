// Backup file names come from a folder anyone may write into: a name the parser takes must be
// exactly the name the writer makes from the parsed parts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/Backups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  ravset::files::BackupEntry e;
  if (!ravset::files::ParseBackupFileName(name, e)) return 0;
  std::tm t{};
  t.tm_year = std::atoi(e.stamp.substr(0, 4).c_str()) - 1900;
  t.tm_mon = std::atoi(e.stamp.substr(5, 2).c_str()) - 1;
  t.tm_mday = std::atoi(e.stamp.substr(8, 2).c_str());
  t.tm_hour = std::atoi(e.stamp.substr(11, 2).c_str());
  t.tm_min = std::atoi(e.stamp.substr(14, 2).c_str());
  t.tm_sec = std::atoi(e.stamp.substr(17, 2).c_str());
  const std::string again = ravset::files::BackupFileName(t, e.serial, e.sequence);
  if (again != name) std::abort();
  if (e.serial.empty() || e.serial.find('/') != std::string::npos) std::abort();
  return 0;
}
