// The command interpreter: words, arguments, printed texts and the edits
// each command makes to the archive tree.
#include <gtest/gtest.h>

#include "ArchiveTestUtil.h"
#include "TestPaths.h"
#include "archive/ArchiveStartup.h"

namespace ravset::archive::testing {
namespace {

class ArchiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    host = dir / "host.bin";
    WriteBytes(host, NoiseBytes(100));
    ASSERT_EQ(s.Run("OPEN " + host.string()), " (opened)\n");
  }
  VIZIZ_FILE& Root() { return s.archive->root; }

  // s is declared last, so it is destroyed first, before host and dir.
  TempDir dir;
  fs::path host;
  Session s;
};

// Every step runs against the one archive the fixture opened, so each step sees the tree the
// earlier steps left behind.
TEST_F(ArchiveCommands, PrintTheirResultsAndReturnTheirNumbers) {
  struct Step {
    std::string line;
    std::string printed;
    int result;
  };
  // The results are not uniform. MKDIR gives 1 even when it prints (error), while a failing SET
  // gives 0. EXPORT of a folder or of a missing member prints nothing and gives 0, but a missing
  // destination folder prints (error) and gives 2. At the final DELETE, maps holds only the empty
  // folder race, and 1 is counted. An empty SAVE gives 9 and CLEAR gives 5.
  const std::vector<Step> script = {
      {"MKDIR maps", " (directory created)\n", 1},
      {"MKDIR maps", " (directory created)\n", 1},  // already there: kept
      {"  mkdir\tmaps\\race  ", " (directory created)\n", 1},
      {"MKDIR nowhere\\race", " (error)\n", 1},
      {"SET maps\\race\\note.txt \"two words\"", " (file rewritten)\n", 1},
      {"SET maps\\race\\note.txt again", " (file rewritten)\n", 1},
      {"SET maps \"a folder\"", " (error)\n", 0},
      {"SET nowhere\\x.txt text", " (error)\n", 0},
      {"SET maps\\only-one-argument", " (error)\n", 0},
      {"SET \"unclosed text", " (error)\n", 0},
      {"MKDIR maps\\race\\note.txt", " (error)\n", 1},  // a file of that name
      {"EXPORT maps " + dir.path().string(), "", 0},    // a folder: nothing done
      {"EXPORT maps\\missing.txt " + dir.path().string(), "", 0},
      {"EXPORT maps\\race\\note.txt " + (dir / "no-such-folder").string(), " (error)\n", 2},
      {"RENAME maps\\race\\note.txt maps\\race\\renamed.txt", " (1 file renamed)\n", 1},
      {"RENAME maps\\race\\note.txt maps\\again.txt", " (error)\n", 1},
      {"DELETE maps\\race\\renamed.txt", " (1 files deleted)\n", 1},
      {"DELETE maps\\race\\renamed.txt", " (error)\n", 1},
      {"DELETE \"maps\"", " (1 files deleted)\n", 1},
      {"SAVE", " (stored 0 bytes - 0 items)\n", 9},
      {"LIST", "", 0},
      {"CLEAR", " (cleared)\n", 5},
  };
  for (const auto& step : script) {
    // Every expected result is zero or more, so a Run that never writes the result leaves -1
    // behind and fails the check.
    int result = -1;
    // The command line is streamed into the failure message, so a mismatch names its step.
    EXPECT_EQ(s.Run(step.line, &result), step.printed) << step.line;
    EXPECT_EQ(result, step.result) << step.line;
  }
}

// The command word matches in any case, followed by a space, a tab or several spaces. OPEN also
// succeeds while an archive is already open.
TEST_F(ArchiveCommands, WordsAreRecognisedInAnyCase) {
  for (const std::string open : {"open ", "Open\t", "OPEN   "}) {
    EXPECT_EQ(s.Run(open + host.string()), " (opened)\n") << open;
    EXPECT_NE(s.archive, nullptr);
  }
  EXPECT_EQ(s.Run("set a.txt x"), " (file rewritten)\n");
  EXPECT_EQ(s.Run("Delete a.txt"), " (1 files deleted)\n");
}

