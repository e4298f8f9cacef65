// The recent-files list of the File menu: up to ten names, entry 0 being the
// current file (or empty).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravset::shell {

inline constexpr int kRecentMax = 10;

class RecentFiles {
 public:
  void Set(std::vector<std::string> names);
  // A non-empty name first drops the empty entries; a known name moves to the
  // top, a new one is put on top and the tenth entry falls off.
  void Add(const std::string& name);
  // Takes out the first entry equal to the name.
  void Remove(const std::string& name);

  const std::vector<std::string>& Entries() const { return entries_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // "%i %s": the index and the name without folder and extension.
  std::string Caption(int index) const;

 private:
  std::vector<std::string> entries_;
};

}  // namespace ravset::shell
