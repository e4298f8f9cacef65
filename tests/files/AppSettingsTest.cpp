/*
 * Tests the settings-file layer: escaping of UTF-16 paths into INI text and back, where stored
 * paths of older versions are read as they stand; the IniFile reader and writer, with its value
 * and file-size limits, kept user content and refusal of special files; and loading and saving
 * AppState in the FORM_HLAV section. An AppState travels through SaveAppState into an IniFile,
 * through Text or Save and back through Parse or Load, and LoadAppState turns it into a state
 * again. The caller's current AppState fills in every key that is missing or unusable. Further
 * tests cover the numeric text of default.ini, the data folder taken from the environment, and
 * AppSettingsStore, which prepares, loads and saves both files together.
 */
#include "files/AppSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "TestSupport.h"

namespace ravset::files {
namespace {

using namespace settings;

// Backslashes are doubled, and characters from 0x100 up become a backslash, x and four hex digits.
// Control characters and a colon right after a leading letter are escaped the same way, unless the
// colon is followed by a backslash. A leading backslash also becomes an escape. This keeps the
// stored form from starting like an old path: "C:" plus a character becomes "C\x003A" plus that
// character.
TEST(EscapedText, EscapeAndUnescape) {
  struct Case {
    std::u16string text;
    std::string stored;
  };
  const Case cases[] = {
      {u"/home/jan/bike.ign", "/home/jan/bike.ign"},
      {u"C:\\Data\\bike.ign", "C:\\\\Data\\\\bike.ign"},
      {u"/data/\u0159\u00e9.ign", "/data/\\x0159\xe9.ign"},  // below 0x100 stays one byte
      {u"\u20AC", "\\x20AC"},
      // Beginnings that would read as an old path take the escaped form.
      {u"\\Data\\x", "\\x005CData\\\\x"},
      {u"C:\u0159.ign", "C\\x003A\\x0159.ign"},
      {u"C:\x01", "C\\x003A\\x0001"},
      {u"", ""},
  };
  // Each case is checked both ways, so on these inputs, the empty one included, unescaping exactly
  // undoes escaping.
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeText(c.text), c.stored);
    EXPECT_EQ(UnescapeText(c.stored), c.text);
  }
}

// A letter, a colon and one backslash, or two backslashes and a name, are read as an old path with
// its escapes ignored. After the colon, "c:\x0159" is kept literally. A doubled backslash after
// the colon, or four leading backslashes, is unescaped instead. Hex digits may be in either case,
// and so may the x.
TEST(EscapedText, PathsOfOlderVersionsAreTakenAsTheyStand) {
  struct Case {
    std::string stored;
    std::u16string text;
  };
  const Case cases[] = {
      {"C:\\Data\\bike.ign", u"C:\\Data\\bike.ign"},
      {"\\\\server\\share\\a.ign", u"\\\\server\\share\\a.ign"},
      {"c:\\x0159", u"c:\\x0159"},
      // Not old paths: unescaped.
      {"C:\\\\Data", u"C:\\Data"},
      {"\\\\\\\\server", u"\\\\server"},
      {"\\x0159x\\X00e9", u"\u0159x\u00e9"},
      // A broken escape keeps its text.
      {"a\\x01", u"a\\x01"},
      {"a\\xZZZZ", u"a\\xZZZZ"},
  };
  for (const auto& c : cases) EXPECT_EQ(UnescapeText(c.stored), c.text) << c.stored;
}

// Multi-byte UTF-8 must survive the round trip unchanged. A byte that starts no valid sequence
// becomes U+FFFD, and decoding carries on after it.
TEST(EscapedText, Utf8Conversion) {
  const std::string s = "/tmp/\xc5\x99\xe2\x82\xac\xf0\x9f\x98\x80.ign";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  EXPECT_EQ(Utf8ToUtf16("a\xff"
                        "b"),
            u"a\uFFFDb");
}

// The language index is stored under a different code: 0 to 0, 1 to 1, 2 to 3. On loading, a code
// that no index maps to leaves the caller's language in place. That covers 2, 4, -1 and 7, while 3
// reads back as index 2.
TEST(AppState, LanguageCodes) {
  EXPECT_EQ(LanguageToStored(0), 0);
  EXPECT_EQ(LanguageToStored(1), 1);
  EXPECT_EQ(LanguageToStored(2), 3);
  for (int stored : {2, 4, -1, 7}) {
    IniFile ini;
    ini.Parse("[FORM_HLAV]\nLanguage=" + std::to_string(stored) + "\n");
    AppState cur;
    cur.language = 1;
    EXPECT_EQ(LoadAppState(ini, cur).language, 1) << stored;
  }
  IniFile ini;
  ini.Parse("[FORM_HLAV]\nLanguage=3\n");
  EXPECT_EQ(LoadAppState(ini, AppState{}).language, 2);
}

