/*
 * Builds shared fixtures for table-model tests. A host records each notification it receives, in
 * order. Setup helpers fill sheets through AxisSetup and then by direct writes. Small readers
 * return a row of cells or an axis's points. AdvanceEditor and PlainEditor each own their host and
 * a TTabModel that points at it, and each finishes by writing points and cells straight into the
 * sheet before calling AcceptHostValues.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mapeditor/model/TTabModel.h"

namespace ravset::mapeditor::testing {

// Records what the page would hear, in order.
class RecordingHost : public ITabHost {
 public:
  // Names of the host callbacks in call order, "special" or "table"; ShowMessage adds nothing
  // here.
  std::vector<std::string> calls;
  std::vector<uint32_t> masks;
  std::vector<std::string> messages;
  int32_t lastBase = 0, lastLimiter = 0, lastStartLimiter = 0;

  // Keeps only the latest three values, so each special call overwrites the one before.
  void OnSpecialValues(TTabModel&, int32_t base, int32_t lim, int32_t start) override {
    calls.push_back("special");
    lastBase = base, lastLimiter = lim, lastStartLimiter = start;
  }
  std::vector<int> sheets;  // current sheet at each change
  // Each table change adds one entry to calls, sheets and masks.
  void OnTableChanged(TTabModel& t, uint32_t mask) override {
    calls.push_back("table");
    sheets.push_back(t.CurrentIndex());
    masks.push_back(mask);
  }
  void ShowMessage(TTabModel&, const char* text) override { messages.push_back(text); }
  // Counts table changes by the length of masks, since each OnTableChanged adds exactly one mask.
  int Changes() const { return static_cast<int>(masks.size()); }
};

inline const ScaleStep kRpmSteps[] = {
    {4000, 2000, 1000, 200, 1000}, {10000, 2000, 1000, 500, 1000}, {25000, 2000, 1000, 1000, 2000}};
inline const ScaleStep kAdvSteps[] = {{10, 5, 1, 1, 2}, {30, 5, 5, 5, 5}};
inline const int32_t kRpmPoints[15] = {10, 15, 20, 25, 30,  35,  40, 50,
                                       60, 70, 80, 90, 100, 110, 120};
inline const int32_t kTpPoints[10] = {0, 2, 5, 10, 20, 30, 40, 60, 80, 100};

// One advance sheet as the advance page sets it up: RPM x TP x ADV, 15 x 10.
inline void SetUpAdvanceSheet(TTabModel& t, int sheet) {
  // Axis slots 1, 2 and 4 take X, Y and the cell values, as in every SetAxis call in these tests.
  AxisSetup rpm;
  rpm.name = "RPM";
  rpm.minimum = 3;
  rpm.maximum = 250;
  rpm.scale = 100;
  rpm.step = 1;
  rpm.scaleSteps = kRpmSteps;
  rpm.scaleStepCount = 3;
  rpm.flags = 1;
  rpm.minimumCount = 2;
  t.SetAxis(sheet, 1, rpm);
  AxisSetup tp;
  tp.name = "TP";
  tp.unit = "%";
  tp.minimum = 0;
  tp.maximum = 100;
  tp.editable = 0;
  tp.optional = 1;
  tp.collapsedIndexRule = -2;
  tp.flags = 1;
  t.SetAxis(sheet, 2, tp);
  AxisSetup adv;
  adv.name = "ADV";
  adv.unit = "°";
  adv.minimum = -30;
  adv.maximum = 60;
  adv.scaleSteps = kAdvSteps;
  adv.scaleStepCount = 2;
  adv.flags = 2;
  t.SetAxis(sheet, 4, adv);
  CSheet& s = *t.Sheet(sheet);
  for (int c = 0; c < 15; ++c) s.x.values[c] = kRpmPoints[c];
  for (int r = 0; r < 10; ++r) s.y.values[r] = kTpPoints[r];
  // Cell value is 10 + c - r + 3 x sheet: sheet 1 at column 14, row 0 holds 27; sheet 0 at column
  // 0, row 9 holds 1.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 15; ++c) s.Cell(c, r) = 10 + c - r + sheet * 3;
  // Comes after every direct write to points and cells above.
  t.AcceptHostValues();
}

struct AdvanceEditor {
  RecordingHost host;
  std::unique_ptr<TTabModel> tab;
  AdvanceEditor() {
    tab = std::make_unique<TTabModel>(&host, 0, 0x0071);
    tab->AddSheet("###Advance 1##Vorrücken 1##Předstih 1", "RPM", "TP", "ADV", 15, 10, 0x0701);
    tab->AddSheet("###Advance 2##Vorrücken 2##Předstih 2", "RPM", "TP", "ADV", 15, 10, 0x0701);
    SetUpAdvanceSheet(*tab, 0);
    SetUpAdvanceSheet(*tab, 1);
    tab->SelectSheet(0);
    // Only calls and masks are cleared, so tests see just their own notifications there; sheets
    // and messages keep what setup produced.
    host.calls.clear();
    host.masks.clear();
  }
  CSheet& S(int i = 0) { return *tab->Sheet(i); }
};

// A one-row table with a plain, editable X axis 0..1000.
struct PlainEditor {
  RecordingHost host;
  std::unique_ptr<TTabModel> tab;
  // Sheet storage is 10 x 5, while nx and ny set the axis counts.
  explicit PlainEditor(int nx = 5, int ny = 1, uint32_t flags = 0, uint32_t options = 0x0071) {
    tab = std::make_unique<TTabModel>(&host, 1, options);
    tab->AddSheet("T", "X", "Y", "D", 10, 5, flags);
    AxisSetup x;
    x.count = nx;
    x.name = "X";
    x.minimum = 0;
    x.maximum = 1000;
    x.resizable = 1;
    x.minimumCount = 1;
    tab->SetAxis(0, 1, x);
    // Y starts as a copy of X, so it shares the 0..1000 range, the resizable flag and the minimum
    // count.
    AxisSetup y = x;
    y.name = "Y";
    y.count = ny;
    tab->SetAxis(0, 2, y);
    AxisSetup d;
    d.name = "D";
    d.minimum = -100000;
    d.maximum = 100000;
    tab->SetAxis(0, 4, d);
    tab->SelectSheet(0);
    CSheet& s = *tab->Sheet(0);
    // Points run 10, 20, 30 and on, so with nx = 5 the X axis holds 10..50.
    for (int c = 0; c < nx; ++c) s.x.values[c] = 10 * (c + 1);
    for (int r = 0; r < ny; ++r) s.y.values[r] = 10 * (r + 1);
    tab->AcceptHostValues();
  }
  CSheet& S() { return *tab->Sheet(0); }
};

// Reads n cells of row r from column 0 on, in column order.
inline std::vector<int32_t> Row(const CSheet& s, int r, int n) {
  std::vector<int32_t> v;
  for (int c = 0; c < n; ++c) v.push_back(s.Cell(c, r));
  return v;
}
inline std::vector<int32_t> Points(const CAxe& a) {
  return std::vector<int32_t>(a.values, a.values + a.count);
}

}  // namespace ravset::mapeditor::testing
