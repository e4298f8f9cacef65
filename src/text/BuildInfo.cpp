/*
 * Builds the program's version line, "program version (build yyyy_mm_dd)", from the version macro
 * and the compiler's __DATE__ text. BuildDateText turns the standard "Mmm dd yyyy" form, whose day
 * is padded with a space, into year_month_day with a zero-padded month and day. It returns empty
 * text for anything it cannot read.
 */
#include "text/BuildInfo.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "RavsetVersion.h"

namespace ravset::text {

std::string BuildDateText(std::string_view date) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Shorter text cannot hold the month, day and year at the fixed offsets 0, 4 and 7, so it yields
  // empty text.
  if (date.size() < 11) return {};
  int month = 0;
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (date.substr(0, 3) == kMonths[i]) month = static_cast<int>(i) + 1;
  if (month == 0) return {};
  std::string_view dayText = date.substr(4, 2);
  // A single-digit day arrives space-padded; the space must go or from_chars fails.
  if (dayText.front() == ' ') dayText.remove_prefix(1);
  std::string_view yearText = date.substr(7, 4);
  int day = 0, year = 0;
  auto r1 = std::from_chars(dayText.data(), dayText.data() + dayText.size(), day);
  auto r2 = std::from_chars(yearText.data(), yearText.data() + yearText.size(), year);
  // Only the day's range is checked; any year that parses is accepted.
  if (r1.ec != std::errc() || r2.ec != std::errc() || day < 1 || day > 31) return {};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%i_%02i_%02i", year, month, day);
  return buf;
}

std::string_view ProgramVersion() {
  return RAVSET2_VERSION;
}

// __DATE__ is the day this file was compiled, not the day the program was linked.
std::string ProgramBuildDate() {
  return BuildDateText(__DATE__);
}

// An unreadable build date still gives "(build )" rather than dropping the parentheses.
std::string VersionLine(std::string_view program) {
  std::string s(program);
  s += ' ';
  s += ProgramVersion();
  s += " (build ";
  s += ProgramBuildDate();
  s += ')';
  return s;
}

}  // namespace ravset::text
