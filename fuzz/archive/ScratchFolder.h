// One scratch folder per fuzzing process, named by its id. Folders of processes
// that have ended are removed first (libFuzzer may end without running exit handlers).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path MakeScratchFolder(const std::string& prefix) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      fs::remove_all(e.path(), ec);
  }
  const fs::path p = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
  fs::create_directories(p, ec);
  if (ec) std::abort();
  return p;
}
