// What the parameter pages call each catalogue field, in the three languages:
// the caption of the control (or of the group it sits in) and its units. The
// pages, the compare window and the command line all name fields from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/Captions.h"
#include "text/LangText.h"

namespace ravset::text {

struct FieldCaption {
  std::string caption;  // without mnemonic, trailing colon or " [units]"
  std::string units;    // empty when the field has none
};

// The caption and units of a field by its catalogue name; nullopt for a field
// no page shows.
std::optional<FieldCaption> PageFieldCaption(std::string_view field,
                                             int language = kCurrentLanguage);
// The three-language text of a field whose page composes its caption itself
// (a map's sheet name, a group title); nullptr for a field named by a control.
const char* OwnFieldText(std::string_view field);
// The units a field's spin box shows after its value; empty when it shows none.
std::string_view SpinUnits(std::string_view field);

// A page control's caption set: the window's caption sets first, then the
// pages' own ones. nullptr when there is none.
const CaptionSet* FindPageCaptionSet(std::string_view name);

// The label beside a power output's spin box: part 0 hysteresis, 1 PWM duty,
// 2 frequency, 3 pulse length (caption with its units in brackets).
std::string PowerOutSpinLabel(int part, int language = kCurrentLanguage);

// "Limiter [rpm]" -> {"Limiter", "rpm"}; mnemonics, blanks and a trailing colon go.
FieldCaption SplitCaption(std::string_view text);

}  // namespace ravset::text
