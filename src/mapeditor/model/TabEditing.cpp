/*
 * Implements the editing operations of TTabModel on the current sheet: an in-place text editor,
 * stepping values, inserting and deleting axis points (repeated in linked slave sheets),
 * interpolation over a rectangle, fill and move drags, axis collapse commands and dragging points
 * of the 2D graph. Every target is a (column, row) pair where row -1 means an X-axis value, column
 * -1 a Y-axis value and anything else a cell. Writes are widened to 64 bits and saturated to
 * int32, then reported through NotifyChange with a change mask and a key, and redraw_ bits request
 * a repaint. Multi-step operations bracket their notifications with KEY_GROUP_OPEN and
 * KEY_GROUP_END. Drags copy the values and marks into scratch_ and dragMarks_ in BeginDrag, and
 * later update and end calls work from that copy, so BeginDrag must come first.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapeditor/model/FormatValue.h"
#include "mapeditor/model/TTabModel.h"

namespace ravset::mapeditor {

namespace {

// Limit messages in three languages, returned by InsertLimitMessage and passed to the host when an
// axis cannot grow.
constexpr const char* MSG_COLUMNS_MAX =
    "###Column count is on maximum !\nDelete some first...##Spaltenanzahl ist auf maximal "
    "!\nLöschen einige erste...##Dosaženo maximálního počtu sloupců !\nNejprve nějaký "
    "vymažte...";
constexpr const char* MSG_ROWS_MAX =
    "###Row count is on maximum !\nDelete some first...##Zeilenanzahl ist auf maximal "
    "!\nLöschen einige erste...##Dosaženo maximálního počtu řádků !\nNejprve nějaký "
    "vymažte...";

// Clamps a 64-bit result into int32 range, e.g. INT32_MAX + 1 becomes INT32_MAX; callers widen
// before adding so the sum itself cannot overflow.
int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Row -1 is tested first, so the corner (-1, -1) maps to CHANGE_X.
uint32_t PartOf(int column, int row) {
  if (row == -1) return CHANGE_X;
  if (column == -1) return CHANGE_Y;
  return CHANGE_CELLS;
}

// Any kind other than the three selection kinds gives mask 0.
uint32_t MaskOfKind(int kind) {
  return kind == SEL_X ? CHANGE_X : kind == SEL_Y ? CHANGE_Y : kind == SEL_CELLS ? CHANGE_CELLS : 0;
}

}  // namespace

const char* InsertLimitMessage(bool columns) {
  return columns ? MSG_COLUMNS_MAX : MSG_ROWS_MAX;
}

// ---------------------------------------------------------------- targets

int32_t TTabModel::ReadTarget(const CSheet& s, int column, int row) const {
  // Reads are bounded by array capacity (MAX_X, MAX_Y), not by the live counts, so values stored
  // past the count can still be read; anything outside capacity reads as 0.
  if (row == -1) return column >= 0 && column < MAX_X ? s.x.values[column] : 0;
  if (column == -1) return row >= 0 && row < MAX_Y ? s.y.values[row] : 0;
  if (column < 0 || row < 0 || column >= MAX_X || row >= MAX_Y) return 0;
  return s.Cell(column, row);
}

// Unlike ReadTarget, writes are bounded by the live counts and cell extents; a write outside them
// is silently dropped.
void TTabModel::WriteTarget(CSheet& s, int column, int row, int32_t v) {
  if (row == -1) {
    if (column >= 0 && column < s.x.count) s.x.values[column] = v;
  } else if (column == -1) {
    if (row >= 0 && row < s.y.count) s.y.values[row] = v;
  } else if (column >= 0 && row >= 0 && column < s.CellsX() && row < s.CellsY()) {
    s.Cell(column, row) = v;
  }
}

// The corner is never editable; other targets need the part's editable flag and an index inside
// the live count.
bool TTabModel::TargetEditable(const CSheet& s, int column, int row) const {
  if (row == -1 && column == -1) return false;
  if (row == -1) return s.x.editable && column >= 0 && column < s.x.count;
  if (column == -1) return s.y.editable && row >= 0 && row < s.y.count;
  return s.data.editable && column >= 0 && row >= 0 && column < s.CellsX() && row < s.CellsY();
}

// ---------------------------------------------------------------- in-place editor

void TTabModel::EditBegin(int column, int row, bool empty) {
  CSheet* s = Current();
  if (!s) return;
  // Resets the editor to its defaults, so any previous editor text is discarded without being
  // written.
  editor = InPlaceEditor();
  // Clamping to -1 keeps the axis rows reachable while keeping indices inside the arrays.
  editor.column = std::clamp(column, -1, MAX_X - 1);
  editor.row = std::clamp(row, -1, MAX_Y - 1);
  // An empty start leaves the text blank; otherwise the stored value is formatted as the starting
  // text.
  if (!empty) {
    const bool cell = editor.column >= 0 && editor.row >= 0;
    const CAxe& ax = editor.row == -1 ? s->x : editor.column == -1 ? s->y : s->data;
    // Cells of a sheet in relativeMode are shown with scale 1.0; axis values and absolute cells
    // use their part's scale. EditCommit makes the same choice, so a value round-trips.
    const double scale = (cell && s->relativeMode) ? 1.0 : ax.scale;
    // The size passed includes one byte for the terminator; the returned length becomes the caret
    // position.
    editor.length = FormatValue(editor.text, EDIT_TEXT_MAX + 1,
                                ReadTarget(*s, editor.column, editor.row), scale);
  }
  editor.caret = editor.length;
  editor.active = 1;
  redraw_ |= 1;
}

void TTabModel::EditType(const char* chars) {
  if (!editor.active || !chars) return;
  for (const char* p = chars; *p; ++p) {
    const char ch = *p;
    // Only space, comma, minus, dot and digits are accepted; other characters are dropped without
    // notice.
    if (!(ch == ' ' || ch == ',' || ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))) continue;
    // A typed character replaces the selection: the range is removed and the caret placed at its
    // start.
    if (editor.selStart >= 0 && editor.selEnd > editor.selStart) {
      const int a = editor.selStart, b = std::min(editor.selEnd, editor.length);
      std::memmove(editor.text + a, editor.text + b, static_cast<size_t>(editor.length - b));
      editor.length -= b - a;
      editor.caret = a;
    }
    editor.selStart = editor.selEnd = -1;
    // At EDIT_TEXT_MAX characters the rest of the input is dropped.
    if (editor.length >= EDIT_TEXT_MAX) break;
    editor.caret = std::clamp(editor.caret, 0, editor.length);
    // Shifts the tail right by one and inserts at the caret; e.g. "12" with caret 1 and '5' typed
    // becomes "152", caret 2, length 3.
    std::memmove(editor.text + editor.caret + 1, editor.text + editor.caret,
                 static_cast<size_t>(editor.length - editor.caret));
    editor.text[editor.caret++] = ch;
    editor.text[++editor.length] = 0;
  }
  // Terminates the text even when nothing was inserted.
  editor.text[editor.length] = 0;
  redraw_ |= 1;
}

void TTabModel::EditKeyPress(EditKey key, bool shift) {
  if (!editor.active) return;
  InPlaceEditor& e = editor;
  // Taken once before the key is handled; moveTo uses it to find the selection anchor.
  const bool hasSel = e.selStart >= 0 && e.selEnd > e.selStart;
  // Both ends are clamped so that 0 <= a <= b <= length, so out-of-range arguments shrink the
  // range instead of overrunning the text.
  auto removeRange = [&](int a, int b) {
    a = std::clamp(a, 0, e.length);
    b = std::clamp(b, a, e.length);
    std::memmove(e.text + a, e.text + b, static_cast<size_t>(e.length - b));
    e.length -= b - a;
    e.text[e.length] = 0;
    e.caret = a;
    e.selStart = e.selEnd = -1;
  };
  // With shift the selection runs from the anchor (the selection end opposite the caret, or the
  // caret itself) to the new position; e.g. caret 2 with no selection and Shift+Right gives
  // selection 2..3, caret 3. An empty range clears the selection.
  auto moveTo = [&](int pos) {
    pos = std::clamp(pos, 0, e.length);
    if (shift) {
      const int anchor = hasSel ? (e.caret == e.selStart ? e.selEnd : e.selStart) : e.caret;
      e.selStart = std::min(anchor, pos);
      e.selEnd = std::max(anchor, pos);
      if (e.selStart == e.selEnd) e.selStart = e.selEnd = -1;
    } else {
      e.selStart = e.selEnd = -1;
    }
    e.caret = pos;
  };
  switch (key) {
    case EditKey::Backspace:
      if (hasSel)
        removeRange(e.selStart, e.selEnd);
      else if (e.caret > 0)
        removeRange(e.caret - 1, e.caret);
      break;
    case EditKey::Delete:
      if (hasSel)
        removeRange(e.selStart, e.selEnd);
      else if (e.caret < e.length)
        removeRange(e.caret, e.caret + 1);
      break;
    case EditKey::Home:
      moveTo(0);
      break;
    case EditKey::End:
      moveTo(e.length);
      break;
    case EditKey::Left:
      moveTo(e.caret - 1);
      break;
    case EditKey::Right:
      moveTo(e.caret + 1);
      break;
    // Escape closes the editor without writing.
    case EditKey::Escape:
      EditCancel();
      break;
  }
  redraw_ |= 1;
}

void TTabModel::EditCancel() {
  editor.active = 0;
  redraw_ |= 1;
}

void TTabModel::EditCommit() {
  if (!editor.active) return;
  // The editor is closed before parsing, so on any failure below the text is lost and the stored
  // value is unchanged.
  editor.active = 0;
  CSheet* s = Current();
  if (!s) return;
  char buf[EDIT_BUFFER];
  int n = 0;
  bool comma = false;
  // Spaces and tabs are stripped and only the first comma becomes a decimal point; "1,2,3" reaches
  // ParseNumber as "1.2,3". The copy stops at EDIT_BUFFER - 1 characters.
  for (int i = 0; i < editor.length && i < EDIT_BUFFER - 1; ++i) {
    char ch = editor.text[i];
    if (ch == ' ' || ch == '\t') continue;
    if (ch == ',' && !comma) {
      ch = '.';
      comma = true;
    }
    buf[n++] = ch;
  }
  buf[n] = 0;
  double number;
  // Unparsable text writes nothing and only repaints.
  if (!ParseNumber(buf, n, number)) {
    redraw_ |= 1;
    return;
  }
  const int c = editor.column, r = editor.row;
  // Editability is checked again at commit time against the current sheet.
  if (!TargetEditable(*s, c, r)) {
    redraw_ |= 1;
    return;
  }
  const bool cell = c >= 0 && r >= 0;
  const CAxe& ax = r == -1 ? s->x : c == -1 ? s->y : s->data;
  // Converts with the same scale rule as EditBegin.
  WriteTarget(*s, c, r, ToRaw(number, (cell && s->relativeMode) ? 1.0 : ax.scale));
  NotifyChange(PartOf(c, r), 0);
  redraw_ |= 3;
}

// ---------------------------------------------------------------- steps

int32_t TTabModel::CellStep(const CSheet& s, int column, int row, int delta) const {
  if (delta == 0) return 0;
  const int32_t cell = s.Cell(column, row);
  // Logarithmic steps move the magnitude by d entries of logTable_, keeping its fractional
  // position between the two entries that bracket it.
  if (s.flags & SF_LOG_STEPS) {
    const int64_t m = std::llabs(static_cast<int64_t>(cell));
    // For a negative cell d is reversed and the result negated again, so an increment raises the
    // cell either way.
    const int d = cell < 0 ? -delta : delta;
    // The fallback works out to delta * secondScale truncated toward zero with the sign of delta,
    // for either sign of the cell.
    const auto fallback = static_cast<int32_t>(d * s.data.secondScale);
    const int32_t signedFallback = cell < 0 ? -fallback : fallback;
    // Magnitudes up to 100, or at or beyond the last table entry, take the fallback step.
    if (m <= 100 || m >= static_cast<int64_t>(logTable_[LOG_TABLE_SIZE - 1])) return signedFallback;
    int i = 1;
    while (i < LOG_TABLE_SIZE - 1 && !(static_cast<double>(m) < logTable_[i])) ++i;
    const int lo = i - 1 + d, hi = i + d;
    // A shift that leaves the table uses the fallback.
    if (lo < 0 || hi >= LOG_TABLE_SIZE) return signedFallback;
    const double t0 = logTable_[i - 1], t1 = logTable_[i];
    // f is m's fraction between t0 and t1; the target lies at that same fraction between the
    // shifted entries.
    const double f = (static_cast<double>(m) - t0) / (t1 - t0);
    const double target = (1 - f) * logTable_[lo] + f * logTable_[hi];
    // Rounds to the nearest multiple of 10 by adding 5 and dividing; e.g. 1234.7 gives 1239, then
    // 1230.
    const int64_t mag = static_cast<int64_t>(target + 5) / 10 * 10;
    // When rounding gives back the same magnitude, the fallback keeps the step from being zero.
    if (mag == m) return signedFallback;
    // A negative cell moves its magnitude the other way, so an increment still raises it.
    return Sat(cell < 0 ? -(mag - m) : mag - m);
  }
  // For a relative sheet shown in absolute mode, the step is delta percent of the cell's base,
  // rounded half away from zero, at least 1 in size. E.g. base 250, delta 1 gives (250 + 50) / 100
  // = 3; delta -1 gives -3; base 30, delta 1 gives 0 and then 1.
  if ((s.flags & SF_RELATIVE) && s.HasBase() && !s.relativeMode) {
    const int64_t base = s.resampledBase[row * ROW_STRIDE + column];
    const int sgn = ((base >= 0) == (delta >= 0)) ? 1 : -1;
    int64_t st = (base * delta + 50 * sgn) / 100;
    if (st == 0) st = delta > 0 ? 1 : -1;
    return Sat(st);
  }
  // Otherwise a cell moves by the raw delta.
  return delta;
}

void TTabModel::ApplyStep(CSheet& s, int column, int row, int delta) {
  // Axis values always move by the raw delta; cells go through CellStep. Targets outside the live
  // counts are ignored.
  if (row == -1) {
    if (column >= 0 && column < s.x.count)
      s.x.values[column] = Sat(static_cast<int64_t>(s.x.values[column]) + delta);
  } else if (column == -1) {
    if (row >= 0 && row < s.y.count)
      s.y.values[row] = Sat(static_cast<int64_t>(s.y.values[row]) + delta);
  } else if (column >= 0 && row >= 0 && column < s.CellsX() && row < s.CellsY()) {
    s.Cell(column, row) =
        Sat(static_cast<int64_t>(s.Cell(column, row)) + CellStep(s, column, row, delta));
  }
}

void TTabModel::StepValue(int delta) {
  CSheet* s = Current();
  if (!s || delta == 0) return;
  TSel& t = s->sel;
  // With no selection the step goes to the actual position, and only when SF_FOLLOW_ACTUAL is set
  // and actualState is positive.
  if (t.count == 0) {
    if (!(s->flags & SF_FOLLOW_ACTUAL) || s->actualState <= 0) return;
    // An actual column of -1 adjusts baseAdvance by delta scaled by the data scale instead of a
    // cell.
    if (s->actualColumn == -1) {
      baseAdvance =
          Sat(static_cast<int64_t>(baseAdvance) + static_cast<int64_t>(delta * s->data.scale));
      NotifyChange(CHANGE_SPECIAL, 0x240000);
    } else if (s->actualColumn >= 0 && s->actualRow >= 0 && s->actualColumn < s->CellsX() &&
               s->actualRow < s->CellsY() && s->data.editable) {
      ApplyStep(*s, s->actualColumn, s->actualRow, delta);
      NotifyChange(CHANGE_CELLS,
                   0x240000 + static_cast<uint32_t>(s->actualColumn) + (s->actualRow < 8 ? 1 : 0));
    }
    redraw_ |= 3;
    return;
  }
  // With a selection, every selected item of the selection's kind is stepped if that part is
  // editable; otherwise the method returns without notifying.
  if (t.kind == SEL_X && s->x.editable) {
    for (int i = 0; i < s->x.count; ++i)
      if (t.xMarks[i] & MARK_SELECTED) ApplyStep(*s, i, -1, delta);
  } else if (t.kind == SEL_Y && s->y.editable) {
    for (int i = 0; i < s->y.count; ++i)
      if (t.yMarks[i] & MARK_SELECTED) ApplyStep(*s, -1, i, delta);
  } else if (t.kind == SEL_CELLS && s->data.editable) {
    for (int r = 0; r < s->CellsY(); ++r)
      for (int c = 0; c < s->CellsX(); ++c)
        if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) ApplyStep(*s, c, r, delta);
  } else {
    return;
  }
  // The key adds the kind shifted left by 16 and the selected count to a constant.
  NotifyChange(MaskOfKind(t.kind),
               0x600000 + (static_cast<uint32_t>(t.kind) << 16) + static_cast<uint32_t>(t.count));
  redraw_ |= 3;
}

void TTabModel::StepActive(int column, int row, int delta) {
  CSheet* s = Current();
  if (!s || delta == 0 || !TargetEditable(*s, column, row)) return;
  TSel& t = s->sel;
  // TargetEditable has already bounded column and row, so the mark lookup below stays inside its
  // array.
  const int kind = row == -1 ? SEL_X : column == -1 ? SEL_Y : SEL_CELLS;
  const int16_t mark = row == -1      ? t.xMarks[column]
                       : column == -1 ? t.yMarks[row]
                                      : t.cellMarks[row * ROW_STRIDE + column];
  // A target that belongs to a selection of its own kind steps the whole selection; otherwise only
  // the target moves.
  if ((mark & MARK_SELECTED) && t.kind == kind) {
    if (kind == SEL_X) {
      for (int i = 0; i < s->x.count; ++i)
        if (t.xMarks[i] & MARK_SELECTED) ApplyStep(*s, i, -1, delta);
    } else if (kind == SEL_Y) {
      for (int i = 0; i < s->y.count; ++i)
        if (t.yMarks[i] & MARK_SELECTED) ApplyStep(*s, -1, i, delta);
    } else {
      for (int r = 0; r < s->CellsY(); ++r)
        for (int c = 0; c < s->CellsX(); ++c)
          if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) ApplyStep(*s, c, r, delta);
    }
    const uint32_t base = kind == SEL_X ? 0x510000 : kind == SEL_Y ? 0x520000 : 0x540000;
    NotifyChange(MaskOfKind(kind), base + static_cast<uint32_t>(t.count));
  } else {
    ApplyStep(*s, column, row, delta);
    uint32_t key;
    if (kind == SEL_X)
      key = 0x110001 + static_cast<uint32_t>(column);
    else if (kind == SEL_Y)
      key = 0x120000 + (row < 8 ? 1 : 0);
    else
      key = 0x140000 + static_cast<uint32_t>(column) + (row < 8 ? 1 : 0);
    NotifyChange(MaskOfKind(kind), key);
  }
  redraw_ |= 3;
}

// ---------------------------------------------------------------- insert and delete

template <typename F>
void TTabModel::ForEachSlave(const CSheet& master, F f) {
  // A master id of 0 means no links. Slaves are the other sheets whose linkSlaveId equals this
  // sheet's linkMasterId; f receives each slave's index and sheet.
  if (master.linkMasterId == 0) return;
  for (int i = 0; i < sheetCount_; ++i) {
    CSheet& s = sheets_[i];
    if (&s != &master && s.linkSlaveId == master.linkMasterId) f(i, s);
  }
}

void TTabModel::ApplyInsert(CSheet& s, bool columns, int b, bool markNew) {
  CAxe& ax = columns ? s.x : s.y;
  CAxe& other = columns ? s.y : s.x;
  const int n = ax.count;
  const int limit = columns ? MAX_X : MAX_Y;
  // A full axis is left unchanged; InsertPoint checks the same limit first and shows the message.
  if (n >= ax.maximumCount || n + s.compact >= limit) return;
  // b is clamped into 0..n, so b == n appends.
  b = std::clamp(b, 0, n);
  const int32_t stored = ax.values[n];  // a point removed from the end is still here
  // Shifts values and flags up one place from b to the end.
  for (int i = n; i > b; --i) {
    ax.values[i] = ax.values[i - 1];
    ax.flags[i] = ax.flags[i - 1];
  }
  ax.count = n + 1;
  // left is b - 1, or 1 when inserting at the front; right is the old point now at b + 1, or left
  // at the end. E.g. 10, 20, 30 with b = 1 gives left 10, right 20, new value 15.
  const int left = b == 0 ? b + 1 : b - 1;
  const int right = b + 1 < ax.count ? b + 1 : left;
  // An append restores the point kept past the end if it is larger than the last value; otherwise
  // left and right are both the last point, so it is repeated. E.g. 10, 20, 30 with 40 stored
  // appends 40; with 0 stored appends 30.
  if (b == n && b > 0 && stored > ax.values[b - 1]) {
    ax.values[b] = stored;
  } else {
    ax.values[b] = Sat((static_cast<int64_t>(ax.values[left]) + ax.values[right]) / 2);
  }
  ax.flags[b] = 0;

  // Cells: shift along the axis and fill the new line with the mean of its neighbours.
  const int mainCells = n + s.compact;  // before the insertion
  const int otherCells = other.count + s.compact;
  const int cl = b == 0 ? 1 : b - 1;
  const int cr = b + 1 < mainCells + 1 ? b + 1 : cl;
  for (int o = 0; o < otherCells; ++o) {
    auto at = [&](int i) -> int { return columns ? o * ROW_STRIDE + i : i * ROW_STRIDE + o; };
    for (int i = mainCells; i > b; --i) {
      s.data.values[at(i)] = s.data.values[at(i - 1)];
      s.data.flags[at(i)] = s.data.flags[at(i - 1)];
      // cellRecord moves with the cells; selection marks are not shifted here.
      s.cellRecord[at(i)] = s.cellRecord[at(i - 1)];
    }
    s.data.values[at(b)] =
        Sat((static_cast<int64_t>(s.data.values[at(cl)]) + s.data.values[at(cr)]) / 2);
    s.data.flags[at(b)] = 0;
    s.cellRecord[at(b)] = 0;
    // Only the master's new cells get MARK_JUST_CHANGED, and when the other axis is collapsed only
    // its used line.
    if (markNew && (!other.collapsed || o == other.UsedIndex()))
      s.sel.cellMarks[at(b)] |= MARK_JUST_CHANGED;
  }
  // Indexes moved: the next normalisation treats every point as changed.
  ax.lastEdited = -3;
  ax.UpdateCollapsedIndex();
}

void TTabModel::ApplyDelete(CSheet& s, bool columns, int index) {
  CAxe& ax = columns ? s.x : s.y;
  CAxe& other = columns ? s.y : s.x;
  const int n = ax.count;
  // The last remaining point is never deleted, and an out-of-range index is ignored.
  if (n <= 1 || index < 0 || index >= n) return;
  // Axis marks shift with the values and the freed end is cleared.
  int16_t* marks = columns ? s.sel.xMarks : s.sel.yMarks;
  for (int i = index; i < n - 1; ++i) {
    ax.values[i] = ax.values[i + 1];
    ax.flags[i] = ax.flags[i + 1];
    marks[i] = marks[i + 1];
  }
  marks[n - 1] = 0;
  const int mainCells = n + s.compact;
  const int otherCells = other.count + s.compact;
  for (int o = 0; o < otherCells; ++o) {
    auto at = [&](int i) -> int { return columns ? o * ROW_STRIDE + i : i * ROW_STRIDE + o; };
    // Values, flags, records and cell marks shift down together along each line.
    for (int i = index; i < mainCells - 1; ++i) {
      s.data.values[at(i)] = s.data.values[at(i + 1)];
      s.data.flags[at(i)] = s.data.flags[at(i + 1)];
      s.cellRecord[at(i)] = s.cellRecord[at(i + 1)];
      s.sel.cellMarks[at(i)] = s.sel.cellMarks[at(i + 1)];
    }
    // Only the mark of the freed last cell is cleared; its value stays in place.
    s.sel.cellMarks[at(mainCells - 1)] = 0;
  }
  // Values past the new count are left where they were; ApplyInsert reads ax.values[n] to restore
  // such a point.
  ax.count = n - 1;
  ax.lastEdited = -3;
  ax.UpdateCollapsedIndex();
}

bool TTabModel::InsertPoint(bool columns, int index) {
  CSheet* s = Current();
  if (!s) return false;
  CAxe& ax = columns ? s->x : s->y;
  if (!ax.resizable) return false;
  // When full, the host (if set) shows the limit message and nothing changes.
  if (ax.count >= ax.maximumCount || ax.count + s->compact >= (columns ? MAX_X : MAX_Y)) {
    if (host_) host_->ShowMessage(*this, InsertLimitMessage(columns));
    return false;
  }
  // An open edit is committed first, so its text is written before indices move.
  if (editor.active) EditCommit();
  NotifyChange(0, KEY_GROUP_OPEN);
  // Clearing marks first leaves MARK_JUST_CHANGED only on the new line for PromoteJustChanged to
  // handle.
  s->sel.ClearMarks();
  ApplyInsert(*s, columns, index, true);
  // Slaves get the same insert without marks and are each normalised with CHANGE_ALL.
  ForEachSlave(*s, [&](int i, CSheet& slave) {
    ApplyInsert(slave, columns, index, false);
    NormalizeSheet(i, CHANGE_ALL);
  });
  PromoteJustChanged();
  NotifyChange((columns ? CHANGE_X : CHANGE_Y) | CHANGE_CELLS, KEY_GROUP_END);
  redraw_ |= 3;
  return true;
}

bool TTabModel::DeletePoint(bool columns, int index) {
  CSheet* s = Current();
  if (!s) return false;
  CAxe& ax = columns ? s->x : s->y;
  // Collapsed axes are refused, as is any deletion at or below max(minimumCount, 1) points.
  if (!ax.resizable || ax.collapsed || ax.count <= std::max(ax.minimumCount, 1) || index < 0 ||
      index >= ax.count)
    return false;
  if (editor.active) EditCommit();
  NotifyChange(0, KEY_GROUP_OPEN);
  ApplyDelete(*s, columns, index);
  // The slave index is clamped to its last point; slaves with a single point are skipped.
  ForEachSlave(*s, [&](int i, CSheet& slave) {
    CAxe& sa = columns ? slave.x : slave.y;
    if (sa.count > 1) {
      ApplyDelete(slave, columns, std::min(index, sa.count - 1));
      NormalizeSheet(i, CHANGE_ALL);
    }
  });
  // Stays open: it reaches the host with the group's end or after the merge time.
  NotifyChange((columns ? CHANGE_X : CHANGE_Y) | CHANGE_CELLS, KEY_GROUP_OPEN);
  // Recomputes the selection after marks have been shifted.
  UpdateSelection();
  redraw_ |= 3;
  return true;
}

void TTabModel::DeleteSelected(bool columns) {
  CSheet* s = Current();
  if (!s) return;
  CAxe& ax = columns ? s->x : s->y;
  CAxe& other = columns ? s->y : s->x;
  if (!ax.resizable || ax.collapsed) return;
  const TSel& t = s->sel;
  bool del[MAX_X] = {};
  for (int i = 0; i < ax.count; ++i) {
    // With a cell selection a line is deleted only when every cell in it is selected; over a
    // collapsed other axis only its used line is checked.
    if (t.kind == SEL_CELLS) {
      bool all = true;
      const int otherCells = other.count + s->compact;
      for (int o = 0; o < otherCells && all; ++o) {
        if (other.collapsed && o != other.UsedIndex()) continue;
        const int idx = columns ? o * ROW_STRIDE + i : i * ROW_STRIDE + o;
        all = (t.cellMarks[idx] & MARK_SELECTED) != 0;
      }
      del[i] = all;
    } else if (t.kind == (columns ? SEL_X : SEL_Y)) {
      del[i] = ((columns ? t.xMarks[i] : t.yMarks[i]) & MARK_SELECTED) != 0;
    }
  }
  NotifyChange(0, KEY_GROUP_OPEN);
  // Deleting from the highest index down keeps the lower indices valid. Each DeletePoint checks
  // the minimum again, so deletion stops once it is reached.
  for (int i = ax.count - 1; i >= 0; --i)
    if (del[i]) DeletePoint(columns, i);
  s->sel.ClearMarks();
  NotifyChange(0, KEY_GROUP_END);
  redraw_ |= 3;
}

// ---------------------------------------------------------------- interpolation

int32_t InterpolatedValue(const CSheet& s, int c, int r) {
  // Outside a rectangular cell selection, the plain cell value is returned with coordinates
  // clamped to the arrays.
  const TSel& t = s.sel;
  if (!t.rectFlag || t.kind != SEL_CELLS || c < t.rectC1 || c > t.rectC2 || r < t.rectR1 ||
      r > t.rectR2)
    return s.Cell(std::clamp(c, 0, MAX_X - 1), std::clamp(r, 0, MAX_Y - 1));
  const int c1 = t.rectC1, c2 = t.rectC2, r1 = t.rectR1, r2 = t.rectR2;
  // The four corners of the rectangle are the only inputs.
  const double q11 = s.Cell(c1, r1), q21 = s.Cell(c2, r1);
  const double q12 = s.Cell(c1, r2), q22 = s.Cell(c2, r2);
  // A proportional axis spaces points by their axis values, otherwise by index; a zero span gives
  // 0.5. E.g. x values 0, 10, 40 from c1 = 0 to c2 = 2 give 0.25 at c = 1, not 0.5.
  auto frac = [](const CAxe& ax, int i, int i1, int i2) {
    double den, num;
    // When the far corner lies past the live axis count, index spacing is used.
    if (ax.proportional && i2 < ax.count) {
      den = static_cast<double>(ax.values[i2]) - ax.values[i1];
      num = static_cast<double>(ax.values[std::min(i, ax.count - 1)]) - ax.values[i1];
    } else {
      den = i2 - i1;
      num = i - i1;
    }
    return den == 0 ? 0.5 : num / den;
  };
  const double h = frac(s.y, r, r1, r2);
  const double g = frac(s.x, c, c1, c2);
  // Bilinear blend, g along columns and h along rows; at g = 0.5 and h = 0 the result is the mean
  // of q11 and q21.
  return RoundHalfAwayFromZero(g * (h * q22 + (1 - h) * q21) + (1 - g) * (h * q12 + (1 - h) * q11));
}

bool TTabModel::Interpolate() {
  CSheet* s = Current();
  if (!s) return false;
  TSel& t = s->sel;
  // Needs a rectangular selection.
  if (!t.rectFlag) return false;
  uint32_t mask = 0;
  if (t.kind == SEL_X || t.kind == SEL_Y) {
    CAxe& ax = t.kind == SEL_X ? s->x : s->y;
    const int i1 = t.kind == SEL_X ? t.rectC1 : t.rectR1;
    const int i2 = t.kind == SEL_X ? t.rectC2 : t.rectR2;
    // Axis values between the two ends are placed on a straight line and the ends are kept; e.g.
    // 100 at i1 = 0 and 400 at i2 = 3 give 200 and 300.
    if (ax.editable && i2 > i1) {
      const double v1 = ax.values[i1], v2 = ax.values[i2];
      for (int i = i1 + 1; i < i2; ++i)
        ax.values[i] = RoundHalfAwayFromZero(v1 + (v2 - v1) * (i - i1) / (i2 - i1));
      mask = MaskOfKind(t.kind);
    }
  } else if (t.kind == SEL_CELLS && s->data.editable) {
    // Worked out first, written after: the corners stay the inputs of every cell.
    const int c1 = t.rectC1, c2 = t.rectC2, r1 = t.rectR1, r2 = t.rectR2;
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) scratch_[r * ROW_STRIDE + c] = InterpolatedValue(*s, c, r);
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) s->Cell(c, r) = scratch_[r * ROW_STRIDE + c];
    mask = CHANGE_CELLS;
  }
  if (!mask) return false;
  NotifyChange(mask, 0);
  // Marks are cleared after any successful interpolation.
  s->sel.ClearMarks();
  redraw_ |= 3;
  return true;
}

// ---------------------------------------------------------------- fill and move drags

namespace {

// The selection's bounding box in the grid of its kind (axis values are one row or column).
bool SelectionBox(const CSheet& s, int& c1, int& r1, int& c2, int& r2, bool& solid) {
  const TSel& t = s.sel;
  // Starts with an inverted box that the first added point replaces; 1 << 20 is above any grid
  // index.
  c1 = r1 = 1 << 20;
  c2 = r2 = -1;
  int n = 0;
  auto add = [&](int c, int r) {
    c1 = std::min(c1, c), c2 = std::max(c2, c), r1 = std::min(r1, r), r2 = std::max(r2, r);
    ++n;
  };
  if (t.kind == SEL_CELLS) {
    for (int r = 0; r < s.CellsY(); ++r)
      for (int c = 0; c < s.CellsX(); ++c)
        if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) add(c, r);
  } else if (t.kind == SEL_X) {
    for (int i = 0; i < s.x.count; ++i)
      if (t.xMarks[i] & MARK_SELECTED) add(i, 0);
  } else if (t.kind == SEL_Y) {
    for (int i = 0; i < s.y.count; ++i)
      if (t.yMarks[i] & MARK_SELECTED) add(0, i);
  }
  // Solid means the selected count equals the box area; three cells in a 2x2 box are not solid.
  // Axis selections use row 0 or column 0.
  solid = n > 0 && n == (c2 - c1 + 1) * (r2 - r1 + 1);
  return n > 0;
}

}  // namespace

// Fill (1) and move (2) drags start alike: the selection and its marks are kept
// so the drag can be redrawn from them; a fill needs a solid rectangle.
bool TTabModel::BeginDrag(int dragKind) {
  CSheet* s = Current();
  // A new drag is refused while one is running.
  if (!s || dragKind_) return false;
  bool solid;
  if (!SelectionBox(*s, sc1_, sr1_, sc2_, sr2_, solid) || (dragKind == 1 && !solid)) return false;
  const int kind = s->sel.kind;
  if ((kind == SEL_X && !s->x.editable) || (kind == SEL_Y && !s->y.editable) ||
      (kind == SEL_CELLS && !s->data.editable))
    return false;
  dragKind_ = dragKind;
  dragSelKind_ = kind;
  // The target box starts equal to the source box.
  tc1_ = sc1_, tr1_ = sr1_, tc2_ = sc2_, tr2_ = sr2_;
  // Takes a full copy of the kind's array (MAX_CELLS, MAX_X or MAX_Y entries) and its marks; fill
  // and move updates rewrite from this copy.
  const int32_t* src = kind == SEL_X ? s->x.values : kind == SEL_Y ? s->y.values : s->data.values;
  const int n = kind == SEL_CELLS ? MAX_CELLS : kind == SEL_X ? MAX_X : MAX_Y;
  std::copy(src, src + n, scratch_);
  const int16_t* marks = kind == SEL_X   ? s->sel.xMarks
                         : kind == SEL_Y ? s->sel.yMarks
                                         : s->sel.cellMarks;
  std::copy(marks, marks + n, dragMarks_);
  return true;
}

bool TTabModel::BeginFillDrag() {
  if (!BeginDrag(1)) return false;
  // Opens the group that EndFillDrag closes.
  NotifyChange(0, KEY_GROUP_OPEN);
  return true;
}

void TTabModel::UpdateFillDrag(int dColumns, int dRows) {
  CSheet* s = Current();
  if (!s || dragKind_ != 1) return;
  const int kind = dragSelKind_;
  // Axis kinds are a single line, so their cross dimension is limited to 0.
  const int maxC = kind == SEL_X ? s->x.count - 1 : kind == SEL_Y ? 0 : s->CellsX() - 1;
  const int maxR = kind == SEL_Y ? s->y.count - 1 : kind == SEL_X ? 0 : s->CellsY() - 1;
  // The box is rebuilt from the source on each update, so the offsets count from the drag start
  // and each sign extends one side, clamped to the grid.
  tc1_ = sc1_, tr1_ = sr1_, tc2_ = sc2_, tr2_ = sr2_;
  if (dColumns > 0) tc2_ = std::min(sc2_ + dColumns, maxC);
  if (dColumns < 0) tc1_ = std::max(sc1_ + dColumns, 0);
  if (dRows > 0) tr2_ = std::min(sr2_ + dRows, maxR);
  if (dRows < 0) tr1_ = std::max(sr1_ + dRows, 0);
  FillWrite();
}

void TTabModel::FillWrite() {
  // Only reached from UpdateFillDrag after it has checked the current sheet.
  CSheet& s = *Current();
  const int kind = dragSelKind_;
  int32_t* dst = kind == SEL_X ? s.x.values : kind == SEL_Y ? s.y.values : s.data.values;
  int16_t* marks = kind == SEL_X ? s.sel.xMarks : kind == SEL_Y ? s.sel.yMarks : s.sel.cellMarks;
  const int n = kind == SEL_CELLS ? MAX_CELLS : kind == SEL_X ? MAX_X : MAX_Y;
  // Restoring the copy first undoes earlier fill results when the drag shrinks.
  std::copy(scratch_, scratch_ + n, dst);
  std::copy(dragMarks_, dragMarks_ + n, marks);
  // Index of (c, r) in the grid of the selection's kind.
  auto at = [&](int c, int r) {
    return kind == SEL_X ? c : kind == SEL_Y ? r : r * ROW_STRIDE + c;
  };
  auto snap = [&](int c, int r) -> int64_t { return scratch_[at(c, r)]; };
  for (int r = tr1_; r <= tr2_; ++r) {
    for (int c = tc1_; c <= tc2_; ++c) {
      // Source cells keep their values.
      if (c >= sc1_ && c <= sc2_ && r >= sr1_ && r <= sr2_) continue;
      // Starts from the nearest source cell and extrapolates with the edge slope along each
      // direction that has at least two source lines; e.g. source 10, 20 at columns 0 and 1 gives
      // 40 at column 3. A single-line source repeats its edge value.
      const int cc = std::clamp(c, sc1_, sc2_), rr = std::clamp(r, sr1_, sr2_);
      int64_t v = snap(cc, rr);
      if (sc2_ > sc1_) {
        if (c < sc1_) v += static_cast<int64_t>(c - sc1_) * (snap(sc1_ + 1, rr) - snap(sc1_, rr));
        if (c > sc2_) v += static_cast<int64_t>(c - sc2_) * (snap(sc2_, rr) - snap(sc2_ - 1, rr));
      }
      if (sr2_ > sr1_) {
        if (r < sr1_) v += static_cast<int64_t>(r - sr1_) * (snap(cc, sr1_ + 1) - snap(cc, sr1_));
        if (r > sr2_) v += static_cast<int64_t>(r - sr2_) * (snap(cc, sr2_) - snap(cc, sr2_ - 1));
      }
      dst[at(c, r)] = Sat(v);
      marks[at(c, r)] |= MARK_JUST_CHANGED;
    }
  }
  // Every update notifies inside the group opened by BeginFillDrag.
  NotifyChange(MaskOfKind(kind), KEY_GROUP_OPEN);
  redraw_ |= 1;
}

void TTabModel::EndFillDrag() {
  if (dragKind_ != 1) return;
  // The drag is cleared before the sheet check, so it ends even without a current sheet.
  dragKind_ = 0;
  if (!Current()) return;
  NotifyChange(MaskOfKind(dragSelKind_), KEY_GROUP_END);
  PromoteJustChanged();
  redraw_ |= 3;
}

bool TTabModel::BeginMoveDrag() {
  return BeginDrag(2);
}

void TTabModel::UpdateMoveDrag(int dColumns, int dRows) {
  CSheet* s = Current();
  if (!s || dragKind_ != 2) return;
  const int kind = dragSelKind_;
  const int maxC = kind == SEL_X ? s->x.count - 1 : kind == SEL_Y ? 0 : s->CellsX() - 1;
  const int maxR = kind == SEL_Y ? s->y.count - 1 : kind == SEL_X ? 0 : s->CellsY() - 1;
  // The offset is clamped so the whole box stays inside the grid; e.g. sc1_ = 2 and dColumns = -5
  // give dc = -2. Values are not touched until EndMoveDrag.
  const int dc = std::clamp(dColumns, -sc1_, maxC - sc2_);
  const int dr = std::clamp(dRows, -sr1_, maxR - sr2_);
  tc1_ = sc1_ + dc, tc2_ = sc2_ + dc, tr1_ = sr1_ + dr, tr2_ = sr2_ + dr;
  redraw_ |= 1;
}

void TTabModel::EndMoveDrag() {
  if (dragKind_ != 2) return;
  dragKind_ = 0;
  CSheet* s = Current();
  if (!s) return;
  const int kind = dragSelKind_;
  const int dc = tc1_ - sc1_, dr = tr1_ - sr1_;
  // An unmoved drag writes nothing, sends no notification and leaves the marks.
  if (dc == 0 && dr == 0) return;
  int32_t* dst = kind == SEL_X ? s->x.values : kind == SEL_Y ? s->y.values : s->data.values;
  int16_t* marks = kind == SEL_X ? s->sel.xMarks : kind == SEL_Y ? s->sel.yMarks : s->sel.cellMarks;
  auto at = [&](int c, int r) {
    return kind == SEL_X ? c : kind == SEL_Y ? r : r * ROW_STRIDE + c;
  };
  const int n = kind == SEL_CELLS ? MAX_CELLS : kind == SEL_X ? MAX_X : MAX_Y;
  // All marks are cleared, then each selected source value is written at its shifted place and
  // marked selected. Reading from scratch_ makes overlapping source and target boxes work; source
  // places not overwritten keep their values.
  std::fill(marks, marks + n, static_cast<int16_t>(0));
  for (int r = sr1_; r <= sr2_; ++r)
    for (int c = sc1_; c <= sc2_; ++c) {
      if (!(dragMarks_[at(c, r)] & MARK_SELECTED)) continue;
      dst[at(c + dc, r + dr)] = scratch_[at(c, r)];
      marks[at(c + dc, r + dr)] = MARK_SELECTED;
    }
  NotifyChange(MaskOfKind(kind), 0);
  UpdateSelection();
  redraw_ |= 3;
}

// ---------------------------------------------------------------- axis use, enable

bool TTabModel::SetAxisUse(int command) {
  CSheet* s = Current();
  if (!s) return false;
  CAxe& x = s->x;
  CAxe& y = s->y;
  int cx, cy;
  // Command 13 collapses Y and keeps X, command 14 the reverse, command 15 expands both; each
  // requires the optional levels shown, and any other case returns false.
  if (command == 13 && y.optional == 1 && x.optional < 2) {
    cx = 0, cy = 1;
  } else if (command == 14 && x.optional == 1 && y.optional < 2) {
    cx = 1, cy = 0;
  } else if (command == 15 && x.optional < 2 && y.optional < 2) {
    cx = 0, cy = 0;
  } else {
    return false;
  }
  NotifyChange(0, KEY_GROUP_OPEN);
  x.collapsed = cx;
  y.collapsed = cy;
  x.UpdateCollapsedIndex();
  y.UpdateCollapsedIndex();
  s->sel.ClearMarks();
  SelectSheet(current_);
  NotifyChange(CHANGE_ALL, KEY_GROUP_END);
  return true;
}

void TTabModel::ToggleSheetEnabled() {
  CSheet* s = Current();
  if (!s) return;
  // The result is 1 only when the sheet was not enabled-and-available and it is available; an
  // unavailable sheet always ends up disabled.
  s->enabled = (s->enabled && s->available) ? 0 : 1;
  if (!s->available) s->enabled = 0;
  NotifyChange(CHANGE_ALL, 0);
}

// ---------------------------------------------------------------- 2D graph drag

int TTabModel::CurveCount() const {
  const CSheet* s = Current();
  if (!s) return 0;
  // With SF_SWAP_AXES the X values are the curves; a collapsed curve axis counts as one curve.
  const CAxe& curves = (s->flags & SF_SWAP_AXES) ? s->x : s->y;
  return curves.collapsed ? 1 : curves.count;
}

bool TTabModel::CurvePointCell(int curve, int index, int& column, int& row) const {
  const CSheet* s = Current();
  if (!s) return false;
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  const CAxe& horizontal = swap ? s->y : s->x;
  const CAxe& curves = swap ? s->x : s->y;
  if (curve < 0 || curve >= CurveCount() || index < 0 || index >= horizontal.count) return false;
  // A collapsed curve axis maps curve 0 to its used index; with swap the column and row are
  // transposed.
  const int k = curves.collapsed ? curves.UsedIndex() : curve;
  column = swap ? k : index;
  row = swap ? index : k;
  return true;
}

void TTabModel::BeginGraphDrag() {
  NotifyChange(0, KEY_GROUP_OPEN);
}

void TTabModel::EndGraphDrag() {
  NotifyChange(0, KEY_GROUP_END);
}

void TTabModel::DragGraphPoint(int target, double dx, double dy, const GraphDragScales& g) {
  CSheet* s = Current();
  // Both scales must be positive; this also rejects NaN.
  if (!s || !(g.xScale > 0) || !(g.yScale > 0)) return;
  const bool swap = (s->flags & SF_SWAP_AXES) != 0;
  CAxe& h = swap ? s->y : s->x;
  const uint32_t hMask = swap ? CHANGE_Y : CHANGE_X;
  // Offsets are divided by the scales and rounded to whole units; the vertical one is negated.
  const double fx = std::floor(dx / g.xScale + 0.5);
  const double fy = -std::floor(dy / g.yScale + 0.5);
  // The base point sets baseAdvance from the data value times the data scale.
  if (target == GRAPH_BASE_POINT) {
    baseAdvance = RoundHalfAwayFromZero((g.dataMin + fy) * s->data.scale);
    NotifyChange(CHANGE_SPECIAL, KEY_GROUP_OPEN);
  } else if (target == GRAPH_LIMITER || target == GRAPH_START_LIMITER) {
    // Limiter targets store the horizontal value times the horizontal axis scale.
    const int32_t rpm = RoundHalfAwayFromZero((g.horizontalMin + fx) * h.scale);
    (target == GRAPH_LIMITER ? limiterRpm : startLimiterRpm) = rpm;
    NotifyChange(CHANGE_SPECIAL, KEY_GROUP_OPEN);
  } else if (target >= 0) {
    // Point targets are encoded as curve * MAX_X + index.
    const int curve = target / MAX_X, index = target % MAX_X;
    int c, r;
    if (!CurvePointCell(curve, index, c, r)) return;
    const int32_t oldX = h.values[index];
    const int32_t oldV = s->Cell(c, r);
    uint32_t mask = 0;
    // The horizontal value moves only on an editable proportional axis; e.g. with neighbours 1000
    // and 2000 and step 50 it is clamped to 1050..1950.
    if (h.editable && h.proportional) {
      // The dragged point stays between its neighbours.
      int64_t nx = static_cast<int64_t>(g.horizontalMin + fx);
      if (index > 0) nx = std::max<int64_t>(nx, static_cast<int64_t>(h.values[index - 1]) + h.step);
      if (index + 1 < h.count)
        nx = std::min<int64_t>(nx, static_cast<int64_t>(h.values[index + 1]) - h.step);
      h.values[index] = Sat(nx);
      mask |= hMask;
    }
    if (s->data.editable) {
      // Each curve is drawn raised by (curveCount - curve - 1) * stackOffset, which is subtracted
      // back, so the last curve has no offset.
      const int n = std::max(g.curveCount, 1);
      const int64_t offset = static_cast<int64_t>(n - curve - 1) * g.stackOffset;
      s->Cell(c, r) = Sat(static_cast<int64_t>(g.dataMin + fy) - offset);
      mask |= CHANGE_CELLS;
    }
    if (!mask) return;
    NotifyChange(mask, KEY_GROUP_OPEN);  // normalised: the point cannot pass its neighbours
    // The moves are measured after the first notification and are then applied to the following
    // points.
    const int64_t dX = static_cast<int64_t>(h.values[index]) - oldX;
    const int64_t dV = static_cast<int64_t>(s->Cell(c, r)) - oldV;
    // Followers are the other selected points when the dragged point is selected, the same curve
    // with shift, and the same index on other curves with ctrl.
    const bool draggedSelected = (s->sel.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) != 0;
    bool moveIndex[MAX_X] = {};
    const int curves = CurveCount();
    for (int k = 0; k < curves; ++k) {
      for (int i = 0; i < h.count; ++i) {
        if (k == curve && i == index) continue;
        int pc, pr;
        if (!CurvePointCell(k, i, pc, pr)) continue;
        const bool follows =
            (draggedSelected && (s->sel.cellMarks[pr * ROW_STRIDE + pc] & MARK_SELECTED)) ||
            (shift_ && k == curve) || (ctrl_ && i == index);
        if (!follows) continue;
        if ((mask & CHANGE_CELLS) && dV) s->Cell(pc, pr) = Sat(s->Cell(pc, pr) + dV);
        // Indices are collected first so each shared horizontal value moves once even when several
        // curves follow.
        if (i != index) moveIndex[i] = true;
      }
    }
    if ((mask & hMask) && dX)
      for (int i = 0; i < h.count; ++i)
        if (moveIndex[i]) h.values[i] = Sat(h.values[i] + dX);
    NotifyChange(mask, KEY_GROUP_OPEN);
  }
  redraw_ |= 3;
}

}  // namespace ravset::mapeditor