TEST_F(ArchiveCommands, WithoutAnOpenArchiveOnlyOpenAndClearWork) {
  // This failed OPEN drops the archive the fixture had opened, so s.archive is null afterwards.
  EXPECT_EQ(s.Run("OPEN " + (dir / "missing.bin").string()), " (error)\n");
  EXPECT_EQ(s.archive, nullptr);
  for (const std::string line :
       {"SAVE", "SET a b", "MKDIR a", "DELETE a", "RENAME a b", "IMPORT a b", "EXPORT a b"}) {
    int result = -1;
    // Without an archive these commands print nothing at all, not even (error).
    EXPECT_EQ(s.Run(line, &result), "") << line;
    EXPECT_EQ(result, 0) << line;
    EXPECT_EQ(s.status, CommandStatus::NoArchive) << line;
  }
  int result = -1;
  // CLEAR still works, printing and returning exactly what it does with an archive open.
  EXPECT_EQ(s.Run("CLEAR", &result), " (cleared)\n");
  EXPECT_EQ(result, 5);
}

// Names are compared without regard to case but keep the spelling they were first given: the
// second SET rewrites Read.Me instead of adding READ.ME.
TEST_F(ArchiveCommands, NamesMatchWithoutRegardToCase) {
  s.Run("SET Read.Me first");
  s.Run("SET READ.ME second");
  ASSERT_EQ(Names(Root()), std::vector<std::string>{"Read.Me"});
  EXPECT_EQ(Root().entries[0].data, std::vector<uint8_t>({'s', 'e', 'c', 'o', 'n', 'd'}));
  s.Run("MKDIR Maps");
  EXPECT_EQ(s.Run("SET MAPS\\a.txt x"), " (file rewritten)\n");
  // The folder is found under the other case, so MKDIR reports success without adding anything;
  // the root keeps its two entries, Read.Me and Maps.
  EXPECT_EQ(s.Run("MKDIR maps"), " (directory created)\n");
  EXPECT_EQ(Root().entries.size(), 2u);
  EXPECT_EQ(s.Run("DELETE \\maps\\A.TXT"), " (1 files deleted)\n") << "leading backslash";
  EXPECT_EQ(s.Run("DELETE read.me"), " (1 files deleted)\n");
  // A trailing dot of the name is dropped.
  EXPECT_EQ(s.Run("SET notes. x"), " (file rewritten)\n");
  // "notes." was stored as notes, so NOTES finds it.
  EXPECT_EQ(s.Run("DELETE NOTES"), " (1 files deleted)\n");
}

