/*
 * Tests the three-language text form "###English##German##Czech": how ResolveLangText and the
 * caching LangText class pick, trim and fall back between variants, how malformed text is reported
 * through recorded error messages, how the already-split binary form is read, and how a
 * command-line word sets the global current language. Both resolution paths are checked against
 * the same cases so that they stay in step. The fixture resets the language and the message record
 * around each test because both are shared state.
 */
#include "text/LangText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/MessageBox.h"

namespace ravset::text {
namespace {

// Null handler plus a cleared record lets each test count the error messages that resolving
// produced.
class LangTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMessageBoxHandler(nullptr);
    ClearRecordedMessages();
    SetCurrentLanguage(kEnglish);
  }
  void TearDown() override { SetCurrentLanguage(kEnglish); }
};

struct ResolveCase {
  std::string text;
  std::string english, german, czech;
};

// Worked rules: a variant that is empty or ".." takes the English one ("###a##..##c" gives German
// "a"); trailing blanks are cut from every variant except the last; a variant of blanks only keeps
// its first character; a variant beyond the third is ignored; and of a run of three '#', the third
// starts the next variant, so "###a###b##c" gives German "#b".
const std::vector<ResolveCase> kResolveCases = {
    {"###Off##Aus##Vypnut", "Off", "Aus", "Vypnut"},
    // Empty German variant falls back to English.
    {"###Power out 1 (pin 3)####Power out 1 (pin 3)", "Power out 1 (pin 3)", "Power out 1 (pin 3)",
     "Power out 1 (pin 3)"},
    // Only the last variant keeps its trailing blank.
    {"###Disable ##Deaktivieren ##Zakázat ", "Disable", "Deaktivieren", "Zakázat "},
    {"###Only one", "Only one", "Only one", "Only one"},
    {"###Two##Zwei", "Two", "Zwei", "Two"},
    {"###Two##", "Two", "Two", "Two"},
    {"###", "", "", ""},
    {"plain ## text", "plain ## text", "plain ## text", "plain ## text"},
    {"", "", "", ""},
    {"###a##..##c", "a", "a", "c"},
    {"###a##b##..", "a", "b", "a"},
    // English ".." has nothing to fall back to and is shown as it stands.
    {"###..##b", "..", "b", ".."},
    {"###a##b##c##d", "a", "b", "c"},
    {"###a\t\r\n ##b \t##c\n", "a", "b", "c\n"},
    // Blanks only: the first character stays.
    {"###\t  ##b", "\t", "b", "\t"},
    {"###a###b##c", "a", "#b", "c"},
    {"####x##y", "#x", "y", "#x"},
    {"###Ano##Ja##Průběh: 100 %", "Ano", "Ja", "Průběh: 100 %"},
};

TEST_F(LangTextTest, ResolvesEveryLanguageWithFallbacksAndTrimming) {
  for (const ResolveCase& c : kResolveCases) {
    SCOPED_TRACE(c.text);
    // Expected texts by language index 0, 1 and 2.
    const std::string expected[3] = {c.english, c.german, c.czech};
    // The same text is also held in a LangText so that its cached result can be compared with the
    // one-off call.
    const LangText kept(c.text);
    for (int lang = 0; lang < 3; ++lang) {
      EXPECT_EQ(ResolveLangText(c.text, lang), expected[lang]) << "language " << lang;
      EXPECT_EQ(kept.Resolve(lang), expected[lang]) << "kept, language " << lang;
    }
    // Raw keeps the original string unchanged after resolving.
    EXPECT_EQ(kept.Raw(), c.text);
  }
  EXPECT_TRUE(RecordedMessages().empty());
}

