// The math-error log: a failing math function appends one line to "IGN.err"
// in the current directory and the program goes on with a safe result.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace ravset::shell {

inline constexpr const char* kMathErrFile = "IGN.err";

// "<LOG TIME=d.m.yyyy h:m:s TAVRIN_v105: MATHERR name>\n"
std::string MathErrLine(const std::tm& local, std::string_view function);

// Appends the line for now to "IGN.err" (dropped when the file cannot be
// opened) and writes the name to the debug output.
void LogMathError(std::string_view function);

// Square root that logs a domain error as "sqrt" and then gives 1.0.
double CheckedSqrt(double x);

}  // namespace ravset::shell
