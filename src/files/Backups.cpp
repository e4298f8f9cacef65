/*
 * Stores one settings file per programming in a backup folder. Each name is built from the given
 * time, a sanitised unit serial and, within one second, a sequence number. BackupFileName and
 * ParseBackupFileName mirror each other. ListBackups keeps only names the parser accepts and sorts
 * them newest first, and PruneBackups relies on that order to keep each serial's newest files.
 * WriteBackup takes the first free name, writes the file, and prunes only after a successful
 * write.
 */
#include "files/Backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>

namespace ravset::files {

namespace {

constexpr std::size_t kMaxSerial = 40;
constexpr std::size_t kStampLen = 17;  // "2026-12-13_004512"

bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool SerialChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// What a sanitised serial may contain.
bool NameChar(char c) {
  return SerialChar(c) || c == '_';
}

bool Newer(const BackupEntry& a, const BackupEntry& b) {
  // The stamp has fixed-width, zero-padded fields from year down to second, so string comparison
  // orders by time. Ties fall to the higher sequence, then to the serial.
  return std::tie(a.stamp, a.sequence, a.serial) > std::tie(b.stamp, b.sequence, b.serial);
}

}  // namespace

std::string BackupFolder(const std::string& dataFolder) {
  return dataFolder + kBackupFolderName;
}

std::string BackupSerial(std::string_view serial) {
  std::string s;
  // The cut to 40 characters happens before the replacement. For example, "A/B 7" gives "A_B_7".
  for (char c : serial.substr(0, kMaxSerial)) s += SerialChar(c) ? c : '_';
  return s.empty() ? std::string("noSN") : s;
}

std::string BackupFileName(const std::tm& when, std::string_view serial, int sequence) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d%02d", when.tm_year + 1900,
                when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  std::string name = std::string(stamp) + "_" + BackupSerial(serial);
  // Sequence 1 carries no suffix, so the first file of a second has the plain name.
  if (sequence > 1) name += "~" + std::to_string(sequence);
  return name + ".ign";
}

bool ParseBackupFileName(std::string_view name, BackupEntry& out) {
  // The shortest valid name has 23 characters: a 17-character stamp, '_', a one-character serial
  // and ".ign". Month, day and time values are not range-checked.
  if (name.size() < kStampLen + 6 || name.substr(name.size() - 4) != ".ign") return false;
  const std::string_view st = name.substr(0, kStampLen);
  if (!Digits(st.substr(0, 4)) || st[4] != '-' || !Digits(st.substr(5, 2)) || st[7] != '-' ||
      !Digits(st.substr(8, 2)) || st[10] != '_' || !Digits(st.substr(11, 6)) ||
      name[kStampLen] != '_')
    return false;
  std::string_view rest = name.substr(kStampLen + 1, name.size() - kStampLen - 5);
  int sequence = 1;
  // NameChar excludes '~', so the first '~' must begin the sequence; a '~' with nothing after it
  // fails Digits.
  if (const std::size_t tilde = rest.find('~'); tilde != std::string_view::npos) {
    const std::string_view n = rest.substr(tilde + 1);
    // Only the writer's own spelling: no "~1", no leading zero.
    if (!Digits(n) || n.size() > 6 || n[0] == '0') return false;
    sequence = std::stoi(std::string(n));
    if (sequence < 2) return false;
    rest = rest.substr(0, tilde);
  }
  if (rest.empty() || rest.size() > kMaxSerial || !std::all_of(rest.begin(), rest.end(), NameChar))
    return false;
  // Rebuilds the stamp as the date, a space and the colon-separated time, which keeps the name's
  // sort order.
  out.stamp = std::string(st.substr(0, 10)) + " " + std::string(st.substr(11, 2)) + ":" +
              std::string(st.substr(13, 2)) + ":" + std::string(st.substr(15, 2));
  out.serial = std::string(rest);
  out.sequence = sequence;
  return true;
}

std::vector<BackupEntry> ListBackups(const std::string& folder) {
  std::vector<BackupEntry> list;
  // Open and iteration errors end the loop quietly, returning whatever was found so far. An empty
  // folder name lists the current directory.
  std::error_code ec;
  // increment(ec), not ++: a folder that fails half way must not throw out of a programming.
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    BackupEntry b;
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc) || !ParseBackupFileName(it->path().filename().string(), b))
      continue;
    b.path = it->path().string();
    list.push_back(std::move(b));
  }
  std::sort(list.begin(), list.end(), Newer);
  return list;
}

int PruneBackups(const std::string& folder, std::string_view serial, int keep) {
  // Keep values of 0 or below keep one file; values above kBackupsKeptMax are lowered to it.
  keep = std::clamp(keep, 1, kBackupsKeptMax);
  const std::string unit = BackupSerial(serial);
  int kept = 0, removed = 0;
  for (const BackupEntry& b : ListBackups(folder)) {
    // Compared in sanitised form, as the names store it, so serials that sanitise alike share one
    // count.
    if (b.serial != unit) continue;
    if (++kept <= keep) continue;
    std::error_code ec;
    // A file that cannot be removed is not counted.
    if (std::filesystem::remove(b.path, ec)) ++removed;
  }
  return removed;
}

std::string WriteBackup(const std::string& folder, const settings::SettingsImage& image,
                        const IgnWriteInfo& info, std::string_view serial, const std::tm& when,
                        int keep) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // A second programming within the same second gets the next number, never the same name.
  std::string path;
  for (int sequence = 1; path.empty() && sequence < 1000; ++sequence) {
    std::string name = folder + BackupFileName(when, serial, sequence);
    struct stat st {};
    // lstat does not follow links, so even a dangling link occupies the name. Up to 999 names are
    // tried.
    if (::lstat(name.c_str(), &st) != 0) path = std::move(name);
  }
  // With no free name or a failed write, the result is empty and nothing is pruned.
  if (path.empty() || !WriteIgnFile(path, image, info)) return {};
  PruneBackups(folder, serial, keep);
  return path;
}

}  // namespace ravset::files