// A language outside 0 to 2 resolves to English, and leaving the argument out uses the current
// language.
TEST_F(LangTextTest, LanguageOutsideRangeMeansEnglishAndMinusOneMeansCurrent) {
  const std::string text = "###Off##Aus##Vypnut";
  EXPECT_EQ(ResolveLangText(text, 7), "Off");
  EXPECT_EQ(ResolveLangText(text, -5), "Off");
  EXPECT_EQ(ResolveLangText(text, 3), "Off");
  SetCurrentLanguage(kCzech);
  EXPECT_EQ(ResolveLangText(text), "Vypnut");
  EXPECT_EQ(ResolveLangText(text, kGerman), "Aus");
  // The stored value stays out of range, 7, but the effective language is English.
  SetCurrentLanguage(7);
  EXPECT_EQ(CurrentLanguage(), 7);
  EXPECT_EQ(ResolveLangText(text), "Off");
  EXPECT_EQ(EffectiveLanguage(), kEnglish);
  *CurrentLanguageStorage() = kGerman;
  // Writing through the storage pointer changes what later calls resolve, without going through
  // SetCurrentLanguage.
  EXPECT_EQ(ResolveLangText(text), "Aus");
}

// LangText splits its text on the first Resolve, not when it is built, and afterwards follows the
// current language at each call.
TEST_F(LangTextTest, KeptTextIsSplitOnceAndFollowsTheLanguage) {
  const LangText text("###Off##Aus##Vypnut");
  EXPECT_FALSE(text.IsSplit());
  EXPECT_EQ(text.Resolve(), "Off");
  EXPECT_TRUE(text.IsSplit());
  SetCurrentLanguage(kGerman);
  EXPECT_EQ(text.Resolve(), "Aus");
  SetCurrentLanguage(kCzech);
  EXPECT_EQ(text.Resolve(), "Vypnut");
  EXPECT_EQ(text.Raw(), "###Off##Aus##Vypnut");

  const LangText copy = text;
  // A copy carries over the split state.
  EXPECT_TRUE(copy.IsSplit());
  EXPECT_EQ(copy.Resolve(kGerman), "Aus");
  // Text without the "###" marker is never split.
  EXPECT_FALSE(LangText("plain").IsSplit());
}

struct MalformedCase {
  std::string text;
  std::string message;
};

std::vector<MalformedCase> MalformedCases() {
  // 256 x's are one over the 255-character limit for a variant.
  const std::string too_long = "###" + std::string(256, 'x') + "##b";
  // Trailing blanks count towards the limit before they are removed.
  const std::string too_long_blanks = "###" + std::string(250, 'x') + "      ##b";
  // The third variant is measured here because a fourth one follows it; only the last variant goes
  // unmeasured.
  const std::string third_too_long = "###a##b##" + std::string(300, 'x') + "##d";
  // Messages for a wrong count end in "\n " rather than in the text. The byte after '#' is taken
  // as the count: '5' is byte 53, which is above 3, and a string that ends after '#' or has a NUL
  // there gives 0.
  return {
      {"##x", "Chybi ### na zacatku v jazykovem retezci !\n##x"},
      {"##", "Chybi ### na zacatku v jazykovem retezci !\n##"},
      {"#5", "Chybny pocet jazykovych mutaci (53 > 3 || 53==0) !\n "},
      {"#5 five", "Chybny pocet jazykovych mutaci (53 > 3 || 53==0) !\n "},
      {"#", "Chybny pocet jazykovych mutaci (0 > 3 || 0==0) !\n "},
      {std::string("#\0abc", 5), "Chybny pocet jazykovych mutaci (0 > 3 || 0==0) !\n "},
      {too_long, "Prilis dlouha jazykova mutace (>255 chars) !\n" + too_long},
      {too_long_blanks, "Prilis dlouha jazykova mutace (>255 chars) !\n" + too_long_blanks},
      {third_too_long, "Prilis dlouha jazykova mutace (>255 chars) !\n" + third_too_long},
  };
}

// Malformed text comes back unchanged from every call, and each call shows the error again instead
// of caching it.
TEST_F(LangTextTest, MalformedTextShowsItsErrorOnEveryResolutionAndStaysRaw) {
  for (const MalformedCase& c : MalformedCases()) {
    SCOPED_TRACE(c.text);
    ClearRecordedMessages();
    const LangText kept(c.text);
    for (int lang = 0; lang < 3; ++lang) {
      EXPECT_EQ(ResolveLangText(c.text, lang), c.text);
      EXPECT_EQ(kept.Resolve(lang), c.text);
    }
    EXPECT_FALSE(kept.IsSplit());
    const std::vector<RecordedMessage> shown = RecordedMessages();
    // Six messages: three languages, each through ResolveLangText and through the LangText.
    ASSERT_EQ(shown.size(), 6u);
    for (const RecordedMessage& m : shown) {
      EXPECT_EQ(m.text, c.message);
      EXPECT_EQ(m.title, "Error");
      EXPECT_EQ(m.buttons, MsgButtons::Ok);
    }
  }
}

