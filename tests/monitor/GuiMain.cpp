// GoogleTest main for the window tests: an application object on the
// offscreen platform, and data and runtime folders of its own so the tests
// never touch the user's files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char tmpl[] = "/tmp/ravset2-monitor-test-XXXXXX";
  const char* root = mkdtemp(tmpl);
  if (!root) return 2;
  const std::string base(root);
  setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  unsetenv("RAVSET2_DATA_DIR");
  unsetenv("RAVSET2_PORTS");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  if (rc == 0) std::filesystem::remove_all(base, ec);  // kept for a look when a test failed
  return rc;
}
