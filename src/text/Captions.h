// Caption sets and hint sets of the main window: for every captioned element
// (by its control name) the English, German and Czech text, in the order in
// which the window applies them on a language change.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "text/LangText.h"

namespace ravset::text {

struct CaptionSet {
  const char* name;     // the control's name (objectName in the window)
  const char* english;  // may itself be a LangText, resolved when applied
  const char* german;   // empty: the English text goes into the German slot
  const char* czech;    // empty: the English text
};

// Captions in application order: menus, then labels, check boxes, groups and tabs.
std::span<const CaptionSet> CaptionSets();
// Hints ("short|long", or one text serving as both), in application order.
std::span<const CaptionSet> HintSets();

const CaptionSet* FindCaptionSet(std::string_view name);
const CaptionSet* FindHintSet(std::string_view name);

// The text of a set for a language (-1 = current): the language's slot, the
// English one when that slot is empty, resolved as a LangText.
std::string_view SetText(const CaptionSet& set, int language = kCurrentLanguage);

struct NamedText {
  std::string_view name;
  std::string_view text;
};

// Every caption (or hint) with its text for a language, in application order.
std::vector<NamedText> ResolvedCaptions(int language = kCurrentLanguage);
std::vector<NamedText> ResolvedHints(int language = kCurrentLanguage);

// Check marks of the three language menu items for a language (-1 = current):
// MenuEnglish, MenuGerman, MenuCzech, exactly one of them checked.
struct NamedCheck {
  std::string_view name;
  bool checked;
};
std::array<NamedCheck, 3> LanguageMenuChecks(int language = kCurrentLanguage);

// The parts of a hint: before and after the first '|'; a hint without a bar
// is both its short and its long part.
std::string_view ShortHint(std::string_view hint);
std::string_view LongHint(std::string_view hint);

// Items of the load sensor radio group (RadioGroupTpsIap), one per line; the
// third item depends on whether the servo sensor input serves as Synchro IAP.
std::string_view LoadSensorItems(bool servo_input_synchro_iap, int language = kCurrentLanguage);

}  // namespace ravset::text