// The limit counts characters, not bytes: 255 "č" letters take 510 bytes and still fit.
TEST_F(LangTextTest, VariantLengthLimitCountsCharactersOfSeparatedVariantsOnly) {
  // 255 characters fit, also when each is a two-byte Czech letter.
  std::string czech;
  for (int i = 0; i < 255; ++i) czech += "č";
  const std::string cases[] = {
      "###" + std::string(255, 'x') + "##b", "###a##" + czech + "##c",
      "###a##b##" + std::string(5000, 'x'),  // the last variant is not measured
  };
  for (const std::string& text : cases) {
    // Fitting text is resolved normally instead of being returned raw.
    EXPECT_NE(ResolveLangText(text, kGerman), text);
  }
  EXPECT_EQ(ResolveLangText(cases[1], kGerman), czech);
  EXPECT_TRUE(RecordedMessages().empty());
}

// In the split form, the count byte after '#' is followed, for each variant, by a length byte, the
// characters and a NUL.
TEST_F(LangTextTest, AlreadySplitFormIsReadWithinItsBounds) {
  // "#", count 2, then per variant: length, characters, terminator.
  const std::string split(
      "#\x02\x03Off\0\x03"
      "Aus",
      11);
  EXPECT_EQ(ResolveLangText(split, kEnglish), "Off");
  EXPECT_EQ(ResolveLangText(split, kGerman), "Aus");
  // Only two variants are stored, so Czech falls back to English.
  EXPECT_EQ(ResolveLangText(split, kCzech), "Off");
  // Trimmed variant: the terminator stands before the end of the stored length.
  const std::string trimmed(
      "#\x01\x05"
      "ab\0 \0",
      8);
  // Length 5 covers "ab\0 \0", but the first NUL ends the variant at "ab".
  EXPECT_EQ(ResolveLangText(trimmed, kEnglish), "ab");
  // Lengths that run past the end are cut at the end of the text.
  const std::string truncated("#\x03\x09Of", 5);
  // Length 9 runs past the five bytes, so the variant is cut to "Of"; the Czech variant finds
  // nothing after that and falls back to English.
  EXPECT_EQ(ResolveLangText(truncated, kEnglish), "Of");
  EXPECT_EQ(ResolveLangText(truncated, kCzech), "Of");
  EXPECT_TRUE(RecordedMessages().empty());
}

// Only the exact upper-case words match; other case, a trailing blank and unknown words give no
// language.
TEST_F(LangTextTest, CommandLineWordSetsTheLanguageExactly) {
  const struct {
    const char* word;
    std::optional<int> language;
  } cases[] = {
      {"ENGLISH", kEnglish}, {"DEUTSCH", kGerman}, {"CESKY", kCzech},
      {"english", {}},       {"Deutsch", {}},      {"cesky", {}},
      {"CESKY ", {}},        {"nopatchcheck", {}}, {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(LanguageFromArgument(c.word), c.language);
    // German is set first, so a word that is not matched must leave it at German.
    SetCurrentLanguage(kGerman);
    const char* argv[] = {"ravset2", c.word, nullptr};
    // ApplyCommandLineLanguage reports whether it changed the language.
    EXPECT_EQ(ApplyCommandLineLanguage(2, argv), c.language.has_value());
    EXPECT_EQ(CurrentLanguage(), c.language.value_or(kGerman));
  }
}

// A language word in the second argument is ignored, and with argc 1 there is nothing to read; the
// language stays at English as SetUp left it.
TEST_F(LangTextTest, OnlyTheFirstArgumentIsLookedAt) {
  const char* later[] = {"ravset2", "nopatchcheck", "CESKY", nullptr};
  EXPECT_FALSE(ApplyCommandLineLanguage(3, later));
  const char* none[] = {"ravset2", nullptr};
  EXPECT_FALSE(ApplyCommandLineLanguage(1, none));
  EXPECT_EQ(CurrentLanguage(), kEnglish);
}

}  // namespace
}  // namespace ravset::text
