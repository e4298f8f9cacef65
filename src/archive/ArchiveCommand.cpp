/*
 * Interprets one archive command line. It echoes the line, matches a leading command word without
 * regard to case, parses the arguments and resolves disk paths against the options. It then calls
 * the matching CViziz operation and prints a bracketed result or " (error)". The caller's
 * unique_ptr holds the archive: OPEN replaces it, CLEAR empties it, and every other command needs
 * one open. The number returned is fixed per command and mostly independent of success;
 * CommandStatus and the optional reason tell how the command went.
 */
#include "archive/ArchiveCommand.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace ravset::archive {

namespace fs = std::filesystem;

namespace {

// OPEN refuses a path longer than this before resolving it.
constexpr size_t kHostPathMax = 260;
// IMPORT refuses a single file of 2^32 bytes or more before reading it.
constexpr uintmax_t kImportFileLimit = uintmax_t{1} << 32;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Compares only the first word.size() characters, case-insensitively through SameName, and
// requires no blank after the word.
bool StartsWithWord(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  return SameName(line.substr(0, word.size()), word);
}

// One argument of a two-argument command: "quoted" or up to the next blank.
// A missing closing quote leaves the argument absent.
bool NextArgument(std::string_view& rest, std::string& arg) {
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return false;
  if (rest.front() == '"') {
    const size_t close = rest.find('"', 1);
    if (close == std::string_view::npos) {
      rest = {};
      return false;
    }
    arg = rest.substr(1, close - 1);
    rest.remove_prefix(close + 1);
    return true;
  }
  // An unquoted argument runs up to the next space or tab, which leaves quotes inside it as they
  // are.
  size_t n = 0;
  while (n < rest.size() && !IsBlank(rest[n])) ++n;
  arg = rest.substr(0, n);
  rest.remove_prefix(n);
  return true;
}

// The argument of a one-argument command: the rest of the line, without a
// pair of surrounding quotes.
std::string WholeArgument(std::string_view rest) {
  // A quote on one side only is kept as part of the argument.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
    rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

class Printer {
 public:
  explicit Printer(const ArchiveOutput& out) : out_(out) {}
  // Each text is flushed at once, so every result line appears as soon as it is printed.
  void Text(std::string_view s) const {
    if (out_) {
      out_(s);
    } else {
      std::fwrite(s.data(), 1, s.size(), stdout);
      std::fflush(stdout);
    }
  }
  // vsnprintf returns the full length n, so the view is cut to what the buffer holds without its
  // NUL, at most 127 characters.
  void Format(const char* fmt, ...) const __attribute__((format(printf, 2, 3))) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n > 0)
      Text(std::string_view(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)));
  }

 private:
  // Held by reference, so the Printer must not outlive the options it was built from; inside
  // ArchiveCommand both live for the whole call.
  const ArchiveOutput& out_;
};

// A disk path from a command, taken from diskBase when relative, and kept
// inside diskBase when the caller asks for that.
bool ResolveDisk(const CommandOptions& opts, const std::string& arg, fs::path& out) {
  // A path with an embedded NUL could not be passed whole to the operating system, so it is
  // refused.
  if (arg.empty() || arg.find('\0') != std::string::npos) return false;
  fs::path p(arg);
  if (p.is_relative() && !opts.diskBase.empty()) p = opts.diskBase / p;
  if (opts.confineToBase) {
    std::error_code ec;
    // Both the base and the path are canonicalised, so links and ".." are resolved before the
    // comparison; weakly_canonical also accepts a target that does not exist yet.
    const fs::path base =
        fs::weakly_canonical(opts.diskBase.empty() ? fs::current_path(ec) : opts.diskBase, ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(p, ec);
    if (ec) return false;
    const fs::path rel = full.lexically_relative(base);
    // The base itself gives "." and passes, and a path outside it starts with "..". Example: base
    // /data with arg "../etc" gives rel "../etc" and is refused.
    if (rel.empty() || *rel.begin() == "..") return false;
  }
  out = std::move(p);
  return true;
}

}  // namespace

