/*
 * Formats and appends math-error log lines, and gives a square root that logs a domain error
 * instead of failing.
 */
#include "shell/MathErr.h"

#include <cmath>
#include <cstdio>

#include "files/SafeFile.h"
#include "shell/ShellTexts.h"

namespace ravset::shell {

std::string MathErrLine(const std::tm& t, std::string_view function) {
  char buf[160];
  // The name is cut to 64 characters so the line fits the 160-byte buffer.
  std::snprintf(buf, sizeof buf, "<LOG TIME=%i.%i.%i %i:%i:%i TAVRIN_v%i: MATHERR %.*s>\n",
                t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                kDataVersion, static_cast<int>(function.size() > 64 ? 64 : function.size()),
                function.data());
  return buf;
}

void LogMathError(std::string_view function) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local struct instead of sharing localtime's static result.
  localtime_r(&now, &local);
  const std::string line = MathErrLine(local, function);
  if (FILE* f = files::OpenForAppend(kMathErrFile)) {
    std::fputs(line.c_str(), f);
    std::fclose(f);
  }
  std::fprintf(stderr, "MATHERR %.*s\n", static_cast<int>(function.size()), function.data());
}

double CheckedSqrt(double x) {
  // NaN and negatives both count as domain errors: -4.0 logs "sqrt" and returns 1.0.
  if (std::isnan(x) || x < 0.0) {
    LogMathError("sqrt");
    return 1.0;
  }
  return std::sqrt(x);
}

}  // namespace ravset::shell
