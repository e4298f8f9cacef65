// The program's version and build date, the same for the window and the tools.
#pragma once

#include <string>
#include <string_view>

namespace ravset::text {

// "%i_%02i_%02i" from a compiler date such as "Jun 21 2022"; empty when the
// date cannot be read.
std::string BuildDateText(std::string_view compilerDate);

// The version set once in the top CMakeLists, e.g. "1.0.5".
std::string_view ProgramVersion();
// The build date of this build in the form above.
std::string ProgramBuildDate();
// "PROGRAM VERSION (build DATE)", the first line of --version.
std::string VersionLine(std::string_view program);

}  // namespace ravset::text
