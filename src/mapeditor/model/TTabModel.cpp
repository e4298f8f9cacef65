/*
 * Holds up to MAX_SHEETS sheets and is the editor state a host drives through ticks, clicks and
 * edits. Edits report through NotifyChange, which normalises the current sheet and collects change
 * bits under a merge key. Commit sends those changes to the host either at once or, via Tick, once
 * MERGE_TICKS pass without a further change under the same key. Commit resamples the base and
 * recomputes the output before calling the host. Tick also drives the spin-button repeat, the
 * live-position tracking and the cell record. The redraw_ bits collect what must be repainted.
 */
#include "mapeditor/model/TTabModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "mapeditor/model/FormatValue.h"

namespace ravset::mapeditor {

// ---------------------------------------------------------------- host list

bool TabHostList::Add(TTabModel* editor) {
  // Full or null gives false and the list is unchanged.
  if (!editor || count_ >= MAX_EDITORS) return false;
  editors_[count_++] = editor;
  return true;
}

void TabHostList::Remove(TTabModel* editor) {
  for (int i = 0; i < count_; ++i) {
    if (editors_[i] != editor) continue;
    // Later entries move down so the order is kept; only the first match is removed.
    for (int j = i + 1; j < count_; ++j) editors_[j - 1] = editors_[j];
    editors_[--count_] = nullptr;
    return;
  }
}

// ---------------------------------------------------------------- creation and sheets

TTabModel::TTabModel(ITabHost* host, int hostId, uint32_t options)
    : host_(host), hostId_(hostId), options_(options) {
  // Geometric table for logarithmic steps: entry i = 100 x 1.01^i.
  for (int i = 0; i < LOG_TABLE_SIZE; ++i)
    logTable_[i] = static_cast<float>(100.0 * std::pow(1.01, i));
  // Chooses the first view from the table onward that the options allow.
  SetView(VIEW_TABLE);
}

int TTabModel::AddSheet(const char* name, const char* xName, const char* yName,
                        const char* dataName, int xCount, int yCount, uint32_t flags) {
  // A full sheet list gives -1 and no slot is touched.
  if (sheetCount_ >= MAX_SHEETS) return -1;
  CSheet& s = sheets_[sheetCount_];
  // The slot is reset so nothing from an earlier sheet survives.
  s = CSheet();
  s.flags = flags;
  std::snprintf(s.name, sizeof s.name, "%s", name ? name : "");
  s.x.SetName(xName);
  s.y.SetName(yName);
  s.data.SetName(dataName);
  s.x.isAxis = s.y.isAxis = 1;
  s.data.isAxis = 0;
  xCount = std::clamp(xCount, 1, MAX_X);
  yCount = std::clamp(yCount, 1, MAX_Y);
  s.x.maximumCount = s.x.count = xCount;
  s.y.maximumCount = s.y.count = yCount;
  s.compact = Compact() ? 1 : 0;
  // The point counts stay one below the maxima so the cell counts, each one larger, still fit the
  // storage.
  if (s.compact) {
    // The compact layout uses one more cell each way than there are points.
    s.x.maximumCount = s.x.count = std::min(xCount, MAX_X - 1);
    s.y.maximumCount = s.y.count = std::min(yCount, MAX_Y - 1);
    s.labelFontSize = -10;
    s.x.compactFont = s.y.compactFont = s.data.compactFont = -9;
  }
  s.sel.ClearMarks();
  const int idx = sheetCount_++;
  // Points are made valid and cells clamped before the index is returned.
  NormalizeSheet(idx, CHANGE_ALL | NORMALIZE_RESET);
  return idx;
}

void TTabModel::SetAxis(int sheet, uint32_t axisMask, const AxisSetup& a) {
  CSheet* s = Sheet(sheet);
  if (!s) return;
  CAxe* axes[3] = {&s->x, &s->y, &s->data};
  // Bit k of axisMask selects x (1), y (2) or data (4).
  for (int k = 0; k < 3; ++k) {
    if (!(axisMask & (1u << k))) continue;
    CAxe& ax = *axes[k];
    if (a.name) ax.SetName(a.name);
    if (a.unit) ax.SetUnit(a.unit);
    ax.minimum = std::min(a.minimum, a.maximum);
    ax.maximum = std::max(a.minimum, a.maximum);
    // A zero or non-finite scale becomes 1, so later divisions by the scale stay finite.
    ax.scale = (a.scale == 0 || !std::isfinite(a.scale)) ? 1.0 : a.scale;
    ax.editable = a.editable;
    ax.graphGroup = a.graphGroup;
    ax.colour = a.colour;
    ax.SetScaleSteps(a.scaleSteps, a.scaleStepCount);
    // The data axis takes only the shared fields and the fixed-range flag; steps, counts and
    // collapsing apply to X and Y alone.
    if (k == 2) {
      ax.fixedGraphRange = (a.flags & 2) ? 1 : 0;
      continue;
    }
    ax.step = std::max<int32_t>(a.step, 1);
    ax.proportional = (a.flags & 1) ? 1 : 0;
    ax.fixedGraphRange = (a.flags & 2) ? 1 : 0;
    ax.minimumCount = std::clamp<int32_t>(a.minimumCount, 1, ax.maximumCount);
    ax.optional = std::clamp<int32_t>(a.optional, 0, 2);
    // An axis with optional 2 is always collapsed, whatever a.collapsed says.
    ax.collapsed = (a.collapsed || ax.optional == 2) ? 1 : 0;
    ax.resizable = a.resizable;
    ax.collapsedIndexRule = a.collapsedIndexRule;
    ax.backgroundPicture = a.picture;
    // A negative count keeps the present one.
    ax.SetCount(a.count < 0 ? ax.count : a.count);
  }
  NormalizeSheet(sheet, (axisMask & 7) | NORMALIZE_RESET);
}

void TTabModel::NormalizeSheet(int sheet, uint32_t mask) {
  CSheet* s = Sheet(sheet);
  if (!s) return;
  if (mask & NORMALIZE_RESET) {
    // A reset puts lastEdited back to its initial -3 before normalising.
    if (mask & CHANGE_X) s->x.lastEdited = -3;
    if (mask & CHANGE_Y) s->y.lastEdited = -3;
  }
  if (mask & CHANGE_X) s->x.NormalizeAxis();
  if (mask & CHANGE_Y) s->y.NormalizeAxis();
  if (mask & CHANGE_CELLS) s->ClampCells();
}

void TTabModel::SelectSheet(int index) {
  if (!Sheet(index)) return;
  // Commit and NotifyChange work on Current(), so the open edit, an open drag group and pending
  // changes are handed over before current_ moves; done later, they would reach the host under the
  // new sheet.
  if (editor.active) EditCommit();
  if (current_ != index) {
    // What is pending belongs to the sheet being left: the host hears it first.
    if (dragKind_) {
      dragKind_ = 0;
      NotifyChange(0, KEY_GROUP_END);
    }
    if (pendingKey_ || pendingMask_) Commit();
    previous_ = current_;
  }
  current_ = index;
  // Passing 0 re-applies the stored request to the new sheet.
  SetView(0);
  UpdateActualPosition();
  redraw_ |= 3;
}

void TTabModel::SelectNextSheet(int direction) {
  if (sheetCount_ < 2 || current_ < 0) return;
  int i = current_;
  for (int n = 0; n < sheetCount_; ++n) {
    // Stepping back adds count - 1 modulo count, so from sheet 0 of 3 it goes to sheet 2; if every
    // other sheet is hidden, the last step lands on the current one again.
    i = (i + (direction < 0 ? sheetCount_ - 1 : 1)) % sheetCount_;
    if (!sheets_[i].hidden) {
      SelectSheet(i);
      return;
    }
  }
}

void TTabModel::SelectPreviousSheet() {
  if (Sheet(previous_) && !sheets_[previous_].hidden) SelectSheet(previous_);
}

void TTabModel::AcceptHostValues() {
  for (int i = 0; i < sheetCount_; ++i) {
    sheets_[i].x.AcceptValues();
    sheets_[i].y.AcceptValues();
  }
}

void TTabModel::SetRelativeBase(int sheet, const int32_t* grid, const int32_t* xs,
                                const int32_t* ys, int nx, int ny) {
  CSheet* s = Sheet(sheet);
  if (!s) return;
  // Only the pointers are kept, so the arrays must stay valid while the sheet uses them.
  s->baseGrid = grid;
  s->baseX = xs;
  s->baseY = ys;
  s->baseCountX = std::clamp(nx, 0, MAX_X);
  s->baseCountY = std::clamp(ny, 0, MAX_Y);
  s->ResampleBase();
  s->ComputeOutput();
}

// ---------------------------------------------------------------- view

int TTabModel::SetView(int request, bool sideGraph) {
  if (request == 0) request = requestedView_;
  const uint32_t allowBit[3] = {OPT_TABLE, OPT_GRAPH2D, OPT_GRAPH3D};
  const int views[3] = {VIEW_TABLE, VIEW_GRAPH2D, VIEW_GRAPH3D};
  // Requests other than 2D or 3D start at the table.
  int start = request == VIEW_GRAPH3D ? 2 : request == VIEW_GRAPH2D ? 1 : 0;
  int chosen = 0;
  // From the request on: table, 2D, 3D, then table and 2D again.
  for (int k = start; k < 5; ++k) {
    if (options_ & allowBit[k % 3]) {
      chosen = views[k % 3];
      break;
    }
  }
  requestedView_ = chosen ? chosen : request;
  view_ = chosen;
  if (chosen && Compact()) view_ |= VIEW_ONOFF;
  if (chosen == VIEW_TABLE && sideGraph) view_ |= VIEW_GRAPH2D;
  redraw_ |= 3;
  return view_;
}

CAxe* TTabModel::HorizontalAxis() {
  CSheet* s = Current();
  if (!s) return nullptr;
  // SF_SWAP_AXES draws Y across and X down.
  return (s->flags & SF_SWAP_AXES) ? &s->y : &s->x;
}

CAxe* TTabModel::VerticalAxis() {
  CSheet* s = Current();
  if (!s) return nullptr;
  return (s->flags & SF_SWAP_AXES) ? &s->x : &s->y;
}

// ---------------------------------------------------------------- live position

bool LiveAxisValue(const TTabModel& t, const CSheet& s, const CAxe& ax, double& v) {
  const LiveInputs& in = t.live;
  if (in.absentFlags & LIVE_NO_DATA) return false;
  int32_t raw;
  if (ax.NameIs("RPM")) {
    raw = in.rpm;
  } else if (ax.NameIs("TP")) {
    if (in.absentFlags & LIVE_NO_TP) return false;
    raw = in.tp;
  } else if (ax.NameIs("IAP")) {
    if (in.absentFlags & LIVE_NO_IAP) return false;
    raw = in.iap;
  } else if (ax.NameIs("TA")) {
    raw = in.ta;
  } else if (ax.NameIs("TW")) {
    raw = in.tw;
  } else if (ax.NameIs("Tst")) {
    raw = in.tst;
  } else if (ax.NameIs("AFR")) {
    raw = s.liveCellValue;
  } else {
    return false;
  }
  // Dividing by the scale turns the live reading into raw axis units, the units of ax.values.
  v = static_cast<double>(raw) / ax.scale;
  return true;
}

namespace {

// Nearest point: the first whose midpoint to the next lies above v, else the last.
int NearestPoint(const CAxe& ax, double v) {
  // For points {1000, 2000, 3000} and v = 1600, the first midpoint 1500 is not above v but 2500
  // is, so 1; a value exactly on a midpoint goes to the upper point.
  for (int i = 0; i + 1 < ax.count; ++i)
    if ((static_cast<double>(ax.values[i]) + ax.values[i + 1]) / 2.0 > v) return i;
  return ax.count - 1;
}

int AxisPosition(const TTabModel& t, const CSheet& s, const CAxe& ax) {
  double v;
  if (!LiveAxisValue(t, s, ax, v)) return -2;
  // Below the first point the position is 0, or -1 for an RPM axis on a sheet with
  // SF_BASE_BELOW_FIRST.
  if (v < ax.values[0]) return ((s.flags & SF_BASE_BELOW_FIRST) && ax.NameIs("RPM")) ? -1 : 0;
  // Tst takes the last point not above v instead of the nearest.
  if (ax.NameIs("Tst")) {
    int i = 0;
    while (i + 1 < ax.count && ax.values[i + 1] <= v) ++i;
    return i;
  }
  return NearestPoint(ax, v);
}

}  // namespace

void TTabModel::UpdateActualPosition() {
  for (int si = 0; si < sheetCount_; ++si) {
    CSheet& s = sheets_[si];
    const int oldC = s.actualColumn, oldR = s.actualRow, oldS = s.actualState;
    const int oldSv[2] = {s.stringViewRows[0], s.stringViewRows[1]};
    int col = -2, row = -2, st = 0;
    if (s.flags & SF_FOLLOW_ACTUAL) {
      col = AxisPosition(*this, s, s.x);
      row = AxisPosition(*this, s, s.y);
      st = 1;
      // A missing live value on an axis that is not collapsed leaves the state at 0.
      if ((col == -2 && !s.x.collapsed) || (row == -2 && !s.y.collapsed)) st = 0;
      if (s.x.collapsed) col = s.x.UsedIndex();
      if (s.y.collapsed) row = s.y.UsedIndex();
      if (st != 0 && s.data.NameIs("ADV")) {
        // Bit 0 of status holds the index of the active sheet, and bit 0x10 or 0x20 says whether
        // sheet 0 or 1 uses IAP; a sheet whose Y axis does not match that choice gets -1.
        st = (static_cast<int>(live.status & 1) == si) ? 1 : 2;
        const bool mapUsesIap = (live.status & (si == 0 ? 0x10u : 0x20u)) != 0;
        if (s.y.NameIs("TP") && mapUsesIap) st = -1;
        if (s.y.NameIs("IAP") && !mapUsesIap) st = -1;
      }
      if (st != 0 && s.data.NameIs("INJ")) {
        // With blend from 0 to 100, the TP sheet is -1 at 0 or below, active at 100 or above and 2
        // in between; the IAP sheet is the reverse.
        if (s.y.NameIs("TP")) st = live.blend <= 0 ? -1 : live.blend >= 100 ? 1 : 2;
        if (s.y.NameIs("IAP")) st = live.blend >= 100 ? -1 : live.blend <= 0 ? 1 : 2;
      }
      if (s.x.NameIs("RPM") && live.rpm == 0) st = 0;
    }
    s.actualColumn = col;
    s.actualRow = row;
    s.actualState = st;

    // Columns that show a temperature follow it with their own row.
    s.stringViewColumns[0] = s.stringViewColumns[1] = -1;
    s.stringViewRows[0] = s.stringViewRows[1] = -1;
    // At most two columns whose language-0 text is "Coolant" or "Inlet Air" get a row: the Y point
    // nearest the live temperature for that column.
    if (s.x.stringViewCount > 0) {
      int k = 0;
      for (int c = 0; c < s.x.count && k < 2; ++c) {
        char part[64];
        LangPart(s.x.StringViewText(s.x.values[c]), 0, part, sizeof part);
        const bool coolant = std::strcmp(part, "Coolant") == 0;
        const bool air = std::strcmp(part, "Inlet Air") == 0;
        if (!coolant && !air) continue;
        s.stringViewColumns[k] = c;
        if (!(live.absentFlags & LIVE_NO_DATA)) {
          double v = static_cast<double>(coolant ? live.tw : live.ta) / s.x.scale;
          s.stringViewRows[k] = NearestPoint(s.y, RoundHalfAwayFromZero(v));
        }
        ++k;
      }
    }

    // Only the current sheet scrolls or redraws; autoscroll_ is followed only when it is set and
    // points to true.
    if ((col != oldC || row != oldR || st != oldS) && si == current_) {
      const int firstC = s.x.firstVisible, firstR = s.y.firstVisible;
      // The first visible column and row move just far enough to bring the live cell inside the
      // visibleColumns by visibleRows window.
      if (autoscroll_ && *autoscroll_ && st != 0) {
        if (col >= 0 && col < s.x.firstVisible) s.x.firstVisible = col;
        if (col >= s.x.firstVisible + visibleColumns) s.x.firstVisible = col - visibleColumns + 1;
        if (row >= 0 && row < s.y.firstVisible) s.y.firstVisible = row;
        if (row >= s.y.firstVisible + visibleRows) s.y.firstVisible = row - visibleRows + 1;
      }
      // Only the live marks move unless the view scrolled.
      const bool scrolled = firstC != s.x.firstVisible || firstR != s.y.firstVisible;
      redraw_ |= scrolled ? 1 : REDRAW_LIVE;
    }
    if ((oldSv[0] != s.stringViewRows[0] || oldSv[1] != s.stringViewRows[1]) && si == current_)
      redraw_ |= REDRAW_LIVE;
  }
}

bool TTabModel::ActualValid() const {
  const CSheet* s = Current();
  return s && (s->flags & SF_FOLLOW_ACTUAL) && s->actualState > 0;
}

// ---------------------------------------------------------------- change protocol

void TTabModel::NotifyChange(uint32_t mask, uint32_t key) {
  // A group end counts only while a group is open; it then acts as key 0 and commits.
  if (key == KEY_GROUP_END) {
    if (pendingKey_ != KEY_GROUP_OPEN) return;
    key = 0;
  }
  if (Current()) NormalizeSheet(current_, mask & CHANGE_ALL);
  pendingMask_ |= mask & (CHANGE_ALL | CHANGE_SPECIAL);
  // A new key commits the old one's changes together with this one's, and then opens its own merge
  // window.
  if (pendingKey_ != 0 && key != pendingKey_) {
    // Another target: what was pending (and this change) reaches the host now; a new group
    // or merge key then starts afresh.
    Commit();
    if (key == 0) return;
    pendingKey_ = key;
    deadline_ = tick_ + MERGE_TICKS;
    return;
  }
  if (key == 0) {
    Commit();
    return;
  }
  // Each change under the same key pushes the deadline back, so a run of edits commits once,
  // MERGE_TICKS after the last of them.
  pendingKey_ = key;
  deadline_ = tick_ + MERGE_TICKS;
}

void TTabModel::Commit() {
  // Pending state is cleared before the host is called, so a change reported from a callback
  // starts a new round; with no sheet the pending bits are dropped.
  const uint32_t mask = pendingMask_;
  pendingMask_ = 0;
  pendingKey_ = 0;
  deadline_ = 0;
  CSheet* s = Current();
  if (!mask || !s) return;
  // The base follows the new points before the output is worked out from it.
  if (mask & (CHANGE_X | CHANGE_Y)) s->ResampleBase();
  s->ComputeOutput();
  if (host_) {
    host_->OnSpecialValues(*this, baseAdvance, limiterRpm, startLimiterRpm);
    host_->OnTableChanged(*this, mask);
  }
  redraw_ |= 3;
}

void TTabModel::Tick(bool shift, bool ctrl, bool focused) {
  ++tick_;
  // A due change is never left waiting, even with live work switched off.
  if (pendingKey_ != 0 && static_cast<int32_t>(tick_ - deadline_) >= 0) {
    Commit();
  }
  CSheet* s = Current();
  if (!s || !liveEnabled_) return;
  // A change of modifier keys repaints the 2D graph.
  if ((shift != shift_ || ctrl != ctrl_) && (view_ & VIEW_GRAPH2D)) redraw_ |= 1;
  shift_ = shift;
  ctrl_ = ctrl;
  if (editor.active) {
    // Losing focus commits the open edit; blink counts 0 to 15 and repeats.
    if (!focused && focusedLast_) EditCommit();
    editor.blink = (editor.blink + 1) & 15;
  }
  focusedLast_ = focused;
  if (spin.pressed) {
    // Held for 16 ticks: steps of one for 20 ticks, then tens on every second tick where
    // the sheet allows it for that kind of value.
    const uint32_t held = tick_ - spin.pressTick;
    if (held >= 16) {
      spin.repeatStarted = 1;
      const uint32_t k = held - 16;
      const int sign = spin.pressed == 1 ? 1 : -1;
      // Row -1 marks an X value and column -1 a Y value; any other position is a cell.
      const uint32_t accel = spin.row == -1      ? SF_ACCEL_X
                             : spin.column == -1 ? SF_ACCEL_Y
                                                 : SF_ACCEL_CELLS;
      // At held = 16 + 20, with the accel flag set, steps of ten come on ticks 36, 38 and so on,
      // with nothing on the odd ticks between.
      if (k < 20 || !(s->flags & accel))
        StepActive(spin.column, spin.row, sign);
      else if ((k & 1) == 0)
        StepActive(spin.column, spin.row, 10 * sign);
    }
  }
  // The live position is refreshed on two ticks of every four.
  if (tick_ & 2) UpdateActualPosition();
  if (monitorLambda) {
    for (int i = 0; i < sheetCount_; ++i) {
      CSheet& sh = sheets_[i];
      if (!(sh.flags & SF_CELL_RECORD) || sh.actualState <= 0) continue;
      if (sh.actualColumn < 0 || sh.actualRow < 0 || sh.actualColumn >= sh.CellsX() ||
          sh.actualRow >= sh.CellsY())
        continue;
      // The value is clamped to at least 1, so a cell holding 0 was never recorded.
      sh.cellRecord[sh.actualRow * ROW_STRIDE + sh.actualColumn] =
          static_cast<uint8_t>(std::clamp(sh.liveCellValue, 1, 255));
    }
  }
}

void TTabModel::SpinPress(int column, int row, int button) {
  spin.column = column;
  spin.row = row;
  // Button 1 steps up and 2 steps down; any other button starts no repeat.
  spin.pressed = button == 1 || button == 2 ? button : 0;
  spin.pressTick = tick_;
  spin.repeatStarted = 0;
}

void TTabModel::SpinRelease(bool overButton) {
  // A short click steps once only if released over the button; once the repeat has started, the
  // held steps have already been taken.
  if (spin.pressed && !spin.repeatStarted && overButton)
    StepActive(spin.column, spin.row, spin.pressed == 1 ? 1 : -1);
  spin.pressed = 0;
  spin.repeatStarted = 0;
}

bool TTabModel::CanStep() const {
  const CSheet* s = Current();
  return s && (s->sel.count > 0 || ActualValid());
}

bool TTabModel::CanCopy() const {
  const CSheet* s = Current();
  if (!s) return false;
  // While an edit is open, only a non-empty text selection can be copied.
  if (editor.active) return editor.selStart >= 0 && editor.selEnd > editor.selStart;
  return s->sel.count > 0;
}

void TTabModel::SetMonitorLambda(bool on) {
  monitorLambda = on;
  if (!on)
    for (int i = 0; i < sheetCount_; ++i) std::memset(sheets_[i].cellRecord, 0, MAX_CELLS);
  redraw_ |= 1;
}

// ---------------------------------------------------------------- selection

void TTabModel::ClearSelection() {
  CSheet* s = Current();
  if (!s) return;
  s->sel.ClearMarks();
  redraw_ |= 1;
}

void TTabModel::SelectCells(int c1, int r1, int c2, int r2, bool add) {
  CSheet* s = Current();
  if (!s) return;
  // Adding extends only a selection of the same kind; otherwise marks start afresh.
  if (!add || s->sel.kind != SEL_CELLS) s->sel.ClearMarks();
  if (c1 > c2) std::swap(c1, c2);
  if (r1 > r2) std::swap(r1, r2);
  // The range is ordered and then clipped to the cells in use.
  c1 = std::max(c1, 0);
  r1 = std::max(r1, 0);
  c2 = std::min(c2, s->CellsX() - 1);
  r2 = std::min(r2, s->CellsY() - 1);
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) s->sel.cellMarks[r * ROW_STRIDE + c] |= MARK_SELECTED;
  UpdateSelection();
}

