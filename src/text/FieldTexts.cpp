/*
 * Supplies the caption and units that a page shows for a settings field. kPageCaptions adds
 * caption sets for page controls outside the window's own tables, and FindPageCaptionSet searches
 * the window sets first, then these. PageFieldCaption builds a power output caption from the
 * output's test button caption plus a part text. Any other field's caption comes from its
 * kFieldSources entry, either a three-language text or caption sets joined with ", ". SplitCaption
 * turns a raw caption into plain text and bracketed units, and SpinUnits, OwnFieldText and
 * PowerOutSpinLabel answer narrower questions from the same tables.
 */
#include "text/FieldTexts.h"

#include <array>
#include <charconv>

namespace ravset::text {

namespace {

// Captions of page controls that the window's caption sets leave out.
constexpr CaptionSet kPageCaptions[] = {
    {"CheckBoxInverseInput1", "Inverse polarity", "Inverse Polarität", "Obrácená polarita"},
    {"CheckBoxInverseInput2", "Inverse polarity", "Inverse Polarität", "Obrácená polarita"},
    {"GroupBoxPalec1", "Channel 1", "Kanal 1", "Kanál 1"},
    {"GroupBoxPalec2", "Channel 2", "Kanal 2", "Kanál 2"},
    {"GroupBoxPalec3", "Channel 3", "Kanal 3", "Kanál 3"},
    {"LabelPalec1End", "Start advance", "Startvorzündung", "Startovací předstih"},
    {"LabelPalec2End", "Start advance", "Startvorzündung", "Startovací předstih"},
    {"LabelPalec3End", "Start advance", "Startvorzündung", "Startovací předstih"},
    {"LabelPalec4End", "Start advance", "Startvorzündung", "Startovací předstih"},
    {"LabelNasobekPalcu", "Ignitions per revolution", "Zündungen pro Umdrehung",
     "Zapálení na otáčku"},
    {"LabelSynchPos", "Synchronization polarity", "Polarität der Synchronisierung",
     "Polarita synchronizace"},
    {"GroupBoxUnitInfo", "Ignition unit", "Zündeinheit", "Zapalovací jednotka"},
    {"ButtonTestIgn1", "Ignition 1", "Zündung 1", "Zapalování 1"},
    {"ButtonTestIgn2", "Ignition 2", "Zündung 2", "Zapalování 2"},
    {"ButtonTestIgn3", "Ignition 3", "Zündung 3", "Zapalování 3"},
    {"GroupBoxTestSmes", "Test of outputs", "Test der Ausgänge", "Test výstupů"},
    {"ButtonTest01", "Power out 1", "Leistungsausgang 1", "Výkonový výstup 1"},
    {"ButtonTest02", "Power out 2", "Leistungsausgang 2", "Výkonový výstup 2"},
    {"ButtonTest03", "Power out 3", "Leistungsausgang 3", "Výkonový výstup 3"},
    {"ButtonTest04", "Power out 4", "Leistungsausgang 4", "Výkonový výstup 4"},
    {"ButtonTestN2O", "N2O", "N2O", "N2O"},
    {"GroupBoxTestRpm", "Tachometer and servo", "Drehzahlmesser und Servo", "Otáčkoměr a servo"},
    {"LabelTestRpm", "Tachometer test [rpm]", "Drehzahlmessertest [rpm]", "Test otáčkoměru [rpm]"},
    {"ButtonTestServoPlus", "Servo +", "Servo +", "Servo +"},
    {"ButtonTestServoMinus", "Servo -", "Servo -", "Servo -"},
    {"GroupBoxCalib", "Calibration", "Kalibrierung", "Kalibrace"},
    {"ButtonCalibDwell", "Dwell calibration", "Schließzeitkalibrierung", "Kalibrace doby sepnutí"},
    {"ButtonCalibSPA", "SPA calibration", "SPA-Kalibrierung", "Kalibrace SPA"},
    {"GroupBoxSelftest", "Selftest", "Selbsttest", "Autotest"},
    {"ButtonSelftest", "Start selftest", "Selbsttest starten", "Spustit autotest"},
    {"GroupBoxTestLive", "Live values", "Live-Werte", "Živé hodnoty"},
    {"LabelProp1", "$1", "$1", "$1"},
    {"LabelProp2", "$2", "$2", "$2"},
    {"LabelProp3", "$3", "$3", "$3"},
    {"LabelProp4", "$4", "$4", "$4"},
    {"LabelProp5", "$5", "$5", "$5"},
    {"CheckBoxPropMon1", "signed", "mit Vorzeichen", "se znaménkem"},
    {"CheckBoxPropMon2", "signed", "mit Vorzeichen", "se znaménkem"},
    {"CheckBoxPropMon3", "signed", "mit Vorzeichen", "se znaménkem"},
    {"CheckBoxPropMon4", "signed", "mit Vorzeichen", "se znaménkem"},
    {"CheckBoxPropMon5", "signed", "mit Vorzeichen", "se znaménkem"},
    {"LabelCor1", "1.", "1.", "1."},
    {"LabelCor2", "2.", "2.", "2."},
    {"LabelCor3", "3.", "3.", "3."},
    {"LabelCor4", "4.", "4.", "4."},
    {"BitBtnTps0", " TP 0 %    ", " TP 0 %    ", " TP 0 %    "},
    {"BitBtnTps100", "TP 100 %", "TP 100 %", "TP 100 %"},
};

// How a page names a field. `source` is a caption set name, two of them
// joined by '|' (the group, then the control in it), or a three-language
// text of its own ("###...") where the page composes the caption.
struct FieldSource {
  // Field name as the catalogue spells it, matched by content in FindSource.
  const char* field;
  const char* source;
  // The units reported with the field. The bracketed units inside a source caption are dropped by
  // SplitCaption, so these are the only units PageFieldCaption returns.
  const char* units;
  bool unitsInBox;  // the spin box shows the units after its value
};

// FindSource scans this table linearly. A field that is neither listed here nor a power output
// gets no caption. A source name that FindPageCaptionSet cannot find adds nothing to the text.
constexpr FieldSource kFieldSources[] = {
    // Sensors
    {"tps_closed", "###TP sensor, TP 0 %##TP-Sensor, TP 0 %##Snímač TP, TP 0 %", "mV", false},
    {"tps_full", "###TP sensor, TP 100 %##TP-Sensor, TP 100 %##Snímač TP, TP 100 %", "mV", false},
    {"iap_pressure_1", "###IAP sensor, pressure 1##IAP-Sensor, Druck 1##Snímač IAP, tlak 1", "kPa",
     false},
    {"iap_voltage_1", "###IAP sensor, voltage 1##IAP-Sensor, Spannung 1##Snímač IAP, napětí 1",
     "mV", false},
    {"iap_pressure_2", "###IAP sensor, pressure 2##IAP-Sensor, Druck 2##Snímač IAP, tlak 2", "kPa",
     false},
    {"iap_voltage_2", "###IAP sensor, voltage 2##IAP-Sensor, Spannung 2##Snímač IAP, napětí 2",
     "mV", false},
    {"load_sensor", "RadioGroupTpsIap", "", false},
    {"servo_sensor", "RadioGroupSensorServa", "", false},
    // Advance map
    {"adv_load_axis", "###Advance 1, load axis##Vorzündung 1, Lastachse##Předstih 1, osa zatížení",
     "", false},
    {"adv2_load_axis", "###Advance 2, load axis##Vorzündung 2, Lastachse##Předstih 2, osa zatížení",
     "", false},
    {"adv_rpm_axis", "###Advance 1, RPM axis##Vorzündung 1, Drehzahlachse##Předstih 1, osa otáček",
     "rpm", false},
    {"adv2_rpm_axis", "###Advance 2, RPM axis##Vorzündung 2, Drehzahlachse##Předstih 2, osa otáček",
     "rpm", false},
    {"adv_cells", "###Advance 1##Vorzündung 1##Předstih 1", "°", false},
    {"adv2_cells", "###Advance 2##Vorzündung 2##Předstih 2", "°", false},
    {"adv_map", "###Advance 1, load map##Vorzündung 1, Lastkennfeld##Předstih 1, mapa zatížení", "",
     false},
    {"adv2_map", "###Advance 2, load map##Vorzündung 2, Lastkennfeld##Předstih 2, mapa zatížení",
     "", false},
    {"adv_columns",
     "###Advance 1, RPM columns##Vorzündung 1, Drehzahlspalten##Předstih 1, sloupce otáček", "",
     false},
    {"adv2_columns",
     "###Advance 2, RPM columns##Vorzündung 2, Drehzahlspalten##Předstih 2, sloupce otáček", "",
     false},
    {"base_advance", "LabelBaseAdv", "°", true},
    {"adv_correction", "###Correction for cylinder##Korrektur für Zylinder##Korekce pro válec", "°",
     true},
    // Servo
    {"servo_load_axis", "###Servo, load axis##Servo, Lastachse##Servo, osa zatížení", "", false},
    {"servo_rpm_axis", "###Servo, RPM axis##Servo, Drehzahlachse##Servo, osa otáček", "rpm", false},
    {"servo_cells", "###Servo map##Servokennfeld##Mapa serva", "", false},
    {"servo_map", "###Servo, load map##Servo, Lastkennfeld##Servo, mapa zatížení", "", false},
    {"servo_columns", "###Servo, RPM columns##Servo, Drehzahlspalten##Servo, sloupce otáček", "",
     false},
    {"servo_enable", "CheckBoxServoEnable", "", false},
    {"servo_percent", "CheckBoxServoProcenta", "", false},
    {"servo_hysteresis", "LabelServoHyster", "mV", true},
    {"servo_off", "LabelServoNo", "mV", true},
    // Test
    {"test_rpm", "LabelTestRpm", "rpm", true},
    {"test_servo_time", "LabelTestServo", "ms", true},
    {"proprietary", "GroupBoxProprietary", "", false},
    // Bike
    {"bike", "LabelBike", "", false},
    {"input_polarity_1", "RadioGroupPickup1Polarita", "", false},
    {"input_polarity_2", "RadioGroupPickup2Polarita", "", false},
    {"pickups_interchange", "CheckBoxZamenaPickup", "", false},
    {"no_lobe_check", "CheckBoxNehlidaPalec", "", false},
    {"interlock_input", "CheckBoxCrossBlock", "", false},
    {"spark_before_lobe", "CheckBoxPredPalec", "", false},
    {"special_start", "CheckBoxSpecStart", "", false},
    {"special_dwell_start", "CheckBoxSpecDwellByStart", "", false},
    {"special_start_perc", "LabelSpecStartPerc", "%", true},
    {"start_revolutions",
     "###Revolutions without ignition##Umdrehungen ohne Zündung##Otáčky bez zapalování", "", false},
    {"compensation", "LabelKompenz", "", false},
    {"tacho_pulses", "GroupBoxRpm|LabelRpmPulsu", "", false},
    {"tacho_correction", "GroupBoxRpm|LabelRpmKorekce", "%", true},
    {"sync_method", "LabelSynchro", "", false},
    {"lobe_count", "LabelPocPalcu", "", false},
    {"outputs", "LabelPocKanalu", "", false},
    {"ignitions_per_rev", "LabelNasobekPalcu", "", false},
    {"four_stroke", "LabelFourStrokeIgn", "", false},
    {"sync_polarity", "LabelSynchPos", "", false},
    {"second_turn", "LabelSnimac4", "", false},
    {"lobe_max_1", "GroupBoxPalec1|LabelPalec1Zac", "", false},
    {"lobe_max_2", "GroupBoxPalec2|LabelPalec2Zac", "", false},
    {"lobe_max_3", "GroupBoxPalec3|LabelPalec3Zac", "", false},
    {"lobe_max_4", "GroupBoxPalec4|LabelPalec4Zac", "", false},
    {"lobe_start_1", "GroupBoxPalec1|LabelPalec1End", "", false},
    {"lobe_start_2", "GroupBoxPalec2|LabelPalec2End", "", false},
    {"lobe_start_3", "GroupBoxPalec3|LabelPalec3End", "", false},
    {"lobe_start_4", "GroupBoxPalec4|LabelPalec4End", "", false},
    // Miscellaneous
    {"limiter", "LabelLimiter", "rpm", true},
    {"start_limiter", "LabelStartLimiter", "rpm", true},
    {"start_limiter_delay", "LabelStartLimiterDelay", "ms", true},
    {"clutch_time", "LabelClutchTime", "ms", true},
    {"clutch_pause", "LabelClutchPause", "ms", true},
    {"retard", "LabelRetard", "°", true},
    {"neutral_side_stand", "CheckBoxInNeutralSs", "", false},
    {"input_function_1", "###Multifunction input 1##Multifunktionseingang 1##Multifunkční vstup 1",
     "", false},
    {"input_function_2", "###Multifunction input 2##Multifunktionseingang 2##Multifunkční vstup 2",
     "", false},
    {"input_function_3_6",
     "###Multifunction inputs 3 to 6##Multifunktionseingänge 3 bis 6##Multifunkční vstupy 3 až 6",
     "", false},
    {"input_inverse", "CheckBoxInverseInput1", "", false},
};

// The parts of a power output, in the order of the catalogue's names
// ("power_out1_function", ...); the caption is "Power out N, part".
struct PowerOutPart {
  // Suffix after "power_outN_", compared exactly in ParsePowerOut.
  const char* suffix;
  const char* text;
  const char* units;
};
// The index of each entry is its part number, used by ParsePowerOut and kPowerOutSpinParts, so
// reordering entries changes which parts the spin boxes label.
constexpr PowerOutPart kPowerOutParts[] = {
    {"function", "###Function##Funktion##Funkce", ""},
    {"rpm", "###Switching RPM##Schaltdrehzahl##Spínací otáčky", "rpm"},
    {"hysteresis", "###Hysteresis##Hysterese##Hystereze", "RPM"},
    {"load", "###Switching load##Schaltlast##Spínací zatížení", ""},
    {"zones", "###Switching table##Schalttabelle##Spínací tabulka", ""},
    {"spwm_duty", "###PWM##PWM##PWM", "%"},
    {"spwm_freq", "###Frequency##Frequenz##Frekvence", "Hz"},
    {"spulse", "###Pulse##Puls##Puls", "ms"},
    {"pwm_rpm", "###PWM table, RPM##PWM-Tabelle, Drehzahl##Tabulka PWM, otáčky", "rpm"},
    {"pwm_load", "###PWM table, load##PWM-Tabelle, Last##Tabulka PWM, zatížení", ""},
    {"pwm_cells", "###PWM table##PWM-Tabelle##Tabulka PWM", "%"},
};
// The parts with a spin box of their own on the page, in the page's order.
constexpr std::array<int, 4> kPowerOutSpinParts = {2, 5, 6, 7};
constexpr std::string_view kPowerOutPrefix = "power_out";
// One test button caption set per output. The array size also caps the output number ParsePowerOut
// accepts at 3.
constexpr const char* kPowerOutButtons[] = {"ButtonTest01", "ButtonTest02", "ButtonTest03"};

// The first matching entry wins; an unknown field gives null.
const FieldSource* FindSource(std::string_view field) {
  for (const FieldSource& s : kFieldSources)
    if (field == s.field) return &s;
  return nullptr;
}

// "power_out2_spwm_duty" -> output 1 (0-based), part 5.
bool ParsePowerOut(std::string_view field, int& output, int& part) {
  if (!field.starts_with(kPowerOutPrefix)) return false;
  field.remove_prefix(kPowerOutPrefix.size());
  // from_chars reads the decimal output number right after the prefix and fails when there is
  // none. The character after the number must be '_', so "power_out2" alone is rejected.
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), output);
  if (ec != std::errc{} || end == field.data() + field.size() || *end != '_') return false;
  // Field names count outputs from 1 and the index counts from 0, so a written 0 or a negative
  // number fails the check below. Example: "power_out4_rpm" becomes 3, which is not below 3, and
  // is rejected.
  --output;
  if (output < 0 || output >= static_cast<int>(std::size(kPowerOutButtons))) return false;
  // The remainder after '_' is the part suffix. When no suffix matches, part is left at the array
  // size and false is returned.
  const std::string_view suffix(end + 1, field.data() + field.size() - end - 1);
  for (part = 0; part < static_cast<int>(std::size(kPowerOutParts)); ++part)
    if (suffix == kPowerOutParts[part].suffix) return true;
  return false;
}

