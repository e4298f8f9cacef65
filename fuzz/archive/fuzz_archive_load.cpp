// A host file holding the archive marker followed by arbitrary bytes: loading
// must end in a result, and whatever loads must save and load again.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "archive/Viziz.h"

namespace fs = std::filesystem;
using namespace ravset::archive;

namespace {

const fs::path& Folder() {
  static const fs::path folder = MakeScratchFolder("fuzz-archive-load-");
  return folder;
}

void Write(const fs::path& p, const uint8_t* data, size_t size) {
  const auto marker = ArchiveMarker();
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(marker.data(), 1, marker.size(), f);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void CheckMembers(const VIZIZ_FILE& folder) {
  for (const auto& e : folder.entries) {
    if (e.IsFolder()) {
      CheckMembers(e);
    } else {
      std::vector<uint8_t> content;
      if (CViziz::Unpack(e, content) && content.size() != static_cast<size_t>(e.size)) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path host = Folder() / "host.bin";
  Write(host, data, size);
  CViziz a;
  const int r = a.Load(host);
  if (r != VIZIZ_LOADED && r != VIZIZ_BROKEN) std::abort();
  if (r != VIZIZ_LOADED) return 0;
  CheckMembers(a.root);
  int64_t bytes = 0, items = 0;
  a.Count(bytes, items);
  if (a.Save() != 0) std::abort();
  // An archive without entries is saved by cutting it away.
  CViziz b;
  if (b.Load(host) != (a.root.entries.empty() ? VIZIZ_NO_ARCHIVE : VIZIZ_LOADED)) std::abort();
  int64_t bytes2 = 0, items2 = 0;
  b.Count(bytes2, items2);
  if (bytes2 != bytes || items2 != items) std::abort();
  return 0;
}
