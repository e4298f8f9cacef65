// How the map editors' sheets map onto the settings image: the advance maps,
// the servo map, the power-output tables and the sensor calibrations, and the
// live inputs every editor follows. Qt-free, so the byte work is tested and
// measured without widgets.
#pragma once

#include <cstdint>

#include "mapeditor/model/TTabModel.h"
#include "settings/SettingsImage.h"

namespace ravset::shell {

// The fixed points of a throttle load axis [%].
inline constexpr int32_t kTpPoints[10] = {0, 2, 5, 10, 20, 30, 40, 60, 80, 100};

enum LoadSensor : int { kLoadNone = 0, kLoadTp = 1, kLoadIap = 2 };

// Axis set-ups every page passes.
mapeditor::AxisSetup RpmAxis(int count);
// A throttle load axis [%] of count points; optional 1: the user may switch it off.
mapeditor::AxisSetup TpAxis(int count, int optional);
// Name, unit, range and editability of a load axis for the sensor; fixedTp puts
// the fixed throttle points in (advance and servo maps).
void ShapeLoadAxis(mapeditor::CAxe& y, int loadSensor, bool fixedTp);

// Advance map 0 or 1.
void LoadAdvance(const settings::SettingsImage& img, int map, mapeditor::CSheet& s);
void StoreAdvance(settings::SettingsImage& img, int map, const mapeditor::CSheet& s);
// The other map drawn as the ghost curve of a map's 2D graph: its points, load points
// (none while it has no load axis) and cells. Counts follow the other map as loaded.
void ShowAsGhost(mapeditor::CSheet& s, const mapeditor::CSheet& other);

// Servo map. Axis use (byte 380) from the collapsed flags.
int ServoAxisUse(const mapeditor::CSheet& s, int oldUse);
void LoadServo(const settings::SettingsImage& img, mapeditor::CSheet& s);
// Load points, axis use, RPM points, cells and columns in use.
void StoreServo(settings::SettingsImage& img, const mapeditor::CSheet& s);
// Volts (raw x 0.02 V) <-> percent.
int32_t ServoToPercent(int32_t v);
int32_t ServoToVolts(int32_t v);
void SetServoDataAxis(mapeditor::CAxe& data, bool percent, bool spaced);

// Power output k (0..2): the on/off table and the PWM/pulse table.
void LoadOnOff(const settings::SettingsImage& img, int k, mapeditor::CSheet& s);
void StoreOnOff(settings::SettingsImage& img, int k, const mapeditor::CSheet& s);
void LoadPwm(const settings::SettingsImage& img, int k, mapeditor::CSheet& s);
void StorePwm(settings::SettingsImage& img, int k, const mapeditor::CSheet& s);
// The on/off table's counts, editability and spacing for a mode.
void ShapeOnOff(mapeditor::CSheet& s, int mode, int loadSensor);
// The PWM/pulse table's data axis for a mode (254 PWM, 253 pulse).
void ShapePwm(mapeditor::CSheet& s, int mode, int pulseByte);

// Sensor calibrations: TP (2 rows over 0 % and 100 %) and IAP (2 pressure points).
void LoadTp(const settings::SettingsImage& img, mapeditor::CSheet& s);
void StoreTp(settings::SettingsImage& img, const mapeditor::CSheet& s);
void LoadIap(const settings::SettingsImage& img, mapeditor::CSheet& s);
void StoreIap(settings::SettingsImage& img, const mapeditor::CSheet& s);

// What the editors follow from a live block (151 bytes, byte 0 unused; null: no live data).
mapeditor::LiveInputs LiveInputsFrom(const uint8_t* live151, int loadSensor);

}  // namespace ravset::shell