// Example: "GroupBoxRpm|LabelRpmKorekce" in English gives "Tachometer output", then "Correction"
// with " [%]" removed, joined as "Tachometer output, Correction".
std::string SourceText(std::string_view source, int language) {
  // A "###" source is resolved whole and is never split at '|'.
  if (source.starts_with("###")) return std::string(ResolveLangText(source, language));
  std::string out;
  while (!source.empty()) {
    const std::size_t bar = source.find('|');
    const std::string_view name = source.substr(0, bar);
    // A name without a caption set is skipped and gets no separator, so it leaves no trace in the
    // text.
    if (const CaptionSet* set = FindPageCaptionSet(name)) {
      if (!out.empty()) out += ", ";
      // Only the caption part is kept; the units come from the FieldSource entry instead.
      out += SplitCaption(SetText(*set, language)).caption;
    }
    // After the last part bar is npos and the loop ends. A trailing '|' also ends it, leaving an
    // empty remainder.
    source = bar == std::string_view::npos ? std::string_view{} : source.substr(bar + 1);
  }
  return out;
}

}  // namespace

// Example: "Limiter [rpm]" gives caption "Limiter" and units "rpm". open is 7, so the units start
// at 9 and run 13 - 7 - 3 = 3 characters, and erase(7) leaves "Limiter".
FieldCaption SplitCaption(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A doubled '&' stands for a literal ampersand and is kept once. A single '&' marks an
    // accelerator and is dropped, so "&File" becomes "File".
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      plain += '&';
      ++i;
    } else if (text[i] != '&') {
      plain += text[i];
    }
  }
  const auto trim = [](std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    const std::size_t last = s.find_last_not_of(' ');
    // An empty or all-space string becomes empty; otherwise the leading and trailing spaces are
    // removed, as in "Compensation ".
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  };
  trim(plain);
  // The colon goes before units are looked for, so "Time [s]:" still yields units "s".
  if (!plain.empty() && plain.back() == ':') plain.pop_back();
  FieldCaption c;
  // The last " [" counts, and units are split off only when the text also ends with ']'. Otherwise
  // the brackets stay in the caption.
  const std::size_t open = plain.rfind(" [");
  if (open != std::string::npos && plain.back() == ']') {
    c.units = plain.substr(open + 2, plain.size() - open - 3);
    plain.erase(open);
  }
  // Trims again, because extra spaces before the bracket remain after the erase.
  trim(plain);
  c.caption = std::move(plain);
  return c;
}

