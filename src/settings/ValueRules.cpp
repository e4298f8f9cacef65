/*
 * Brings a settings image within its value rules. ClampRunOn is the single engine: it clamps a run
 * of bytes or words into a range and can force the run to rise or fall. ClampRun, ClampRunBytes
 * and ClampRunWords pass it a span or the image's byte or word view. ApplyValueRules applies the
 * numbered rules in order, and later rules read values that earlier ones have already fixed.
 */
#include "settings/ValueRules.h"

#include <algorithm>
#include <type_traits>

#include "settings/Defaults.h"

namespace ravset::settings {

namespace {

// Element access over the image's word view (no aliasing cast).
struct WordView {
  SettingsImage& img;
  int size() const { return RS_LEN_EXE / 2; }
  uint16_t get(int i) const { return img.w(i); }
  void set(int i, int v) { img.setW(i, v); }
};
// Goes through the image's checked accessors, so an index past 1049 reads 0 and writes nothing.
struct ByteView {
  SettingsImage& img;
  int size() const { return RS_LEN_EXE; }
  uint8_t get(int i) const { return img.b(i); }
  void set(int i, int v) { img.setB(i, v); }
};
template <class T>
struct SpanView {
  std::span<T> a;
  int size() const { return static_cast<int>(a.size()); }
  T get(int i) const { return a[i]; }
  void set(int i, int v) { a[i] = static_cast<T>(v); }
};

// A direction of 99 or more marks signed elements and is read as direction minus 100. The sign of
// the result picks falling, no order or rising. For signed elements a byte of 0xFF counts as -1.
template <class Elem, class View>
void ClampRunOn(View v, int first, int direction, int min, int max, int count, int step) {
  if (first < 0 || first >= v.size() || count <= 0) return;
  // A run reaching past the end is cut short: first byte 1049 with a count of 15 clamps a single
  // byte.
  const int n = std::min(count, v.size() - first);
  const bool isSigned = direction >= 99;
  const int order = isSigned ? direction - 100 : direction;
  const int dir = order < 0 ? -1 : (order > 0 ? 1 : 0);
  using Signed = std::make_signed_t<Elem>;
  auto get = [&](int i) -> int {
    const Elem e = v.get(first + i);
    return isSigned ? static_cast<int>(static_cast<Signed>(e)) : static_cast<int>(e);
  };
  auto put = [&](int i, int x) { v.set(first + i, x); };

  for (int i = 0; i < n; ++i) {
    // In a rising run each element leaves room for its neighbours' steps. With min 3, max 250, 15
    // elements and step 1, element 0 gets 3..236 and element 14 gets 17..250. A falling run
    // mirrors this.
    const int lo = dir > 0 ? min + step * i : (dir == 0 ? min : min + step * (n - 1 - i));
    const int hi = dir > 0 ? max - step * (n - 1 - i) : (dir == 0 ? max : max - step * i);
    int x = get(i);
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    put(i, x);
  }
  // This pass reads values it has already written, so each fix carries forward. The first pass's
  // bounds keep prev + step within the element's upper bound. With step 0, equal neighbours stay
  // equal.
  if (dir > 0) {
    for (int i = 1; i < n; ++i)
      if (get(i - 1) >= get(i)) put(i, get(i - 1) + step);
  } else if (dir < 0) {
    for (int i = 1; i < n; ++i)
      if (get(i) >= get(i - 1)) put(i, get(i - 1) - step);
  }
}

// Columns from `columns` on take the value of the last column in use.
void FillColumns(SettingsImage& img, MapId m, int columns) {
  // With 10 columns in use, cells 10..14 of each row copy cell 9.
  if (columns < 1 || columns >= kMapCols) return;
  for (int r = 0; r < kMapRows; ++r) {
    const uint8_t last = img.b(MapCell(m, r, columns - 1));
    for (int c = columns; c < kMapCols; ++c) img.setB(MapCell(m, r, c), last);
  }
}

void MapRules(SettingsImage& img, MapId m, int cellMin, int cellMax) {
  const MapDesc& d = Map(m);
  // All 150 cells are clamped as one unordered run before the columns byte is fixed, so the filled
  // columns copy already clamped values.
  ClampRunBytes(img, d.cells, ClampNoOrder, cellMin, cellMax, kMapRows * kMapCols, 0);
  const int cols = img.b(d.columnsByte);
  if (cols == 0 || cols > kMapCols) img.setB(d.columnsByte, kMapCols);
  FillColumns(img, m, img.b(d.columnsByte));
}

// Lists the synchronisation methods that keep bit 7 as the second pick-up flag. Rule 10 clears
// that bit for every other method except 14.
bool SyncKeepsSecondPickup(int sync) {
  switch (sync) {
    case 0:
    case 4:
    case 9:
    case 17:
    case 18:
    case 19:
      return true;
    default:
      return false;
  }
}

}  // namespace

void ClampRun(std::span<uint8_t> array, int first, int direction, int min, int max, int count,
              int step) {
  ClampRunOn<uint8_t>(SpanView<uint8_t>{array}, first, direction, min, max, count, step);
}
void ClampRun(std::span<uint16_t> array, int first, int direction, int min, int max, int count,
              int step) {
  ClampRunOn<uint16_t>(SpanView<uint16_t>{array}, first, direction, min, max, count, step);
}
void ClampRunBytes(SettingsImage& img, int firstByte, int direction, int min, int max, int count,
                   int step) {
  ClampRunOn<uint8_t>(ByteView{img}, firstByte, direction, min, max, count, step);
}
void ClampRunWords(SettingsImage& img, int firstWord, int direction, int min, int max, int count,
                   int step) {
  ClampRunOn<uint16_t>(WordView{img}, firstWord, direction, min, max, count, step);
}

bool PowerOutFunctionAllowed(int code) {
  switch (code) {
    case PofOff:
    case PofFuelPump:
    case PofGearShiftLight:
    case PofPowerJet:
    case PofSpecialPulse:
    case PofSpecialPwm:
    case PofSpecial:
      return true;
    default:
      return false;
  }
}

// The servo cell limit reads the percent byte, the lobe bytes use the count that rule 9 has just
// capped, and each output's ranges follow its function code once that code is checked. Null
// context pointers are skipped.
void ApplyValueRules(SettingsImage& img, const RulesContext& ctx) {
  // 1, 2: outputs and dwell mode.
  if (img.b(AdrbOutputs) == 0) img.setB(AdrbOutputs, 1);
  // Together with the line above, this leaves only 1 or 2 outputs.
  if (img.b(AdrbOutputs) >= 2) img.setB(AdrbOutputs, 2);
  if (img.b(AdrbDwellMode) > 3) img.setB(AdrbDwellMode, 3);

  // 3: load axes.
  for (int first : {AdrwAdvLoadFirst, AdrwAdv2LoadFirst, AdrwServoLoadFirst})
    ClampRunWords(img, first, ClampRising, 0, 999, kMapRows, 1);

  // 4: the servo input used as synchro IAP leaves no servo to drive.
  if (img.b(AdrbServoSensor) != 0) img.setB(AdrbServoEnable, 0);

  // 5: RPM axes.
  for (int first : {AdrbAdvRpmFirst, AdrbAdv2RpmFirst, AdrbServoRpmFirst})
    ClampRunBytes(img, first, ClampRising, 3, 250, kMapCols, 1);

  // 6: IAP calibration points must not fall.
  if (img.w(AdrwIapPressure2) <= img.w(AdrwIapPressure1))
    img.setW(AdrwIapPressure2, img.w(AdrwIapPressure1));

  // 7, 8: map cells, columns in use and the filling of unused columns.
  MapRules(img, MapId::Advance1, 70, 160);
  MapRules(img, MapId::Advance2, 70, 160);
  // Servo cells are per cent up to 100 when the percent byte is set, otherwise millivolts / 20 up
  // to 250, which is 5000 mV.
  MapRules(img, MapId::Servo, 0, img.b(AdrbServoPercent) ? 100 : 250);
  for (int b : {AdrbAdvColumns, AdrbAdv2Columns, AdrbServoColumns})
    ClampRunBytes(img, b, ClampNoOrder, 1, kMapCols, 1, 0);

  // 9: lobe count.
  const int sync = img.b(AdrbSyncMethod);
  // Method 0 always has a single lobe.
  if (sync == 0) img.setB(AdrbLobeCount, 1);
  // System 14 allows up to 120 lobes, within its 7-bit numbers; the other methods allow 58, within
  // 6 bits.
  const int maxLobes = sync == kSyncSystem14 ? 120 : 58;
  if (img.b(AdrbLobeCount) > maxLobes) img.setB(AdrbLobeCount, maxLobes);
  const int lobes = img.b(AdrbLobeCount);

  // 10: lobe bytes within 1..lobe count, flags kept.
  for (int n = 0; n < kChannels; ++n) {
    for (int off : {AdrbLobeMax(n), AdrbLobeStart(n)}) {
      const uint8_t raw = img.b(off);
      Lobe l = DecodeLobe(raw, sync);
      // Numbers are held to 1..lobe count; a lobe count of 0 leaves every number at 1.
      if (l.number > lobes) l.number = lobes;
      if (l.number == 0) l.number = 1;
      uint8_t out = EncodeLobe(l, sync);
      // For system 14, bit 7 belongs to the lobe number and is not cleared.
      if (sync != kSyncSystem14 && !SyncKeepsSecondPickup(sync)) out &= ~kLobeSecondPickup;
      img.setB(off, out);
    }
  }

  // 11: power outputs 1..3.
  const int loadMax = img.b(AdrbLoadSensor) == 2 ? 999 : 100;
  for (int k = 0; k < kPowerOutputs; ++k) {
    if (!PowerOutFunctionAllowed(img.b(AdrbPowerOutFunction(k))))
      img.setB(AdrbPowerOutFunction(k), PofSpecial);
    const int fn = img.b(AdrbPowerOutFunction(k));
    // The gear shift light may switch at equal speeds.
    ClampRunBytes(img, AdrbPowerOutRpm(k, 0), ClampRising, 3, 250, 3,
                  fn == PofGearShiftLight ? 0 : 1);
    ClampRunWords(img, AdrwPowerOutLoad(k, 0), ClampRising, 0, loadMax, 2, 1);
    if (fn == PofGearShiftLight || fn == PofPowerJet) PowerOutputCells(img, k, CellsForRules);
    ClampRunBytes(img, AdrbPowerOutPwmRpm(k, 0), ClampRising, 3, 250, 6, 1);
    ClampRunWords(img, AdrwPowerOutPwmLoad(k, 0), ClampRising, 0, loadMax, 4, 1);
    int cellMin = 0;
    int cellMax = 100;
    if (fn == PofSpecialPulse) {
      // Cells are periods in 50 ms units; none may be shorter than the pulse.
      cellMin = (img.b(AdrbPowerOutSpulse(k)) + 9) / 10;
      cellMax = 200;
    }
    // Covers all 24 PWM cells of the output, 4 load rows by 6 RPM columns.
    ClampRunBytes(img, AdrbPowerOutPwmCell(k, 0, 0), ClampNoOrder, cellMin, cellMax, 24, 0);
  }

  // 12, 13: limiters and base advance.
  ClampRunBytes(img, AdrbLimiter, ClampNoOrder, 10, 250, 2, 0);
  if (img.b(AdrbBaseAdvance) > 40) img.setB(AdrbBaseAdvance, 40);

  // 14, 15: state outside the image.
  if (ctx.language && *ctx.language != 1 && *ctx.language != 2) *ctx.language = 0;
  // Out-of-range port values fall back to -1 for the choice and to 1 for the next port.
  if (ctx.portChoice && (*ctx.portChoice > 255 || *ctx.portChoice < -1)) *ctx.portChoice = -1;
  if (ctx.nextPort && (*ctx.nextPort > 255 || *ctx.nextPort < 1)) *ctx.nextPort = 1;
}

}  // namespace ravset::settings
