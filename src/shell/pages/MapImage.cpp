/*
 * Converts between the settings image and the editors' sheets. Each Load fills a sheet's axes and
 * cells from image bytes and words, and each Store writes them back. The Shape and Set functions
 * set names, ranges and collapse flags, which the Load and Store pairs then read. In the advance
 * and servo maps, the load sensor byte decides whether the load axis is pressure with its own
 * words or throttle with the fixed kTpPoints. LiveInputsFrom turns a raw live block into the
 * inputs the editors follow.
 */
#include "shell/pages/MapImage.h"

#include <algorithm>

#include "settings/Layout.h"
#include "settings/LiveLayout.h"

namespace ravset::shell {

using namespace settings;
using mapeditor::AxisSetup;
using mapeditor::CAxe;
using mapeditor::CSheet;

namespace {

const mapeditor::ScaleStep kRpmSteps[] = {
    {4000, 2000, 1000, 200, 1000}, {10000, 2000, 1000, 500, 1000}, {25000, 2000, 1000, 1000, 2000}};

int Clamp(int v, int lo, int hi) {
  return std::clamp(v, lo, hi);
}

// Columns at or beyond the count in use repeat the last column in use.
int32_t CellOrLast(const CSheet& s, int c, int r) {
  // A count of 0 is taken as 1, and a count above kMapCols as kMapCols.
  const int used = Clamp(s.x.count, 1, kMapCols);
  // With 4 columns in use, column 6 reads column 3, so stored columns beyond the count hold copies
  // of the last one in use.
  return s.Cell(std::min(c, used - 1), r);
}

void SetCollapsed(CAxe& ax, bool collapsed) {
  ax.collapsed = collapsed ? 1 : 0;
  ax.UpdateCollapsedIndex();
}

}  // namespace

AxisSetup RpmAxis(int count) {
  AxisSetup a;
  a.name = "RPM";
  a.unit = "rpm";
  a.minimum = 3;
  a.maximum = 250;
  a.scale = 100;
  a.step = 1;
  a.scaleSteps = kRpmSteps;
  a.scaleStepCount = 3;
  a.flags = 1;
  a.count = count;
  return a;
}

AxisSetup TpAxis(int count, int optional) {
  AxisSetup a;
  a.name = "TP";
  a.unit = "%";
  a.maximum = 100;
  a.flags = 1;
  a.count = count;
  a.optional = optional;
  return a;
}

void ShapeLoadAxis(CAxe& y, int loadSensor, bool fixedTp) {
  if (loadSensor == kLoadIap) {
    y.SetName("IAP");
    y.SetLabel("IAP");
    y.SetUnit("kPa");
    y.maximum = 999;
    y.editable = 1;
  } else {
    y.SetName("TP");
    y.SetLabel("TP");
    y.SetUnit("%");
    y.maximum = 100;
    y.editable = fixedTp ? 0 : 1;
  }
  y.minimum = 0;
  // optional is 2 with no sensor and 1 otherwise; with no sensor the axis is also collapsed.
  y.optional = loadSensor == kLoadNone ? 2 : 1;
  if (loadSensor == kLoadNone) SetCollapsed(y, true);
}

// ---- advance maps -------------------------------------------------------------------

void LoadAdvance(const SettingsImage& img, int map, CSheet& s) {
  const MapId id = map == 0 ? MapId::Advance1 : MapId::Advance2;
  const int sensor = img.b(AdrbLoadSensor);
  for (int c = 0; c < kMapCols; ++c) s.x.values[c] = img.b(MapRpm(id, c));
  s.x.SetCount(Clamp(img.b(Map(id).columnsByte), 1, kMapCols));
  ShapeLoadAxis(s.y, sensor, true);
  s.y.SetCount(kMapRows);
  for (int r = 0; r < kMapRows; ++r)
    s.y.values[r] = sensor == kLoadIap ? img.w(MapLoadWord(id, r)) : kTpPoints[r];
  SetCollapsed(s.y, sensor == kLoadNone || img.b(Map(id).rowsByte) == 0);
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c) s.Cell(c, r) = img.b(MapCell(id, r, c)) - 100;
}