// The window's caption sets are searched first, so a name present in both tables takes the
// window's text.
const CaptionSet* FindPageCaptionSet(std::string_view name) {
  if (const CaptionSet* set = FindCaptionSet(name)) return set;
  for (const CaptionSet& s : kPageCaptions)
    if (name == s.name) return &s;
  return nullptr;
}

// Power output names are recognised before kFieldSources is consulted. Any other field without an
// entry gives nullopt.
std::optional<FieldCaption> PageFieldCaption(std::string_view field, int language) {
  int output = 0, part = 0;
  if (ParsePowerOut(field, output, part)) {
    // Example: "power_out2_spwm_duty" in English becomes "Power out 2, PWM" with units "%". The
    // button caption is used as SetText returns it, without SplitCaption.
    const CaptionSet* button = FindPageCaptionSet(kPowerOutButtons[output]);
    // Without a button set the caption would start with ", ". All three button names are present
    // in kPageCaptions.
    std::string caption = button ? std::string(SetText(*button, language)) : std::string();
    caption += ", ";
    caption += ResolveLangText(kPowerOutParts[part].text, language);
    return FieldCaption{std::move(caption), kPowerOutParts[part].units};
  }
  const FieldSource* s = FindSource(field);
  if (!s) return std::nullopt;
  return FieldCaption{SourceText(s->source, language), s->units};
}