// With no keys at all, geometry, ComPortAuto, language and page come from the caller. ComPort,
// NEWINSTAL, MONITORPLAYER and File take fixed first-start values instead.
TEST(AppState, FirstStartGivesTheDefaults) {
  IniFile ini;
  AppState cur;
  cur.left = 10, cur.top = 20, cur.width = 800, cur.height = 600;
  cur.comPort = 5, cur.comPortAuto = 7, cur.language = 2, cur.pageIndex = 9;
  cur.newInstal = 0, cur.monitorPlayer = 1;
  const AppState s = LoadAppState(ini, cur);
  EXPECT_EQ(s.left, 10);
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.comPort, 0);
  EXPECT_EQ(s.comPortAuto, 7);
  EXPECT_EQ(s.language, 2);
  EXPECT_EQ(s.pageIndex, 9);
  EXPECT_EQ(s.newInstal, 1);
  EXPECT_EQ(s.monitorPlayer, 0);
  EXPECT_TRUE(s.file.empty());
  ASSERT_EQ(s.history.size(), 1u);  // one empty entry
  EXPECT_TRUE(s.history[0].empty());
}

// Every field is saved, checked in the text, parsed back and compared. The language index 2 is
// written as code 3, and paths are written in escaped form. History keys are numbered with two
// digits from 00, so three entries end at MenuHistory02.
TEST(AppState, SaveAndLoadEveryKey) {
  AppState s;
  s.left = -5, s.top = 30, s.height = 700, s.width = 1000;
  s.comPort = 3, s.comPortAuto = 4, s.language = 2;
  s.file = u"/home/\u0159/a.ign";
  s.iniFileDir = u"C:\\old\\b.ign";
  s.pageIndex = 3, s.newInstal = 0, s.monitorPlayer = 1;
  s.history = {u"/a.ign", u"/b\u0159.ign", u"/c.ign"};
  IniFile ini;
  SaveAppState(ini, s);
  const std::string text = ini.Text();
  for (const char* line :
       {"[FORM_HLAV]\n", "PageControl1->ActivePageIndex=3\n", "Language=3\n",
        "File=/home/\\x0159/a.ign\n", "IniFileDir=C:\\\\old\\\\b.ign\n", "MenuHistory00=/a.ign\n",
        "MenuHistory02=/c.ign\n", "NEWINSTAL=0\n", "MONITORPLAYER=1\n", "ComPortAuto=4\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("MenuHistory03"), std::string::npos);

  IniFile back;
  back.Parse(text);
  const AppState r = LoadAppState(back, AppState{});
  EXPECT_EQ(r.left, -5);
  EXPECT_EQ(r.height, 700);
  EXPECT_EQ(r.comPort, 3);
  EXPECT_EQ(r.comPortAuto, 4);
  EXPECT_EQ(r.language, 2);
  EXPECT_EQ(r.file, s.file);
  EXPECT_EQ(r.iniFileDir, s.iniFileDir);
  EXPECT_EQ(r.pageIndex, 3);
  EXPECT_EQ(r.newInstal, 0);
  EXPECT_EQ(r.monitorPlayer, 1);
  EXPECT_EQ(r.history, s.history);

  // A shorter history leaves no stale entries behind.
  AppState shorter = s;
  shorter.history = {u"/b.ign"};
  // This is saved into the same IniFile that still holds three history entries, so it needs the
  // old MenuHistory01 and 02 to be removed.
  SaveAppState(back, shorter);
  EXPECT_EQ(LoadAppState(back, AppState{}).history, shorter.history);
}

TEST(AppState, IniFileDirDefaultsToFileAndHistoryStopsAtFirstGap) {
  IniFile ini;
  // The section name matches regardless of case, and CRLF line ends are accepted. File in another
  // section is ignored.
  ini.Parse(
      "[Other]\nFile=x\n[form_hlav]\r\nFile=C:\\Data\\bike.ign\r\nMenuHistory00=\r\n"
      "MenuHistory01=/one.ign\nMenuHistory02=\nMenuHistory03=/lost.ign\nLeft=abc\n"
      "UpdateURL=https://example.com/patch.xml\n");
  AppState cur;
  cur.left = 77;
  // An empty MenuHistory00 is kept as an entry, but the empty MenuHistory02 ends the list, so
  // MenuHistory03 is never read. IniFileDir is absent and takes File's value.
  const AppState s = LoadAppState(ini, cur);
  EXPECT_EQ(s.updateUrl, "https://example.com/patch.xml");
  // SaveAppState must leave UpdateURL as it found it, since the load right after still returns it.
  SaveAppState(ini, s);
  EXPECT_EQ(LoadAppState(ini, cur).updateUrl, s.updateUrl) << "saving keeps the address";
  EXPECT_EQ(s.file, u"C:\\Data\\bike.ign");
  EXPECT_EQ(s.iniFileDir, u"C:\\Data\\bike.ign");
  ASSERT_EQ(s.history.size(), 2u);
  EXPECT_TRUE(s.history[0].empty());
  EXPECT_EQ(s.history[1], u"/one.ign");
  EXPECT_EQ(s.left, 77);  // not a number: the default
}

TEST(IniFileTest, LongValuesAreCutAndLineBreaksCannotSplitKeys) {
  IniFile ini;
  // The value is cut to INI_MAX_VALUE characters, so "\nEvil=1" past the 9000th character is
  // dropped.
  ini.Set("S", "K", std::string(9000, 'a') + "\nEvil=1");
  EXPECT_EQ(ini.Get("S", "K")->size(), INI_MAX_VALUE);
  // A line break in a value is written as a space. Parsing the text back therefore yields one key,
  // with no second line that could read as a key.
  ini.Set("S", "L", "one\ntwo=3");
  IniFile back;
  back.Parse(ini.Text());
  EXPECT_EQ(back.Get("S", "L"), "one two=3");
  EXPECT_FALSE(back.Get("S", "two").has_value());
  EXPECT_FALSE(back.Get("S", "Evil").has_value());
}

TEST(IniFileTest, FileRoundTripAndMissingFile) {
  test::TempDir dir;
  IniFile ini;
  // Load reports a missing file as false. The test then writes, saves and reloads to check that an
  // integer round-trips.
  EXPECT_FALSE(ini.Load(dir / "none.ini"));
  ini.WriteInteger("FORM_HLAV", "ComPort", 12);
  ASSERT_TRUE(ini.Save(dir / "a.ini"));
  IniFile back;
  ASSERT_TRUE(back.Load(dir / "a.ini"));
  EXPECT_EQ(back.ReadInteger("FORM_HLAV", "ComPort", 0), 12);
}

// The user's sections survive a save; a file we could not read is kept as .bad.
TEST(IniFileTest, UnknownKeysAreKeptAndAnUnreadableFileIsKeptAsBad) {
  test::TempDir dir;
  const std::string path = dir / "application.ini";
  test::Spit(path,
             "; kept by hand\n[Mine]\nColour=blue\n# my note\n[FORM_HLAV]\nTop=5\n"
             "; Top=7 was too low\nOwnKey=x\n");
  IniFile ini;
  ASSERT_TRUE(ini.Load(path));
  // Top is replaced in place. OwnKey is removed and written again, and ends up after the comment
  // line it followed before. On saving, each section ends with a blank line.
  ini.WriteInteger("FORM_HLAV", "Top", 9);
  ini.Remove("FORM_HLAV", "OwnKey");
  ini.WriteString("FORM_HLAV", "OwnKey", "x");
  ASSERT_TRUE(ini.Save(path));
  // The notes stay where they were; a commented-out key is not a key.
  EXPECT_EQ(test::Slurp(path),
            "; kept by hand\n[Mine]\nColour=blue\n# my note\n\n[FORM_HLAV]\nTop=9\n"
            "; Top=7 was too low\nOwnKey=x\n\n");
  IniFile back;
  ASSERT_TRUE(back.Load(path));
  EXPECT_EQ(back.ReadString("Mine", "Colour", ""), "blue");
  EXPECT_EQ(back.ReadString("FORM_HLAV", "OwnKey", ""), "x");
  EXPECT_EQ(back.ReadInteger("FORM_HLAV", "Top", 0), 9);

  // Over the size limit: not read, so not ours to overwrite blindly.
  const std::string big = "[Mine]\nColour=red\n" + std::string(INI_MAX_FILE, ';') + "\n";
  test::Spit(path, big);
  IniFile unreadable;
  EXPECT_FALSE(unreadable.Load(path));
  unreadable.WriteInteger("FORM_HLAV", "Top", 1);
  // Before writing, Save keeps the unreadable file as path.bad. The new file holds only what this
  // object held, so Top=1 is read back and Colour is not.
  ASSERT_TRUE(unreadable.Save(path));
  EXPECT_EQ(test::Slurp(path + ".bad"), big);
  ASSERT_TRUE(back.Load(path));
  EXPECT_EQ(back.ReadInteger("FORM_HLAV", "Top", 0), 1);
  // Only once: later saves replace our own file.
  test::Spit(path + ".bad", "kept");
  ASSERT_TRUE(unreadable.Save(path));
  EXPECT_EQ(test::Slurp(path + ".bad"), "kept");

  // A pipe in its place is neither read (no hang) nor replaced.
  const std::string fifo = dir / "fifo.ini";
  // A FIFO would block a plain open. Load and Save must both fail without waiting, and lstat
  // confirms it is still a FIFO afterwards.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  IniFile piped;
  EXPECT_FALSE(piped.Load(fifo));
  EXPECT_FALSE(piped.Save(fifo));
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// ---- default.ini ---------------------------------------------------------------

TEST(LastSettings, TextLayout) {
  SettingsImage im;
  // Each byte is set to its index's low 8 bits, so the text shows 0 to 255 over and over.
  for (int i = 0; i < RS_LEN_EXE; ++i) im.setB(i, i & 0xFF);
  // Each value is five characters wide, right-aligned and followed by a space. A newline follows
  // every tenth value, with a second one after every hundredth. For 1050 values that gives 1050*6
  // + 105 + 10 = 6415 characters. The last value is 1049 & 0xFF = 25.
  const std::string t = LastSettingsText(im);
  EXPECT_EQ(t.substr(0, 62), "    0     1     2     3     4     5     6     7     8     9 \n ");
  // After value 100: the line break and one more.
  const std::size_t at = t.find("   99 \n\n  100 ");
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(t.size(), std::size_t(RS_LEN_EXE * 6 + 105 + 10));
  EXPECT_EQ(t.substr(t.size() - 8), "    25 \n");  // 1050 is no hundredth: one break
}

TEST(LastSettings, ReadBackAndShortOrOddFiles) {
  const SettingsImage src = test::PatternImage();
  SettingsImage im;
  // Reading returns how many values it took. The full text gives all RS_LEN_EXE and an image equal
  // to the source.
  EXPECT_EQ(ReadLastSettingsText(im, LastSettingsText(src)), RS_LEN_EXE);
  EXPECT_EQ(im, src);

  // 1049 numbers leave the last byte alone; 300 is kept to 8 bits.
  std::string t = "300";
  for (int i = 1; i < 1049; ++i) t += " 1";
  SettingsImage part;
  part.setB(1049, 77);
  EXPECT_EQ(ReadLastSettingsText(part, t), 1049);
  // Only the low 8 bits are stored: 300 - 256 = 44.
  EXPECT_EQ(part.b(0), 44);
  EXPECT_EQ(part.b(1048), 1);
  EXPECT_EQ(part.b(1049), 77);

  SettingsImage odd;
  odd.bytes().fill(9);
  // Reading stops at the first token that is not a number. It returns 2, and bytes from index 2 on
  // keep their 9.
  EXPECT_EQ(ReadLastSettingsText(odd, "1 2 x 4"), 2);
  EXPECT_EQ(odd.b(2), 9);
  // The two numbers count as read. -1 is kept to 8 bits as 255.
  EXPECT_EQ(ReadLastSettingsText(odd, "99999999999999999999999 -1"), 2);
  EXPECT_EQ(odd.b(1), 255);

  test::TempDir dir;
  // -1 from the file reader means the file could not be read, unlike 0 values read.
  EXPECT_EQ(ReadLastSettingsFile(odd, dir / "none.ini"), -1);
  ASSERT_TRUE(WriteLastSettingsFile(src, dir / "default.ini"));
  SettingsImage f;
  EXPECT_EQ(ReadLastSettingsFile(f, dir / "default.ini"), RS_LEN_EXE);
  EXPECT_EQ(f, src);
}

// The environment variables are saved and restored around the test, so the tests that run after it
// see the same environment.
TEST(DataFolder, FromEnvironment) {
  const char* keep[] = {"RAVSET2_DATA_DIR", "XDG_DATA_HOME", "HOME"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(keep[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  // With no explicit data dir, an absolute XDG_DATA_HOME gets the fixed product path added. A
  // relative XDG_DATA_HOME is ignored in favour of HOME/.local/share. With neither set, the result
  // is empty. RAVSET2_DATA_DIR overrides both and gets a trailing slash.
  unsetenv("RAVSET2_DATA_DIR");
  setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(DataFolderFromEnvironment(), "/x/data/Velmotra/RAVSET2/105/");
  setenv("XDG_DATA_HOME", "relative", 1);
  setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DataFolderFromEnvironment(), "/home/u/.local/share/Velmotra/RAVSET2/105/");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_EQ(DataFolderFromEnvironment(), "");
  setenv("RAVSET2_DATA_DIR", "/tmp/r2", 1);
  EXPECT_EQ(DataFolderFromEnvironment(), "/tmp/r2/");
  for (int i = 0; i < 3; ++i) {
    if (had[i])
      setenv(keep[i], saved[i].c_str(), 1);
    else
      unsetenv(keep[i]);
  }

  test::TempDir dir;
  // PrepareAppFiles creates the folder with its parents and names application.ini and default.ini
  // inside it. An empty folder leaves bare file names.
  const AppFiles f = PrepareAppFiles(dir / "a/b/105/");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/105"));
  EXPECT_EQ(f.iniPath, dir / "a/b/105/application.ini");
  EXPECT_EQ(f.lastPath, dir / "a/b/105/default.ini");
  EXPECT_EQ(PrepareAppFiles("").iniPath, "application.ini");
}

}  // namespace
}  // namespace ravset::files

namespace ravset::files {
namespace {

TEST(AppSettingsStoreTest, FirstStartThenSaveAndLoadAgain) {
  test::TempDir dir;
  const std::string folder = dir / "Velmotra/RAVSET2/105/";
  AppSettingsStore store;
  // Prepare must come before Load and Save, since it sets the folder both files are read from and
  // written to.
  store.Prepare(folder);
  SettingsImage im = test::DefaultImage(7);
  const SettingsImage defaults = im;
  AppState cur;
  cur.language = 1;
  AppState s = store.Load(cur, im);
  // Without default.ini, Load leaves the image as the caller passed it. With no application.ini,
  // NEWINSTAL takes its first-start value.
  EXPECT_EQ(im, defaults);  // no default.ini: the defaults stay
  EXPECT_EQ(s.newInstal, 1);

  // Keys that other parts write through store.ini() must survive the store's own Save, as checked
  // at the end.
  store.ini().WriteString("Update", "Declined", "7");  // a key of another part
  s.newInstal = 0;
  s.file = u"/x/\u0159.ign";
  im.setB(AdrbLimiter, 120);
  im.setB(AdrbBaseAdvance, 99);  // put right by the rules on loading
  ASSERT_TRUE(store.Save(s, im));

  AppSettingsStore again;
  again.Prepare(folder);
  SettingsImage loaded = defaults;
  const AppState t = again.Load(AppState{}, loaded);
  EXPECT_EQ(t.newInstal, 0);
  EXPECT_EQ(t.language, 1);
  EXPECT_EQ(t.file, s.file);
  EXPECT_EQ(loaded.b(AdrbLimiter), 120);
  // The limiter byte comes back as saved, but the out-of-range base advance is replaced when
  // loading.
  EXPECT_EQ(loaded.b(AdrbBaseAdvance), 40);
  EXPECT_EQ(again.ini().ReadString("Update", "Declined", ""), "7");
}

TEST(EscapedText, ControlCharactersAndBlanksSurviveTheIniLine) {
  // CR, LF, tab and blanks at both ends are escaped, so the INI line keeps them and unescaping
  // restores the name exactly.
  const std::u16string name = u" a\r\nb\t ";
  IniFile ini;
  ini.WriteString("S", "File", EscapeText(name));
  IniFile back;
  back.Parse(ini.Text());
  EXPECT_EQ(UnescapeText(back.ReadString("S", "File", "")), name);
}

}  // namespace
}  // namespace ravset::files