void StoreAdvance(SettingsImage& img, int map, const CSheet& s) {
  const MapId id = map == 0 ? MapId::Advance1 : MapId::Advance2;
  const int sensor = img.b(AdrbLoadSensor);
  // The fixed throttle points never reach the pressure words.
  if (img.b(Map(id).rowsByte) == 1 && sensor == kLoadIap)
    for (int r = 0; r < kMapRows; ++r) img.setW(MapLoadWord(id, r), s.y.values[r]);
  // Without a sensor the rows byte is forced to 0, whatever the collapse flag says.
  img.setB(Map(id).rowsByte, sensor == kLoadNone ? 0 : (s.y.collapsed ? 0 : 1));
  for (int c = 0; c < kMapCols; ++c) img.setB(MapRpm(id, c), s.x.values[c]);
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c) img.setB(MapCell(id, r, c), CellOrLast(s, c, r) + 100);
  img.setB(Map(id).columnsByte, Clamp(s.x.count, 1, kMapCols));
}

void ShowAsGhost(CSheet& s, const CSheet& other) {
  s.x.companionValues = other.x.values;
  s.x.companionCount = other.x.count;
  s.y.companionValues = other.y.values;
  // A collapsed load axis on the other map gives a count of 0, so none of its load points are
  // drawn.
  s.y.companionCount = other.y.collapsed ? 0 : other.y.count;
  s.data.companionValues = other.data.values;
  s.data.companionCount = mapeditor::MAX_CELLS;
}

// ---- servo map ----------------------------------------------------------------------

int ServoAxisUse(const CSheet& s, int oldUse) {
  const bool xc = s.x.collapsed != 0, yc = s.y.collapsed != 0;
  // Only y collapsed gives 0, only x collapsed gives 1, and neither gives 2. When both are
  // collapsed, the old use is kept.
  if (yc && !xc) return 0;
  if (xc && !yc) return 1;
  if (!xc && !yc) return 2;
  return oldUse;
}

void LoadServo(const SettingsImage& img, CSheet& s) {
  const MapId id = MapId::Servo;
  const int sensor = img.b(AdrbLoadSensor);
  const int use = img.b(AdrbServoMap);
  for (int c = 0; c < kMapCols; ++c) s.x.values[c] = img.b(MapRpm(id, c));
  s.x.SetCount(Clamp(img.b(AdrbServoColumns), 1, kMapCols));
  s.x.optional = 1;
  ShapeLoadAxis(s.y, sensor, true);
  s.y.SetCount(kMapRows);
  for (int r = 0; r < kMapRows; ++r)
    s.y.values[r] = sensor == kLoadIap ? img.w(MapLoadWord(id, r)) : kTpPoints[r];
  // This is the inverse of ServoAxisUse: use 1 collapses the RPM axis, use 0 or no sensor
  // collapses the load axis, and use 2 leaves both open.
  SetCollapsed(s.x, sensor != kLoadNone && use == 1);
  SetCollapsed(s.y, sensor == kLoadNone || use == 0);
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c) s.Cell(c, r) = img.b(MapCell(id, r, c));
  s.enabled = img.b(AdrbServoEnable) != 0 ? 1 : 0;
  // The servo percent byte chooses between percent and volt display of the cells.
  SetServoDataAxis(s.data, img.b(AdrbServoPercent) != 0, true);
}

void StoreServo(SettingsImage& img, const CSheet& s) {
  const MapId id = MapId::Servo;
  const int sensor = img.b(AdrbLoadSensor);
  // As in StoreAdvance, the servo map byte is read before it is overwritten below, so the load
  // words follow the stored use.
  if (img.b(AdrbServoMap) != 0 && sensor == kLoadIap)
    for (int r = 0; r < kMapRows; ++r) img.setW(MapLoadWord(id, r), s.y.values[r]);
  // Without a sensor the use is forced to 0.
  img.setB(AdrbServoMap, sensor == kLoadNone ? 0 : ServoAxisUse(s, img.b(AdrbServoMap)));
  for (int c = 0; c < kMapCols; ++c) img.setB(MapRpm(id, c), s.x.values[c]);
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapCols; ++c) img.setB(MapCell(id, r, c), CellOrLast(s, c, r));
  img.setB(AdrbServoColumns, Clamp(s.x.count, 1, kMapCols));
}