// RENAME both moves and renames. Each of the five failures below leaves both folders exactly as
// they were, which the two checks that follow confirm.
TEST_F(ArchiveCommands, RenameNeverOverwritesOrCutsOffEntries) {
  s.Run("MKDIR a");
  s.Run("MKDIR a\\inner");
  s.Run("MKDIR b");
  s.Run("SET a\\x.txt from-a");
  s.Run("SET b\\x.txt from-b");
  s.Run("SET a\\y.txt y");

  // b already holds x.txt, which X.TXT matches when case is ignored.
  EXPECT_EQ(s.Run("RENAME a\\x.txt b\\X.TXT"), " (error)\n") << "the folder has that name";
  EXPECT_EQ(s.Run("RENAME a\\y.txt a\\x.txt"), " (error)\n") << "another entry has it";
  EXPECT_EQ(s.Run("RENAME a a\\inner\\a"), " (error)\n") << "into itself";
  EXPECT_EQ(s.Run("RENAME a\\x.txt nowhere\\x.txt"), " (error)\n");
  // The trailing backslash leaves an empty final name.
  EXPECT_EQ(s.Run("RENAME a\\x.txt a\\bad\\"), " (error)\n") << "empty name";
  EXPECT_EQ(Names(Root().entries[0]), (std::vector<std::string>{"inner", "x.txt", "y.txt"}));
  EXPECT_EQ(Names(Root().entries[1]), std::vector<std::string>{"x.txt"});

  // The only entry matching a\X.txt is the one being renamed, so a change of case alone is
  // allowed.
  EXPECT_EQ(s.Run("RENAME a\\x.txt a\\X.txt"), " (1 file renamed)\n") << "only the case";
  // The member moves from a to b, is appended after b's own x.txt, and keeps the content it had in
  // a.
  EXPECT_EQ(s.Run("RENAME a\\X.txt b\\z.txt"), " (1 file renamed)\n");
  EXPECT_EQ(Names(Root().entries[0]), (std::vector<std::string>{"inner", "y.txt"}));
  EXPECT_EQ(Names(Root().entries[1]), (std::vector<std::string>{"x.txt", "z.txt"}));
  EXPECT_EQ(Root().entries[1].entries[1].data,
            std::vector<uint8_t>({'f', 'r', 'o', 'm', '-', 'a'}));

  // A folder moved into a later sibling: the sibling is found after the move.
  EXPECT_EQ(s.Run("RENAME a b\\a2"), " (1 file renamed)\n");
  ASSERT_EQ(Names(Root()), std::vector<std::string>{"b"});
  // a2 is appended at the end of b's entries, after the two members already there.
  EXPECT_EQ(Names(Root().entries[0]), (std::vector<std::string>{"x.txt", "z.txt", "a2"}));
  EXPECT_EQ(Names(Root().entries[0].entries[2]), (std::vector<std::string>{"inner", "y.txt"}));
}

// The root is filled straight through SetText, without parsing commands, up to VIZIZ_MAX_ENTRIES.
// After that, SET and MKDIR both refuse to add one more entry.
TEST_F(ArchiveCommands, AFolderHoldsAtMost4095Entries) {
  for (int i = 0; i < VIZIZ_MAX_ENTRIES; ++i)
    ASSERT_TRUE(s.archive->SetText("f" + std::to_string(i), {})) << i;
  EXPECT_EQ(s.Run("SET one-more x"), " (error)\n");
  EXPECT_EQ(s.Run("MKDIR one-more"), " (error)\n");
  EXPECT_EQ(Root().entries.size(), static_cast<size_t>(VIZIZ_MAX_ENTRIES));
  // 323505 is 4095 × 79. The one-member save in the layout tests prints 88 = 79 + 9 bytes for nine
  // bytes of text, so each empty member counts its record alone.
  ASSERT_EQ(s.Run("SAVE"), " (stored 323505 bytes - 4095 items)\n");
  CViziz back;
  ASSERT_EQ(back.Load(host), VIZIZ_LOADED);
  // A full folder written by SAVE is accepted by Load as well.
  EXPECT_EQ(back.root.entries.size(), static_cast<size_t>(VIZIZ_MAX_ENTRIES));
}

// The second argument names an archive folder, matched without regard to case. A quoted empty
// argument means the root, and leaving the argument out is an error rather than a default.
TEST_F(ArchiveCommands, ImportOfAFileGoesIntoTheSecondArgumentsFolder) {
  WriteText(dir / "tune.ign", "tune");
  s.Run("MKDIR maps");
  EXPECT_EQ(s.Run("IMPORT " + (dir / "tune.ign").string() + " maps"), " (1 file added)\n");
  ASSERT_EQ(Names(Root().entries[0]), std::vector<std::string>{"tune.ign"});
  // Importing again replaces the entry in place.
  WriteText(dir / "tune.ign", "tuned");
  // The quoted source path and the lowercase word are accepted. The entry is replaced in place, so
  // its size is 5, the length of "tuned".
  EXPECT_EQ(s.Run("import \"" + (dir / "tune.ign").string() + "\" MAPS"), " (1 file added)\n");
  ASSERT_EQ(Root().entries[0].entries.size(), 1u);
  EXPECT_EQ(Root().entries[0].entries[0].size, 5);

  EXPECT_EQ(s.Run("IMPORT " + (dir / "tune.ign").string() + " nowhere"), " (error)\n");
  EXPECT_EQ(s.Run("IMPORT " + (dir / "missing.ign").string() + " maps"), " (error)\n");
  EXPECT_EQ(s.Run("IMPORT " + (dir / "tune.ign").string()), " (error)\n") << "no folder";
  EXPECT_EQ(s.Run("IMPORT " + (dir / "tune.ign").string() + " \"\""), " (1 file added)\n");
}

