/*
 * Holds the program's fixed messages, each under a numeric index with English, German and Czech
 * text, and looks them up by index. The table is a constexpr array that is checked at compile time
 * to be in strictly ascending index order, which lets FindMessage use a binary search. MessageText
 * builds on FindMessage and picks a language, and MessageEntries exposes the whole table. Indexes
 * have gaps, so a lookup can miss. An empty German or Czech text falls back to the English one.
 */
#include "text/Messages.h"

#include <algorithm>
#include <array>

namespace ravset::text {

namespace {

// English, German, Czech. An empty German or Czech text shows the English one.
constexpr std::array kMessages = {
    MessageEntry{15, "", "", ""},
    MessageEntry{17, "Unmatched version of PC and Ignition programs!",
                 "Programm der Zündung ist nicht kompatibel mit dem Programm am PC!",
                 "Neshodné verze proramu v PC a zapalování!"},
    MessageEntry{18, "Unmatched subversion of PC and Ignition programs!",
                 "Inkongruend SubVersion PC und der Zündung!",
                 "Neshodné podverze proramu v PC a zapalování!"},
    MessageEntry{19, "Advance", "Vorzündung", "Předstih"},
    MessageEntry{20, "Base", "Basis", "Základ"},
    MessageEntry{21, "Number of Programing", "Anzahl der Programmierungen", "Počet programování"},
    MessageEntry{22, "Blocking", "Sperre", "Blokování"},
    MessageEntry{23, "YES", "JA", "ANO"},
    MessageEntry{24, "NO", "NEIN", "NE"},
    MessageEntry{25, "SOFT", "WEICH", "MĚKKÝ"},
    MessageEntry{26, "READY", "BEREIT", "PŘIPRAVENO"},
    MessageEntry{27, "error", "Fehler", "chyba"},
    MessageEntry{30, ", positive polarity", ", positive Polarität", ", kladná polarita"},
    MessageEntry{31, ", negative polarity", ", negative Polarität", ", záporná polarita"},
    MessageEntry{32, "Com opening error!", "Fehler beim Öffnen der COM-Schnittstelle!",
                 "Chyba při otevírání portu COM!"},
    MessageEntry{33, "Open file error!", "Fehler beim öffnen der Datei!",
                 "Chyba při otevírání souboru!"},
    MessageEntry{34, "Do you want default setting?", "Wollen Sie Standardeinstellungen öffnen?",
                 "Chcete nastavit základní hodnoty?"},
    MessageEntry{35,
                 "Older or another version of *.ign file!\n\n"
                 "Some parameters won't be changed or will be set to default value.\n"
                 "They are parameters which are not in older version or have another structure.",
                 "Älter oder andere Version von Datendatei *.ign!\n\n"
                 "Einige Kenndaten werden nicht geändert oder werden implizit Wert gestellt.\n"
                 "Sie sind die Kenndaten, die in älter Version nicht sind oder andere Struktur "
                 "haben",
                 "Starší nebo odlišná verze souboru *.ign!\n\n"
                 "Některé parametry budou nezměněny nebo nataveny na základní hodnotu.\n"
                 "Jsou to parametry, které v této verzi nebyly obsaženy nebo měly jinou "
                 "strukturu."},
    MessageEntry{36, "Unmatched version of *.ign file!", "Datendatei *.ign ist nicht kompatiebel!",
                 "Neshodná verze souboru *.ign!"},
    MessageEntry{37, "CROSS TRANSFORMATION OF IGN FILE !", "",
                 "MEZIDRUHOVA TRANSFORMACE IGN SOUBORU !"},
    // Padded with blanks to 40 characters so that it covers a longer text.
    MessageEntry{38, "Pick up system error                    ",
                 "Fehler im Pickup-System                 ",
                 "Chyba snímacího systému                 "},
    MessageEntry{39, "Pick-up (CKPS)", "Kurbelwellengeber (CKPS)", "Snímač (CKPS)"},
    MessageEntry{40, "is running", "läuft", "běží"},
    MessageEntry{41, "no signal", "kein Signal", "žádný signál"},
    MessageEntry{42, "Servo =", "Servo =", "Servo ="},
    MessageEntry{43, "desired =", "Sollwert =", "požadováno ="},
    MessageEntry{46, "Quickshift", "Quickshift", "Rychlé řazení"},
    MessageEntry{47, "Input", "Eingang", "Vstup"},
    MessageEntry{49, "Kill switch", "Notausschalter", "Vypínač motoru"},
    MessageEntry{50, "Open", "Offen", "Rozpojeno"},
    MessageEntry{51, "Grounded", "Auf Masse", "Uzemněno"},
    MessageEntry{52, "Dwell=", "Schließzeit=", "Doba sepnutí="},
    MessageEntry{53, "Fuel pump", "Kraftstoffpumpe", "Palivové čerpadlo"},
    MessageEntry{54, "Gear shift light", "Schaltblitz", "Signalizace řazení"},
    MessageEntry{55, "Power jet", "Power jet", "Power jet"},
    MessageEntry{56, "Special out", "Sonderausgang", "Speciální výstup"},
    MessageEntry{57, "Not used", "Aus", "Nepoužit"},
    MessageEntry{58, "Pulse", "Impuls", "Puls"},
    MessageEntry{59, "PWM", "PWM", "PWM"},
    MessageEntry{60, "Dwell", "Schließzeit", "Doba sepnutí"},
    MessageEntry{61, "opt.", "opt.", "volit."},
    MessageEntry{62,
                 "This is a new installation of set software for Velmotra ignitions.\n"
                 "You have to read actual setting of ignition before first programming of unit "
                 "(the Read button),\n"
                 "or open valid .ign file (e.g. from attached CD) !",
                 "",
                 "Toto je nová instalace setovacího programu pro zapalování Velmotra.\n"
                 "Před prvním naprogramováním jednotky musíte stav připojené jednotky vyčíst "
                 "(tlačítkem číst),\n"
                 "nebo otevřít .ign soubor s odpovídajícím nastavením (například z přiloženého "
                 "CD) !"},
    MessageEntry{63,
                 "There is a different bike choosen in set software and in ignition unit,\n"
                 " are you sure to reprogram it ?\n",
                 "",
                 "V setovacím programu je vybrán jiný motocykl než aktuálně nastavený v "
                 "zapalování,\n"
                 " jste si jist že chcete provést v zapalování tuto změnu ?"},
    MessageEntry{64, "Warning", "Warnung", "Varování"},
    MessageEntry{65, "Attention", "Achtung", "Pozor"},
    MessageEntry{66, "Retard", "Spätzündung", "Opoždění předstihu"},
    MessageEntry{67, "N2O Retard", "N2O Spätzündung", "Opoždění předstihu N2O"},
    MessageEntry{68, "Start limiter", "Startbegrenzer", "Startovací omezovač"},
    MessageEntry{69, "Limiter", "Begrenzer", "Omezovač"},
    MessageEntry{70, ", polarity error", ", Polaritätsfehler", ", chyba polarity"},
    MessageEntry{71, "Correction for cylinder:", "Korrektur für Zylinder:", "Korekce pro válec:"},
    MessageEntry{72, "Hour meter", "Betriebsstunden", "Počítadlo motohodin"},
    MessageEntry{73, "[h:mm]", "[s:mm]", "[h:mm]"},
    MessageEntry{74, "Number of overvoltages on-board", "Anzahl der Überspannungen im Bordnetz",
                 "Počet přepětí v palubní síti"},
    MessageEntry{75, "last ocurred before", "zuletzt aufgetreten vor", "naposledy před"},
    MessageEntry{76, "Potentiometer", "Potentiometer", "Potenciometr"},
    MessageEntry{77, "Potentiometer correction", "Potentiometer-Korrektur",
                 "Korekce potenciometrem"},
    MessageEntry{78, "Potentiometer correction", "Potentiometer-Korrektur",
                 "Korekce potenciometrem"},
    MessageEntry{79, "Advance correction", "Vorzündungskorrektur", "Korekce předstihu"},
    MessageEntry{80, "Start Limiter correction", "Korrektur Startbegrenzer",
                 "Korekce startovacího omezovače"},
    MessageEntry{81, "Gear shift light correction", "Korrektur Schaltblitz",
                 "Korekce signalizace řazení"},
    MessageEntry{82, "Correction of acc map switch", "Korrektur der Kennfeldumschaltung",
                 "Korekce přepnutí mapy akcelerace"},
    MessageEntry{83, "Speed", "Geschwindigkeit", "Rychlost"},
    MessageEntry{84, "Gear", "Gang", "Převodový stupeň"},
    MessageEntry{85, "Gear voltage", "Gang Spannung", "GPS napětí"},
    MessageEntry{86, "Acceleration", "Beschleunigung", "Akcelerace"},
    MessageEntry{87, "2nd advance chart", "2. Zündkennfeld", "2. mapa předstihu"},
    MessageEntry{88, "N2O", "N2O", "N2O"},
    MessageEntry{89, "COM &offline", "", "COM &odpojen"},
    MessageEntry{90, "COM &auto", "", "COM &automaticky"},
    MessageEntry{95, "Tacho Lambda", "Tacho Lambda", "Tacho Lambda"},
};

// Runs at compile time through the static_assert below. The strict comparison rejects both a
// descending pair and a repeated index, so every index appears at most once.
constexpr bool SortedByIndex() {
  // Each entry is compared with the one before it; a table of zero or one entries counts as
  // sorted.
  for (std::size_t i = 1; i < kMessages.size(); ++i) {
    if (kMessages[i - 1].index >= kMessages[i].index) return false;
  }
  return true;
}
// An entry added out of order, or a reused index, stops the build here instead of making
// binary-search lookups miss without notice.
static_assert(SortedByIndex(), "the message table is looked up by binary search");

}  // namespace

// The span covers the whole constexpr array, whose static storage lasts for the whole program, so
// callers may keep the span.
std::span<const MessageEntry> MessageEntries() {
  return kMessages;
}

const MessageEntry* FindMessage(int index) {
  // lower_bound finds the first entry whose index is not below the one asked for. The comparator
  // takes the entry first and the int second, which is the argument order that algorithm uses.
  const auto it = std::lower_bound(kMessages.begin(), kMessages.end(), index,
                                   [](const MessageEntry& e, int i) { return e.index < i; });
  // A gap lands on the next higher entry: asking for 44 stops at 46, whose index differs, so the
  // result is nullptr. An index above 95 reaches end() and also gives nullptr.
  return it != kMessages.end() && it->index == index ? &*it : nullptr;
}

std::string_view MessageText(int index, int language) {
  const MessageEntry* entry = FindMessage(index);
  // An unknown index gives a default-constructed, empty view.
  if (entry == nullptr) return {};
  // English is the starting choice. The default branch keeps it for English and for any
  // out-of-range language, because EffectiveLanguage maps those to 0 and turns -1 into the stored
  // language.
  const char* text = entry->english;
  switch (EffectiveLanguage(language)) {
    case kGerman:
      text = entry->german;
      break;
    case kCzech:
      text = entry->czech;
      break;
    default:
      break;
  }
  // An empty chosen text falls back to English, so MessageText(37, kGerman) gives "CROSS
  // TRANSFORMATION OF IGN FILE !". Entry 15 has all three texts empty, so it yields an empty view
  // even though it is found. Every view points into string literals and stays valid for the whole
  // program.
  return *text != '\0' ? std::string_view(text) : std::string_view(entry->english);
}

}  // namespace ravset::text
