// The value rules: one pass that forces every field into its allowed range and
// every axis into strictly rising order. Works in place; holds no state.
#pragma once

#include <cstdint>
#include <span>

#include "settings/SettingsImage.h"

namespace ravset::settings {

// Direction codes of ClampRun. Below 99 the elements are unsigned; from 99 on
// they are signed and 100 is subtracted. What remains is the order.
enum ClampDirection : int {
  ClampFalling = -1,
  ClampNoOrder = 0,
  ClampRising = 1,
  ClampSignedFalling = 99,
  ClampSignedNoOrder = 100,
  ClampSignedRising = 101,
};

// Bounds elements first..first+count-1 of the array into [min, max], leaving
// room for count elements at the given step, then enforces the order. A run
// that would leave the array is cut to the array.
void ClampRun(std::span<uint8_t> array, int first, int direction, int min, int max, int count,
              int step);
void ClampRun(std::span<uint16_t> array, int first, int direction, int min, int max, int count,
              int step);
// The same on the image: by byte offset, or by word index over the word view.
void ClampRunBytes(SettingsImage& img, int firstByte, int direction, int min, int max, int count,
                   int step);
void ClampRunWords(SettingsImage& img, int firstWord, int direction, int min, int max, int count,
                   int step);

// Outside the image the rules also put right the current language and the
// link's port choice; the owners pass them in. Null pointers are skipped.
struct RulesContext {
  int* language = nullptr;    // 0 English, 1 German, 2 Czech
  int* portChoice = nullptr;  // -1 = search all ports, else 0..255
  int* nextPort = nullptr;    // next port the search tries, 1..255
};

// Power output functions the unit knows; any other code becomes 255.
bool PowerOutFunctionAllowed(int code);

void ApplyValueRules(SettingsImage& img, const RulesContext& ctx = {});

}  // namespace ravset::settings
