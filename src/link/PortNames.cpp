/*
 * Maps port numbers to device paths and back through the kRanges table, which both directions scan
 * in the same order. It also splits colon-separated path lists.
 */
#include "link/PortNames.h"

#include <cstdio>

namespace ravset::link {

namespace {

struct Range {
  const char* prefix;
  int first;  // port number of device 0
  int count;
};
constexpr Range kRanges[] = {
    {"/dev/ttyS", 1, 32},
    {"/dev/ttyUSB", 33, 32},
    {"/dev/ttyACM", 65, 32},
    {"/dev/rfcomm", 97, 31},
};

}  // namespace

std::string FixedPortPath(int port) {
  for (const Range& r : kRanges) {
    // For example, 34 lies in 33..64 and gives "/dev/ttyUSB1"; 0 and ports from 128 up fall in no
    // range and give an empty string.
    if (port >= r.first && port < r.first + r.count) {
      return std::string(r.prefix) + std::to_string(port - r.first);
    }
  }
  return {};
}

int FixedPortNumber(std::string_view path) {
  for (const Range& r : kRanges) {
    std::string_view prefix(r.prefix);
    // The first range whose prefix matches decides; bad digits then return 0 without trying later
    // ranges. "/dev/ttyACM5" gives 65+5 = 70, while "/dev/rfcomm31" gives 0 because 31 is not
    // below 31.
    if (path.substr(0, prefix.size()) != prefix) continue;
    std::string_view digits = path.substr(prefix.size());
    // One or two digits, no leading zero: ttyS7 and ttyUSB31, not ttyS07 or ttyS123.
    if (digits.empty() || digits.size() > 2) return 0;
    if (digits.size() == 2 && digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    return n < r.count ? r.first + n : 0;
  }
  return 0;
}

std::vector<std::string> SplitPortList(std::string_view list) {
  std::vector<std::string> out;
  // "a::b:" yields {"a","b"}: empty items between or after colons are dropped.
  while (!list.empty()) {
    size_t colon = list.find(':');
    std::string_view item = list.substr(0, colon);
    if (!item.empty()) out.emplace_back(item);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return out;
}

}  // namespace ravset::link
