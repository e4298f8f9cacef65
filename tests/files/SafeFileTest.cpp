#include "files/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"

namespace ravset::files {
namespace {

std::size_t Entries(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(SafeFile, ReplacesTheFileKeepingItsMode) {
  test::TempDir dir;
  const std::string p = dir / "a.ign";
  test::Spit(p, "old contents");
  ::chmod(p.c_str(), 0640);
  ASSERT_TRUE(WriteFileSafely(p, "new"));
  EXPECT_EQ(test::Slurp(p), "new");
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(dir.path()), 1u);  // no temporary file left
}

TEST(SafeFile, FailureLeavesTheOldFileAndNoTemporary) {
  test::TempDir dir;
  // The target is a folder: the rename fails after the data was written.
  std::filesystem::create_directory(dir / "target");
  test::Spit(dir / "target/keep", "x");
  EXPECT_FALSE(WriteFileSafely(dir / "target", "data"));
  EXPECT_EQ(test::Slurp(dir / "target/keep"), "x");
  EXPECT_EQ(Entries(dir.path()), 1u);
  EXPECT_FALSE(WriteFileSafely(dir / "no/such/folder.ign", "data"));
  EXPECT_FALSE(WriteFileSafely("", "data"));
}

TEST(SafeFile, BoundedRead) {
  test::TempDir dir;
  std::string out;
  EXPECT_EQ(ReadFileBounded(dir / "none", 10, out), ReadStatus::CannotOpen);
  EXPECT_EQ(ReadFileBounded(dir.path().string(), 10, out), ReadStatus::CannotOpen);
  test::Spit(dir / "f", "0123456789");
  EXPECT_EQ(ReadFileBounded(dir / "f", 10, out), ReadStatus::Ok);
  EXPECT_EQ(out, "0123456789");
  EXPECT_EQ(ReadFileBounded(dir / "f", 9, out), ReadStatus::TooLarge);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace ravset::files
