/*
 * Finds the next quick-save number for a file and builds its name. The file's folder is listed,
 * and siblings made of the file's stem, anything, then its extension are scanned for the number
 * after their last '_'; the highest plus one is inserted before the extension. For "road.ign"
 * beside "road_001.ign" and "road_007.ign" the result is "road_008.ign"; the stem test also admits
 * names such as "roads_010.ign".
 */
#include "files/QuickSave.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ravset::files {

namespace {

// Where the extension starts in a path: the last '.' after the last '/', npos when none.
std::size_t ExtensionStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A '.' inside a folder name does not count: "v1.2/road" has no extension.
  if (dot == std::string_view::npos) return dot;
  if (slash != std::string_view::npos && dot < slash) return std::string_view::npos;
  return dot;
}

constexpr int kMaxVersion = 99999999;

}  // namespace

int VersionNumberOf(std::string_view name) {
  const std::size_t us = name.rfind('_');
  if (us == std::string_view::npos) return 0;
  std::string_view rest = name.substr(us + 1);
  while (!rest.empty() && rest.front() == '0') rest.remove_prefix(1);
  int n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Capping at kMaxVersion keeps n * 10 and the caller's +1 within int.
    if (n > kMaxVersion) return kMaxVersion;
  }
  return n;
}

int NextVersionNumber(std::string_view currentName, const std::vector<std::string>& siblings) {
  const std::size_t dot = ExtensionStart(currentName);
  if (dot == std::string_view::npos) return 1;
  const std::string_view stem = currentName.substr(0, dot);
  const std::string_view ext = currentName.substr(dot);
  int highest = 0;
  for (const std::string& s : siblings) {
    // The pattern stem*ext: the stem and the extension must not overlap.
    if (s.size() < stem.size() + ext.size()) continue;
    if (s.compare(0, stem.size(), stem) != 0) continue;
    if (s.compare(s.size() - ext.size(), ext.size(), ext) != 0) continue;
    const int v = VersionNumberOf(s);
    if (v > highest) highest = v;
  }
  return highest + 1;
}

std::string VersionFileName(const std::string& current, int n) {
  const std::size_t dot = ExtensionStart(current);
  if (dot == std::string::npos) return {};
  char num[16];
  // %03i pads to at least three digits, so 8 gives "_008" and 1234 gives "_1234".
  std::snprintf(num, sizeof num, "_%03i", n);
  return current.substr(0, dot) + num + current.substr(dot);
}

std::string NextVersionFile(const std::string& current) {
  namespace fs = std::filesystem;
  const fs::path p(current);
  const std::string name = p.filename().string();
  if (ExtensionStart(name) == std::string::npos) return {};
  std::vector<std::string> siblings;
  std::error_code ec;
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  // A listing error ends the loop with the names gathered so far; with no matching names the
  // number is 1.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    siblings.push_back(it->path().filename().string());
  return VersionFileName(current, NextVersionNumber(name, siblings));
}

}  // namespace ravset::files