void TTabModel::SelectXValues(int i1, int i2, bool add) {
  CSheet* s = Current();
  if (!s) return;
  if (!add || s->sel.kind != SEL_X) s->sel.ClearMarks();
  if (i1 > i2) std::swap(i1, i2);
  for (int i = std::max(i1, 0); i <= std::min(i2, s->x.count - 1); ++i)
    s->sel.xMarks[i] |= MARK_SELECTED;
  UpdateSelection();
}

void TTabModel::SelectYValues(int i1, int i2, bool add) {
  CSheet* s = Current();
  if (!s) return;
  if (!add || s->sel.kind != SEL_Y) s->sel.ClearMarks();
  if (i1 > i2) std::swap(i1, i2);
  for (int i = std::max(i1, 0); i <= std::min(i2, s->y.count - 1); ++i)
    s->sel.yMarks[i] |= MARK_SELECTED;
  UpdateSelection();
}

void TTabModel::SetCursor(int column, int row) {
  CSheet* s = Current();
  if (!s) return;
  s->sel.cursorC = std::clamp(column, -1, s->CellsX() - 1);
  s->sel.cursorR = std::clamp(row, -1, s->CellsY() - 1);
  // -1 is a header row or column; the corner where both are -1 becomes column 0.
  if (s->sel.cursorC == -1 && s->sel.cursorR == -1) s->sel.cursorC = 0;  // never the corner
}

