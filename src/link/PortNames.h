#pragma once
// Port numbers on Linux. A stored port number must keep meaning the same device, so numbers map
// to device paths by a fixed rule:
//   COM1..COM32    /dev/ttyS0..31
//   COM33..COM64   /dev/ttyUSB0..31
//   COM65..COM96   /dev/ttyACM0..31
//   COM97..COM127  /dev/rfcomm0..30
//   COM128..COM255 extra device paths (--port PATH, RAVSET2_PORTS, the simulated unit), in the
//                  order they were given.

#include <string>
#include <string_view>
#include <vector>

namespace ravset::link {

constexpr int kFirstExtraPort = 128;
constexpr int kLastPort = 255;

// Device path of a port by the fixed rule; empty for 0 and for the extra range.
std::string FixedPortPath(int port);
// Port number of a device path by the fixed rule; 0 when the path is not one of them.
int FixedPortNumber(std::string_view path);
// Splits a colon-separated list of paths, skipping empty entries.
std::vector<std::string> SplitPortList(std::string_view list);

}  // namespace ravset::link
