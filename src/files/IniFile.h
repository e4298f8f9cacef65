// A small INI file: "[section]" lines and plain "key=value" lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravset::files {

// Longest value kept; longer text values are cut.
inline constexpr std::size_t INI_MAX_VALUE = 8190;
// Larger INI files are not read.
inline constexpr std::size_t INI_MAX_FILE = 1024 * 1024;

class IniFile {
 public:
  // Parses INI text. Section and key names compare without regard to case;
  // comment lines (";" or "#") are kept in their place and written back; other
  // lines that are neither a section nor a key=value pair are ignored.
  void Parse(std::string_view text);
  // Reads the file; a missing, unreadable or oversized file leaves it empty.
  bool Load(const std::string& path);
  std::string Text() const;
  // Writes the file safely (temporary file, then rename). A file that exists
  // but could not be loaded is first kept as "<path>.bad"; when that fails,
  // it is not overwritten and false is returned.
  bool Save(const std::string& path);

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  void Set(std::string_view section, std::string_view key, std::string_view value);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // A value that is not a whole decimal number gives the default.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Set(section, key, value);
  }
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void Remove(std::string_view section, std::string_view key);

 private:
  struct Entry {
    std::string key, value;  // a comment: no key, the line as the value
    bool comment = false;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* Find(std::string_view section);
  const Section* Find(std::string_view section) const;
  std::vector<Section> sections_;
  std::vector<std::string> preamble_;  // comment lines before the first section
  std::string unreadable_;             // a file Load found but could not read
};

}  // namespace ravset::files