int ArchiveCommand(std::string_view line, std::unique_ptr<CViziz>& archive,
                   const CommandOptions& opts, CommandStatus* status, std::string* why) {
  if (why) why->clear();
  CommandStatus dummy;
  CommandStatus& st = status ? *status : dummy;
  const Printer print(opts.out);
  print.Text(line);
  print.Text("\n");
  line = Trim(line);

  static constexpr std::string_view kWords[] = {"OPEN", "CLEAR", "SAVE",   "IMPORT", "EXPORT",
                                                "SET",  "MKDIR", "DELETE", "RENAME"};
  std::string_view word;
  for (auto w : kWords) {
    if (StartsWithWord(line, w)) {
      word = w;
      break;
    }
  }
  // Set before the word is known, so an unrecognised line reports NotRecognised and returns 0.
  st = CommandStatus::NotRecognised;
  if (word.empty()) return 0;
  std::string_view rest = line.substr(word.size());
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);

  // fail and done set the status and pass the command's number through, so a failed command still
  // returns its number.
  auto fail = [&](int result) {
    st = CommandStatus::Failed;
    print.Text(" (error)\n");
    return result;
  };
  auto done = [&](int result) {
    st = CommandStatus::Done;
    return result;
  };

  if (word == "OPEN") {
    // The old archive is dropped first, so a failed OPEN leaves no archive open.
    archive.reset();
    const std::string path = WholeArgument(rest);
    fs::path host;
    if (path.size() > kHostPathMax || !ResolveDisk(opts, path, host)) return fail(5);
    auto opened = std::make_unique<CViziz>();
    const int r = opened->Load(host);
    // A host without an archive opens as an empty one, which a later SAVE appends to the host.
    if (r != VIZIZ_LOADED && r != VIZIZ_NO_ARCHIVE) {
      if (why) *why = opened->error;
      return fail(5);
    }
    archive = std::move(opened);
    print.Text(" (opened)\n");
    return done(5);
  }
  if (word == "CLEAR") {
    if (archive) archive->Clear();
    print.Text(" (cleared)\n");
    return done(5);
  }
  // Apart from the echoed line, nothing is printed here.
  if (!archive) {
    st = CommandStatus::NoArchive;
    return 0;
  }
  CViziz& a = *archive;

  if (word == "SAVE") {
    if (a.Save() != 0) {
      if (why) *why = a.error;
      return fail(9);
    }
    int64_t bytes = 0, items = 0;
    a.Count(bytes, items);
    print.Format(" (stored %lld bytes - %lld items)\n", static_cast<long long>(bytes),
                 static_cast<long long>(items));
    return done(9);
  }
  if (word == "DELETE") {
    // counter is reset so that the printed count covers only this command.
    a.counter = 0;
    if (!a.Delete(WholeArgument(rest))) return fail(1);
    print.Format(" (%i files deleted)\n", a.counter);
    return done(1);
  }
  if (word == "MKDIR") {
    const ArchivePath ap = SplitArchivePath(WholeArgument(rest));
    a.counter = 0;
    if (!a.MakeFolder(ap.folder, ap.name, FileTimeNow())) return fail(1);
    print.Text(" (directory created)\n");
    return done(1);
  }

  // The remaining commands take two arguments; the second is looked for only when the first was
  // found.
  std::string first, second;
  const bool haveFirst = NextArgument(rest, first);
  const bool haveSecond = haveFirst && NextArgument(rest, second);

  if (word == "IMPORT") {
    fs::path disk;
    if (!haveSecond || !ResolveDisk(opts, first, disk)) return fail(1);
    std::error_code ec;
    const auto state = fs::status(disk, ec);
    a.counter = 0;
    if (fs::is_regular_file(state)) {
      // A single file goes into the archive folder named by the second argument.
      const auto size = fs::file_size(disk, ec);
      // An error reading the size also fails the import.
      if (ec || size >= kImportFileLimit) return fail(1);
      if (!a.AddFile(second, disk, disk.filename().string())) return fail(1);
      print.Text(" (1 file added)\n");
      return done(1);
    }
    if (fs::is_directory(state)) {
      if (!a.ImportFolder(disk, second)) return fail(1);
      print.Format(" (%i files added)\n", a.counter);
      return done(1);
    }
    return fail(1);
  }
  if (word == "EXPORT") {
    fs::path folder;
    if (!haveSecond || !ResolveDisk(opts, second, folder)) return fail(2);
    a.counter = 0;
    // NotAFile returns 0 with NothingDone and prints no error; only a write failure sets why.
    switch (a.ExportFile(first, folder)) {
      case ExportResult::NotAFile:
        st = CommandStatus::NothingDone;
        return 0;
      case ExportResult::Failed:
        if (why) *why = a.error;
        return fail(2);
      case ExportResult::Written:
        break;
    }
    print.Format(" (%i files extracted)\n", a.counter);
    return done(2);
  }
  if (word == "SET") {
    // SET returns 0 when it fails and 1 when it succeeds, unlike the other commands.
    if (!haveSecond) return fail(0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(second.data());
    if (!a.SetText(first, std::span<const uint8_t>(bytes, second.size()))) return fail(0);
    print.Text(" (file rewritten)\n");
    return done(1);
  }
  // RENAME
  if (!haveSecond || !a.Rename(first, second)) return fail(1);
  print.Text(" (1 file renamed)\n");
  return done(1);
}

}  // namespace ravset::archive
