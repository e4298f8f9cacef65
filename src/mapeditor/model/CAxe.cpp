/*
 * Keeps one map axis: its texts, the choice of scale step, the point count and the point values.
 * NormalizeAxis keeps the values inside per-point bounds and rising by at least step. It finds
 * what changed by comparing values with previousValues, which AcceptValues then renews. A single
 * changed point pushes the neighbours in its way and records their old places in savedValues; on
 * later edits of that same point they spring back. Several changes get a plain clamp-and-spread
 * pass instead. LangPart splits the "###" three-language texts.
 */
#include "mapeditor/model/CAxe.h"

#include <algorithm>
#include <cstring>

namespace ravset::mapeditor {

namespace {

// Truncates to size-1 characters and always terminates; a null source gives an empty text.
void CopyText(char* dst, int size, const char* src) {
  if (!src) src = "";
  int n = 0;
  while (n < size - 1 && src[n]) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
}

}  // namespace

// Returns the length written. With language 1, "###Read:##Lesen:##Čtení:" gives "Lesen:", length
// 6.
int LangPart(const char* text, int language, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  if (!text) return 0;
  if (std::strncmp(text, "###", 3) != 0) {
    CopyText(out, size, text);
    return static_cast<int>(std::strlen(out));
  }
  const char* p = text + 3;
  for (int part = 0; part < language; ++part) {
    const char* next = std::strstr(p, "##");
    if (!next) break;  // a missing variant falls back to the last one present
    p = next + 2;
  }
  const char* end = std::strstr(p, "##");
  int len = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
  len = std::min(len, size - 1);
  std::memcpy(out, p, static_cast<size_t>(len));
  out[len] = 0;
  return len;
}

CAxe::CAxe() = default;

void CAxe::SetName(const char* text) {
  CopyText(name, sizeof name, text);
}
void CAxe::SetUnit(const char* text) {
  CopyText(unit, sizeof unit, text);
}
void CAxe::SetLabel(const char* text) {
  CopyText(label, sizeof label, text);
}
bool CAxe::NameIs(const char* text) const {
  return std::strcmp(name, text) == 0;
}

// Copying stops at n rows, at MAX_SCALE_STEPS or at the first row whose grid is 0, so a zero-grid
// row ends the table.
void CAxe::SetScaleSteps(const ScaleStep* rows, int n) {
  scaleStepCount = 0;
  if (!rows) return;
  for (int i = 0; i < n && scaleStepCount < MAX_SCALE_STEPS; ++i) {
    if (rows[i].grid == 0) break;
    scaleSteps[scaleStepCount++] = rows[i];
  }
}

ScaleStep CAxe::ChooseScaleStep(double span) const {
  // Picks the first step whose bound is not below span: bounds 10 and 100 with span 50 give the
  // second, and span 500 falls through to the last.
  if (scaleStepCount <= 0 || (isAxis && !proportional)) return ScaleStep{0, 1, 1, 1, 1};
  for (int i = 0; i < scaleStepCount; ++i) {
    if (!(scaleSteps[i].bound < span)) return scaleSteps[i];
  }
  return scaleSteps[scaleStepCount - 1];
}

int32_t CAxe::UsedIndex() const {
  int32_t n = std::max<int32_t>(count, 1);
  int32_t i;
  // -1 picks the first point, -2 the last, -3 the middle, and any other value is the index itself.
  // The clamp below keeps it valid: with count 5, -3 gives 2 and 9 gives 4.
  switch (collapsedIndexRule) {
    case -1:
      i = 0;
      break;
    case -2:
      i = n - 1;
      break;
    case -3:
      i = n / 2;
      break;
    default:
      i = collapsedIndexRule;
      break;
  }
  return std::clamp<int32_t>(i, 0, n - 1);
}

void CAxe::SetCount(int32_t n) {
  // The lower limit is minimumCount held to [1, maximumCount].
  int32_t lo = std::clamp<int32_t>(minimumCount, 1, maximumCount);
  count = std::clamp<int32_t>(n, lo, maximumCount);
  UpdateCollapsedIndex();
}

int64_t CAxe::LowBound(int i) const {
  return static_cast<int64_t>(minimum) + static_cast<int64_t>(i) * step;
}

// With minimum 0, step 10, count 4 and maximum 20, hi becomes 30. The high bounds are then 0, 10,
// 20 and 30, equal to the low bounds, so every point is fixed.
int64_t CAxe::HighBound(int i) const {
  // When the limits cannot hold every point the lower limit wins, so the points still rise.
  int64_t hi = std::max<int64_t>(
      maximum, static_cast<int64_t>(minimum) + static_cast<int64_t>(count - 1) * step);
  return hi - static_cast<int64_t>(count - 1 - i) * step;
}

bool CAxe::IsStrictlyRising() const {
  for (int i = 0; i < count; ++i) {
    if (values[i] < LowBound(i) || values[i] > HighBound(i)) return false;
    if (i > 0 && static_cast<int64_t>(values[i]) < static_cast<int64_t>(values[i - 1]) + step)
      return false;
  }
  return true;
}

void CAxe::ForgetElasticMemory() {
  for (int i = 0; i < MAX_X; ++i) pushed[i] = 0;
}

void CAxe::AcceptValues() {
  for (int i = 0; i < count && i < MAX_X; ++i) previousValues[i] = values[i];
}

// Clamps every point to its bounds. It then pushes the points before firstChanged down to one step
// below their successor, and lifts every later point to one step above its predecessor. With step
// 1, wide bounds and first 2, the values [0, 5, 3] become [0, 2, 3].
void CAxe::PlainPass(int firstChanged) {
  for (int i = 0; i < count; ++i)
    values[i] = static_cast<int32_t>(std::clamp<int64_t>(values[i], LowBound(i), HighBound(i)));
  for (int i = std::min(firstChanged, count - 1); i >= 1; --i)
    values[i - 1] = static_cast<int32_t>(
        std::min<int64_t>(values[i - 1], static_cast<int64_t>(values[i]) - step));
  for (int i = 1; i < count; ++i)
    values[i] = static_cast<int32_t>(
        std::max<int64_t>(values[i], static_cast<int64_t>(values[i - 1]) + step));
}

void CAxe::NormalizeAxis() {
  // The value arrays hold MAX_X points, so count may not exceed it.
  count = std::clamp<int32_t>(count, 1, std::min(maximumCount, MAX_X));
  if (step < 1) step = 1;
  const int n = count;
  int changed = 0;
  int first = -1;
  // -3 treats every point as changed and drops the memory of pushed points.
  if (lastEdited == -3) {
    changed = n;
    first = 0;
    ForgetElasticMemory();
  } else {
    for (int i = 0; i < n; ++i) {
      if (values[i] != previousValues[i]) {
        if (first < 0) first = i;
        ++changed;
      }
    }
    // Editing another point than last time drops the pushed memory, so only repeated edits of one
    // point let neighbours spring back.
    if (first >= 0 && first != lastEdited) ForgetElasticMemory();
  }

  if (changed == 1) {
    const int b = first;
    auto push = [&](int i, int64_t v) {
      // Only the first push records the saved value, so repeated pushes remember the place before
      // the first push.
      if (!pushed[i]) {
        savedValues[i] = values[i];
        pushed[i] = 1;
      }
      values[i] = static_cast<int32_t>(v);
    };
    values[b] = static_cast<int32_t>(std::clamp<int64_t>(values[b], LowBound(b), HighBound(b)));
    for (int i = b - 1; i >= 0; --i) {
      int64_t limit = static_cast<int64_t>(values[i + 1]) - step;
      if (values[i] > limit) push(i, limit);
    }
    for (int i = b + 1; i < n; ++i) {
      int64_t limit = static_cast<int64_t>(values[i - 1]) + step;
      if (values[i] < limit) push(i, limit);
    }
    // Pushed neighbours spring back toward where they were, as far as the others allow.
    for (int round = 0; round < n; ++round) {
      for (int i = 0; i < n; ++i) {
        if (!pushed[i] || i == b) continue;
        // With step 1, editing [1, 2, 3] to [1, 3, 3] pushes point 2 to 4 and saves 3. Editing
        // point 1 back to 2 lets point 2 return to 3 and clears its mark.
        if (values[i] < savedValues[i]) {
          int64_t room = i + 1 < n ? static_cast<int64_t>(values[i + 1]) - step : HighBound(i);
          values[i] = static_cast<int32_t>(std::max<int64_t>(
              values[i], std::min<int64_t>(savedValues[i], std::min(room, HighBound(i)))));
        } else if (values[i] > savedValues[i]) {
          int64_t room = i > 0 ? static_cast<int64_t>(values[i - 1]) + step : LowBound(i);
          values[i] = static_cast<int32_t>(std::min<int64_t>(
              values[i], std::max<int64_t>(savedValues[i], std::max(room, LowBound(i)))));
        }
        if (values[i] == savedValues[i]) pushed[i] = 0;
      }
    }
  } else {
    // When nothing changed, first is -1 and the pass starts at 0.
    PlainPass(first < 0 ? 0 : first);
  }
  // Limits changed under the memory can leave a gap the spring-back did not close.
  if (!IsStrictlyRising()) PlainPass(n - 1);

  AcceptValues();
  // When nothing changed, lastEdited keeps its value, so the pushed memory survives.
  if (first >= 0) lastEdited = first;
  UpdateCollapsedIndex();
}

const char* CAxe::StringViewText(int32_t value) const {
  int32_t part = value % 1000;
  // value % 1000 selects the entry: 2003 gives entry 3. An index outside the table, or an empty
  // entry, returns a fixed error text rather than null.
  if (part < 0 || (part & 0x400) || part >= MAX_STRING_VIEWS)
    return "Spatny index stringview >MAXSV";
  if (part >= stringViewCount) return "Spatny index stringview >n";
  if (!stringViews[part]) return "Spatny stringview (part is NULL)";
  return stringViews[part];
}

}  // namespace ravset::mapeditor
