// Settings file commands: convert, image, fields, diff, defaults.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "files/AppSettings.h"
#include "files/IgnReader.h"
#include "files/IgnWriter.h"
#include "files/SafeFile.h"
#include "settings/Defaults.h"
#include "settings/FieldCatalog.h"
#include "settings/ValueRules.h"
#include "text/Messages.h"

namespace ravset::cli {
namespace {

using namespace ravset::settings;
using namespace ravset::files;

// Usage errors and refused settings files share exit status 2, so a caller cannot tell the two
// apart by status alone.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 2;

// The image as the program holds it before any file is opened.
SettingsImage StartImage(int model = 7) {
  // The model code is written before ResetToDefaults so the reset runs with that model already in
  // place; the value rules run last, on the reset image.
  SettingsImage im;
  im.setB(AdrbBike, model);
  DefaultsContext ctx;
  ResetToDefaults(im, -1, ctx);
  ApplyValueRules(im);
  return im;
}

// The words after a sub-command: the --service switch, positional file names, and whether any
// unknown option was seen.
struct Flags {
  bool service = false;
  std::vector<std::string> files;
  bool bad = false;
};

// An unknown "--" word is reported but parsing goes on, so every bad option is named before the
// caller prints its usage line. A lone "-" or a "-x" word is taken as a file name.
Flags ParseFlags(std::span<const std::string> args) {
  Flags f;
  for (const auto& a : args) {
    if (a == "--service") {
      f.service = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      std::fprintf(stderr, "ravset2-cli: unknown option '%s'\n", a.c_str());
      f.bad = true;
    } else {
      f.files.push_back(a);
    }
  }
  return f;
}

// Loads a settings file as the Open command does. Returns 0, or the exit
// status after telling stderr what went wrong.
int LoadForCli(const std::string& path, bool service, SettingsImage& im) {
  // Each load starts from the same start image (model 7), whatever the image held before.
  im = StartImage();
  std::vector<int> shown;
  IgnReadOptions opts;
  opts.serviceMode = service;
  // Messages are collected rather than printed, so the unmatched-version message can be held back
  // and printed once, next to the version number.
  opts.showMessage = [&](int m) { shown.push_back(m); };
  std::string text;
  // Only an Ok read goes on to parsing; every other read status ends the load with exit status 1.
  switch (const ReadStatus st = ReadFileBounded(path, IGN_MAX_FILE, text)) {
    case ReadStatus::TooLarge:
      std::fprintf(stderr, "ravset2-cli: %s: larger than 10 MiB, not a settings file\n",
                   path.c_str());
      return kExitFailed;
    case ReadStatus::CannotOpen:
    case ReadStatus::NotRegular:
      std::fprintf(stderr, "ravset2-cli: %s: %s\n", path.c_str(), ReadStatusText(st));
      return kExitFailed;
    case ReadStatus::Ok:
      break;
  }
  const IgnLoadResult r = LoadIgnText(im, text, -1, opts);
  for (int m : shown) {
    if (m == MSG_UNMATCHED_VERSION) continue;  // told below with the version
    std::fprintf(stderr, "%.*s\n", int(text::MessageText(m, 0).size()),
                 text::MessageText(m, 0).data());
  }
  // The collected messages are printed before this check, so a file without the key still shows
  // them.
  if (!r.read.keyFound) {
    std::fprintf(stderr, "ravset2-cli: %s: not a settings file (no VELMOTRA_KEY)\n", path.c_str());
    return kExitFailed;
  }
  // A negative refusedVersion means no version was refused. A refused version that is not classed
  // as Refused gets a hint that --service may read it. The result is status 2.
  if (r.read.refusedVersion >= 0) {
    const auto t = text::MessageText(MSG_UNMATCHED_VERSION, 0);
    std::fprintf(stderr, "%.*s\n", int(t.size()), t.data());
    std::fprintf(stderr, "ravset2-cli: %s: version %d is not read%s\n", path.c_str(),
                 r.read.refusedVersion,
                 ClassifyIgnVersion(r.read.refusedVersion) != IgnVersionClass::Refused
                     ? " (a related unit family: use --service)"
                     : "");
    return kExitRefused;
  }
  return 0;
}

int Write(const std::string& path, const SettingsImage& im) {
  // Any write failure gives status 1, with the reason from SaveErrorText.
  if (const SaveResult r = WriteIgnFile(path, im, DefaultWriteInfo()); !r) {
    std::fprintf(stderr, "ravset2-cli: %s: %s\n", path.c_str(), SaveErrorText(r).c_str());
    return kExitFailed;
  }
  return 0;
}

int RunConvert(std::span<const std::string> args, const Options&) {
  const Flags f = ParseFlags(args);
  if (f.bad || f.files.size() != 2) {
    std::fprintf(stderr, "usage: ravset2-cli convert [--service] IN.ign OUT.ign\n");
    return kExitUsage;
  }
  SettingsImage im;
  if (int rc = LoadForCli(f.files[0], f.service, im)) return rc;
  return Write(f.files[1], im);
}

int RunImage(std::span<const std::string> args, const Options&) {
  const Flags f = ParseFlags(args);
  if (f.bad || f.files.size() != 1) {
    std::fprintf(stderr, "usage: ravset2-cli image [--service] IN.ign\n");
    return kExitUsage;
  }
  SettingsImage im;
  if (int rc = LoadForCli(f.files[0], f.service, im)) return rc;
  // Prints the image as the last-settings text, as is, with no newline added.
  const std::string t = LastSettingsText(im);
  std::fwrite(t.data(), 1, t.size(), stdout);
  return 0;
}

// Label of element e of a field: its file keyword with the line and value
// position, or its descriptive name when the file does not carry it.
std::string Label(const FieldDef& f, int e) {
  // For a field the file does not carry, an element gets "name[e]" when the field has more than
  // one element, else just the name. A carried field gets "KEYWORD(line.position)".
  if (!f.inFile()) {
    return f.count > 1 ? std::string(f.name) + "[" + std::to_string(e) + "]" : f.name;
  }
  return std::string(f.keyword) + "(" + std::to_string(f.elementLine(e)) + "." +
         std::to_string(f.elementPosition(e)) + ")";
}

// A value as the pages show it; lobe bytes add their flags.
std::string Shown(const SettingsImage& im, const FieldDef& f, int e) {
  std::string s = std::to_string(PageValue(im, f, e));
  if (f.encoding == Encoding::Lobe) {
    // A lobe byte is decoded together with the sync-method byte, so the same stored byte can show
    // different flags under another sync method.
    const Lobe l = DecodeLobe(im.b(f.elementOffset(e)), im.b(AdrbSyncMethod));
    if (l.secondEdge) s += "+edge";
    if (l.secondPickup) s += "+pickup2";
  }
  return s;
}

int RunFields(std::span<const std::string> args, const Options&) {
  const Flags f = ParseFlags(args);
  if (f.bad || f.files.size() != 1) {
    std::fprintf(stderr, "usage: ravset2-cli fields [--service] IN.ign\n");
    return kExitUsage;
  }
  SettingsImage im;
  if (int rc = LoadForCli(f.files[0], f.service, im)) return rc;
  for (const FieldDef& fd : kFields) {
    std::string line = Label(fd, 0);
    // Labels are padded to 28 columns but never cut, so a longer label pushes the offset column
    // right.
    if (line.size() < 28) line.append(28 - line.size(), ' ');
    char off[16];
    std::snprintf(off, sizeof off, "%5d ", fd.offset);
    line += off;
    for (int e = 0; e < fd.count; ++e) {
      line += ' ';
      line += Shown(im, fd, e);
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

int RunDiff(std::span<const std::string> args, const Options&) {
  const Flags f = ParseFlags(args);
  if (f.bad || f.files.size() != 2) {
    std::fprintf(stderr, "usage: ravset2-cli diff [--service] A.ign B.ign\n");
    return kExitUsage;
  }
  SettingsImage a, b;
  // 1 means "different" here, so every failure is 2.
  if (LoadForCli(f.files[0], f.service, a) != 0) return kExitUsage;
  if (LoadForCli(f.files[1], f.service, b) != 0) return kExitUsage;
  int differences = 0;
  // Marks every byte covered by some field element, so the second pass reports only bytes no field
  // names, as "reserved".
  std::vector<bool> named(RS_LEN_EXE, false);
  for (const FieldDef& fd : kFields) {
    for (int e = 0; e < fd.count; ++e) {
      const int off = fd.elementOffset(e);
      for (int i = 0; i < fd.width(); ++i) named[off + i] = true;
      bool differs = false;
      // All bytes of an element are compared, and a mismatch in any of them gives one line for the
      // whole element.
      for (int i = 0; i < fd.width(); ++i) differs |= a.b(off + i) != b.b(off + i);
      if (!differs) continue;
      ++differences;
      std::printf("%s %d: %s -> %s\n", Label(fd, e).c_str(), off, Shown(a, fd, e).c_str(),
                  Shown(b, fd, e).c_str());
    }
  }
  for (int off = 0; off < RS_LEN_EXE; ++off) {
    if (named[off] || a.b(off) == b.b(off)) continue;
    ++differences;
    std::printf("reserved %d: %u -> %u\n", off, unsigned(a.b(off)), unsigned(b.b(off)));
  }
  // Counts both field and reserved differences, so a single differing reserved byte already gives
  // 1.
  return differences ? 1 : 0;
}

int RunDefaults(std::span<const std::string> args, const Options&) {
  int model = 7;
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    // A "--model" given as the last word has no value and falls to the usage branch below. Any
    // other "--" word, or a second output name, also ends in usage.
    if (a == "--model" && i + 1 < args.size()) {
      value = args[++i];
    } else if (a.rfind("--model=", 0) == 0) {
      value = a.substr(8);
    } else if (a.rfind("--", 0) == 0 || !out.empty()) {
      std::fprintf(stderr, "usage: ravset2-cli defaults [--model CODE] OUT.ign\n");
      return kExitUsage;
    } else {
      out = a;
      continue;
    }
    char* end = nullptr;
    // The value must be all digits in 0..255. strtol skips leading blanks, so " 7" is taken, while
    // "7x" or an empty "--model=" is rejected.
    const long v = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || v < 0 || v > 255) {
      std::fprintf(stderr, "ravset2-cli: --model needs a model code 0..255, not '%s'\n",
                   value.c_str());
      return kExitUsage;
    }
    model = int(v);
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: ravset2-cli defaults [--model CODE] OUT.ign\n");
    return kExitUsage;
  }
  // Without --model the output uses model 7, the same code StartImage uses by default.
  return Write(out, StartImage(model));
}

// clang-format off
const Registrar kConvert{{"convert", "convert [--service] IN.ign OUT.ign   load a settings file as Open does and write it as version 105", &RunConvert}};
// Each registrar adds its command to the list main() reads, and its usage line is what
// "ravset2-cli help" shows.
const Registrar kImage{{"image", "image [--service] IN.ign   print the loaded image as 1050 numbers (last-settings text)", &RunImage}};
const Registrar kFieldsCmd{{"fields", "fields [--service] IN.ign   every field: file keyword (line.position) or name, offset, value", &RunFields}};
const Registrar kDiff{{"diff", "diff [--service] A.ign B.ign   the fields that differ; exit 0 equal, 1 different, 2 error", &RunDiff}};
const Registrar kDefaults{{"defaults", "defaults [--model CODE] OUT.ign   default settings of all groups for a model code (7)", &RunDefaults}};
// clang-format on

}  // namespace
}  // namespace ravset::cli
