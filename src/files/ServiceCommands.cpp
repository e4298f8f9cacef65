/*
 * Produces reference .ign files for every service model code and compares them with an older set.
 * SaveAllNew builds each file from a fresh image holding only the model code, then passes it
 * through defaults and value rules, and names it from the model's text through ServiceFileName.
 * CompareAllNewReport reads the same names from both folders, and CompareLines lists the lines
 * that differ. CompareAllNew writes that report to compare_all_new.txt in the new folder.
 */
#include "files/ServiceCommands.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/SafeFile.h"
#include "settings/ValueRules.h"

namespace ravset::files {

using namespace settings;

namespace {
constexpr std::size_t kLineBytes = 299;  // a line buffer of 300 with its NUL
constexpr std::size_t kMaxLines = 3000;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::vector<std::string> SplitLines(std::string_view t) {
  std::vector<std::string> lines;
  // One line over kMaxLines is kept so that CompareLines can tell the text went on beyond the
  // limit.
  while (!t.empty() && lines.size() < kMaxLines + 1) {
    std::size_t nl = t.find('\n');
    std::string_view line = t.substr(0, nl);
    const std::size_t used = nl == std::string_view::npos ? t.size() : nl + 1;
    // A 650-byte line becomes pieces of 299, 299 and 52 bytes; a CR is removed only from the piece
    // that reaches the line's end.
    if (line.size() > kLineBytes) {
      // An over-long line is taken in pieces, as a fixed line buffer does.
      lines.emplace_back(line.substr(0, kLineBytes));
      t.remove_prefix(kLineBytes);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    t.remove_prefix(used);
  }
  return lines;
}
}  // namespace

std::string ServiceFileName(std::string_view text) {
  std::string out;
  int brackets = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      std::size_t run = 0;
      while (i < text.size() && text[i] == ' ') {
        ++run;
        ++i;
      }
      if (out.empty() || i >= text.size()) continue;  // leading or trailing
      out += ' ';
      // Two or more blanks before a digit open a bracket, which is closed at the end of the name:
      // "RX  250 Sport" becomes "RX (250 Sport)", while leading and trailing blanks are dropped.
      if (run >= 2 && IsDigit(text[i])) {
        out += '(';
        ++brackets;
      }
      continue;
    }
    const char c = text[i++];
    // '/' and NUL cannot stand in a file name and become '_'.
    out += (c == '/' || c == '\0') ? '_' : c;
  }
  out.append(std::size_t(brackets), ')');
  return out;
}

SaveAllNewResult SaveAllNew(const std::string& newDir, const ModelTextFn& modelText,
                            const IgnWriteInfo& info) {
  SaveAllNewResult res;
  std::error_code ec;
  // A folder that cannot be created is not reported here; each write then fails, and its path
  // lands in failed.
  std::filesystem::create_directories(newDir, ec);
  for (int code = SERVICE_FIRST_CODE; code <= SERVICE_LAST_CODE; ++code) {
    SettingsImage im;
    // Each model starts from an empty image, with its code stored before the defaults and value
    // rules are applied to that image.
    im.setB(AdrbBike, code);
    DefaultsContext ctx;
    ResetToDefaults(im, -1, ctx);
    ApplyValueRules(im);
    const std::string path = JoinPath(newDir, ServiceFileName(modelText(code)) + ".ign");
    if (WriteIgnFile(path, im, info)) {
      res.written.push_back(path);
    } else {
      res.failed.push_back(path);
    }
  }
  return res;
}

std::string CompareLines(std::string_view oldText, std::string_view newText) {
  const auto a = SplitLines(oldText);
  const auto b = SplitLines(newText);
  std::string out;
  // Only lines present in both texts are compared; lines beyond the end of the shorter text are
  // not listed.
  const std::size_t n = std::min({a.size(), b.size(), kMaxLines});
  for (std::size_t i = 0; i < n; ++i) {
    // Lines starting with "EXE" on either side are skipped, even when they differ.
    if (a[i] == b[i] || a[i].rfind("EXE", 0) == 0 || b[i].rfind("EXE", 0) == 0) continue;
    std::string masked = a[i];
    const std::size_t m = std::min(masked.size(), b[i].size());
    for (std::size_t j = 0; j < m; ++j)
      if (masked[j] == b[i][j]) masked[j] = ' ';
    out += "....line:" + std::to_string(i + 1) + "\n";
    out += masked + "\n";
    out += b[i] + "\n";
  }
  if (a.size() > kMaxLines || b.size() > kMaxLines)
    out += "....lines after " + std::to_string(kMaxLines) + " not compared\n";
  return out;
}

std::string CompareAllNewReport(const std::string& oldDir, const std::string& newDir,
                                const ModelTextFn& modelText) {
  std::string out;
  for (int code = SERVICE_FIRST_CODE; code <= SERVICE_LAST_CODE; ++code) {
    const std::string item = modelText(code);
    const std::string name = ServiceFileName(item) + ".ign";
    out += "------------------------------------------------------   " + item + "\n";
    std::string oldText, newText;
    // Each side may be up to 16 MiB. When the old file cannot be read, the new one is not tried,
    // and the model gets only its message line.
    if (!ReadWholeFile(JoinPath(oldDir, name), 16u * 1024u * 1024u, oldText)) {
      out += "!!!!!!!!!soubor \"old\" se nepodarilo otevrit \n";
      continue;
    }
    if (!ReadWholeFile(JoinPath(newDir, name), 16u * 1024u * 1024u, newText)) {
      out += "!!!!!!!!!soubor \"akt\" se nepodarilo otevrit !!!!!!!!!!!!!!\n";
      continue;
    }
    out += CompareLines(oldText, newText);
  }
  return out;
}

bool CompareAllNew(const std::string& oldDir, const std::string& newDir,
                   const ModelTextFn& modelText, std::string* reportPath) {
  std::error_code ec;
  std::filesystem::create_directories(newDir, ec);
  const std::string path = JoinPath(newDir, "compare_all_new.txt");
  // reportPath gets the path before the write, so it is set even when the result is false.
  if (reportPath) *reportPath = path;
  return WriteFileSafely(path, CompareAllNewReport(oldDir, newDir, modelText));
}

}  // namespace ravset::files