// Returns the entry's own three-language text only for a "###" source; caption-set sources and
// unknown fields give null. The pointer refers to the static table.
const char* OwnFieldText(std::string_view field) {
  const FieldSource* s = FindSource(field);
  return s && std::string_view(s->source).starts_with("###") ? s->source : nullptr;
}

// Gives the units only for fields whose spin box shows them. Example: "limiter" gives "rpm", while
// "adv_rpm_axis" has "rpm" too but gives an empty view.
std::string_view SpinUnits(std::string_view field) {
  const FieldSource* s = FindSource(field);
  return s && s->unitsInBox ? s->units : std::string_view{};
}

// part is the spin box position (0..3), mapped through kPowerOutSpinParts. Example: 1 selects part
// 5, giving "PWM [%]" in English. An out-of-range position gives an empty string.
std::string PowerOutSpinLabel(int part, int language) {
  if (part < 0 || part >= static_cast<int>(kPowerOutSpinParts.size())) return {};
  const PowerOutPart& p = kPowerOutParts[kPowerOutSpinParts[static_cast<std::size_t>(part)]];
  std::string label(ResolveLangText(p.text, language));
  // Units are bracketed only when present, in the " [units]" form that SplitCaption takes apart.
  if (*p.units) label += std::string(" [") + p.units + "]";
  return label;
}

}  // namespace ravset::text
