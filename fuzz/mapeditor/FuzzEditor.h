/*
 * These are the shared pieces of the editor fuzz targets. Reader takes configuration bytes from
 * the front of the input. MakeEditor turns them into a TTabModel with two sheets whose counts,
 * limits, flags and links all come from the input. CheckSheets traps when a sheet leaves the fixed
 * grid, has points that do not rise, or, on the current sheet, holds a cell outside the data
 * limits. QuietHost ignores every host callback, so the model runs with no window. The targets
 * build the editor first and keep drawing from the same Reader, so every byte used for the setup
 * moves the later operations along.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "mapeditor/model/TTabModel.h"

namespace ravset::mapeditor::fuzz {

class QuietHost : public ITabHost {
 public:
  void OnSpecialValues(TTabModel&, int32_t, int32_t, int32_t) override {}
  void OnTableChanged(TTabModel&, uint32_t) override {}
  void ShowMessage(TTabModel&, const char*) override {}
};

// Reads configuration bytes from the front of the input.
struct Reader {
  const uint8_t* p;
  size_t n;
  // Once the input runs out this returns 0. A short input therefore still gives a complete
  // configuration, made of zeros, and nothing is read past the end.
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  // Maps one byte into lo..hi inclusive, e.g. Int(1, 60) with byte 75 gives 1 + 75 % 60 = 16. It
  // needs hi >= lo.
  int Int(int lo, int hi) { return lo + Byte() % (hi - lo + 1); }
  // Two bytes are combined little-endian and read as a signed 16-bit value, e.g. 0x00,0x80 gives
  // -32768.
  int32_t Value() {
    int32_t v = static_cast<int32_t>(Byte()) | (static_cast<int32_t>(Byte()) << 8);
    return static_cast<int16_t>(v);
  }
};

// An editor with two sheets shaped by the input: counts, limits, flags and collapse.
inline std::unique_ptr<TTabModel> MakeEditor(QuietHost& host, Reader& r) {
  const uint32_t options = (r.Byte() & 1) ? 0x2030 : 0x0071;
  auto tab = std::make_unique<TTabModel>(&host, 0, options);
  const char* xNames[] = {"RPM", "X", "TW", "Tst"};
  const char* yNames[] = {"TP", "IAP", "Y", "AFR"};
  const char* dNames[] = {"ADV", "INJ", "D", "PO"};
  for (int si = 0; si < 2; ++si) {
    // For each sheet the bytes are taken in this order: flags, then 1..60 columns and 1..40 rows,
    // then names and axes. Because of this order, the position of a byte in the input decides
    // which setting it feeds.
    const uint32_t flags = static_cast<uint32_t>(r.Byte()) | (static_cast<uint32_t>(r.Byte()) << 8);
    const int nx = r.Int(1, 60), ny = r.Int(1, 40);
    const int s = tab->AddSheet("S", xNames[r.Int(0, 3)], yNames[r.Int(0, 3)], dNames[r.Int(0, 3)],
                                nx, ny, flags);
    for (int k = 0; k < 2; ++k) {
      // Minimum and maximum are drawn separately, so they may come reversed. The count may be -1
      // and the collapse rule may be negative, and SetAxis receives these values exactly as drawn.
      AxisSetup a;
      a.minimum = r.Value();
      a.maximum = r.Value();
      a.step = r.Int(0, 5);
      a.scale = r.Byte() & 1 ? 100 : 0.1;
      a.editable = r.Byte() & 1;
      a.resizable = r.Byte() & 1;
      a.optional = r.Int(0, 2);
      a.collapsed = r.Byte() & 1;
      a.collapsedIndexRule = r.Int(-3, 40);
      a.flags = r.Int(0, 3);
      a.minimumCount = r.Int(0, 10);
      a.count = r.Int(-1, 60);
      tab->SetAxis(s, k == 0 ? 1 : 2, a);
    }
    // Axis 4 holds the data limits, and CheckSheets holds every cell of the current sheet to them.
    AxisSetup d;
    d.minimum = r.Value();
    d.maximum = r.Value();
    d.editable = r.Byte() % 4 != 0;
    d.scale = r.Byte() & 1 ? 1 : 0.02;
    tab->SetAxis(s, 4, d);
    CSheet& sh = *tab->Sheet(s);
    sh.relativeMode = r.Byte() & 1;
    // Only the first sheet can be a link master and only the second a slave, each with id 0 or 1.
    sh.linkMasterId = si == 0 ? r.Int(0, 1) : 0;
    sh.linkSlaveId = si == 1 ? r.Int(0, 1) : 0;
  }
  tab->SelectSheet(r.Int(0, 1));
  tab->SetLanguage(r.Int(0, 2));
  return tab;
}

// The editor's promises after every operation: counts inside the fixed grid, points
// strictly rising inside their limits, cells inside the data limits.
inline void CheckSheets(const TTabModel& tab) {
  // Counts, grid size and rising points are checked on every sheet, not only on the current one.
  for (int i = 0; i < tab.SheetCount(); ++i) {
    const CSheet& s = *tab.Sheet(i);
    if (s.x.count < 1 || s.x.count > MAX_X || s.y.count < 1 || s.y.count > MAX_Y) __builtin_trap();
    if (s.CellsX() > MAX_X || s.CellsY() > MAX_Y) __builtin_trap();
    if (!s.x.IsStrictlyRising() || !s.y.IsStrictlyRising()) __builtin_trap();
  }
  // Cell values are checked only on the current sheet, and the check stops if there is no current
  // sheet.
  const CSheet* s = tab.Current();
  if (!s) return;
  for (int r = 0; r < s->CellsY(); ++r)
    for (int c = 0; c < s->CellsX(); ++c)
      if (s->Cell(c, r) < s->data.minimum || s->Cell(c, r) > s->data.maximum) __builtin_trap();
}

}  // namespace ravset::mapeditor::fuzz