// The trailing-slash import adds set, a.txt, sub and b.txt, which makes 4. Folders count, and
// .skip is left out.
TEST_F(ArchiveCommands, FolderImportCountsWhatItAddedAndReportsFailedEntries) {
  const auto src = dir / "set";
  fs::create_directories(src / "sub");
  WriteText(src / "a.txt", "a");
  WriteText(src / ".skip", "hidden");
  WriteText(src / "sub" / "b.txt", "b");
  fs::create_directory_symlink(src, src / "sub" / "loop");
  // The loop back to the folder is one failed entry; the rest is imported.
  EXPECT_EQ(s.Run("IMPORT " + src.string() + " \"\""), " (error)\n");
  // The link is removed and the tree cleared, so the next import starts from an empty root.
  fs::remove(src / "sub" / "loop");
  s.Run("CLEAR");
  // A trailing slash on the source still names the archive folder after the disk folder, set.
  EXPECT_EQ(s.Run("IMPORT " + src.string() + "/ \"\""), " (4 files added)\n");
  ASSERT_EQ(Names(Root()), std::vector<std::string>{"set"});
  EXPECT_EQ(Names(Root().entries[0]), (std::vector<std::string>{"a.txt", "sub"}));
  // A second import merges into the folder that is already there.
  EXPECT_EQ(s.Run("IMPORT " + src.string() + " \"\""), " (2 files added)\n");
  EXPECT_EQ(Root().entries.size(), 1u);
}

// Such names can only be planted by editing the loaded tree directly. After SAVE, a new session t
// reads them back through Load, and EXPORT must refuse each one.
TEST_F(ArchiveCommands, ExportNeverWritesOutsideItsFolder) {
  const auto out = dir / "out";
  fs::create_directory(out);
  s.Run("SET good.txt content");
  // Names such as these can only come from a damaged or hostile host file.
  s.Run("SET n1 x");
  s.Run("SET n2 x");
  s.Run("SET n3 x");
  // Entry 0 is good.txt; n1, n2 and n3 are entries 1 to 3.
  Root().entries[1].name = "..";
  Root().entries[2].name = "a/b";
  Root().entries[3].name = "../../x";
  s.Run("SAVE");
  Session t;
  t.Run("OPEN " + host.string());
  EXPECT_EQ(t.Run("EXPORT ... " + out.string()), " (error)\n");
  EXPECT_EQ(t.Run("EXPORT a/b " + out.string()), " (error)\n");
  EXPECT_EQ(t.Run("EXPORT ../../x " + out.string()), " (error)\n");
  // out/good.txt becomes a link to a victim.txt that does not exist yet. An export that followed
  // the link would create that file.
  fs::create_symlink(dir / "victim.txt", out / "good.txt");
  EXPECT_EQ(t.Run("EXPORT good.txt " + out.string()), " (error)\n") << "through a link";
  EXPECT_FALSE(fs::exists(dir / "victim.txt"));
  EXPECT_FALSE(fs::exists(dir / "x"));
  EXPECT_FALSE(fs::exists(out / "a"));

  fs::remove(out / "good.txt");
  // Once the link is gone, the same export succeeds, with the member name matched without regard
  // to case.
  EXPECT_EQ(t.Run("EXPORT GOOD.TXT " + out.string()), " (1 files extracted)\n");
  EXPECT_EQ(ReadBytes(out / "good.txt"), std::vector<uint8_t>({'c', 'o', 'n', 't', 'e', 'n', 't'}));
}

