// Helpers shared by the file tests.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "TestPaths.h"
#include "settings/Defaults.h"
#include "settings/FieldCatalog.h"
#include "settings/SettingsImage.h"
#include "settings/ValueRules.h"

namespace ravset::files::test {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(RAVSET2_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Spit(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// A fresh folder per test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ravset_files_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Runs `body` as an ordinary user: in a child that drops root, when we are
// root. Returns the body's result, or -1 when no ordinary user can be had.
inline int AsOrdinaryUser(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0 ||
        ::geteuid() == 0)
      ::_exit(255);
    ::_exit(body());
  }
  int st = 0;
  if (pid < 0 || ::waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) == 255)
    return -1;
  return WEXITSTATUS(st);
}

// Defaults of all groups for a model, as the program starts.
inline settings::SettingsImage DefaultImage(int model) {
  settings::SettingsImage im;
  im.setB(settings::AdrbBike, model);
  settings::DefaultsContext ctx;
  settings::ResetToDefaults(im, -1, ctx);
  settings::ApplyValueRules(im);
  return im;
}

// Every byte different and traceable: byte i holds (37 i + 11) mod 256.
inline settings::SettingsImage PatternImage() {
  settings::SettingsImage im;
  for (int i = 0; i < settings::RS_LEN_EXE; ++i) im.setB(i, (37 * i + 11) & 0xFF);
  return im;
}

// Fields the file writes (and reads back).
inline bool CarriedByFile(const settings::FieldDef& f) {
  return f.inFile() && !f.fileReadOnly();
}

}  // namespace ravset::files::test
