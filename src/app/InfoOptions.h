// --help and --version of the window program, answered before any window
// toolkit starts so that they work without a display.
#pragma once

#include <optional>

namespace ravset::app {

// The exit status when an argument asks for help or the version (printed to
// stdout), else nothing and the program starts as usual.
std::optional<int> HandleInfoOptions(int argc, const char* const* argv);

}  // namespace ravset::app
