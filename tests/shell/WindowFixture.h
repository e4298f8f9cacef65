// A window on the offscreen platform with a data folder of its own, an in-memory serial
// backend and file dialogs that answer what the test queued, for the window tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/MemorySerial.h"
#include "mapeditor/widget/TTab.h"
#include "shell/MainForm.h"
#include "shell/commands/FileDialogs.h"
#include "text/LangText.h"
#include "text/MessageBox.h"

namespace ravset::shell {

namespace fs = std::filesystem;

// The visible controls under root that a screen reader could not name (class and object name),
// and picture buttons without a tool tip; `walked` counts the controls looked at.
inline std::vector<std::string> UnnamedControls(QWidget& root, int& walked) {
  std::vector<std::string> unnamed;
  for (QWidget* c : root.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                         qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QLineEdit*>(c) ||
                         qobject_cast<QAbstractSlider*>(c) || qobject_cast<mapeditor::TTab*>(c);
    if (!control || !c->isVisible()) continue;
    ++walked;
    const std::string what =
        std::string(c->metaObject()->className()) + " " + c->objectName().toStdString();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
    if (!a || a->text(QAccessible::Name).isEmpty()) unnamed.push_back(what);
    auto* tool = qobject_cast<QToolButton*>(c);
    if (tool && tool->text().isEmpty() && tool->toolTip().isEmpty())
      unnamed.push_back("picture button without tool tip: " + what);
  }
  return unnamed;
}

// Answers the Open and Save dialogs from a queue (an empty queue = cancelled) and keeps the
// file names the dialogs were started with.
struct QueuedDialogs : commands::FileDialogs {
  std::deque<std::string> answers;
  std::vector<std::string> starts;
  int asked = 0;
  std::string Next(const std::string& start) {
    ++asked;
    starts.push_back(start);
    if (answers.empty()) return {};
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string OpenFileName(QWidget*, const std::string& start) override { return Next(start); }
  std::string SaveFileName(QWidget*, const std::string& start) override { return Next(start); }
};

// Each window gets a data folder of its own.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text::SetCurrentLanguage(text::kEnglish);
    text::SetMessageBoxHandler({});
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
    text::SetMessageBoxHandler({});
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
    o.dialogs = dialogs_;
    if (adjust_) adjust_(o);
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
  std::shared_ptr<QueuedDialogs> dialogs_ = std::make_shared<QueuedDialogs>();
  std::unique_ptr<TMainForm> window_;
  // Changes the options of the windows Make builds (another backend, clocks moved by hand).
  std::function<void(ShellOptions&)> adjust_;
};

}  // namespace ravset::shell
