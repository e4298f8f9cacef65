// Arbitrary command text against a small archive in a scratch folder. Disk
// paths are confined to that folder, and after every input the folder around
// it must still hold nothing but the scratch folder.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ScratchFolder.h"
#include "archive/ArchiveCommand.h"

namespace fs = std::filesystem;
using namespace ravset::archive;

namespace {

const fs::path& Outer() {
  static const fs::path folder = MakeScratchFolder("fuzz-archive-commands-");
  return folder;
}

void WriteFile(const fs::path& p, std::string_view text) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// host.bin with a small archive, src/ to import from, out/ to export to.
void MakeScratch(const fs::path& jail) {
  std::error_code ec;
  fs::remove_all(jail, ec);
  fs::create_directories(jail / "src" / "sub");
  fs::create_directory(jail / "out");
  WriteFile(jail / "src" / "a.txt", "short");
  WriteFile(jail / "src" / "sub" / "b.ign", std::string(300, 'b'));
  WriteFile(jail / "host.bin", "program bytes");
  CViziz a;
  a.Load(jail / "host.bin");
  a.MakeFolder("", "maps", FileTimeNow());
  a.AddFile("maps", jail / "src" / "sub" / "b.ign", "b.ign");
  const std::string_view text = "note";
  a.SetText("note.txt", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (a.Save() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path jail = Outer() / "jail";
  MakeScratch(jail);
  CommandOptions opts;
  opts.out = [](std::string_view) {};
  opts.diskBase = jail;
  opts.confineToBase = true;
  std::unique_ptr<CViziz> archive;
  ArchiveCommand("OPEN host.bin", archive, opts);

  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int lines = 0; !text.empty() && lines < 16; ++lines) {
    const size_t end = text.find('\n');
    ArchiveCommand(text.substr(0, end), archive, opts);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }

  for (const auto& entry : fs::directory_iterator(Outer()))
    if (entry.path().filename() != "jail") std::abort();
  return 0;
}