// With confineToBase set, disk paths in OPEN, IMPORT and EXPORT are read from diskBase and may not
// leave it. Absolute paths outside the folder, /tmp and ".." are all refused.
TEST_F(ArchiveCommands, ConfinedDiskPathsStayInTheirFolder) {
  const auto base = dir / "jail";
  fs::create_directory(base);
  WriteText(base / "in.txt", "inside");
  WriteText(dir / "outside.txt", "outside");
  WriteBytes(base / "host.bin", {});
  s.opts.diskBase = base;
  s.opts.confineToBase = true;
  // The fixture's absolute host path lies outside jail, so it is refused as well.
  EXPECT_EQ(s.Run("OPEN " + host.string()), " (error)\n");
  EXPECT_EQ(s.Run("OPEN ../host.bin"), " (error)\n");
  EXPECT_EQ(s.Run("OPEN host.bin"), " (opened)\n");
  EXPECT_EQ(s.Run("IMPORT ../outside.txt \"\""), " (error)\n");
  EXPECT_EQ(s.Run("IMPORT in.txt \"\""), " (1 file added)\n");
  EXPECT_EQ(s.Run("EXPORT in.txt .."), " (error)\n");
  EXPECT_EQ(s.Run("EXPORT in.txt /tmp"), " (error)\n");
  fs::create_directory(base / "out");
  EXPECT_EQ(s.Run("EXPORT in.txt out"), " (1 files extracted)\n");
  EXPECT_TRUE(fs::exists(base / "out" / "in.txt"));
}

// OpenProgramArchive opens the program file as the host. When that archive is empty, it imports
// folder NEW_105, chosen by the number 105, and echoes each command and its output through the
// callback. It does not save.
TEST(ArchiveStartup, FillsAnEmptyProgramArchiveFromTheNewFolder) {
  TempDir dir;
  const auto program = dir / "ravset2";
  // The test works on a copy, so the test data file is never changed.
  fs::copy_file(fs::path(RAVSET2_TEST_DATA) / "bin" / "program.bin", program);
  const auto before = ReadBytes(program);
  std::string printed;
  std::unique_ptr<CViziz> archive;
  ASSERT_TRUE(OpenProgramArchive(program, fs::path(RAVSET2_TEST_DATA) / "bin", 105, archive,
                                 [&](std::string_view t) { printed.append(t); }));
  EXPECT_EQ(printed, "OPEN \"" + program.string() +
                         "\"\n (opened)\nIMPORT \"../VIZIZ/NEW_105\" \"\"\n" +
                         " (5 files added)\n");
  ASSERT_EQ(Names(archive->root), std::vector<std::string>{"NEW_105"});
  EXPECT_EQ(Names(archive->root.entries[0]),
            (std::vector<std::string>{"data.ign", "readme.txt", "sub"}));
  EXPECT_EQ(ReadBytes(program), before) << "the import is not saved";

  // A program archive that has entries is used as it is.
  CommandOptions quiet;
  quiet.out = [](std::string_view) {};
  // This SAVE writes NEW_105 into the program file. The second OpenProgramArchive therefore finds
  // entries and imports nothing, and quiet discards the SAVE's output.
  ArchiveCommand("SAVE", archive, quiet);
  printed.clear();
  ASSERT_TRUE(OpenProgramArchive(program, fs::path(RAVSET2_TEST_DATA) / "bin", 105, archive,
                                 [&](std::string_view t) { printed.append(t); }));
  EXPECT_EQ(printed, "OPEN \"" + program.string() + "\"\n (opened)\n");
  EXPECT_EQ(archive->root.entries.size(), 1u);
}

}  // namespace
}  // namespace ravset::archive::testing
