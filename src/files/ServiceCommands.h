// The service commands "Save All New" and "Compare All New": one settings file
// per motorbike code, and a line-by-line comparison with an older set.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/IgnWriter.h"
#include "settings/Defaults.h"
#include "settings/SettingsImage.h"

namespace ravset::files {

inline constexpr int SERVICE_FIRST_CODE = 0;
inline constexpr int SERVICE_LAST_CODE = 43;

// File name from a motorbike list text: runs of spaces become one (leading
// and trailing ones go), and a digit after a run of two or more spaces is put
// in brackets to the end: "A  12" -> "A (12)". A '/' would name a folder, so
// it becomes '_'.
std::string ServiceFileName(std::string_view text);

// The text of the motorbike list item carrying a code, "" when none does.
using ModelTextFn = std::function<std::string(int code)>;

struct SaveAllNewResult {
  std::vector<std::string> written;  // paths, in the order written
  std::vector<std::string> failed;   // paths that could not be written
};

// For every code 0..43: a zero image with the code, defaults of all groups,
// value rules, written to newDir/<name>.ign. newDir is created. The caller
// restores its own image and page afterwards (this works on a local image).
SaveAllNewResult SaveAllNew(const std::string& newDir, const ModelTextFn& modelText,
                            const IgnWriteInfo& info);

// The report text comparing oldDir/<name>.ign with newDir/<name>.ign for
// every code, as written to newDir/compare_all_new.txt.
std::string CompareAllNewReport(const std::string& oldDir, const std::string& newDir,
                                const ModelTextFn& modelText);
// Writes the report; false when the report file cannot be written.
bool CompareAllNew(const std::string& oldDir, const std::string& newDir,
                   const ModelTextFn& modelText, std::string* reportPath = nullptr);

// Compares two texts as the report does (lines of at most 299 bytes, at most
// 3000 lines each) and returns the report lines for them.
std::string CompareLines(std::string_view oldText, std::string_view newText);

}  // namespace ravset::files
