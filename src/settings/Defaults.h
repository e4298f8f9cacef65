// Defaults per page group and the motorbike model presets of the pick-up system.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "settings/Layout.h"
#include "settings/SettingsImage.h"

namespace ravset::settings {

// Called after every defaults run so the map editors rewrite their special
// values (base advance, limiter lines) from the image.
class SpecialValuesNotifier {
 public:
  using Callback = std::function<void()>;
  // Returns an id for Unsubscribe.
  int Subscribe(Callback cb);
  void Unsubscribe(int id);
  void Notify() const;

 private:
  struct Entry {
    int id;
    Callback cb;
  };
  std::vector<Entry> entries_;
  int nextId_ = 1;
};

// State the defaults share with the Bike page; owned by the main window.
struct DefaultsContext {
  // Set when the user picks a model on the Bike page; makes the next defaults
  // run keep the hand-made pick-up settings of model 255.
  bool modelJustChosen = false;
  SpecialValuesNotifier specialValuesChanged;
};

// One row of the model preset table. -1 = field left unchanged.
struct ModelPreset {
  int model;
  int syncMethod;
  int lobeCount;
  int outputs;
  int ignitionsPerRev;
  std::array<int16_t, kChannels> lobeMax;  // lobe bytes as stored
  std::array<int16_t, kChannels> lobeStart;
  int extraByte;  // one further field, 0 = none
  int extraValue;
  bool anyGroup;  // written even when the Bike group is not selected
};

// The preset of a model code, or nullptr (22, 44..255).
const ModelPreset* FindModelPreset(int model);
std::span<const ModelPreset> ModelPresets();

// Default tables (as stored).
extern const std::array<uint8_t, kMapCols> kDefaultAdvRpm;  // rpm / 100
extern const std::array<uint8_t, kMapCols> kDefaultAdvRow;  // degrees + 100
extern const std::array<uint16_t, kMapRows> kDefaultLoadAxis;
extern const std::array<uint8_t, kMapCols> kServoRpmModel19;     // rpm / 100
extern const std::array<uint8_t, kMapCols> kServoValuesModel19;  // mV / 20
extern const std::array<uint8_t, kMapCols> kServoRpmOther;
extern const std::array<uint8_t, kMapCols> kServoValuesOther;
extern const std::array<uint16_t, 4> kDefaultIap;  // words 2..5

// page -1: all groups. Byte 389 := 0, SetDefaults, pick-up clearing, preset;
// clears the model-just-chosen flag and notifies the special values.
void ResetToDefaults(SettingsImage& img, int page, DefaultsContext& ctx);
void SetDefaults(SettingsImage& img, const GroupSet& groups);
// Lobe bytes 158, 159, 162, 163 and byte 390 := 0 for the Bike group, byte
// 157 := 1 for the Miscellaneous group; nothing for model 255.
void PickupClearing(SettingsImage& img, const GroupSet& groups);
// ctx may be null when no flag is kept (file reader).
void ApplyModelPreset(SettingsImage& img, const GroupSet& groups, DefaultsContext* ctx = nullptr);
void PowerOutputDefaults(SettingsImage& img);

// Modes of PowerOutputCells.
enum PowerOutCellsMode : int {
  CellsForRules = 0,     // put back the fixed switching table of the function
  CellsForDefaults = 1,  // full switching table of the function
  CellsForPage = 2,      // the function was changed on the page
};
void PowerOutputCells(SettingsImage& img, int k, int mode);

}  // namespace ravset::settings
