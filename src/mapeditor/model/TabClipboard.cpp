/*
 * Turns the current sheet of a TTabModel into clipboard text and reads clipboard text back into
 * it. Copying builds either a tab-and-newline grid of the selection or, for the whole table, a
 * plain grid plus a private text that carries labels, sizes and the collapsed axis ahead of the
 * same grid. Pasting goes into the open in-place editor when one is active, otherwise either from
 * the cursor onward (plain text, tabs, spaces or brace lists) or as a whole table matched by
 * labels (private text). Each table paste is bracketed by NotifyChange with KEY_GROUP_OPEN and
 * KEY_GROUP_END, so the host receives the writes as one change.
 */
#include "mapeditor/model/TabClipboard.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "mapeditor/model/FormatValue.h"

namespace ravset::mapeditor {

namespace {

constexpr const char* MSG_PASTE_SIZE =
    "###Table dimensions are not eqal and there is unable to change it !\nInsertion "
    "canceled...##Gleichen Sie die Dimensionen der Tabelle und kann nicht geändert werden "
    "!\nInsertion abgesagt...##Neshodují se rozměry tabulky a nelze je změnit !\nVkládání "
    "zrušeno...";

constexpr int FIELD_MAX = 64;  // longest number text kept; longer runs are cut

// Caps the text at CLIP_BUFFER - 1 characters; for language 2 every decimal point becomes a comma,
// so the result is meant for display or export, not for reparsing as it stands.
void Finish(std::string& s, int language) {
  if (s.size() > CLIP_BUFFER - 1) s.resize(CLIP_BUFFER - 1);
  if (language == 2) std::replace(s.begin(), s.end(), '.', ',');
}

void AppendValue(std::string& out, int32_t v, double scale) {
  char buf[64];
  int n = FormatValue(buf, sizeof buf, v, scale);
  out.append(buf, static_cast<size_t>(n));
}

// An axis with string views copies the label text for the current language instead of the number.
void AppendAxisValue(std::string& out, const CAxe& ax, int i, int language) {
  if (ax.stringViewCount > 0) {
    char part[256];
    int n = LangPart(ax.StringViewText(ax.values[i]), language, part, sizeof part);
    out.append(part, static_cast<size_t>(n));
  } else {
    AppendValue(out, ax.values[i], ax.scale);
  }
}

// Relative-mode cells are percent values and are written unscaled.
double CellScale(const CSheet& s) {
  return s.relativeMode ? 1.0 : s.data.scale;
}

// With thousandths set, a number far beyond the data range is read as thousandths. Example: scale
// 0.1 and maximum 100 with pasted 2000 gives 2000 / 0.1 = 20000 > 500, so 2.0 is converted
// instead.
int32_t CellRaw(const CSheet& s, double number, bool thousandths) {
  if (s.relativeMode) return RoundHalfAwayFromZero(number);
  const double scale = s.data.scale;
  if (thousandths && number / scale > 5.0 * s.data.maximum) return ToRaw(number * 0.001, scale);
  return ToRaw(number, scale);
}

// Collects number characters of one field with a bounded length.
struct Field {
  char buf[FIELD_MAX + 1];
  int n = 0;
  void Add(char ch) {
    if (n < FIELD_MAX) buf[n++] = ch;
  }
  // Parses what was collected and passes the number to write only on success; the buffer is
  // emptied in every case, so unparsable text is dropped silently.
  template <typename W>
  void Flush(W write) {
    double v;
    if (n > 0 && ParseNumber(buf, n, v)) write(v);
    n = 0;
  }
};

bool IsNumberChar(char ch) {
  return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}
bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

const char* PasteSizeMessage() {
  return MSG_PASTE_SIZE;
}

// ---------------------------------------------------------------- copy

bool CopySelectionText(const TTabModel& tab, std::string& out) {
  out.clear();
  const CSheet* s = tab.Current();
  if (!s) return false;
  const InPlaceEditor& e = tab.editor;
  // While the in-place editor is open, only its selected text is copied, clipped to the current
  // text length; no selection copies nothing.
  if (e.active) {
    if (e.selStart >= 0 && e.selEnd > e.selStart) {
      out.assign(e.text + e.selStart,
                 static_cast<size_t>(std::min(e.selEnd, e.length) - e.selStart));
      Finish(out, tab.Language());
    }
    return !out.empty();
  }
  const TSel& t = s->sel;
  if (t.count == 0) return false;
  if (t.kind == SEL_CELLS) {
    // Finds the bounding rectangle of the selected cells; unselected cells inside it still get
    // their tab, leaving empty fields.
    int c1 = MAX_X, c2 = -1, r1 = MAX_Y, r2 = -1;
    for (int r = 0; r < s->CellsY(); ++r)
      for (int c = 0; c < s->CellsX(); ++c)
        if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED) {
          c1 = std::min(c1, c), c2 = std::max(c2, c), r1 = std::min(r1, r), r2 = std::max(r2, r);
        }
    // A collapsed axis shows only its used index, so the copy narrows to it and fails when the
    // selection does not cover it.
    if (s->x.collapsed) {
      const int u = s->x.UsedIndex();
      if (u < c1 || u > c2) return false;
      c1 = c2 = u;
    }
    if (s->y.collapsed) {
      const int u = s->y.UsedIndex();
      if (u < r1 || u > r2) return false;
      r1 = r2 = u;
    }
    for (int r = r1; r <= r2; ++r) {
      if (r > r1) out += '\n';
      for (int c = c1; c <= c2; ++c) {
        if (c > c1) out += '\t';
        if (t.cellMarks[r * ROW_STRIDE + c] & MARK_SELECTED)
          AppendValue(out, s->Cell(c, r), CellScale(*s));
      }
    }
  } else {
    const bool xs = t.kind == SEL_X;
    const CAxe& ax = xs ? s->x : s->y;
    const int16_t* marks = xs ? t.xMarks : t.yMarks;
    int lo = -1, hi = -1;
    for (int i = 0; i < ax.count; ++i)
      if (marks[i] & MARK_SELECTED) {
        if (lo < 0) lo = i;
        hi = i;
      }
    if (lo < 0) return false;
    for (int i = lo; i <= hi; ++i) {
      // X values are joined by tabs and Y values by newlines, matching how they are laid out on
      // screen.
      if (i > lo) out += xs ? '\t' : '\n';
      if (marks[i] & MARK_SELECTED) AppendAxisValue(out, ax, i, tab.Language());
    }
  }
  Finish(out, tab.Language());
  return !out.empty();
}

bool CopyEntireTableTexts(const TTabModel& tab, std::string& plain, std::string& priv) {
  plain.clear();
  priv.clear();
  const CSheet* s = tab.Current();
  if (!s) return false;
  const int nx = s->x.count, ny = s->y.count;
  const int cx = s->CellsX(), cy = s->CellsY();
  const double cs = CellScale(*s);

  // Private text starts with "key:\tvalue" lines that PastePrivate matches; the data label gets
  // "[%]" in relative mode, so it only matches a relative-mode target.
  priv += "Label:\t";
  priv += s->name;
  priv += "\nLabelX:\t";
  priv += s->x.name;
  priv += "\nLabelY:\t";
  priv += s->y.name;
  priv += "\nLabelData:\t";
  priv += s->data.name;
  if (s->relativeMode) priv += "[%]";
  priv += "\nSizeX:\t" + std::to_string(nx);
  priv += "\nSizeY:\t" + std::to_string(ny);
  priv += "\nOnlyXY:\t";
  priv += s->y.collapsed ? "Y" : s->x.collapsed ? "X" : "";
  priv += '\n';
  // The grid: a tab and the X values, then per row the Y value and the cells; the compact
  // layout has one more cell column and row than points.
  std::string grid;
  for (int c = 0; c < nx; ++c) {
    grid += '\t';
    AppendValue(grid, s->x.values[c], s->x.scale);
  }
  for (int r = 0; r < cy; ++r) {
    grid += '\n';
    if (r < ny) AppendValue(grid, s->y.values[r], s->y.scale);
    for (int c = 0; c < cx; ++c) {
      grid += '\t';
      AppendValue(grid, s->Cell(c, r), cs);
    }
  }
  priv += grid;

  // Plain text is the full grid, or for a collapsed axis only the used row (with the X values
  // above it), the used column (beside the Y values), or a single cell when both are collapsed.
  if (!s->x.collapsed && !s->y.collapsed) {
    plain = grid;
  } else if (s->y.collapsed) {
    const int ur = s->y.UsedIndex();
    if (s->x.collapsed) {
      AppendValue(plain, s->Cell(s->x.UsedIndex(), ur), cs);
    } else {
      for (int c = 0; c < nx; ++c) {
        if (c) plain += '\t';
        AppendValue(plain, s->x.values[c], s->x.scale);
      }
      plain += '\n';
      for (int c = 0; c < cx; ++c) {
        if (c) plain += '\t';
        AppendValue(plain, s->Cell(c, ur), cs);
      }
    }
  } else {
    const int uc = s->x.UsedIndex();
    for (int r = 0; r < cy; ++r) {
      if (r) plain += '\n';
      if (r < ny) AppendValue(plain, s->y.values[r], s->y.scale);
      plain += '\t';
      AppendValue(plain, s->Cell(uc, r), cs);
    }
  }
  Finish(plain, tab.Language());
  Finish(priv, tab.Language());
  return true;
}

// ---------------------------------------------------------------- paste

namespace {

// Keeps characters up to the first tab, newline or NUL, turning commas into points and dropping
// everything except number characters and spaces.
void PasteIntoEditor(TTabModel& tab, const char* text, size_t len) {
  InPlaceEditor& e = tab.editor;
  char ins[EDIT_BUFFER];
  int n = 0;
  for (size_t i = 0; i < len && n < EDIT_TEXT_MAX; ++i) {
    char ch = text[i];
    if (ch == '\t' || ch == '\n' || ch == 0) break;
    if (ch == ',') ch = '.';
    if (IsNumberChar(ch) || ch == ' ') ins[n++] = ch;
  }
  // The pasted text replaces the editor selection when there is one, otherwise it goes in at the
  // caret.
  int a = e.caret, b = e.caret;
  if (e.selStart >= 0 && e.selEnd > e.selStart) a = e.selStart, b = e.selEnd;
  a = std::clamp(a, 0, e.length);
  b = std::clamp(b, a, e.length);
  // Twice the buffer holds the prefix, the insert and the tail before the result is cut to
  // EDIT_TEXT_MAX.
  char out[EDIT_BUFFER * 2];
  int o = 0;
  for (int i = 0; i < a; ++i) out[o++] = e.text[i];
  for (int i = 0; i < n; ++i) out[o++] = ins[i];
  const int caret = o;
  for (int i = b; i < e.length; ++i) out[o++] = e.text[i];
  o = std::min(o, EDIT_TEXT_MAX);
  std::memcpy(e.text, out, static_cast<size_t>(o));
  e.text[o] = 0;
  e.length = o;
  e.caret = std::min(caret, o);
  e.selStart = e.selEnd = -1;
}

struct PlainTarget {
  int c0, r0, c1, r1;  // inclusive; -1 marks the header row or column
  int onlyColumn = -2, onlyRow = -2;
};

// The target runs from the cursor to the last value. A cursor on the X-value row (row -1) pastes X
// values, on the Y-value column pastes Y values, and the corner (-1, -1) accepts nothing. Each
// kind needs its axis or the data to be editable.
bool PlainTargetOf(const CSheet& s, PlainTarget& t) {
  t.c0 = s.sel.cursorC;
  t.r0 = s.sel.cursorR;
  if (t.c0 == -1 && t.r0 == -1) return false;
  if (t.r0 == -1) {
    if (!s.x.editable) return false;
    t.c1 = s.x.count - 1;
    t.r1 = -1;
  } else if (t.c0 == -1) {
    if (!s.y.editable) return false;
    t.c1 = -1;
    t.r1 = s.y.count - 1;
  } else {
    if (!s.data.editable) return false;
    t.c1 = s.CellsX() - 1;
    t.r1 = s.CellsY() - 1;
    // With a collapsed axis, only the used column or row is written; the paste is refused when the
    // cursor already lies beyond it.
    if (s.x.collapsed) {
      const int u = s.x.UsedIndex();
      if (u < t.c0 || u > t.c1) return false;
      t.onlyColumn = u;
    }
    if (s.y.collapsed) {
      const int u = s.y.UsedIndex();
      if (u < t.r0 || u > t.r1) return false;
      t.onlyRow = u;
    }
  }
  return t.c0 <= t.c1 && t.r0 <= t.r1;
}

}  // namespace

bool CanPastePlain(const TTabModel& tab) {
  const CSheet* s = tab.Current();
  PlainTarget t;
  return s && (tab.editor.active || PlainTargetOf(*s, t));
}

// Only checks that something could be written; the labels are matched later in PastePrivate.
bool CanPastePrivate(const TTabModel& tab) {
  const CSheet* s = tab.Current();
  return s && (s->x.editable || s->y.editable || s->data.editable);
}

bool PastePlain(TTabModel& tab, const char* text, size_t len) {
  if (!text) return false;
  // Length is capped at CLIP_BUFFER - 1 and stops at an embedded NUL.
  len = std::min<size_t>(len, CLIP_BUFFER - 1);
  len = strnlen(text, len);
  if (tab.editor.active) {
    PasteIntoEditor(tab, text, len);
    return true;
  }
  CSheet* s = tab.Current();
  if (!s) return false;
  PlainTarget t;
  if (!PlainTargetOf(*s, t)) return false;

  const uint32_t part = t.r0 == -1 ? CHANGE_X : t.c0 == -1 ? CHANGE_Y : CHANGE_CELLS;
  int written = 0;
  int fc = 0, fr = 0;
  // fc and fr are offsets of the current field from the cursor; fields outside the target
  // rectangle or off the used column or row are skipped without counting.
  auto write = [&](double v) {
    const int c = t.c0 + fc, r = t.r0 + fr;
    if (c > t.c1 || r > t.r1) return;
    if (t.onlyColumn != -2 && c != t.onlyColumn) return;
    if (t.onlyRow != -2 && r != t.onlyRow) return;
    if (part == CHANGE_X) {
      s->x.values[c] = ToRaw(v, s->x.scale);
      s->sel.xMarks[c] |= MARK_JUST_CHANGED;
    } else if (part == CHANGE_Y) {
      s->y.values[r] = ToRaw(v, s->y.scale);
      s->sel.yMarks[r] |= MARK_JUST_CHANGED;
    } else {
      // Cells accept thousandths here, unlike the private paste.
      s->Cell(c, r) = CellRaw(*s, v, true);
      s->sel.cellMarks[r * ROW_STRIDE + c] |= MARK_JUST_CHANGED;
    }
    ++written;
  };

  tab.NotifyChange(0, KEY_GROUP_OPEN);
  s->sel.ClearMarks();
  Field f;
  const int maxRows = t.r1 - t.r0 + 1;
  // Text containing a brace is read as nested brace lists: each closing brace ends a row, and a
  // comma separates values only when a number came before it. Example: "{1, 2}, {3}" fills two
  // cells of the first row and one of the second.
  const char* brace = static_cast<const char*>(std::memchr(text, '{', len));
  if (brace) {
    bool numberSinceBrace = false;
    for (size_t i = static_cast<size_t>(brace - text); i < len && fr < maxRows; ++i) {
      const char ch = text[i];
      if (IsNumberChar(ch)) {
        f.Add(ch);
        numberSinceBrace = true;
      } else if (ch == ',') {
        if (numberSinceBrace) {
          f.Flush(write);
          ++fc;
          numberSinceBrace = false;
        }
      } else if (ch == '}') {
        f.Flush(write);
        ++fr;
        fc = 0;
        numberSinceBrace = false;
      } else if (ch == '{') {
        f.Flush(write);
        numberSinceBrace = false;
      }
    }
    f.Flush(write);
  } else {
    // Without braces, tabs and newlines separate columns and rows, and commas are decimal points.
    // Runs of spaces separate columns too, but the column only advances when the next number
    // starts, so trailing spaces add no empty column.
    bool spaceSep = false;
    for (size_t i = 0; i < len && fr < maxRows; ++i) {
      char ch = text[i];
      if (ch == ',') ch = '.';
      if (ch == ' ') {
        // "1 000": a space before exactly three digits only groups digits.
        if (i + 3 < len && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) && IsDigit(text[i + 3]) &&
            (i + 4 >= len || !IsDigit(text[i + 4])))
          continue;
        while (i + 1 < len && text[i + 1] == ' ') ++i;
        if (f.n > 0) {
          f.Flush(write);
          spaceSep = true;
        }
        continue;
      }
      if (ch == '\t') {
        f.Flush(write);
        spaceSep = false;
        ++fc;
      } else if (ch == '\n') {
        f.Flush(write);
        spaceSep = false;
        ++fr;
        fc = 0;
      } else if (IsNumberChar(ch)) {
        if (spaceSep) {
          ++fc;
          spaceSep = false;
        }
        f.Add(ch);
      }
    }
    f.Flush(write);
  }
  // Writes carry MARK_JUST_CHANGED, and PromoteJustChanged turns them into the new selection.
  tab.PromoteJustChanged();
  // A paste that wrote nothing still closes the group, with an empty mask.
  tab.NotifyChange(written ? part : 0, KEY_GROUP_END);
  return written > 0;
}

