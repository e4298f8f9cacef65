// The functions a multi-function input can take, and the flags the pages
// derive from the chosen functions (which fields are in use). Qt-free.
#pragma once

#include <cstdint>
#include <span>

#include "settings/SettingsImage.h"

namespace ravset::shell {

struct InputFunctionRow {
  int code;             // the byte written to the image
  bool inverseAllowed;  // the input may be used with inverse polarity
  int order;            // position in the list
  const char* text;     // LangText
};

// MultiInputFunction, ending with the row of code 255.
std::span<const InputFunctionRow> MultiInputFunction();
const InputFunctionRow* FindInputFunction(int code);

inline constexpr int kInputCount = 6;
inline constexpr int kShownInputs = 2;
inline constexpr int kMinInputItems = 5;
// Codes offered per input (bit n = code n); inputs 3..6 offer nothing.
int InputCodeMask(int input);

// The rows of one input in list order (codes its mask offers). Returns how
// many were written to out.
int InputRowsInOrder(int input, std::span<const InputFunctionRow*> out);
// Items every input group holds: the most rows of inputs 1 and 2, at least 5.
int InputGroupItems();

struct InputFunctionFlags {
  bool special = false;           // byte 140 is 255
  bool neutralSideStand = false;  // byte 196
  bool killSwitch = false;
  bool blocking = false;
  bool quickshift = false;
  bool retard = false;
  bool startLimiter = false;
  bool secondChart = false;
  bool tachoLambda = false;
  bool operator==(const InputFunctionFlags&) const = default;
};

// Derives the flags from the image and clears byte 389 (the pass that does so).
InputFunctionFlags DeriveInputFunctionFlags(settings::SettingsImage& img);

}  // namespace ravset::shell
