// Shared helpers of the archive tests: a scratch folder, whole-file I/O and a
// command runner that collects the printed text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveCommand.h"

namespace ravset::archive::testing {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "ravset-archive-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const fs::path& p, const std::string& text) {
  WriteBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
}

// Deterministic bytes that do not compress (and hold no zero byte).
inline std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(1 + (seed >> 16) % 255);
  }
  return v;
}

inline std::vector<std::string> Names(const VIZIZ_FILE& folder) {
  std::vector<std::string> names;
  for (const auto& e : folder.entries) names.push_back(e.name);
  return names;
}

// Runs command lines on one archive session and keeps what they printed.
struct Session {
  std::unique_ptr<CViziz> archive;
  std::string printed;
  CommandOptions opts;
  CommandStatus status = CommandStatus::Done;

  Session() {
    opts.out = [this](std::string_view s) { printed.append(s); };
  }
  // The result text printed after the echoed line.
  std::string Run(const std::string& line, int* result = nullptr) {
    printed.clear();
    const int r = ArchiveCommand(line, archive, opts, &status);
    if (result) *result = r;
    const std::string echo = line + "\n";
    EXPECT_EQ(printed.substr(0, echo.size()), echo) << "the line is echoed first";
    return printed.substr(std::min(echo.size(), printed.size()));
  }
};

}  // namespace ravset::archive::testing
