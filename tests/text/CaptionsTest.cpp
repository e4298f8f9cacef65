/*
 * Checks the caption and hint tables that give each named control its English, German and Czech
 * text. Tests read them through CaptionSets, HintSets, the Find lookups and SetText, and through
 * helpers that build on them: ResolvedCaptions and ResolvedHints for whole lists,
 * LanguageMenuChecks for the language menu, ShortHint and LongHint for hint parts, and
 * LoadSensorItems for one list of items. The current language is global state that several of
 * these read, so the fixture puts it back to English after each test. With no message box handler
 * installed, shown messages are recorded, and the tests check that resolving the tables raises
 * none.
 */
#include "text/Captions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "text/Cp1250.h"
#include "text/MessageBox.h"

namespace ravset::text {
namespace {

// Shared fixture: the current language and the message record are process-wide, so each test
// starts and ends from known values.
class CaptionsTest : public ::testing::Test {
 protected:
  // A null handler leaves messages in the record rather than sending them elsewhere, and clearing
  // the record lets a test assert that it stayed empty.
  void SetUp() override {
    SetMessageBoxHandler(nullptr);
    ClearRecordedMessages();
  }
  // Tests switch languages, so English is restored here to keep a later test from seeing another
  // test's language.
  void TearDown() override { SetCurrentLanguage(kEnglish); }
};

// Reduces a table to its control names so that a whole order can be compared with one EXPECT_EQ.
std::vector<std::string> Names(std::span<const CaptionSet> sets) {
  std::vector<std::string> names;
  for (const CaptionSet& s : sets) names.emplace_back(s.name);
  return names;
}

// Pins the complete caption table in sequence, so adding, removing or moving an entry has to be
// done here as well.
TEST_F(CaptionsTest, CaptionSetsComeInApplicationOrder) {
  const std::vector<std::string> expected = {"MenuFile",
                                             "MenuNew",
                                             "MenuNewPage",
                                             "MenuOpen",
                                             "MenuOpenExeDir",
                                             "MenuOpenPage",
                                             "MenuSave",
                                             "MenuSaveExeDir",
                                             "MenuPrint",
                                             "MenuPrintAll",
                                             "MenuExit",
                                             "MenuCom",
                                             "MenuDevice",
                                             "MenuRead",
                                             "ButtonRead",
                                             "MenuVerify",
                                             "ButtonVerify",
                                             "MenuProgram",
                                             "ButtonProgram",
                                             "MenuTools",
                                             "MenuAdvanceMinus",
                                             "MenuAdvancePlus",
                                             "MenuZpet",
                                             "MenuZnovu",
                                             "MenuMonitorPlayer",
                                             "MenuLanguage",
                                             "MenuEnglish",
                                             "MenuGerman",
                                             "MenuCzech",
                                             "MenuHelp",
                                             "MenuContens",
                                             "MenuAbout",
                                             "CheckBoxProgHned",
                                             "LabelDwellCalibError",
                                             "TabSheetRuzne",
                                             "LabelLimiter",
                                             "LabelSoftLimiter",
                                             "LabelStartLimiterMin",
                                             "LabelStartLimiter",
                                             "LabelStartLimiterDelay",
                                             "LabelRetard",
                                             "GroupDwell",
                                             "CheckBoxInNeutralSs",
                                             "RadioGroupTpsIap",
                                             "RadioGroupSensorServa",
                                             "LabelKompenz",
                                             "LabelDwellTime",
                                             "LabelDwellCor",
                                             "LabelDwellDyn",
                                             "LabelDwellMaxTime",
                                             "LabelDwellMaxRPMLobe",
                                             "GroupBoxPoti",
                                             "LabelPotencRozsah",
                                             "CheckBoxFourStrokeIgn",
                                             "LabelFourStrokeIgn",
                                             "GroupBoxAcc",
                                             "LabelMap2Akcel",
                                             "RadioGroupCidloLambdaMode",
                                             "TabSheetBike",
                                             "LabelBike",
                                             "GroupBoxRpm",
                                             "LabelRpmPulsu",
                                             "LabelRpmKorekce",
                                             "RadioGroupPickup1Polarita",
                                             "RadioGroupPickup2Polarita",
                                             "CheckBoxZamenaPickup",
                                             "CheckBoxNehlidaPalec",
                                             "CheckBoxCrossBlock",
                                             "CheckBoxPredPalec",
                                             "CheckBoxSpecStart",
                                             "LabelSpecStartPerc",
                                             "CheckBoxSpecDwellByStart",
                                             "GroupBoxSpecial",
                                             "LabelSynchro",
                                             "LabelPocPalcu",
                                             "LabelPocKanalu",
                                             "GroupBoxPalec4",
                                             "LabelPalec1Zac",
                                             "LabelPalec2Zac",
                                             "LabelPalec3Zac",
                                             "LabelPalec4Zac",
                                             "LabelLobe",
                                             "LabelHrana2",
                                             "LabelSnimac2",
                                             "LabelSnimac3",
                                             "LabelSnimac4",
                                             "TabSheetAdvance",
                                             "LabelBaseAdv",
                                             "CheckBoxServoEnable",
                                             "CheckBoxServoProcenta",
                                             "LabelServoHyster",
                                             "LabelServoNo",
                                             "TabSheet_Gear",
                                             "RadioGroupGearSystem",
                                             "LabelPocetGear",
                                             "GroupBoxNapetiProGear",
                                             "GroupBoxRpmSpeedProGear",
                                             "GroupBoxMonAutoGear",
                                             "LabelGearAutoTime",
                                             "LabelGearAutoBand",
                                             "LabelRpmSpeed",
                                             "GroupBoxPulsuProSpeed",
                                             "RadioGroupClutchMode",
                                             "GroupBoxClutch",
                                             "LabelClutchPause1",
                                             "LabelClutchPause2",
                                             "LabelClutchMinRpm",
                                             "LabelClutchAdv",
                                             "GroupBoxClutchTime",
                                             "LabelClutchTime",
                                             "LabelQuickshiftTime",
                                             "LabelClutchPause",
                                             "GroupBoxGearKor",
                                             "LabelGearKorAdv",
                                             "LabelGearKorLimiter",
                                             "CheckBoxGas",
                                             "GroupBoxGas",
                                             "LabelGas1",
                                             "LabelGas2",
                                             "LabelGasD",
                                             "LabelRetardD",
                                             "LabelGasT",
                                             "LabelRetardT",
                                             "GroupBoxRetard",
                                             "LabelRetard1",
                                             "LabelRetard2",
                                             "LabelN2O_TPSmin",
                                             "LabelN2O_Repeat",
                                             "TabSheet_Ladeni",
                                             "ButtonTestIgn4",
                                             "GroupBoxTestIgn",
                                             "LabelTestServo",
                                             "ButtonTestRpm",
                                             "LabelHourMeter",
                                             "GroupBoxLambdaBar",
                                             "LabelLambdaBar0",
                                             "LabelLambdaBar3",
                                             "GroupBoxProprietary"};
  EXPECT_EQ(Names(CaptionSets()), expected);
}

// Pins the hint table order; names such as MenuOpen appear in both tables because the two tables
// are separate lists.
TEST_F(CaptionsTest, HintSetsComeInApplicationOrder) {
  const std::vector<std::string> expected = {
      "LabelVerze1",    "LabelVerze2",     "LabelVerze3",      "SpeedButtonOpen",  "MenuOpen",
      "SpeedButtonNew", "SpeedButtonSave", "MenuSave",         "SpeedButtonPrint", "MenuPrint",
      "ButtonProgram",  "MenuProgram",     "ButtonVerify",     "MenuVerify",       "ButtonRead",
      "MenuRead",       "MenuNew",         "MenuExit",         "MenuLanguage",     "MenuEnglish",
      "MenuGerman",     "MenuCzech",       "CheckBoxProgHned", "MenuCom"};
  EXPECT_EQ(Names(HintSets()), expected);
}

// Each case names its table through the hint flag, because one control name can have a caption and
// a hint with different texts.
TEST_F(CaptionsTest, QuotedCaptionsAndHintsReadExactly) {
  const struct {
    const char* name;
    bool hint;
    const char* english;
    const char* german;
    const char* czech;
  } cases[] = {
      {"MenuFile", false, "&File", "&Datei", "&Soubor"},
      {"MenuNewPage", false, "&New for actual page", "&Neu für aktual Seite",
       "&Nový pro aktuální záložku"},
      {"MenuLanguage", false, "&Language", "&Sprache", "&Jazyk"},
      {"MenuEnglish", false, "&English", "&Englisch - English", "&Anglicky - English"},
      {"MenuGerman", false, "&German - Deutsch", "&Deutsch", "&Německy - Deutsch"},
      {"MenuCzech", false, "&Czech - Česky", "&Tschechisch - Česky", "Če&sky"},
      {"LabelLimiter", false, "Limiter [rpm]", "Begrenzer [rpm]", "Omezovač [rpm]"},
      {"TabSheetAdvance", false, "Advance Map", "Vorzündung Karte", "Mapa předstihu"},
      {"CheckBoxNehlidaPalec", false, "No polarity check", "Keine Polarity Kontrolle",
       "Nehlídá polaritu"},
      // A caption that is itself a three-language text.
      {"GroupBoxProprietary", false, "Proprietary settings", "Proprietäre Einstellungen",
       "Proprietární nastavení"},
      {"LabelVerze1", true, "Version of program in ignition", "Programmverion der Zündung",
       "Verze programu v zapalování"},
      {"MenuOpen", true, "Open file with parametrs", "Kenndatendatei öffnen",
       "Otevření souboru s parametry"},
      {"MenuProgram", true, "Programing  set parametrs to ignition",
       "Kenndaten in die Zündung programmieren",
       "Programování nastavených parametrů do zapalování"},
      {"MenuRead", true, "Reading parametrs from ignition", "Kenndaten aus Zündung lesen",
       "Čtení parametrů ze zapalování"},
      {"MenuExit", true, "End of program", "Programm beenden", "Ukončení programu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lookup has to use the right table: MenuOpen as a hint reads "Open file with parametrs",
    // while as a caption it is a different set.
    const CaptionSet* set = c.hint ? FindHintSet(c.name) : FindCaptionSet(c.name);
    // ASSERT stops this case here, so a missing name never reaches the dereference below.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(SetText(*set, kEnglish), c.english);
    EXPECT_EQ(SetText(*set, kGerman), c.german);
    EXPECT_EQ(SetText(*set, kCzech), c.czech);
  }
  // Unknown names give nullptr rather than an empty set.
  EXPECT_EQ(FindCaptionSet("NoSuchControl"), nullptr);
  // MenuFile has a caption but no hint, which shows that FindHintSet searches only the hint table.
  EXPECT_EQ(FindHintSet("MenuFile"), nullptr);
}

// Runs the same checks over both tables in turn; names need to be unique only within one table.
TEST_F(CaptionsTest, EveryTextIsPresentUniqueByNameAndFitsTheCodePage) {
  for (const auto sets : {CaptionSets(), HintSets()}) {
    std::set<std::string> names;
    for (const CaptionSet& set : sets) {
      SCOPED_TRACE(set.name);
      // set::insert reports false for a name already seen, which marks a duplicate entry.
      EXPECT_TRUE(names.insert(set.name).second) << "duplicate";
      // Goes through the three languages by index: 0 English, 1 German, 2 Czech, as the later
      // tests use kEnglish, kGerman and kCzech.
      for (int lang = 0; lang < 3; ++lang) {
        const std::string_view text = SetText(set, lang);
        EXPECT_FALSE(text.empty()) << lang;
        // Text beginning with '#' would be read as the multi-language form handled by LangText, so
        // no slot may come out that way.
        EXPECT_NE(text.front(), '#') << lang;
        // Starting at 99 proves that Utf8ToCp1250 writes the count itself; a value left unwritten
        // would fail the zero check.
        std::size_t unmapped = 99;
        // A lossless round trip through the 8-bit code page shows that every character of the text
        // has a CP1250 code.
        EXPECT_EQ(Cp1250ToUtf8(Utf8ToCp1250(text, &unmapped)), text);
        EXPECT_EQ(unmapped, 0u);
      }
    }
  }
  // Getting every text must have raised no error message.
  EXPECT_TRUE(RecordedMessages().empty());
}

// The set is built in field order name, English, German, Czech, with the German and Czech slots
// left empty.
TEST_F(CaptionsTest, MissingSlotShowsTheEnglishText) {
  const CaptionSet set{"LabelX", "Limiter", "", ""};
  // An empty slot is filled with the English text instead of showing nothing.
  EXPECT_EQ(SetText(set, kGerman), "Limiter");
  EXPECT_EQ(SetText(set, kCzech), "Limiter");
  // A language index outside 0 to 2, here 7, also gives English.
  EXPECT_EQ(SetText(set, 7), "Limiter");
}

// ResolvedCaptions with no argument uses the current language, while ResolvedHints takes the
// language explicitly; both keep table order and size.
TEST_F(CaptionsTest, ResolvedListsFollowTheCurrentLanguage) {
  SetCurrentLanguage(kCzech);
  const std::vector<NamedText> captions = ResolvedCaptions();
  // One entry per set, so the first and last entries can be matched with the first and last table
  // names.
  ASSERT_EQ(captions.size(), CaptionSets().size());
  EXPECT_EQ(captions.front().name, "MenuFile");
  EXPECT_EQ(captions.front().text, "&Soubor");
  // The last caption, GroupBoxProprietary, comes out in Czech as well.
  EXPECT_EQ(captions.back().text, "Proprietární nastavení");

  const std::vector<NamedText> hints = ResolvedHints(kGerman);
  ASSERT_EQ(hints.size(), HintSets().size());
  EXPECT_EQ(hints.front().name, "LabelVerze1");
  EXPECT_EQ(hints.front().text, "Programmverion der Zündung");
}

// Each row lists which of the three language menu items should carry a check for a given current
// language.
TEST_F(CaptionsTest, ExactlyTheCurrentLanguageItemIsChecked) {
  const struct {
    int language;
    bool english, german, czech;
  } cases[] = {{kEnglish, true, false, false},
               {kGerman, false, true, false},
               {kCzech, false, false, true},
               {7, true, false, false}};
  for (const auto& c : cases) {
    SetCurrentLanguage(c.language);
    const auto checks = LanguageMenuChecks();
    // The checks come back in the order English, German, Czech, which the index use below depends
    // on.
    EXPECT_EQ(checks[0].name, "MenuEnglish");
    EXPECT_EQ(checks[0].checked, c.english) << c.language;
    EXPECT_EQ(checks[1].checked, c.german) << c.language;
    EXPECT_EQ(checks[2].checked, c.czech) << c.language;
  }
}

// Hints may hold a short and a long part separated by '|'.
TEST_F(CaptionsTest, HintSplitsIntoShortAndLongPart) {
  const struct {
    const char* hint;
    const char* short_part;
    const char* long_part;
  } cases[] = {
      {"Print|Print parametrs", "Print", "Print parametrs"},
      {"End of program", "End of program", "End of program"},
      {"a|b|c", "a", "b|c"},
      {"|long", "", "long"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortHint(c.hint), c.short_part) << c.hint;
    EXPECT_EQ(LongHint(c.hint), c.long_part) << c.hint;
  }
  // The table itself keeps the combined form, and splitting is left to ShortHint and LongHint.
  const CaptionSet* print = FindHintSet("SpeedButtonPrint");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(SetText(*print, kEnglish), "Print|Print parametrs");
}

// The items come back as one newline-separated string; with the flag false the third item reads
// "IAP+Synchro IAP" instead of "IAP".
TEST_F(CaptionsTest, LoadSensorItemsDependOnTheServoInput) {
  EXPECT_EQ(LoadSensorItems(true, kEnglish), "No\nTP\nIAP");
  EXPECT_EQ(LoadSensorItems(false, kEnglish), "No\nTP\nIAP+Synchro IAP");
  EXPECT_EQ(LoadSensorItems(false, kCzech), "Žádný\nTP\nIAP+Synchro IAP");
  // With the language argument left out, the current language is used, here German.
  SetCurrentLanguage(kGerman);
  EXPECT_EQ(LoadSensorItems(true), "Kein\nTP\nIAP");
}

}  // namespace
}  // namespace ravset::text
