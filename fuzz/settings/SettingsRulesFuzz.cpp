// Any image, however it came in, must leave the value rules with every axis
// rising, every ruled field in its range, unnamed bytes untouched, and must
// not change again in a second pass.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "settings/FieldCatalog.h"
#include "settings/ValueRules.h"

using namespace ravset::settings;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Checks that n consecutive bytes starting at first rise, strictly or allowing equal neighbours.
// With n of 1 or less it checks nothing.
void CheckRisingBytes(const SettingsImage& img, int first, int n, bool strict) {
  for (int i = 1; i < n; ++i)
    Check(strict ? img.b(first + i) > img.b(first + i - 1)
                 : img.b(first + i) >= img.b(first + i - 1));
}

// Words must stay at or below max and must always rise strictly.
void CheckRisingWords(const SettingsImage& img, int first, int n, int max) {
  for (int i = 0; i < n; ++i) Check(img.w(first + i) <= max);
  for (int i = 1; i < n; ++i) Check(img.w(first + i) > img.w(first + i - 1));
}

// Bytes no catalogue field names, worked out once.
const std::array<bool, RS_LEN_EXE>& Unnamed() {
  // The table is built on the first call by asking FindField about every offset. Later calls reuse
  // it.
  static const std::array<bool, RS_LEN_EXE> unnamed = [] {
    std::array<bool, RS_LEN_EXE> u{};
    for (int b = 0; b < RS_LEN_EXE; ++b) u[b] = FindField(b) == nullptr;
    return u;
  }();
  return unnamed;
}

// The image is checked against its state before the rules ran, so bytes that no catalogue field
// names must come through unchanged.
void CheckInvariants(const SettingsImage& before, const SettingsImage& img) {
  for (const FieldDef& f : kFields) {
    if (!f.ruled()) continue;
    for (int e = 0; e < f.count; ++e) {
      const int v = PageValue(img, f, e);
      Check(v >= f.min && v <= f.max);
    }
  }
  for (int b = 0; b < RS_LEN_EXE; ++b)
    if (Unnamed()[b]) Check(img.b(b) == before.b(b));

  for (const MapDesc& m : kMaps) {
    CheckRisingBytes(img, m.rpmAxis, kMapCols, true);
    CheckRisingWords(img, m.loadAxisWord, kMapRows, 999);
    // Cells past a map's column count must repeat the last used column of their row, e.g. with 5
    // columns, cells 5 onward equal cell 4.
    const int cols = img.b(m.columnsByte);
    for (int r = 0; r < kMapRows; ++r)
      for (int c = cols; c < kMapCols; ++c)
        Check(img.b(m.cells + kMapCols * r + c) == img.b(m.cells + kMapCols * r + cols - 1));
  }
  // The servo cell limit of 100 applies only while the percent byte is nonzero.
  if (img.b(AdrbServoPercent))
    for (int i = 0; i < kMapRows * kMapCols; ++i) Check(img.b(AdrbServoCellsFirst + i) <= 100);

  if (img.b(AdrbServoSensor)) Check(img.b(AdrbServoEnable) == 0);
  Check(img.w(AdrwIapPressure2) >= img.w(AdrwIapPressure1));

  const int sync = img.b(AdrbSyncMethod);
  const int lobes = img.b(AdrbLobeCount);
  // The lobe count is capped at 120 under kSyncSystem14 and at 58 otherwise. A sync method of 0
  // allows exactly one lobe.
  Check(lobes <= (sync == kSyncSystem14 ? 120 : 58));
  if (sync == 0) Check(lobes == 1);
  for (int n = 0; n < kChannels; ++n) {
    for (int off : {AdrbLobeMax(n), AdrbLobeStart(n)}) {
      const Lobe l = DecodeLobe(img.b(off), sync);
      // The maximum and start lobes of each channel must decode to at least 1 and to no more than
      // the lobe count, unless that count is 0.
      Check(l.number >= 1 && (l.number <= lobes || lobes == 0));
    }
  }

  // Load words may reach 999 when the load sensor byte is 2, and 100 otherwise.
  const int loadMax = img.b(AdrbLoadSensor) == 2 ? 999 : 100;
  for (int k = 0; k < kPowerOutputs; ++k) {
    const int fn = img.b(AdrbPowerOutFunction(k));
    Check(PowerOutFunctionAllowed(fn));
    // Rpm points of the gear shift light may repeat. Every other function needs strictly rising
    // points.
    CheckRisingBytes(img, AdrbPowerOutRpm(k, 0), 3, fn != PofGearShiftLight);
    CheckRisingBytes(img, AdrbPowerOutPwmRpm(k, 0), 6, true);
    CheckRisingWords(img, AdrwPowerOutLoad(k, 0), 2, loadMax);
    CheckRisingWords(img, AdrwPowerOutPwmLoad(k, 0), 4, loadMax);
    // For special pulse cells the floor is the pulse byte divided by ten and rounded up, e.g. 25
    // gives (25 + 9) / 10 = 3, and the ceiling is 200. For other functions the range is 0..100.
    const int lo = fn == PofSpecialPulse ? (img.b(AdrbPowerOutSpulse(k)) + 9) / 10 : 0;
    const int hi = fn == PofSpecialPulse ? 200 : 100;
    for (int i = 0; i < 24; ++i) {
      const int v = img.b(AdrbPowerOutPwmCell(k, 0, 0) + i);
      Check(v >= lo && v <= hi);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SettingsImage before;
  // An input shorter than RS_LEN_EXE fills only the front of the image.
  std::memcpy(before.data().data(), data, size < RS_LEN_EXE ? size : RS_LEN_EXE);

  // Bytes past the image feed the language and port choice.
  int extra[3] = {0, 0, 1};
  // Up to twelve tail bytes overwrite the defaults 0, 0, 1 byte by byte from the front. A short
  // tail therefore changes only the first bytes of language.
  if (size > RS_LEN_EXE) {
    const size_t n = size - RS_LEN_EXE < sizeof extra ? size - RS_LEN_EXE : sizeof extra;
    std::memcpy(extra, data + RS_LEN_EXE, n);
  }
  int language = extra[0], port = extra[1], next = extra[2];

  SettingsImage img = before;
  // The rules may correct language, port and next through these pointers, and the results must
  // fall in the ranges checked below.
  ApplyValueRules(img, RulesContext{&language, &port, &next});
  CheckInvariants(before, img);
  Check(language >= 0 && language <= 2);
  Check(port >= -1 && port <= 255);
  Check(next >= 1 && next <= 255);

  // A second pass with no context must leave the image unchanged, so the rules are stable on their
  // own output.
  SettingsImage again = img;
  ApplyValueRules(again);
  Check(again == img);
  return 0;
}