int32_t ServoToPercent(int32_t v) {
  // v = 250 gives (1000 + 5) / 10 = 100; v = 12 gives 53 / 10 = 5.
  return (4 * v + 5) / 10;  // floor(0.4 v + 0.5) for v >= 0
}

int32_t ServoToVolts(int32_t v) {
  // 100 gives (2500 + 5) / 10 = 250, the maximum of the volt branch of SetServoDataAxis.
  return (25 * v + 5) / 10;  // floor(2.5 v + 0.5)
}

void SetServoDataAxis(CAxe& data, bool percent, bool spaced) {
  if (percent) {
    data.SetLabel(spaced ? "STPS [%]" : "STPS[%]");
    data.SetName("[%]");
    data.SetUnit("%");
    data.maximum = 100;
    data.scale = 1;
  } else {
    data.SetLabel(spaced ? "STPS [V]" : "STPS[V]");
    data.SetName("U");
    data.SetUnit("V");
    data.maximum = 250;
    data.scale = 0.02;
  }
  data.minimum = 0;
}

// ---- power outputs ------------------------------------------------------------------

void LoadOnOff(const SettingsImage& img, int k, CSheet& s) {
  for (int i = 0; i < 3; ++i) s.x.values[i] = img.b(AdrbPowerOutRpm(k, i));
  for (int j = 0; j < 2; ++j) s.y.values[j] = img.w(AdrwPowerOutLoad(k, j));
  for (int r = 0; r < 3; ++r) {
    const int bits = img.b(AdrbPowerOutZone(k, r));
    // Each zone byte holds a row's four cells in its low bits: 0b0101 loads as 1, 0, 1, 0 in
    // columns 0 to 3.
    for (int c = 0; c < 4; ++c) s.Cell(c, r) = (bits >> c) & 1;
  }
  // StoreOnOff keeps only bit 0 of each cell, so this 3 is written back as 1.
  if (img.b(AdrbPowerOutFunction(k)) == PofGearShiftLight) s.Cell(1, 0) = 3;
}

void StoreOnOff(SettingsImage& img, int k, const CSheet& s) {
  for (int i = 0; i < 3; ++i) img.setB(AdrbPowerOutRpm(k, i), s.x.values[i]);
  for (int j = 0; j < 2; ++j) img.setW(AdrwPowerOutLoad(k, j), s.y.values[j]);
  for (int r = 0; r < 3; ++r) {
    int bits = 0;
    for (int c = 0; c < 4; ++c) bits |= (s.Cell(c, r) & 1) << c;
    img.setB(AdrbPowerOutZone(k, r), bits);
  }
}

void LoadPwm(const SettingsImage& img, int k, CSheet& s) {
  for (int i = 0; i < 6; ++i) s.x.values[i] = img.b(AdrbPowerOutPwmRpm(k, i));
  for (int r = 0; r < 4; ++r) s.y.values[r] = img.w(AdrwPowerOutPwmLoad(k, r));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) s.Cell(c, r) = img.b(AdrbPowerOutPwmCell(k, r, c));
}

void StorePwm(SettingsImage& img, int k, const CSheet& s) {
  for (int i = 0; i < 6; ++i) img.setB(AdrbPowerOutPwmRpm(k, i), s.x.values[i]);
  for (int r = 0; r < 4; ++r) img.setW(AdrwPowerOutPwmLoad(k, r), s.y.values[r]);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) img.setB(AdrbPowerOutPwmCell(k, r, c), s.Cell(c, r));
}

void ShapeOnOff(CSheet& s, int mode, int loadSensor) {
  const bool special = mode == PofSpecial;
  // The special mode uses 3 RPM points and 2 load points; the other modes use 2 and 1.
  s.x.SetCount(special ? 3 : 2);
  // A gear shift light may switch on and off at one speed.
  s.x.step = mode == PofGearShiftLight ? 0 : 1;
  ShapeLoadAxis(s.y, loadSensor, false);
  const bool load = loadSensor != kLoadNone && mode != PofGearShiftLight;
  // The load axis stays in use only with a sensor and outside the gear shift light mode; otherwise
  // it is collapsed with optional 2.
  s.y.optional = load ? 0 : 2;
  s.y.SetCount(special ? 2 : 1);
  SetCollapsed(s.y, !load);
  // Cells are editable only in the special mode.
  s.data.editable = special ? 1 : 0;
  const int proportional = mode == PofPowerJet ? 1 : 0;
  s.x.proportional = proportional;
  s.y.proportional = proportional;
}