PrivatePasteResult PastePrivate(TTabModel& tab, const char* text, size_t len) {
  CSheet* s = tab.Current();
  if (!s || !text) return PrivatePasteResult::Ignored;
  len = std::min<size_t>(len, CLIP_BUFFER - 1);
  len = strnlen(text, len);

  uint32_t match = 0;
  int srcX = -1, srcY = -1;
  char only = 0;
  size_t pos = 0;
  bool body = false;
  char dataName[80];
  std::snprintf(dataName, sizeof dataName, "%s%s", s->data.name, s->relativeMode ? "[%]" : "");
  // Header lines are read until one starts with a tab, which opens the grid. Text without such a
  // line, a header line longer than 64 characters, or a missing newline ends the scan without a
  // body and the paste is ignored.
  while (pos < len) {
    const char* nl = static_cast<const char*>(std::memchr(text + pos, '\n', len - pos));
    if (text[pos] == '\t') {
      body = true;
      break;
    }
    if (!nl) break;
    size_t lineLen = static_cast<size_t>(nl - (text + pos));
    if (lineLen > 64) break;
    std::string line(text + pos, lineLen);
    pos += lineLen + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tabAt = line.find('\t');
    if (tabAt == std::string::npos) continue;
    const std::string key = line.substr(0, tabAt), value = line.substr(tabAt + 1);
    // On a parse failure the size keeps its -1, which makes the paste ignored.
    auto readInt = [&](int& out) {
      int v = 0;
      auto r = std::from_chars(value.data(), value.data() + value.size(), v);
      if (r.ec == std::errc()) out = v;
    };
    // Each label that equals the target's sets a match bit: 1 X, 2 Y, 4 data. Only matched parts
    // are written later.
    if (key == "LabelX:" && value == s->x.name)
      match |= 1;
    else if (key == "LabelY:" && value == s->y.name)
      match |= 2;
    else if (key == "LabelData:" && value == dataName)
      match |= 4;
    else if (key == "SizeX:")
      readInt(srcX);
    else if (key == "SizeY:")
      readInt(srcY);
    else if (key == "OnlyXY:")
      only = value.empty() ? 0 : value[0];
  }
  if (!body || srcX < 0 || srcY < 0 || match == 0) return PrivatePasteResult::Ignored;
  // A count that differs is accepted only for an editable, resizable axis whose label and the data
  // label both match (5 = X and data, 6 = Y and data).
  if (srcX != s->x.count && !(s->x.editable && s->x.resizable && (match & 5) == 5)) {
    tab.ShowMessage(MSG_PASTE_SIZE);
    return PrivatePasteResult::Refused;
  }
  if (srcY != s->y.count && !(s->y.editable && s->y.resizable && (match & 6) == 6)) {
    tab.ShowMessage(MSG_PASTE_SIZE);
    return PrivatePasteResult::Refused;
  }

  tab.NotifyChange(0, KEY_GROUP_OPEN);
  uint32_t mask = 0;
  // OnlyXY collapses an axis only when its optional value is 1; optional 2 always ends collapsed.
  if (only == 'X' && s->x.optional == 1) s->x.collapsed = 1;
  if (only == 'Y' && s->y.optional == 1) s->y.collapsed = 1;
  if (s->x.optional == 2) s->x.collapsed = 1;
  if (s->y.optional == 2) s->y.collapsed = 1;
  if (srcX != s->x.count) {
    s->x.SetCount(srcX);
    mask |= CHANGE_X | CHANGE_CELLS;
  }
  if (srcY != s->y.count) {
    s->y.SetCount(srcY);
    mask |= CHANGE_Y | CHANGE_CELLS;
  }

  // Reads the grid as CopyEntireTableTexts writes it: row -1 is the X-value line, and column -1 of
  // each later line is its Y value. Writing stops after the last cell row.
  auto readBody = [&]() {
    int col = -1, row = -1;
    Field f;
    auto write = [&](double v) {
      if (row == -1 && col == -1) return;
      if (row == -1) {
        if (col < s->x.count && s->x.editable && (match & 1)) {
          s->x.values[col] = ToRaw(v, s->x.scale);
          mask |= CHANGE_X;
        }
      } else if (col == -1) {
        if (row < s->y.count && s->y.editable && (match & 2)) {
          s->y.values[row] = ToRaw(v, s->y.scale);
          mask |= CHANGE_Y;
        }
      } else if (col < s->CellsX() && row < s->CellsY() && s->data.editable && (match & 4)) {
        s->Cell(col, row) = CellRaw(*s, v, false);
        mask |= CHANGE_CELLS;
      }
    };
    for (size_t i = pos; i < len && row < s->CellsY(); ++i) {
      char ch = text[i];
      if (ch == ',') ch = '.';
      if (ch == '\t') {
        f.Flush(write);
        ++col;
      } else if (ch == '\n') {
        f.Flush(write);
        ++row;
        col = -1;
      } else if (IsNumberChar(ch)) {
        f.Add(ch);
      }
    }
    f.Flush(write);
  };
  readBody();
  // Runs only in relative mode with a base; the second reading of the body repeats every write.
  if (s->relativeMode && s->HasBase()) {
    // Percent cells are read again against the base at the new points.
    s->x.NormalizeAxis();
    s->y.NormalizeAxis();
    s->ResampleBase();
    readBody();
  }
  s->sel.ClearMarks();
  tab.NotifyChange(mask, KEY_GROUP_END);
  return PrivatePasteResult::Pasted;
}

void PasteTexts(TTabModel& tab, const char* plain, size_t plainLen, bool hasPlain, const char* priv,
                size_t privLen, bool hasPriv) {
  // Private text wins whenever it is present, even when it is ignored or refused, so the plain
  // text is never tried in that case.
  if (hasPriv && priv) {
    (void)PastePrivate(tab, priv, privLen);
    return;
  }
  if (hasPlain && plain) (void)PastePlain(tab, plain, plainLen);
}

}  // namespace ravset::mapeditor
