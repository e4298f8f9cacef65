// A window on the offscreen platform with a data folder of its own and an in-memory
// serial backend, for the window tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTabWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "link/MemorySerial.h"
#include "shell/MainForm.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {

namespace fs = std::filesystem;

// Each window gets a data folder of its own.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    text::ClearRecordedMessages();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("ravset2-shell-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("RAVSET2_DATA_DIR", (dir_ / "data/").c_str(), 1);
  }
  void TearDown() override {
    window_.reset();
    unsetenv("RAVSET2_DATA_DIR");
    text::SetCurrentLanguage(text::kEnglish);
    fs::remove_all(dir_);
  }

  TMainForm& Make(std::vector<std::string> args = {}, bool startup = true) {
    ShellOptions o;
    o.args = std::move(args);
    o.startTimer = false;
    o.handOverPath = (dir_ / "handover").string();
    o.backend = ports_;  // no real serial port is touched
    window_ = std::make_unique<TMainForm>(o);
    if (startup) window_->Startup();
    return *window_;
  }
  template <class T>
  T* Find(const char* name) {
    return window_->findChild<T*>(QString::fromLatin1(name));
  }
  QString TabText(const char* name) {
    auto* tabs = Find<QTabWidget>("PageControl1");
    return tabs->tabText(tabs->indexOf(Find<QWidget>(name)));
  }

  fs::path dir_;
  std::shared_ptr<link::MemoryBackend> ports_ = std::make_shared<link::MemoryBackend>();
  std::unique_ptr<TMainForm> window_;
};

}  // namespace ravset::shell