void TTabModel::PromoteJustChanged() {
  CSheet* s = Current();
  if (!s) return;
  auto promote = [](int16_t& m) {
    // A just-changed mark becomes selected and loses the just-changed and corner bits.
    if (m & MARK_JUST_CHANGED) m = static_cast<int16_t>((m | MARK_SELECTED) & ~(2 | 4));
  };
  for (auto& m : s->sel.xMarks) promote(m);
  for (auto& m : s->sel.yMarks) promote(m);
  for (auto& m : s->sel.cellMarks) promote(m);
  UpdateSelection();
}

void TTabModel::UpdateSelection() {
  CSheet* s = Current();
  if (!s) return;
  TSel& t = s->sel;
  t.kind = SEL_NONE;
  t.count = 0;
  t.rectFlag = 0;
  t.rectC1 = t.rectR1 = t.rectC2 = t.rectR2 = -1;
  // Cells come before X values and X values before Y values, so only the first kind found is
  // reported.
  int c1 = MAX_X, r1 = MAX_Y, c2 = -1, r2 = -1, n = 0;
  for (int r = 0; r < s->CellsY(); ++r)
    for (int c = 0; c < s->CellsX(); ++c)
      if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) {
        ++n;
        c1 = std::min(c1, c);
        c2 = std::max(c2, c);
        r1 = std::min(r1, r);
        r2 = std::max(r2, r);
      }
  if (n > 0) {
    t.kind = SEL_CELLS;
    t.count = n;
    const int w = c2 - c1 + 1, h = r2 - r1 + 1;
    // A 2 by 3 block with all 6 marked fills its bounding box and is 3 tall, so it counts as a
    // rectangle.
    if (n == w * h && (w >= 3 || h >= 3)) {
      t.rectFlag = 1;
      t.rectC1 = c1, t.rectC2 = c2, t.rectR1 = r1, t.rectR2 = r2;
    }
    return;
  }
  for (int k = 0; k < 2; ++k) {
    const int16_t* marks = k == 0 ? t.xMarks : t.yMarks;
    const int cnt = k == 0 ? s->x.count : s->y.count;
    int lo = -1, hi = -1;
    n = 0;
    for (int i = 0; i < cnt; ++i)
      if (marks[i] & MARK_SELECTED) {
        if (lo < 0) lo = i;
        hi = i;
        ++n;
      }
    if (n == 0) continue;
    t.kind = k == 0 ? SEL_X : SEL_Y;
    t.count = n;
    // An axis selection is a run when its marks are contiguous and at least three long.
    if (n == hi - lo + 1 && n >= 3) {
      t.rectFlag = 1;
      if (k == 0)
        t.rectC1 = lo, t.rectC2 = hi;
      else
        t.rectR1 = lo, t.rectR2 = hi;
    }
    return;
  }
}

}  // namespace ravset::mapeditor
