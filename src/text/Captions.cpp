/*
 * Holds the caption and hint tables of the main window and turns their entries into text for a
 * language. Each entry carries a control name and an English, German and Czech slot.
 * FindCaptionSet and FindHintSet look an entry up by name in one table each. SetText picks a slot
 * through EffectiveLanguage and passes it to ResolveLangText, and ResolvedCaptions and
 * ResolvedHints do the same for a whole table in its stored order. The remaining helpers split
 * "short|long" hints, give the check marks of the language menu and supply the item list of the
 * load sensor radio group.
 */
#include "text/Captions.h"

namespace ravset::text {

namespace {

// Name, English, German, Czech.
constexpr CaptionSet kCaptions[] = {
    {"MenuFile", "&File", "&Datei", "&Soubor"},
    {"MenuNew", "&New", "&Neu", "&Nový"},
    {"MenuNewPage", "&New for actual page", "&Neu für aktual Seite", "&Nový pro aktuální záložku"},
    {"MenuOpen", "&Open", "Ö&ffnen", "&Otevřít"},
    {"MenuOpenExeDir", "Open from exe dir", "Öffnen aus dem Programmordner",
     "Otevřít ze složky programu"},
    {"MenuOpenPage", "&Open for actual page", "Ö&ffnen für aktuelle Seite",
     "O&tevřít pro aktuální záložku"},
    {"MenuSave", "&Save", "&Speichern", "&Uložit"},
    {"MenuSaveExeDir", "Save to exe dir", "In den Programmordner speichern",
     "Uložit do složky programu"},
    {"MenuPrint", "&Print", "&Drucken", "&Tisk"},
    {"MenuPrintAll", "Print all", "Alles drucken", "Vytisknout vše"},
    {"MenuExit", "E&xit", "&Beenden", "&Konec"},
    {"MenuCom", "&COM", "&COM", "&COM"},
    {"MenuDevice", "&Device", "&Gerät", "&Zařízení"},
    {"MenuRead", "&Read", "&Lesen", "Čís&t"},
    {"ButtonRead", "Read", "Lesen", "Číst"},
    {"MenuVerify", "&Verify", "&Vergleichen", "&Ověřit"},
    {"ButtonVerify", "Verify", "Vergleichen", "Ověřit"},
    {"MenuProgram", "&Program", "&Programmieren", "&Programovat"},
    {"ButtonProgram", "Program", "Programmieren", "Programovat"},
    {"MenuTools", "&Tools", "&Werkzeuge", "&Nástroje"},
    {"MenuAdvanceMinus", "Advance -", "Vorzündung -", "Předstih -"},
    {"MenuAdvancePlus", "Advance +", "Vorzündung +", "Předstih +"},
    {"MenuZpet", "Undo", "Rückgängig", "Zpět"},
    {"MenuZnovu", "Redo", "Wiederherstellen", "Znovu"},
    {"MenuMonitorPlayer", "Monitor Player", "Monitor-Player", "Přehrávač záznamu"},
    {"MenuLanguage", "&Language", "&Sprache", "&Jazyk"},
    {"MenuEnglish", "&English", "&Englisch - English", "&Anglicky - English"},
    {"MenuGerman", "&German - Deutsch", "&Deutsch", "&Německy - Deutsch"},
    {"MenuCzech", "&Czech - Česky", "&Tschechisch - Česky", "Če&sky"},
    {"MenuHelp", "&Help", "&Hilfe", "&Nápověda"},
    {"MenuContens", "&Contents", "&Inhalt", "&Obsah"},
    {"MenuAbout", "&About...", "Ü&ber...", "&O programu..."},
    {"CheckBoxProgHned", "Programming after change", "Programmierung nach Änderung",
     "Programování po změně"},
    {"LabelDwellCalibError", "Dwell calibration error!", "Fehler der Schließzeitkalibrierung!",
     "Chyba kalibrace doby sepnutí!"},
    {"TabSheetRuzne", "Miscellaneous", "Verschiedenes", "Různé"},
    {"LabelLimiter", "Limiter [rpm]", "Begrenzer [rpm]", "Omezovač [rpm]"},
    {"LabelSoftLimiter", "Soft limiter [rpm]", "Weicher Begrenzer [rpm]", "Měkký omezovač [rpm]"},
    {"LabelStartLimiterMin", "Start soft limiter [rpm]", "Weicher Startbegrenzer [rpm]",
     "Měkký startovací omezovač [rpm]"},
    {"LabelStartLimiter", "Start limiter [rpm]", "Startbegrenzer [rpm]",
     "Startovací omezovač [rpm]"},
    {"LabelStartLimiterDelay", "Start limiter delay [ms]", "Verzögerung Startbegrenzer [ms]",
     "Zpoždění startovacího omezovače [ms]"},
    {"LabelRetard", "Retard [°]", "Spätzündung [°]", "Opoždění předstihu [°]"},
    {"GroupDwell", "Dwell", "Schließzeit", "Doba sepnutí"},
    {"CheckBoxInNeutralSs", "Inputs for neutral switch and sidestand",
     "Eingänge für Leerlaufschalter und Seitenständer", "Vstupy pro neutrál a boční stojan"},
    {"RadioGroupTpsIap", "Load sensor", "Lastsensor", "Snímač zatížení"},
    {"RadioGroupSensorServa", "Servo sensor", "Servosensor", "Snímač serva"},
    {"LabelKompenz", "Compensation ", "Kompensation ", "Kompenzace "},
    {"LabelDwellTime", "Dwell time [ms]", "Schließzeit [ms]", "Doba sepnutí [ms]"},
    {"LabelDwellCor", "Dwell correction [%]", "Schließzeitkorrektur [%]",
     "Korekce doby sepnutí [%]"},
    {"LabelDwellDyn", "Dynamic dwell [%]", "Dynamische Schließzeit [%]",
     "Dynamická doba sepnutí [%]"},
    {"LabelDwellMaxTime", "Maximum dwell [ms]", "Maximale Schließzeit [ms]",
     "Maximální doba sepnutí [ms]"},
    {"LabelDwellMaxRPMLobe", "Dwell over the whole lobe above [rpm]",
     "Schließzeit über den ganzen Nocken ab [rpm]", "Sepnutí po celý palec nad [rpm]"},
    {"GroupBoxPoti", "Potentiometer", "Potentiometer", "Potenciometr"},
    {"LabelPotencRozsah", "Potentiometer range [°]", "Potentiometerbereich [°]",
     "Rozsah potenciometru [°]"},
    {"CheckBoxFourStrokeIgn", "Four stroke mode", "Viertaktmodus", "Čtyřtaktní režim"},
    {"LabelFourStrokeIgn", "Ignition only during compression stroke (Four stroke mode)",
     "Zündung nur im Verdichtungstakt (Viertaktmodus)",
     "Zapalování jen v kompresním zdvihu (čtyřtaktní režim)"},
    {"GroupBoxAcc", "Acceleration", "Beschleunigung", "Akcelerace"},
    {"LabelMap2Akcel", "2nd map by acceleration above [rpm/s]",
     "2. Kennfeld bei Beschleunigung über [rpm/s]", "2. mapa při akceleraci nad [rpm/s]"},
    {"RadioGroupCidloLambdaMode", "Lambda sensor", "Lambdasonde", "Lambda sonda"},
    {"TabSheetBike", "Bike", "Motorrad", "Motocykl"},
    {"LabelBike", "Motorbike type", "Motorradtyp", "Typ motocyklu"},
    {"GroupBoxRpm", "Tachometer output", "Drehzahlmesserausgang", "Výstup otáčkoměru"},
    {"LabelRpmPulsu", "Pulses per revolution", "Impulse pro Umdrehung", "Pulzů na otáčku"},
    {"LabelRpmKorekce", "Correction [%]", "Korrektur [%]", "Korekce [%]"},
    {"RadioGroupPickup1Polarita", "Polarity of pick-up 1", "Polarität des Gebers 1",
     "Polarita snímače 1"},
    {"RadioGroupPickup2Polarita", "Polarity of pick-up 2", "Polarität des Gebers 2",
     "Polarita snímače 2"},
    {"CheckBoxZamenaPickup", "Pickups interchange (pin 9 and 20)",
     "Geber vertauschen (Pin 9 und 20)", "Záměna snímačů (pin 9 a 20)"},
    {"CheckBoxNehlidaPalec", "No polarity check", "Keine Polarity Kontrolle", "Nehlídá polaritu"},
    {"CheckBoxCrossBlock", "Interlock input", "Verriegelungseingang", "Blokovací vstup"},
    {"CheckBoxPredPalec", "Spark posible before virtual lobe",
     "Zündung vor dem virtuellen Nocken möglich", "Jiskra možná před virtuálním palcem"},
    {"CheckBoxSpecStart", "Lower advance by start (next edge)",
     "Kleinere Vorzündung beim Start (nächste Flanke)", "Nižší předstih při startu (další hrana)"},
    {"LabelSpecStartPerc", "Lower advance by start [%]", "Kleinere Vorzündung beim Start [%]",
     "Nižší předstih při startu [%]"},
    {"CheckBoxSpecDwellByStart", "Special dwell by start", "Besondere Schließzeit beim Start",
     "Zvláštní doba sepnutí při startu"},
    {"GroupBoxSpecial", "Specification of synchronization - Caution - For experienced user only!",
     "Synchronisierung - Achtung - Nur für erfahrene Benutzer!",
     "Nastavení synchronizace - Pozor - Jen pro zkušené uživatele!"},
    {"LabelSynchro", "Synchronization method", "Synchronisierungsmethode", "Způsob synchronizace"},
    {"LabelPocPalcu", "Number of lobe at rotor", "Anzahl der Nocken am Rotor",
     "Počet palců na rotoru"},
    {"LabelPocKanalu", "Number of outputs (coils)", "Anzahl der Ausgänge (Spulen)",
     "Počet výstupů (cívek)"},
    {"GroupBoxPalec4", "Channel 4", "Kanal 4", "Kanál 4"},
    {"LabelPalec1Zac", "Maximum advance", "Maximale Vorzündung", "Maximální předstih"},
    {"LabelPalec2Zac", "Maximum advance", "Maximale Vorzündung", "Maximální předstih"},
    {"LabelPalec3Zac", "Maximum advance", "Maximale Vorzündung", "Maximální předstih"},
    {"LabelPalec4Zac", "Maximum advance", "Maximale Vorzündung", "Maximální předstih"},
    {"LabelLobe", "Lobe", "Nocken", "Palec"},
    {"LabelHrana2", "2nd Edge", "2. Flanke", "2. hrana"},
    {"LabelSnimac2", "2nd Pick-up", "2. Geber", "2. snímač"},
    {"LabelSnimac3", "Full Sync.", "Volle Synchr.", "Plná synchr."},
    {"LabelSnimac4", "2nd turn", "2. Umdrehung", "2. otáčka"},
    {"TabSheetAdvance", "Advance Map", "Vorzündung Karte", "Mapa předstihu"},
    {"LabelBaseAdv", "Base advance [°]", "Grundvorzündung [°]", "Základní předstih [°]"},
    {"CheckBoxServoEnable", "Servo enable", "Servo aktiv", "Servo povoleno"},
    {"CheckBoxServoProcenta", "Percent", "Prozent", "Procenta"},
    {"LabelServoHyster", "1/P [mV]", "1/P [mV]", "1/P [mV]"},
    {"LabelServoNo", "Off [mV]", "Aus [mV]", "Vyp. [mV]"},
    {"TabSheet_Gear", "Gear", "Gang", "Převody"},
    {"RadioGroupGearSystem", "Gear detection", "Gangerkennung", "Zjišťování převodového stupně"},
    {"LabelPocetGear", "Number of gears", "Anzahl der Gänge", "Počet převodových stupňů"},
    {"GroupBoxNapetiProGear", "Voltage for gear [mV]", "Spannung pro Gang [mV]",
     "Napětí pro stupeň [mV]"},
    {"GroupBoxRpmSpeedProGear", "RPM / speed for gear", "Drehzahl / Geschwindigkeit pro Gang",
     "Otáčky / rychlost pro stupeň"},
    {"GroupBoxMonAutoGear", "Automatic learning of gears", "Automatisches Einlernen der Gänge",
     "Automatické učení stupňů"},
    {"LabelGearAutoTime", "Time [s]", "Zeit [s]", "Čas [s]"},
    {"LabelGearAutoBand", "Band [%]", "Band [%]", "Pásmo [%]"},
    {"LabelRpmSpeed", "RPM / speed", "Drehzahl / Geschwindigkeit", "Otáčky / rychlost"},
    {"GroupBoxPulsuProSpeed", "Pulses for speed", "Impulse für Geschwindigkeit",
     "Pulzy pro rychlost"},
    {"RadioGroupClutchMode", "Quickshift mode", "Quickshift-Modus", "Režim rychlého řazení"},
    {"GroupBoxClutch", "Quickshift", "Quickshift", "Rychlé řazení"},
    {"LabelClutchPause1", "Pause 1 [ms]", "Pause 1 [ms]", "Pauza 1 [ms]"},
    {"LabelClutchPause2", "Pause 2 [ms]", "Pause 2 [ms]", "Pauza 2 [ms]"},
    {"LabelClutchMinRpm", "Minimum RPM", "Mindestdrehzahl", "Minimální otáčky"},
    {"LabelClutchAdv", "Advance [°]", "Vorzündung [°]", "Předstih [°]"},
    {"GroupBoxClutchTime", "Quickshift time", "Quickshift-Zeit", "Doba rychlého řazení"},
    {"LabelClutchTime", "Quickshift time [ms]", "Quickshift-Zeit [ms]",
     "Doba rychlého řazení [ms]"},
    {"LabelQuickshiftTime", "Quickshift time by RPM [ms]", "Quickshift-Zeit nach Drehzahl [ms]",
     "Doba rychlého řazení podle otáček [ms]"},
    {"LabelClutchPause", "Quickshift delay [ms]", "Quickshift-Verzögerung [ms]",
     "Zpoždění rychlého řazení [ms]"},
    {"GroupBoxGearKor", "Correction by gear", "Korrektur nach Gang", "Korekce podle stupně"},
    {"LabelGearKorAdv", "Advance [°]", "Vorzündung [°]", "Předstih [°]"},
    {"LabelGearKorLimiter", "Limiter [rpm]", "Begrenzer [rpm]", "Omezovač [rpm]"},
    {"CheckBoxGas", "N2O enable", "N2O aktiv", "N2O povoleno"},
    {"GroupBoxGas", "N2O", "N2O", "N2O"},
    {"LabelGas1", "Stage 1", "Stufe 1", "Stupeň 1"},
    {"LabelGas2", "Stage 2", "Stufe 2", "Stupeň 2"},
    {"LabelGasD", "Delay [ms]", "Verzögerung [ms]", "Zpoždění [ms]"},
    {"LabelRetardD", "Retard delay [ms]", "Verzögerung Spätzündung [ms]", "Prodleva opoždění [ms]"},
    {"LabelGasT", "Time [s]", "Zeit [s]", "Čas [s]"},
    {"LabelRetardT", "Retard time [s]", "Dauer Spätzündung [s]", "Doba opoždění [s]"},
    {"GroupBoxRetard", "N2O Retard", "N2O Spätzündung", "Opoždění předstihu N2O"},
    {"LabelRetard1", "Retard 1 [°]", "Spätzündung 1 [°]", "Opoždění 1 [°]"},
    {"LabelRetard2", "Retard 2 [°]", "Spätzündung 2 [°]", "Opoždění 2 [°]"},
    {"LabelN2O_TPSmin", "Minimum TP [%]", "Minimale Drosselklappe [%]", "Minimální TP [%]"},
    {"LabelN2O_Repeat", "Repeat after [s]", "Wiederholen nach [s]", "Opakovat po [s]"},
    {"TabSheet_Ladeni", "Test", "Test", "Ladění"},
    {"ButtonTestIgn4", "Ignition 4", "Zündung 4", "Zapalování 4"},
    {"GroupBoxTestIgn", "Test of ignition", "Zündungstest", "Test zapalování"},
    {"LabelTestServo", "Servo test [ms]", "Servotest [ms]", "Test serva [ms]"},
    {"ButtonTestRpm", "Tachometer", "Drehzahlmesser", "Otáčkoměr"},
    {"LabelHourMeter", "Hour meter", "Betriebsstunden", "Počítadlo motohodin"},
    {"GroupBoxLambdaBar", "Lambda", "Lambda", "Lambda"},
    {"LabelLambdaBar0", "rich", "fett", "bohatá"},
    {"LabelLambdaBar3", "lean", "mager", "chudá"},
    // The caption itself carries the three languages.
    {"GroupBoxProprietary",
     "###Proprietary settings##Proprietäre Einstellungen##Proprietární nastavení", "", ""},
};

// Hint sets are kept apart from the captions because one control name can have both: MenuOpen,
// MenuSave, MenuPrint, MenuRead and others appear in both tables, and each lookup searches only
// its own table. The SpeedButton hints hold a short and a long part split at '|'. The menu and
// button hints hold one text, which ShortHint and LongHint both return whole.
constexpr CaptionSet kHints[] = {
    {"LabelVerze1", "Version of program in ignition", "Programmverion der Zündung",
     "Verze programu v zapalování"},
    {"LabelVerze2", "Date of program in ignition", "Programmdatum der Zündung",
     "Datum programu v zapalování"},
    {"LabelVerze3", "Time of program in ignition", "Programmzeit der Zündung",
     "Čas programu v zapalování"},
    {"SpeedButtonOpen", "Open|Open file with parametrs", "Öffnen|Kenndatendatei öffnen",
     "Otevřít|Otevření souboru s parametry"},
    {"MenuOpen", "Open file with parametrs", "Kenndatendatei öffnen",
     "Otevření souboru s parametry"},
    {"SpeedButtonNew", "New|Default setting of all parametrs",
     "Neu|Standardeinstellung aller Kenndaten", "Nový|Základní nastavení všech parametrů"},
    {"SpeedButtonSave", "Save|Save parametrs to file", "Speichern|Kenndaten in Datei speichern",
     "Uložit|Uložení parametrů do souboru"},
    {"MenuSave", "Save parametrs to file", "Kenndaten in Datei speichern",
     "Uložení parametrů do souboru"},
    {"SpeedButtonPrint", "Print|Print parametrs", "Drucken|Kenndaten drucken",
     "Tisk|Tisk parametrů"},
    {"MenuPrint", "Print parametrs", "Kenndaten drucken", "Tisk parametrů"},
    {"ButtonProgram", "Programing  set parametrs to ignition",
     "Kenndaten in die Zündung programmieren", "Programování nastavených parametrů do zapalování"},
    {"MenuProgram", "Programing  set parametrs to ignition",
     "Kenndaten in die Zündung programmieren", "Programování nastavených parametrů do zapalování"},
    {"ButtonVerify", "Verifying parametrs in ignition", "Kenndaten in der Zündung vergleichen",
     "Ověření parametrů v zapalování"},
    {"MenuVerify", "Verifying parametrs in ignition", "Kenndaten in der Zündung vergleichen",
     "Ověření parametrů v zapalování"},
    {"ButtonRead", "Reading parametrs from ignition", "Kenndaten aus Zündung lesen",
     "Čtení parametrů ze zapalování"},
    {"MenuRead", "Reading parametrs from ignition", "Kenndaten aus Zündung lesen",
     "Čtení parametrů ze zapalování"},
    {"MenuNew", "Default setting of all parametrs", "Standardeinstellung aller Kenndaten",
     "Základní nastavení všech parametrů"},
    {"MenuExit", "End of program", "Programm beenden", "Ukončení programu"},
    {"MenuLanguage", "Language of program", "Sprache des Programms", "Jazyk programu"},
    {"MenuEnglish", "English language", "Englische Sprache", "Anglický jazyk"},
    {"MenuGerman", "German language", "Deutsche Sprache", "Německý jazyk"},
    {"MenuCzech", "Czech language", "Tschechische Sprache", "Český jazyk"},
    {"CheckBoxProgHned", "Every change is programmed into ignition at once",
     "Jede Änderung wird sofort in die Zündung programmiert",
     "Každá změna se ihned naprogramuje do zapalování"},
    {"MenuCom", "Choice of serial port", "Auswahl der seriellen Schnittstelle",
     "Volba sériového portu"},
};

// Scans the table in order and returns the first entry whose name matches, so a later entry with a
// duplicate name could never be found.
const CaptionSet* FindIn(std::span<const CaptionSet> sets, std::string_view name) {
  for (const CaptionSet& set : sets) {
    // The string_view compares by content against the NUL-terminated name, not by pointer, so a
    // name built at run time matches as well.
    if (name == set.name) return &set;
  }
  // Null for an unknown name, so callers must check before dereferencing.
  return nullptr;
}

// Resolves every set of a table for one language and keeps the table order, which the window
// follows when it applies the texts.
std::vector<NamedText> ResolveAll(std::span<const CaptionSet> sets, int language) {
  std::vector<NamedText> out;
  // There is exactly one NamedText per set, so reserving the table size means the vector never
  // reallocates while it fills.
  out.reserve(sets.size());
  // The name view refers to the table's static literal and stays valid for the whole program. The
  // text comes from SetText, so the empty-slot fallback applies here too.
  for (const CaptionSet& set : sets) out.push_back({set.name, SetText(set, language)});
  return out;
}

}  // namespace

// The span covers the whole static table in its stored order and stays valid for the program's
// lifetime.
std::span<const CaptionSet> CaptionSets() {
  return kCaptions;
}
// The span covers the whole static hint table in its stored order and stays valid for the
// program's lifetime.
std::span<const CaptionSet> HintSets() {
  return kHints;
}

// Searches only the caption table, so a name that has only a hint gives null here.
const CaptionSet* FindCaptionSet(std::string_view name) {
  return FindIn(kCaptions, name);
}
// Searches only the hint table, so a caption-only name such as TabSheetBike gives null here.
const CaptionSet* FindHintSet(std::string_view name) {
  return FindIn(kHints, name);
}

// Example: GroupBoxProprietary has empty German and Czech slots. Every language therefore takes
// the English slot, whose "###" text carries all three languages, and ResolveLangText receives it
// together with the chosen language.
std::string_view SetText(const CaptionSet& set, int language) {
  // The language is resolved once, and the same value is used for choosing the slot and for
  // ResolveLangText, so the two cannot disagree.
  const int lang = EffectiveLanguage(language);
  // Any effective language other than kGerman and kCzech reads the English slot.
  const char* slot = lang == kGerman ? set.german : lang == kCzech ? set.czech : set.english;
  // A null pointer and an empty string both count as an unset slot. The English slot is then used
  // without a check of its own, so every set needs a non-null English text.
  if (slot == nullptr || *slot == '\0') slot = set.english;
  // Plain captions pass through ResolveLangText as well, so a slot may hold either a plain text or
  // a three-language text without the caller knowing which.
  return ResolveLangText(slot, lang);
}

// Feeds the whole caption table through ResolveAll, in application order.
std::vector<NamedText> ResolvedCaptions(int language) {
  return ResolveAll(kCaptions, language);
}
// Feeds the whole hint table through ResolveAll; ShortHint and LongHint split the texts
// afterwards.
std::vector<NamedText> ResolvedHints(int language) {
  return ResolveAll(kHints, language);
}

// Each item is checked when the effective language equals its constant. The order MenuEnglish,
// MenuGerman, MenuCzech is fixed, independent of the language.
std::array<NamedCheck, 3> LanguageMenuChecks(int language) {
  // The language is resolved once so that all three comparisons test the same value.
  const int lang = EffectiveLanguage(language);
  return {NamedCheck{"MenuEnglish", lang == kEnglish}, NamedCheck{"MenuGerman", lang == kGerman},
          NamedCheck{"MenuCzech", lang == kCzech}};
}

// Example: "Open|Open file with parametrs" gives "Open". For a hint without '|', find returns
// npos, and substr(0, npos) returns the whole hint. An empty hint gives an empty view.
std::string_view ShortHint(std::string_view hint) {
  // The result is a view into the caller's hint, so it is valid only as long as that text is.
  return hint.substr(0, hint.find('|'));
}

// Only the first bar splits, and any later '|' stays in the long part. Example: "New|Default
// setting of all parametrs" gives "Default setting of all parametrs".
std::string_view LongHint(std::string_view hint) {
  const std::size_t bar = hint.find('|');
  // A hint ending in '|' gives an empty long part, because bar + 1 equals the size and substr
  // returns an empty view.
  return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}

// Returns one of two static lists, each of three lines separated by '\n': none, TP, and the IAP
// item. With servo_input_synchro_iap true that item is plain "IAP"; otherwise it is "IAP+Synchro
// IAP".
std::string_view LoadSensorItems(bool servo_input_synchro_iap, int language) {
  const int lang = EffectiveLanguage(language);
  if (servo_input_synchro_iap) {
    constexpr const char* kItems[] = {"No\nTP\nIAP", "Kein\nTP\nIAP", "Žádný\nTP\nIAP"};
    // Both arrays are indexed directly by the effective language. Their order English, German,
    // Czech therefore has to follow the numbering of the language constants.
    return kItems[lang];
  }
  constexpr const char* kItems[] = {"No\nTP\nIAP+Synchro IAP", "Kein\nTP\nIAP+Synchro IAP",
                                    "Žádný\nTP\nIAP+Synchro IAP"};
  // The views refer to string literals, so they stay valid after the function returns.
  return kItems[lang];
}

}  // namespace ravset::text
