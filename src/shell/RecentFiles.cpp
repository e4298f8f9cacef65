/*
 * Keeps the File menu's recent-file names, newest first and capped at kRecentMax, and turns an
 * entry into its menu caption.
 */
#include "shell/RecentFiles.h"

#include <algorithm>

namespace ravset::shell {

void RecentFiles::Set(std::vector<std::string> names) {
  // A longer list keeps only its first ten entries.
  if (names.size() > static_cast<std::size_t>(kRecentMax)) names.resize(kRecentMax);
  entries_ = std::move(names);
}

void RecentFiles::Add(const std::string& name) {
  // Only a non-empty name clears the empty placeholders, so adding "" keeps them and moves or puts
  // an empty entry on top.
  if (!name.empty())
    entries_.erase(std::remove(entries_.begin(), entries_.end(), std::string()), entries_.end());
  auto it = std::find(entries_.begin(), entries_.end(), name);
  if (it != entries_.end()) {
    // rotate moves the found name to index 0 and shifts the entries before it down by one, keeping
    // their order.
    std::rotate(entries_.begin(), it, it + 1);
    return;
  }
  entries_.insert(entries_.begin(), name);
  if (entries_.size() > static_cast<std::size_t>(kRecentMax)) entries_.resize(kRecentMax);
}

void RecentFiles::Remove(const std::string& name) {
  auto it = std::find(entries_.begin(), entries_.end(), name);
  if (it != entries_.end()) entries_.erase(it);
}

std::string RecentFiles::Caption(int index) const {
  if (index < 0 || index >= Count()) return {};
  std::string_view n = entries_[static_cast<std::size_t>(index)];
  // A backslash wins over a slash when both occur; the extension is cut at the last dot after the
  // folder, so index 2 of "C:\cfg\car.ign" gives "2 car".
  std::size_t cut = n.rfind('\\');
  if (cut == std::string_view::npos) cut = n.rfind('/');
  if (cut != std::string_view::npos) n.remove_prefix(cut + 1);
  const std::size_t dot = n.rfind('.');
  if (dot != std::string_view::npos) n = n.substr(0, dot);
  return std::to_string(index) + " " + std::string(n);
}

}  // namespace ravset::shell