void ShapePwm(CSheet& s, int mode, int pulseByte) {
  if (mode == PofSpecialPulse) {
    s.data.SetLabel("###Periode##Periode##Perioda");
    s.data.SetName("T");
    s.data.SetUnit("s");
    s.data.scale = 0.05;
    // Rounds pulseByte / 10 up: 23 gives 32 / 10 = 3, and 30 also gives 3.
    s.data.minimum = (pulseByte + 9) / 10;
    s.data.maximum = 200;
  } else {
    s.data.SetLabel("PWM");
    s.data.SetName("PWM");
    s.data.SetUnit("%");
    s.data.scale = 1;
    s.data.minimum = 0;
    s.data.maximum = 100;
  }
}

// ---- sensors ------------------------------------------------------------------------

void LoadTp(const SettingsImage& img, CSheet& s) {
  s.y.values[0] = 0;
  s.y.values[1] = 100;
  s.Cell(0, 0) = img.w(AdrwTpsClosed);
  s.Cell(0, 1) = img.w(AdrwTpsFull);
}

void StoreTp(SettingsImage& img, const CSheet& s) {
  img.setW(AdrwTpsClosed, s.Cell(0, 0));
  img.setW(AdrwTpsFull, s.Cell(0, 1));
}

void LoadIap(const SettingsImage& img, CSheet& s) {
  s.y.values[0] = img.w(AdrwIapPressure1);
  s.y.values[1] = img.w(AdrwIapPressure2);
  s.Cell(0, 0) = img.w(AdrwIapVoltage1);
  s.Cell(0, 1) = img.w(AdrwIapVoltage2);
}

void StoreIap(SettingsImage& img, const CSheet& s) {
  img.setW(AdrwIapPressure1, s.y.values[0]);
  img.setW(AdrwIapVoltage1, s.Cell(0, 0));
  img.setW(AdrwIapPressure2, s.y.values[1]);
  img.setW(AdrwIapVoltage2, s.Cell(0, 1));
}

// ---- live inputs --------------------------------------------------------------------

mapeditor::LiveInputs LiveInputsFrom(const uint8_t* live, int loadSensor) {
  mapeditor::LiveInputs in;
  if (!live) {
    in.absentFlags = mapeditor::LIVE_NO_DATA | mapeditor::LIVE_NO_TP | mapeditor::LIVE_NO_IAP;
    return in;
  }
  // Words are little-endian pairs at bytes 2k and 2k + 1, read the same way as in
  // MapEditors::TakeLive.
  const auto word = [live](int k) { return live[2 * k] | (live[2 * k + 1] << 8); };
  in.rpm = word(MonwRpm);
  const int load = word(MonwLoad);
  const int errors = live[MonbErrors];
  // Sensor kinds from kLoadIap up report pressure; lower kinds report throttle. The source not
  // reported is marked absent.
  if (live[MonbSensorKind] >= kLoadIap) {
    in.iap = load;
    in.absentFlags |= mapeditor::LIVE_NO_TP;
  } else {
    // A negative throttle reading stands for full throttle.
    in.tp = static_cast<int16_t>(load) < 0 ? 100 : load;
    in.absentFlags |= mapeditor::LIVE_NO_IAP;
  }
  // Error bits mark a source absent even when the block carries its reading.
  if (errors & (1 << EbPressureSensor)) in.absentFlags |= mapeditor::LIVE_NO_IAP;
  if (errors & (1 << EbThrottleSensor)) in.absentFlags |= mapeditor::LIVE_NO_TP;
  // Bit FnSecondAdvance of the active functions byte becomes bit 0 of status.
  in.status = (live[MonbFunctionsActive] >> FnSecondAdvance) & 1;
  if (loadSensor == kLoadIap) in.status |= 0x30;
  return in;
}

}  // namespace ravset::shell
