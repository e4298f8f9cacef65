/*
 * Pins the built-in message table: which indices exist, and that every entry has a UTF-8 text in
 * each of the three languages that survives a round trip through code page 1250. It also pins the
 * exact wording of selected entries, the fixed width of the pickup error, and how the current
 * language and unknown indices are looked up. The current language is global, so the fixture
 * restores English after each test.
 */
#include "text/Messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/Cp1250.h"

namespace ravset::text {
namespace {

class MessagesTest : public ::testing::Test {
 protected:
  // Resets the shared language so that a test switching to Czech or to an out-of-range value does
  // not leak into the next one.
  void TearDown() override { SetCurrentLanguage(kEnglish); }
};

TEST_F(MessagesTest, TableHoldsEveryEntryInAllThreeLanguages) {
  // Indices 16, 28, 29, 44, 48 and others are not in the set. The comparison is exact, so any
  // entry added to or removed from the table fails here.
  const std::set<int> expected = {15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32,
                                  33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46, 47, 49, 50,
                                  51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65,
                                  66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,
                                  81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 95};
  std::set<int> present;
  for (const MessageEntry& e : MessageEntries()) present.insert(e.index);
  EXPECT_EQ(present, expected);

  for (const int index : expected) {
    SCOPED_TRACE(index);
    ASSERT_NE(FindMessage(index), nullptr);
    for (int lang = 0; lang < 3; ++lang) {
      const std::string_view text = MessageText(index, lang);
      // Only the msg::kEmpty entry may be empty, and it must be empty in all three languages.
      EXPECT_EQ(text.empty(), index == msg::kEmpty) << "language " << lang;
      EXPECT_TRUE(IsValidUtf8(text));
      // Every text must survive the 8-bit code page of files and the unit.
      std::size_t unmapped = 99;
      // Converting to the code page and back must give the same UTF-8 bytes, so no letter may be
      // lost or replaced on the way.
      EXPECT_EQ(Cp1250ToUtf8(Utf8ToCp1250(text, &unmapped)), text);
      EXPECT_EQ(unmapped, 0u);
    }
  }
}

TEST_F(MessagesTest, QuotedTextsReadExactly) {
  const struct {
    int index;
    int language;
    const char* text;
  } cases[] = {
      {17, kGerman, "Programm der Zündung ist nicht kompatibel mit dem Programm am PC!"},
      {17, kCzech, "Neshodné verze proramu v PC a zapalování!"},
      {18, kGerman, "Inkongruend SubVersion PC und der Zündung!"},
      {33, kEnglish, "Open file error!"},
      {33, kGerman, "Fehler beim öffnen der Datei!"},
      {33, kCzech, "Chyba při otevírání souboru!"},
      {34, kGerman, "Wollen Sie Standardeinstellungen öffnen?"},
      {34, kCzech, "Chcete nastavit základní hodnoty?"},
      {36, kGerman, "Datendatei *.ign ist nicht kompatiebel!"},
      {36, kCzech, "Neshodná verze souboru *.ign!"},
      {37, kGerman, "CROSS TRANSFORMATION OF IGN FILE !"},
      {37, kCzech, "MEZIDRUHOVA TRANSFORMACE IGN SOUBORU !"},
      {55, kCzech, "Power jet"},
      {57, kEnglish, "Not used"},
      {57, kGerman, "Aus"},
      {57, kCzech, "Nepoužit"},
      {73, kGerman, "[s:mm]"},
      {73, kCzech, "[h:mm]"},
      {85, kGerman, "Gang Spannung"},
      {85, kCzech, "GPS napětí"},
      {88, kCzech, "N2O"},
      {89, kGerman, "COM &offline"},
      {89, kCzech, "COM &odpojen"},
      {90, kGerman, "COM &auto"},
      {90, kCzech, "COM &automaticky"},
      {95, kGerman, "Tacho Lambda"},
      {63, kGerman,
       "There is a different bike choosen in set software and in ignition unit,\n are you sure "
       "to reprogram it ?\n"},
  };
  for (const auto& c : cases) {
    // Each case is compared byte for byte, accented letters included; the index and language are
    // printed on failure to identify the case.
    EXPECT_EQ(MessageText(c.index, c.language), c.text) << c.index << "/" << c.language;
  }
  // Entry 62 has no German wording of its own and repeats the English one, just as entry 63's
  // German text is English.
  EXPECT_EQ(MessageText(62, kGerman), MessageText(62, kEnglish));
  EXPECT_TRUE(MessageText(35, kEnglish).starts_with("Older or another version of *.ign file!\n\n"));
  EXPECT_TRUE(MessageText(35, kCzech).ends_with("nebo měly jinou strukturu."));
}

TEST_F(MessagesTest, PickupErrorIsPaddedToFortyCharactersInEveryLanguage) {
  for (int lang = 0; lang < 3; ++lang) {
    const std::string_view text = MessageText(msg::kPickupSystemError, lang);
    // Counts characters, not bytes, since the Czech and German texts use multi-byte UTF-8 letters;
    // each language is padded with trailing spaces to 40.
    EXPECT_EQ(Utf8CharCount(text), 40u) << lang;
    EXPECT_EQ(text.back(), ' ');
  }
  EXPECT_TRUE(MessageText(msg::kPickupSystemError, kEnglish).starts_with("Pick up system error "));
}

TEST_F(MessagesTest, CurrentLanguageAndUnknownIndex) {
  SetCurrentLanguage(kCzech);
  EXPECT_EQ(MessageText(msg::kWarning), "Varování");
  // 7 is outside the three languages and falls back to English.
  SetCurrentLanguage(7);
  EXPECT_EQ(MessageText(msg::kWarning), "Warning");
  // Indices outside the table, negative or too large ones included, give an empty text rather than
  // failing, and FindMessage reports them as null.
  EXPECT_EQ(MessageText(16), "");
  EXPECT_EQ(MessageText(-1), "");
  EXPECT_EQ(MessageText(1000), "");
  EXPECT_EQ(FindMessage(44), nullptr);
}

}  // namespace
}  // namespace ravset::text
