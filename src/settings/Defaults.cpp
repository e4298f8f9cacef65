/*
 * Writes factory defaults into a SettingsImage, page group by page group, and applies per-model
 * pick-up presets on top. ResetToDefaults runs the steps in a fixed order: clear AdrbKeptZero,
 * take the page's GroupSet, SetDefaults (skipped for a just-chosen special model), PickupClearing,
 * ApplyModelPreset, then clear the context flag and notify SpecialValuesNotifier subscribers. The
 * constant arrays feed the map and servo defaults. PowerOutputCells picks zone, rpm and load
 * values by the function each power output has, so PowerOutputDefaults writes the functions before
 * the cells.
 */
#include "settings/Defaults.h"

#include <algorithm>

#include "settings/FieldCatalog.h"

namespace ravset::settings {

// The row below is copied into every load row of both advance maps, so a fresh map does not vary
// with load.
const std::array<uint8_t, kMapCols> kDefaultAdvRpm{15, 20, 25, 30,  35,  40,  50, 60,
                                                   70, 80, 90, 100, 110, 120, 140};
const std::array<uint8_t, kMapCols> kDefaultAdvRow{108, 108, 108, 112, 120, 123, 128, 133,
                                                   135, 135, 135, 135, 135, 135, 135};
// One word per map row, written by SetLoadAxis for both advance maps and the servo map.
const std::array<uint16_t, kMapRows> kDefaultLoadAxis{30, 50, 60, 70, 75, 80, 85, 90, 95, 100};
// SetDefaults uses this pair for model 19 and the Other pair for every other model.
const std::array<uint8_t, kMapCols> kServoRpmModel19{3,  4,  41, 46, 65, 67, 70, 72,
                                                     75, 79, 83, 86, 88, 90, 105};
const std::array<uint8_t, kMapCols> kServoValuesModel19{30, 45, 45, 61, 61, 62, 64, 66,
                                                        68, 74, 80, 86, 90, 93, 93};
const std::array<uint8_t, kMapCols> kServoRpmOther{10,  20,  30,  40,  60,  70,  80, 90,
                                                   100, 110, 120, 130, 140, 150, 160};
const std::array<uint8_t, kMapCols> kServoValuesOther{100, 105, 110, 115, 120, 122, 125, 127,
                                                      130, 132, 135, 137, 140, 142, 145};
// Written to four consecutive words starting at AdrwIapPressure1.
const std::array<uint16_t, 4> kDefaultIap{55, 2305, 105, 3756};

// ---- Special values notification ------------------------------------------

int SpecialValuesNotifier::Subscribe(Callback cb) {
  // Ids only grow and are never reused, so unsubscribing one never removes another's callback.
  const int id = nextId_++;
  entries_.push_back({id, std::move(cb)});
  return id;
}

void SpecialValuesNotifier::Unsubscribe(int id) {
  // Removes every entry with this id; an unknown id leaves the list unchanged.
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void SpecialValuesNotifier::Notify() const {
  // Callbacks run in subscription order; empty std::function entries are skipped.
  for (const Entry& e : entries_)
    if (e.cb) e.cb();
}

// ---- Model presets ----------------------------------------------------------

namespace {

// Marks a preset field to leave alone; SetIfChanged skips it.
constexpr int16_t U = -1;  // unchanged
using L = std::array<int16_t, kChannels>;
// Shared lobe values of the presets for models 7, 28, 29 and 30.
constexpr L kClassicMax{1, 129, 129, 1};
constexpr L kClassicStart{65, 193, 193, 65};

// model, method 154, lobes 155, outputs 156, 157, lobe bytes 158.., 162.., other field
constexpr ModelPreset kPresets[] = {
    {0, 1, 3, 2, U, {1, 2, U, U}, {65, 66, U, U}, 0, 0, false},
    {1, 4, 7, 2, U, {2, 6, U, U}, {67, 71, U, U}, 0, 0, false},
    {2, 3, 9, 2, U, {1, 7, U, U}, {67, 73, U, U}, 0, 0, false},
    {3, 3, 9, 2, U, {6, 8, U, U}, {7, 9, U, U}, 0, 0, false},
    {4, 4, 7, 2, U, {4, 6, U, U}, {5, 7, U, U}, 0, 0, false},
    {5, 4, 7, 2, U, {65, 197, U, U}, {66, 198, U, U}, 0, 0, false},
    {6, 4, 7, 2, U, {3, 4, U, U}, {68, 69, U, U}, 0, 0, false},
    {7, 0, 1, 2, U, kClassicMax, kClassicStart, 0, 0, false},
    {8, 3, 4, 2, U, {1, 3, U, U}, {2, 4, U, U}, 0, 0, false},
    {9, 2, 6, 2, U, {1, 4, U, U}, {2, 5, U, U}, 0, 0, false},
    {10, 2, 6, 2, U, {2, 5, U, U}, {3, 6, U, U}, 0, 0, false},
    {11, 2, 4, 2, U, {4, 2, U, U}, {1, 3, U, U}, 0, 0, false},
    {12, 2, 4, 2, U, {4, 1, U, U}, {1, 2, U, U}, 0, 0, false},
    {13, 3, 4, 2, U, {2, 3, U, U}, {3, 4, U, U}, 0, 0, false},
    {14, 2, 4, 2, U, {3, 2, U, U}, {4, 3, U, U}, 0, 0, false},
    {15, 2, 4, 2, U, {3, 4, U, U}, {4, 1, U, U}, 0, 0, false},
    {16, 3, 2, 2, U, {1, 2, U, U}, {65, 66, U, U}, 0, 0, false},
    {17, 4, 2, 2, U, {2, 193, U, U}, {193, 194, U, U}, 0, 0, false},
    {18, 2, 8, 2, U, {3, 7, U, U}, {4, 8, U, U}, 0, 0, false},
    {19, 2, 4, 2, U, {3, 1, U, U}, {4, 2, U, U}, AdrbServoEnable, 1, false},
    {20, 1, 5, 2, U, {65, 67, U, U}, {66, 68, U, U}, 0, 0, false},
    {21, 2, 4, 1, U, {4, 2, U, U}, {1, 3, U, U}, AdrbSpecialStart, 1, false},
    {23, 1, 4, 3, U, {1, 2, 3, U}, {65, 66, 67, U}, 0, 0, false},
    {24, 4, 11, 4, U, {68, 71, 74, 65}, {69, 72, 75, 66}, 0, 0, false},
    {25, 1, 7, 4, U, {65, 66, 68, 69}, {66, 67, 69, 70}, 0, 0, false},
    {26, 5, 7, 3, U, {2, 4, 6, U}, {3, 5, 1, U}, 0, 0, false},
    {27, 2, 4, 4, U, {4, 2, 2, 4}, {1, 3, 3, 1}, 0, 0, false},
    {28, 0, 1, 2, 2, kClassicMax, kClassicStart, 0, 0, false},
    {29, 0, 1, 1, 3, kClassicMax, kClassicStart, 0, 0, false},
    {30, 0, 1, 2, 0, kClassicMax, kClassicStart, 0, 0, false},
    {31, 7, 2, 2, 0, {1, 2, U, U}, {65, 66, U, U}, AdrbInputPolarity1, 1, false},
    {32, 8, 46, 2, 0, {82, 100, U, U}, {87, 105, U, U}, 0, 0, false},
    {33, 9, 2, 3, U, {1, 129, 130, U}, {65, 193, 194, U}, 0, 0, false},
    {34, 10, 4, 3, U, {2, 3, 4, U}, {66, 67, 68, U}, 0, 0, false},
    {35, 9, 4, 3, U, {1, 129, 131, U}, {2, 130, 132, U}, 0, 0, false},
    {36, 12, 44, 4, 0, {90, 102, 80, 68}, {93, 105, 83, 71}, AdrbPickupsInterchange, 1, true},
    {37, 12, 46, 4, 0, {91, 103, 80, 68}, {94, 106, 83, 71}, AdrbPickupsInterchange, 1, true},
    {38, 13, 18, 1, U, {79, U, U, U}, {91, U, U, U}, 0, 0, false},
    {39, 14, 116, 4, 0, {198, 106, 228, 76}, {205, 113, 235, 83}, 0, 0, false},
    {40, 16, 1, 1, 2, {1, U, U, U}, {65, U, U, U}, AdrbInputPolarity1, 1, false},
    {41, 17, 4, 2, 1, {66, 194, U, U}, {67, 195, U, U}, AdrbNoLobeCheck, 0, false},
    {42, 18, 6, 1, 1, {66, 194, U, U}, {67, 195, U, U}, AdrbNoLobeCheck, 0, false},
    {43, 20, 30, 4, U, {30, 14, 14, 30}, {65, 81, 81, 65}, 0, 0, false},
};

// Unknown offsets give kGroupNone; ApplyModelPreset uses this to decide whether a preset's extra
// byte belongs to the page being reset.
int FieldGroup(int off) {
  const FieldDef* f = FindField(off);
  return f ? f->group : kGroupNone;
}

void SetIfChanged(SettingsImage& img, int off, int v) {
  if (v != U) img.setB(off, v);
}

// Writes N consecutive bytes from first, e.g. one full map row of kMapCols.
template <size_t N>
void SetBytes(SettingsImage& img, int first, const std::array<uint8_t, N>& values) {
  for (size_t i = 0; i < N; ++i) img.setB(first + static_cast<int>(i), values[i]);
}

void SetLoadAxis(SettingsImage& img, int firstWord) {
  for (int r = 0; r < kMapRows; ++r) img.setW(firstWord + r, kDefaultLoadAxis[r]);
}

bool InList(int v, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

std::span<const ModelPreset> ModelPresets() {
  return kPresets;
}

// First match wins; a model with no row, such as 22 or anything above 43, gives null.
const ModelPreset* FindModelPreset(int model) {
  for (const ModelPreset& p : kPresets)
    if (p.model == model) return &p;
  return nullptr;
}

// ---- Defaults -----------------------------------------------------------------

void SetDefaults(SettingsImage& img, const GroupSet& g) {
  // The model number selects the per-model variants below.
  const int model = img.b(AdrbBike);
  if (g[GroupMisc]) {
    img.setB(AdrbLimiter, 110);
    img.setB(AdrbStartLimiter, 100);
    img.setB(AdrbStartLimiterDelay, 0);
    img.setB(AdrbClutchTime, 20);
    img.setB(AdrbClutchPause, 50);
    img.setB(AdrbRetard, 6);
    img.setB(AdrbInputFunction(0), 0);
    img.setB(AdrbInputFunction(1), 0);
    img.setB(AdrbNeutralSideStand, 0);
    img.setB(AdrbInputInverse, 0);
    // The defaults are written first and the per-model lines then override them: model 2 also gets
    // the neutral/side-stand byte, the listed models input function 2, model 17 function 1, others
    // keep 0.
    if (model == 2) {
      img.setB(AdrbNeutralSideStand, 1);
      img.setB(AdrbInputFunction(0), 2);
    } else if (InList(model, {0, 15, 18, 19, 20, 21, 24, 25, 27})) {
      img.setB(AdrbInputFunction(0), 2);
    } else if (model == 17) {
      img.setB(AdrbInputFunction(0), 1);
    }
  }
  if (g[GroupBike]) {
    img.setB(AdrbInputPolarity1, 2);
    img.setB(AdrbInputPolarity2, 2);
    for (int b : {AdrbPickupsInterchange, AdrbNoLobeCheck, AdrbSparkBeforeLobe, AdrbSpecialStart,
                  AdrbSpecialDwellStart, AdrbFourStroke, AdrbSpecialStartPerc, AdrbSyncPolarity})
      img.setB(b, 0);
    img.setB(AdrbTachoCorrection, 100);
    // ResetToDefaults calls SetDefaults before ApplyModelPreset, so this follows the sync method
    // the image had before the preset writes its own.
    img.setB(AdrbStartRevolutions, img.b(AdrbSyncMethod) == 0 ? 1 : 0);
    img.setB(AdrbCompensation, 6);
    // Example: model 4 gets 4 pulses, model 9 or 36 gets 1, model 22 or 41 keeps its value, and
    // model 40 gets 2.
    if (model == 4) {
      img.setB(AdrbTachoPulses, 4);
    } else if ((model >= 7 && model <= 14) || InList(model, {21, 23, 26, 28, 29, 30}) ||
               (model >= 34 && model <= 38)) {
      img.setB(AdrbTachoPulses, 1);
    } else if (model == 22 || model >= 41) {
      // the tachometer setting of these models is kept
    } else {
      img.setB(AdrbTachoPulses, 2);
    }
  }
  if (g[GroupSensors]) {
    img.setW(AdrwTpsClosed, 700);
    img.setW(AdrwTpsFull, 3790);
    for (int i = 0; i < 4; ++i) img.setW(AdrwIapPressure1 + i, kDefaultIap[i]);
    img.setB(AdrbLoadSensor, 0);
    img.setB(AdrbServoSensor, 0);
  }
  if (g[GroupAdvance]) {
    img.setB(AdrbBaseAdvance, 10);
    img.setB(AdrbAdvMap, 0);
    img.setB(AdrbAdv2Map, 0);
    SetBytes(img, AdrbAdvRpmFirst, kDefaultAdvRpm);
    SetBytes(img, AdrbAdv2RpmFirst, kDefaultAdvRpm);
    // MapCell(…, r, 0) is the first cell of row r; each row of both maps gets the same default
    // row.
    for (int r = 0; r < kMapRows; ++r) {
      SetBytes(img, MapCell(MapId::Advance1, r, 0), kDefaultAdvRow);
      SetBytes(img, MapCell(MapId::Advance2, r, 0), kDefaultAdvRow);
    }
    img.setB(AdrbAdvColumns, kMapCols);
    img.setB(AdrbAdv2Columns, kMapCols);
    for (int c = 0; c < 4; ++c) img.setB(AdrbAdvCorrection(c), 100);
    SetLoadAxis(img, AdrwAdvLoadFirst);
    SetLoadAxis(img, AdrwAdv2LoadFirst);
  }
  if (g[GroupPowerOut]) PowerOutputDefaults(img);
  if (g[GroupServo]) {
    img.setB(AdrbServoEnable, 0);
    img.setB(AdrbServoPercent, 0);
    img.setB(AdrbServoOff, 0);
    img.setB(AdrbServoHysteresis, 20);
    img.setB(AdrbServoColumns, kMapCols);
    const bool m19 = model == 19;
    SetBytes(img, AdrbServoRpmFirst, m19 ? kServoRpmModel19 : kServoRpmOther);
    for (int r = 0; r < kMapRows; ++r)
      SetBytes(img, MapCell(MapId::Servo, r, 0), m19 ? kServoValuesModel19 : kServoValuesOther);
    SetLoadAxis(img, AdrwServoLoadFirst);
  }
  if (g[GroupTest]) {
    img.setB(AdrbTestRpm, 50);
    img.setB(AdrbTestServoTime, 50);
  }
  // Outside the group checks: every SetDefaults call zeroes the five proprietary words.
  for (int i = 0; i < 5; ++i) img.setW(AdrwProprietary(i), 0);
}

void PickupClearing(SettingsImage& img, const GroupSet& g) {
  // A special model keeps its pick-up fields on any page.
  if (img.b(AdrbBike) == kModelSpecial) return;
  if (g[GroupBike]) {
    // AdrbSecondTurn is cast to int so the braced list deduces one element type with the others.
    for (int b : {AdrbLobeMax(0), AdrbLobeMax(1), AdrbLobeStart(0), AdrbLobeStart(1),
                  static_cast<int>(AdrbSecondTurn)})
      img.setB(b, 0);
  }
  if (g[GroupMisc]) img.setB(AdrbIgnitionsPerRev, 1);
}

void ApplyModelPreset(SettingsImage& img, const GroupSet& g, DefaultsContext* ctx) {
  // A model without a preset skips straight to the output clamp.
  if (const ModelPreset* p = FindModelPreset(img.b(AdrbBike))) {
    // The pick-up fields are written on the bike page, or on any page for presets flagged anyGroup
    // (models 36 and 37).
    if (g[GroupBike] || p->anyGroup) {
      img.setB(AdrbSyncMethod, p->syncMethod);
      img.setB(AdrbLobeCount, p->lobeCount);
      img.setB(AdrbOutputs, p->outputs);
      // Fields marked U, such as most presets' ignitions per rev, keep the value the image has.
      SetIfChanged(img, AdrbIgnitionsPerRev, p->ignitionsPerRev);
      for (int n = 0; n < kChannels; ++n) {
        SetIfChanged(img, AdrbLobeMax(n), p->lobeMax[n]);
        SetIfChanged(img, AdrbLobeStart(n), p->lobeStart[n]);
      }
    }
    // Example: model 21 sets AdrbSpecialStart to 1 only when the page's groups include the group
    // FieldGroup finds for that field.
    if (p->extraByte != 0 && (p->anyGroup || g[FieldGroup(p->extraByte)]))
      img.setB(p->extraByte, p->extraValue);
  }
  if (g[GroupBike]) {
    // On the bike page outputs end up in 1..2 after the preset: 0 becomes 1, and a preset's 3 or 4
    // (e.g. model 24) becomes 2.
    if (img.b(AdrbOutputs) == 0) img.setB(AdrbOutputs, 1);
    if (img.b(AdrbOutputs) > 2) img.setB(AdrbOutputs, 2);
  }
  if (ctx) ctx->modelJustChosen = false;
}

void ResetToDefaults(SettingsImage& img, int page, DefaultsContext& ctx) {
  // Cleared on every reset, whatever the page.
  img.setB(AdrbKeptZero, 0);
  const GroupSet g = GroupSet::Of(page);
  // For a special model that was just chosen no group defaults are written, and PickupClearing
  // returns early for it too.
  if (!(img.b(AdrbBike) == kModelSpecial && ctx.modelJustChosen)) SetDefaults(img, g);
  PickupClearing(img, g);
  ApplyModelPreset(img, g, &ctx);
  ctx.modelJustChosen = false;
  // Subscribers run only after all writes, so they see the finished image.
  ctx.specialValuesChanged.Notify();
}

// ---- Power outputs ------------------------------------------------------------

void PowerOutputDefaults(SettingsImage& img) {
  // PowerOutputCells picks its table from the function just written, so the functions must come
  // first.
  img.setB(AdrbPowerOutFunction(0), PofFuelPump);
  img.setB(AdrbPowerOutFunction(1), PofGearShiftLight);
  img.setB(AdrbPowerOutFunction(2), PofPowerJet);
  for (int k = 0; k < kPowerOutputs; ++k) PowerOutputCells(img, k, CellsForDefaults);
  for (int k = 0; k < kPowerOutputs; ++k) {
    img.setB(AdrbPowerOutSpulse(k), 20);
    img.setB(AdrbPowerOutSpwmFreq(k), 10);
    img.setB(AdrbPowerOutSpwmDuty(k), 100);
    // Rpm points 20, 40, … 120 and load points 20, 40, 60, 80 per output; all PWM cells start at
    // 0.
    for (int i = 0; i < 6; ++i) img.setB(AdrbPowerOutPwmRpm(k, i), 20 * (i + 1));
    for (int r = 0; r < 4; ++r) img.setW(AdrwPowerOutPwmLoad(k, r), 20 * (r + 1));
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 6; ++c) img.setB(AdrbPowerOutPwmCell(k, r, c), 0);
  }
}

void PowerOutputCells(SettingsImage& img, int k, int mode) {
  // Any k outside 0..kPowerOutputs-1 is ignored.
  if (k < 0 || k >= kPowerOutputs) return;  // output 4 is reserved
  const int fn = img.b(AdrbPowerOutFunction(k));
  struct Table {
    std::array<uint8_t, 3> rpm;
    std::array<uint8_t, 3> zones;
  };
  const Table* t = nullptr;
  bool cellsOnly = false;
  static constexpr Table kGearShift{{90, 95, 140}, {12, 14, 14}};
  static constexpr Table kPowerJet{{40, 125, 140}, {14, 12, 12}};
  static constexpr Table kPlain{{40, 125, 140}, {2, 2, 2}};
  // CellsForRules writes only the zones for gear shift light and power jet; CellsForPage writes
  // nothing for off, fuel pump or special; CellsForDefaults writes everything for each listed
  // function; an unlisted function writes nothing.
  switch (fn) {
    case PofGearShiftLight:
      t = &kGearShift;
      cellsOnly = mode == CellsForRules;
      break;
    case PofPowerJet:
      t = &kPowerJet;
      cellsOnly = mode == CellsForRules;
      break;
    case PofOff:
    case PofFuelPump:
    case PofSpecial:
      if (mode == CellsForPage) return;
      t = &kPlain;
      break;
    default:
      return;
  }
  // Zones come first so a zones-only call still updates them.
  for (int r = 0; r < 3; ++r) img.setB(AdrbPowerOutZone(k, r), t->zones[r]);
  if (cellsOnly) return;
  for (int i = 0; i < 3; ++i) img.setB(AdrbPowerOutRpm(k, i), t->rpm[i]);
  // The load points 75 and 90 and hysteresis 10 are the same for every function.
  img.setW(AdrwPowerOutLoad(k, 0), 75);
  img.setW(AdrwPowerOutLoad(k, 1), 90);
  img.setB(AdrbPowerOutHysteresis(k), 10);
}

}  // namespace ravset::settings
