/*
 * Holds the table of multi-input functions and the queries over it. Each row pairs a stored code
 * with a display order and a language text; a final row with code 255 ends the table and matches
 * no lookup. InputRowsInOrder lists the rows an input may offer, sorted by order. InputGroupItems
 * sizes a radio group from the longest such list. DeriveInputFunctionFlags reads the image into
 * flags.
 */
#include "shell/pages/InputFunctions.h"

#include <algorithm>

#include "settings/Layout.h"

namespace ravset::shell {

namespace {

constexpr InputFunctionRow kRows[] = {
    {0, false, 0, "###Off##Aus##Vypnut"},
    {1, false, 1, "###Kill switch##Notaus##Vypínač zapalování"},
    {2, false, 2, "###Blocking##Sperre##Blokování"},
    {3, true, 4, "###Quickshift##Quickshift##Rychlé řazení"},
    {4, true, 5, "###Quickshift inv.##Quickshift inv.##Rychlé řazení inv."},
    {5, true, 6, "###Retard##Spätzündung##Opoždění předstihu"},
    {6, true, 7, "###Start limiter##Startbegrenzer##Startovací omezovač"},
    {7, true, 8, "###2nd advance chart##2. Zündkennfeld##2. mapa předstihu"},
    {8, false, 10, "###Gear##Gang##Převodový stupeň"},
    {9, false, 11, "###Speed##Geschwindigkeit##Rychlost"},
    {10, true, 9, "N2O"},
    {11, true, 3, "###Tacho/Lambda##Tacho/Lambda##Otáčkoměr/Lambda"},
    {255, false, 255, ""},
};

constexpr int kMaxOrder = 20;

}  // namespace

std::span<const InputFunctionRow> MultiInputFunction() {
  return kRows;
}

const InputFunctionRow* FindInputFunction(int code) {
  for (const InputFunctionRow& r : kRows)
    if (r.code == code && r.code != 255) return &r;
  return nullptr;
}

int InputCodeMask(int input) {
  // Inputs from kShownInputs on get an empty mask and so offer no rows.
  return input < kShownInputs ? 239 : 0;
}

int InputRowsInOrder(int input, std::span<const InputFunctionRow*> out) {
  const int mask = InputCodeMask(input);
  int n = 0;
  // Rows come out by their order value, not their code. N2O, with order 9, follows the second
  // advance chart, with order 8. Codes of 31 or more are skipped, keeping the shift within range.
  for (int order = 0; order < kMaxOrder; ++order) {
    for (const InputFunctionRow& r : kRows) {
      if (r.code == 255 || r.order != order || r.code >= 31 || !((mask >> r.code) & 1)) continue;
      // Counting continues past the buffer, but the result is limited to the buffer size.
      if (n < static_cast<int>(out.size())) out[static_cast<std::size_t>(n)] = &r;
      ++n;
    }
  }
  return std::min<int>(n, static_cast<int>(out.size()));
}

int InputGroupItems() {
  const InputFunctionRow* rows[32];
  int most = 0;
  for (int i = 0; i < kShownInputs; ++i) most = std::max(most, InputRowsInOrder(i, rows));
  // The group never has fewer items than kMinInputItems.
  return std::max(most, kMinInputItems);
}

InputFunctionFlags DeriveInputFunctionFlags(settings::SettingsImage& img) {
  using namespace settings;
  InputFunctionFlags f;
  f.special = img.b(AdrbBike) == kModelSpecial;
  f.neutralSideStand = img.b(AdrbNeutralSideStand) != 0;
  // With the neutral side stand set, blocking is forced and the input function bytes are not read.
  if (f.neutralSideStand) {
    f.blocking = true;
  } else {
    const int a = img.b(AdrbInputFunction(0));
    const int b = img.b(AdrbInputFunction(1));
    const auto either = [&](int code) { return a == code || b == code; };
    f.killSwitch = either(1);
    f.blocking = either(2);
    f.quickshift = either(3);
    f.retard = either(5);
    f.startLimiter = either(6);
    f.secondChart = either(7);
    f.tachoLambda = either(11);
  }
  // Each call clears this byte in the image, which is why the image is taken non-const.
  img.setB(AdrbKeptZero, 0);
  return f;
}

}  // namespace ravset::shell
