/*
 * Turns raw pick-up capture words into events on a crank-angle axis and keeps user-drawn
 * dimensions attached to them. PickupRing::Append stores a record's little-endian words. Analyse
 * reads the unprocessed words and finds four counter-step changes. It derives rpm from the middle
 * step, maps the three whole steps onto -span..2·span, appends two marks and calls
 * FollowDimensions. The snapping helpers and MakeDimension work on the event array Analyse filled,
 * and MonitorTick clears events and dimensions whenever the synchronized mode flips.
 */
#include "monitor/model/CMonPickup.h"

#include <cmath>

namespace ravset::monitor {

namespace {

constexpr uint32_t kTimestampMask = 0xFFFFFF;  // 0.4 us counts, wrapping at 2^24
constexpr double kCountSeconds = 4e-7;

uint32_t Timestamp(uint32_t w) {
  return w & kTimestampMask;
}
uint32_t StepOf(uint32_t w) {
  return (w >> 24) & 3u;
}
// Counts from one timestamp to the next, across a wrap.
int64_t Elapsed(uint32_t from, uint32_t to) {
  // Unsigned subtraction, masked to 24 bits, gives the forward distance across a wrap: from
  // 0xFFFFF0 to 0x000010 it yields 0x20, i.e. 32 counts.
  return static_cast<int64_t>((to - from) & kTimestampMask);
}

}  // namespace

// Codes 0, 2 and 3 are mapped explicitly; every other code, 1 included, gives 360.
int SpanDegrees(uint8_t span_code) {
  switch (span_code) {
    case 0:
      return 720;
    case 2:
      return 180;
    case 3:
      return 120;
    default:
      return 360;
  }
}

double AngleToMs(double angle, double rpm) {
  // One degree takes 60000 / rpm / 360 ms, so 360 degrees at 600 rpm is 100 ms; a non-positive rpm
  // returns 0 instead of dividing.
  return rpm > 0 ? angle * 60000.0 / rpm / 360.0 : 0.0;
}

// ---- ring

void PickupRing::Append(const uint8_t* bytes, int count, uint8_t span_code) {
  spanCode_ = span_code;
  // Starting a record discards whatever the previous record left unprocessed, so Analyse only sees
  // the latest record.
  read_ = write_;
  // Trailing bytes that do not make a full word are ignored.
  for (int i = 0; i + 4 <= count; i += 4) {
    words_[write_] = static_cast<uint32_t>(bytes[i]) | static_cast<uint32_t>(bytes[i + 1]) << 8 |
                     static_cast<uint32_t>(bytes[i + 2]) << 16 |
                     static_cast<uint32_t>(bytes[i + 3]) << 24;
    write_ = (write_ + 1) % kPickupRingWords;
    // When writing catches up with reading, the oldest word is pushed out, so at most
    // kPickupRingWords - 1 words are ever unprocessed.
    if (write_ == read_) read_ = (read_ + 1) % kPickupRingWords;
  }
}

// ---- analysis

bool CMonPickup::Analyse(PickupRing& ring) {
  const int n = ring.Unprocessed();
  if (n < 2) return false;
  const int base = ring.ReadIndex();

  // First pass: where the counter changes, and when (counts since the first word).
  int changeAt[4] = {};
  int64_t changeTime[4] = {};
  int changes = 0;
  int64_t t = 0;
  uint32_t prev = ring.At(base);
  // Stops at the fourth change; t adds wrap-corrected counts, so it never goes backwards.
  for (int k = 1; k < n && changes < 4; ++k) {
    const uint32_t w = ring.At(base + k);
    t += Elapsed(Timestamp(prev), Timestamp(w));
    if (StepOf(w) != StepOf(prev)) {
      changeAt[changes] = k;
      changeTime[changes] = t;
      ++changes;
    }
    prev = w;
  }
  // Four changes bound three whole steps; with fewer the words stay unprocessed.
  if (changes < 4) return false;

  const int64_t duration[4] = {0, changeTime[1] - changeTime[0], changeTime[2] - changeTime[1],
                               changeTime[3] - changeTime[2]};
  if (duration[1] <= 0 || duration[2] <= 0 || duration[3] <= 0) {
    ring.MarkProcessed();  // a capture without time in it shows nothing
    return false;
  }

  span_ = SpanDegrees(ring.SpanCode());
  // With span 360 the shown range is -180..540, half a step either side of the middle step's
  // 0..span.
  rangeStart_ = -span_ / 2;
  rangeEnd_ = span_ + span_ / 2;
  // Rpm comes from the middle step alone: span 360 and duration[2] = 250000 counts (0.1 s) give 60
  // / 0.1 * 360 / 360 = 600 rpm.
  rpm_ = 60.0 / (static_cast<double>(duration[2]) * kCountSeconds) * span_ / 360.0;

  // Second pass: every word of the three whole steps onto the angle axis.
  eventCount_ = 0;
  int step = 1;
  t = changeTime[0];
  prev = ring.At(base + changeAt[0]);
  // Two slots stay free for the marks appended after the loop.
  for (int k = changeAt[0]; k < changeAt[3] && eventCount_ < kMaxPickupEvents - 2; ++k) {
    const uint32_t w = ring.At(base + k);
    if (k > changeAt[0]) t += Elapsed(Timestamp(prev), Timestamp(w));
    prev = w;
    // step is the step word k lies in, 1..3; it advances at each change index so duration[step] is
    // that step's length.
    if (step < 3 && k == changeAt[step]) ++step;
    const double within =
        static_cast<double>(t - changeTime[step - 1]) / static_cast<double>(duration[step]);
    // Step 1 maps onto -span..0, step 2 onto 0..span, step 3 onto span..2·span; halfway through
    // step 2 at span 360 gives 180.
    const double angle = within * span_ + (step - 2) * span_;
    // When the list cannot take every word, the ones left of the shown range go first.
    if (angle < rangeStart_ && changeAt[3] - k > kMaxPickupEvents - 2 - eventCount_) continue;
    // The flags are the word's top byte, so step, pick-up levels and ignition bits keep their bit
    // positions.
    events_[eventCount_++] = {angle, w >> 24};
  }
  // Marks go last, so CaptureEventCount finds the capture's end at the first mark.
  events_[eventCount_++] = {0.0, kFlagMarkZero};
  events_[eventCount_++] = {static_cast<double>(span_), kFlagMarkSpan};

  ring.MarkProcessed();
  // Dimensions are re-snapped only once the new events are in place.
  FollowDimensions();
  redraw = true;
  return true;
}

void CMonPickup::MonitorTick(bool window_asks_redraw) {
  // A mode change switches the axis between angles and times, so events and dimensions are dropped
  // rather than reinterpreted.
  if (synchronized_ != modeSeen_) {
    modeSeen_ = synchronized_;
    ClearEvents();
    ClearDimensions();
    redraw = true;
  }
  if (window_asks_redraw) redraw = true;
}

// ---- events

bool CMonPickup::LevelChange(int i, uint32_t bit) const {
  // The first event and any event next to a mark have no earlier capture level to compare with, so
  // they never count as a change.
  if (i <= 0 || IsMark(i) || IsMark(i - 1)) return false;
  return ((events_[i].flags ^ events_[i - 1].flags) & bit) != 0;
}

int CMonPickup::CaptureEventCount() const {
  for (int i = 0; i < eventCount_; ++i)
    if (IsMark(i)) return i;
  return eventCount_;
}

bool CMonPickup::InSet(int i, SnapSet set) const {
  switch (set) {
    case SnapSet::IgnitionsAndMarks:
      return IsIgnition(i) || IsMark(i);
    case SnapSet::Pickup1:
      return IsPickup1Change(i);
    case SnapSet::EitherPickup:
      return IsPickup1Change(i) || IsPickup2Change(i);
    case SnapSet::Pickup2:
      return IsPickup2Change(i);
    case SnapSet::Marks:
      return IsMark(i);
    case SnapSet::Any:
      return IsPickup1Change(i) || IsPickup2Change(i) || IsIgnition(i) || IsMark(i);
  }
  return false;
}

SnapSet CMonPickup::StartSetForRow(int y) const {
  // Rows below 160 snap to ignitions and marks, below 250 to pick-up 1, below 300 to either
  // pick-up, below 420 to pick-up 2, the rest to marks.
  if (y < 160) return SnapSet::IgnitionsAndMarks;
  if (y < 250) return SnapSet::Pickup1;
  if (y < 300) return SnapSet::EitherPickup;
  // In this band, a capture with any pick-up 2 change accepts either pick-up; otherwise only
  // pick-up 2 changes are asked for.
  if (y < 420) {
    for (int i = 0; i < eventCount_; ++i)
      if (IsPickup2Change(i)) return SnapSet::EitherPickup;
    return SnapSet::Pickup2;
  }
  return SnapSet::Marks;
}

int CMonPickup::Nearest(double angle, SnapSet set) const {
  int best = -1;
  for (int i = 0; i < eventCount_; ++i) {
    if (!InSet(i, set)) continue;
    // The strict comparison keeps the earlier index when two events are equally far.
    if (best < 0 || std::fabs(events_[i].angle - angle) < std::fabs(events_[best].angle - angle))
      best = i;
  }
  return best;
}

int CMonPickup::NearestOfType(double angle, uint32_t type) const {
  int best = -1;
  for (int i = 0; i < eventCount_; ++i) {
    // Types compare flag bits 2..9: both pick-up levels, the four ignition bits and the two marks,
    // but not the step counter.
    if ((events_[i].flags & kDimensionTypeMask) != type || !InSet(i, SnapSet::Any)) continue;
    if (best < 0 || std::fabs(events_[i].angle - angle) < std::fabs(events_[best].angle - angle))
      best = i;
  }
  return best;
}

int CMonPickup::CaptureRows(CaptureRow* out, int max) const {
  static constexpr const char* kIgnition[4] = {"ignition 1", "ignition 2", "ignition 3",
                                               "ignition 4"};
  int n = 0;
  auto put = [&](double ms, const char* channel, int level) {
    // Rows past max are dropped silently, so the returned count never exceeds max.
    if (n < max) out[n++] = {ms, channel, level};
  };
  const int capture = CaptureEventCount();
  for (int i = 0; i < capture; ++i) {
    const PickupEvent& e = events_[i];
    const double ms = AngleToMs(e.angle, rpm_);
    // Event 0 writes both pick-ups' starting levels; after that a pick-up appears only where its
    // level changes.
    if (i == 0 || IsPickup1Change(i)) put(ms, "pickup 1", e.flags & kFlagPickup1 ? 1 : 0);
    if (i == 0 || IsPickup2Change(i)) put(ms, "pickup 2", e.flags & kFlagPickup2 ? 1 : 0);
    for (int ch = 0; ch < 4; ++ch)
      if (e.flags & (0x10u << ch)) put(ms, kIgnition[ch], 1);
  }
  return n;
}

// ---- dimensions

bool CMonPickup::MakeDimension(double press_angle, int press_y, double angle, int y,
                               Dimension* out) const {
  const int s = Nearest(press_angle, StartSetForRow(press_y));
  int e = Nearest(angle, SnapSet::Any);
  if (s < 0 || e < 0) return false;
  const double sa = events_[s].angle;
  // Without this, a drag ending near the start would snap both ends to one event and give a
  // zero-length dimension.
  if (events_[e].angle == sa) {
    // The end looks again on the side the mouse went to.
    e = -1;
    for (int i = 0; i < eventCount_; ++i) {
      const double a = events_[i].angle;
      // Only events strictly on the same side of the start as the current position qualify.
      if (!InSet(i, SnapSet::Any) || a == sa || (angle > sa) != (a > sa)) continue;
      if (e < 0 || std::fabs(a - angle) < std::fabs(events_[e].angle - angle)) e = i;
    }
    if (e < 0) return false;
  }
  // Ends are ordered so start <= end whichever way the drag went.
  const int lo = events_[s].angle <= events_[e].angle ? s : e;
  const int hi = lo == s ? e : s;
  *out = {events_[lo].angle, events_[hi].angle, y, events_[lo].flags & kDimensionTypeMask,
          events_[hi].flags & kDimensionTypeMask};
  return true;
}

bool CMonPickup::AddDimension(const Dimension& d) {
  if (dimensionCount_ >= kMaxDimensions) return false;
  dimensions_[dimensionCount_++] = d;
  return true;
}

void CMonPickup::RemoveDimension(int i) {
  if (i < 0 || i >= dimensionCount_) return;
  // Shifting down keeps the remaining dimensions in their order.
  for (int k = i + 1; k < dimensionCount_; ++k) dimensions_[k - 1] = dimensions_[k];
  --dimensionCount_;
}

void CMonPickup::FollowDimensions() {
  for (int k = 0; k < dimensionCount_; ++k) {
    Dimension& d = dimensions_[k];
    const int s = NearestOfType(d.start, d.startType);
    const int e = NearestOfType(d.end, d.endType);
    // An end whose type no longer occurs keeps its old angle.
    if (s >= 0) d.start = events_[s].angle;
    if (e >= 0) d.end = events_[e].angle;
  }
}

}  // namespace ravset::monitor
