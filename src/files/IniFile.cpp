/*
 * Keeps an INI file as an ordered list of sections, each an ordered list of key=value entries and
 * comment lines, plus the comment lines before the first section, so that Text writes back what
 * Parse read along with the program's changes. Load fills it through the bounded reader and
 * remembers a file that exists but could not be read; Save then keeps that file as "<path>.bad"
 * before the safe write replaces it. Section and key names match with ASCII case folding, and Get
 * and Set act on the first matching key.
 */
#include "files/IniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files/SafeFile.h"

namespace ravset::files {

namespace {
// Only A-Z are folded to lower case; every other byte, including letters outside ASCII, must match
// exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}
// Copies the file to "<path>.bad"; moves it there when it cannot be read.
bool KeepAsBad(const std::string& path) {
  const std::string bad = path + ".bad";
  UniqueFd in;
  if (OpenForReading(path, in) == ReadStatus::Ok) {
    SafeWriter out;
    bool ok = out.Begin(bad).ok();
    char buf[65536];
    // A read interrupted by a signal is retried; any other read error ends the copy, and a return
    // of 0 means the whole file was copied.
    for (ssize_t n; ok && (n = ::read(in.get(), buf, sizeof buf)) != 0;) {
      if (n < 0) {
        ok = errno == EINTR;
        continue;
      }
      ok = out.Write(buf, std::size_t(n));
    }
    if (ok && out.Commit()) return true;
  }
  // When the copy could not be made, the file itself is renamed to "<path>.bad", but only if the
  // path is a regular file (lstat, so a link is not moved). A failed copy's temporary file is
  // dropped by the SafeWriter's destructor, and an existing "<path>.bad" is replaced either way.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::rename(path.c_str(), bad.c_str()) == 0;
}

}  // namespace

void IniFile::Parse(std::string_view text) {
  sections_.clear();
  preamble_.clear();
  // current points into sections_ and is reassigned right after each push_back, so it never
  // outlives a reallocation of the vector.
  Section* current = nullptr;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    if (line.front() == ';' || line.front() == '#') {
      // The user's notes stay where they were written.
      const std::string note(line.substr(0, INI_MAX_VALUE));
      // A comment goes into the current section's entries, so Text writes it back in the same
      // place; before any section it goes to preamble_. Like values, it is cut to INI_MAX_VALUE.
      if (current)
        current->entries.push_back(Entry{{}, note, true});
      else
        preamble_.push_back(note);
      continue;
    }
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      // A '[' line without ']' is dropped, and the keys that follow it stay in the section before
      // it.
      if (close == std::string_view::npos) continue;
      const std::string_view name = Trim(line.substr(1, close - 1));
      // A repeated section name continues the first section of that name: "[A] x=1 [B] [a] y=2"
      // gives A with both x and y.
      current = Find(name);
      if (!current) {
        sections_.push_back(Section{std::string(name), {}});
        current = &sections_.back();
      }
      continue;
    }
    const std::size_t eq = line.find('=');
    // Key lines before any section and lines without '=' are dropped; the first '=' splits, so
    // "a=b=c" gives key "a" and value "b=c".
    if (!current || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    // The value is kept as written: file names may begin or end with blanks.
    std::string_view value = line.substr(eq + 1);
    if (value.size() > INI_MAX_VALUE) value = value.substr(0, INI_MAX_VALUE);
    bool found = false;
    for (auto& e : current->entries) {
      if (!e.comment && SameName(e.key, key)) {  // the first of repeated keys wins
        found = true;
        break;
      }
    }
    if (!found) current->entries.push_back(Entry{std::string(key), std::string(value), false});
  }
}

bool IniFile::Load(const std::string& path) {
  sections_.clear();
  preamble_.clear();
  unreadable_.clear();
  std::string text;
  // A too large, non-regular or unreadable file fails here. lstat then tells whether anything
  // exists at the path, and only an existing one is marked for Save to keep, so a missing file is
  // simply created later.
  if (!ReadWholeFile(path, INI_MAX_FILE, text)) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) unreadable_ = path;
    return false;
  }
  Parse(text);
  return true;
}

std::string IniFile::Text() const {
  std::string out;
  // Lines end with LF only, every section is followed by an empty line, and a comment is written
  // as its whole text without '='.
  for (const std::string& note : preamble_) {
    out += note;
    out += '\n';
  }
  for (const auto& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\n";
    for (const auto& e : s.entries) {
      if (!e.comment) {
        out += e.key;
        out += '=';
      }
      out += e.value;
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

bool IniFile::Save(const std::string& path) {
  // The user's file could not be read, so our keys would be all that is left
  // of it: keep the old one beside the new.
  if (!unreadable_.empty() && unreadable_ == path) {
    // unreadable_ stays set when keeping fails, so every later Save to that path refuses again
    // instead of overwriting the file.
    if (!KeepAsBad(path)) return false;
    unreadable_.clear();
  }
  return WriteFileSafely(path, Text());
}

IniFile::Section* IniFile::Find(std::string_view section) {
  for (auto& s : sections_)
    if (SameName(s.name, section)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
  for (const auto& s : sections_)
    if (SameName(s.name, section)) return &s;
  return nullptr;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return std::nullopt;
  for (const auto& e : s->entries)
    if (!e.comment && SameName(e.key, key)) return e.value;
  return std::nullopt;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Values are single lines; a line break would start a new key.
  std::string v(value.substr(0, INI_MAX_VALUE));
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  Section* s = Find(section);
  if (!s) {
    // A new section goes to the end of the file, and a new key goes to the end of its section,
    // after any comments in it.
    sections_.push_back(Section{std::string(section), {}});
    s = &sections_.back();
  }
  for (auto& e : s->entries) {
    if (!e.comment && SameName(e.key, key)) {
      e.value = std::move(v);
      return;
    }
  }
  s->entries.push_back(Entry{std::string(key), std::move(v), false});
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  auto v = Get(section, key);
  return v ? *v : std::string(def);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
  auto v = Get(section, key);
  if (!v) return def;
  const std::string_view t = Trim(*v);
  // Blanks around the number and a sign are allowed. More than 12 characters cannot be an int (the
  // longest, "-2147483648", has 11), so such values give def without parsing; so do "" and
  // "12abc".
  if (t.empty() || t.size() > 12) return def;
  const std::string s(t);
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < INT_MIN || n > INT_MAX) return def;
  return int(n);
}

void IniFile::Remove(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return;
  // Removes every entry with that key, keeps the comments, and leaves the section in place even
  // when it becomes empty.
  std::erase_if(s->entries, [&](const Entry& e) { return !e.comment && SameName(e.key, key); });
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  Set(section, key, std::to_string(value));
}

}  // namespace ravset::files
