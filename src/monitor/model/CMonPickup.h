// The pick-up monitor's model: the ring of capture words the tick fills, the edge analysis
// that turns them into events on an angle axis, and the dimensions the user draws between
// events. Fixed arrays only: nothing is allocated per capture or per picture.
#pragma once

#include <cstdint>

namespace ravset::monitor {

inline constexpr int kPickupRingWords = 10000;
inline constexpr int kMaxPickupEvents = 600;  // the two marks included
inline constexpr int kMaxDimensions = 10;

// Event flags: the capture word's bits 24..31 as bits 0..7, then the two marks.
inline constexpr uint32_t kFlagStep = 0x03;
inline constexpr uint32_t kFlagPickup1 = 0x04;
inline constexpr uint32_t kFlagPickup2 = 0x08;
inline constexpr uint32_t kFlagIgnitions = 0xF0;  // channel 1..4 in bits 4..7
inline constexpr uint32_t kFlagMarkZero = 256;
inline constexpr uint32_t kFlagMarkSpan = 512;
inline constexpr uint32_t kFlagMarks = kFlagMarkZero | kFlagMarkSpan;
// What a dimension end remembers of its event, to find it again in the next capture.
inline constexpr uint32_t kDimensionTypeMask = 0x3FC;

// Degrees of crank angle per counter step.
int SpanDegrees(uint8_t span_code);

// A time on the angle axis of an unsynchronized capture, in ms.
double AngleToMs(double angle, double rpm);

// Capture words as the main window collects them.
class PickupRing {
 public:
  // A new record: unprocessed older words are dropped, then `count` / 4 little-endian words
  // of `bytes` are appended; when the ring is full the oldest word is lost.
  void Append(const uint8_t* bytes, int count, uint8_t span_code);
  int ReadIndex() const { return read_; }
  int WriteIndex() const { return write_; }
  int Unprocessed() const { return (write_ - read_ + kPickupRingWords) % kPickupRingWords; }
  uint32_t At(int index) const { return words_[index % kPickupRingWords]; }
  uint8_t SpanCode() const { return spanCode_; }
  void MarkProcessed() { read_ = write_; }

 private:
  uint32_t words_[kPickupRingWords] = {};
  int read_ = 0;
  int write_ = 0;
  uint8_t spanCode_ = 1;
};

struct PickupEvent {
  double angle = 0;  // degrees; for an unsynchronized capture a time on the same axis
  uint32_t flags = 0;
};

struct Dimension {
  double start = 0, end = 0;  // angles
  int y = 0;                  // row of the dimension line
  uint32_t startType = 0, endType = 0;
};

// Which events a dimension may start at, chosen by the row the user pressed.
enum class SnapSet { IgnitionsAndMarks, Pickup1, EitherPickup, Pickup2, Marks, Any };

// One row of the capture's export: a pick-up level (after a change, and both at the start) or
// an ignition, at a time relative to angle 0.
struct CaptureRow {
  double ms;
  const char* channel;  // "pickup 1", "pickup 2", "ignition 1".."ignition 4"
  int level;
};
inline constexpr int kMaxCaptureRows = kMaxPickupEvents * 6;

class CMonPickup {
 public:
  // The unprocessed ring words into events. False (and the words stay) with fewer than four
  // counter changes; a capture whose steps take no time is dropped. When one capture holds
  // more events than fit, those left of the shown range are left out first, then the last.
  bool Analyse(PickupRing& ring);

  // The capture's mode: 1 synchronized (angles), 2 not (times).
  void SetSynchronized(bool on) { synchronized_ = on; }
  bool Synchronized() const { return synchronized_; }
  // Per tick: a changed synchronized flag clears events and dimensions.
  void MonitorTick(bool window_asks_redraw);

  bool redraw = false;
  double Rpm() const { return rpm_; }
  int Span() const { return span_; }
  double RangeStart() const { return rangeStart_; }
  double RangeEnd() const { return rangeEnd_; }

  int EventCount() const { return eventCount_; }
  const PickupEvent& Event(int i) const { return events_[i]; }
  bool IsMark(int i) const { return (events_[i].flags & kFlagMarks) != 0; }
  bool IsIgnition(int i) const { return !IsMark(i) && (events_[i].flags & kFlagIgnitions) != 0; }
  bool IsPickup1Change(int i) const { return LevelChange(i, kFlagPickup1); }
  bool IsPickup2Change(int i) const { return LevelChange(i, kFlagPickup2); }
  bool InSet(int i, SnapSet set) const;
  // The events a dimension pressed at row y may start at.
  SnapSet StartSetForRow(int y) const;
  // Events before the first mark: the capture itself.
  int CaptureEventCount() const;
  // Nearest event of a set (or of one dimension type) to an angle; -1 when none.
  int Nearest(double angle, SnapSet set) const;
  int NearestOfType(double angle, uint32_t type) const;

  // The rows of the shown capture; returns their count (at most `max`).
  int CaptureRows(CaptureRow* out, int max) const;

  // A dimension from a press (angle, row) to the current position; false when nothing snaps.
  bool MakeDimension(double press_angle, int press_y, double angle, int y, Dimension* out) const;
  // Keeps it unless ten exist already.
  bool AddDimension(const Dimension& d);
  void RemoveDimension(int i);
  void ClearDimensions() { dimensionCount_ = 0; }
  int DimensionCount() const { return dimensionCount_; }
  const Dimension& DimensionAt(int i) const { return dimensions_[i]; }
  // Each end moves to the nearest event of its type, so dimensions follow the engine.
  void FollowDimensions();

 private:
  bool LevelChange(int i, uint32_t bit) const;
  void ClearEvents() { eventCount_ = 0; }

  double rpm_ = 0;
  int span_ = 360;
  double rangeStart_ = -180, rangeEnd_ = 540;
  bool synchronized_ = true;
  bool modeSeen_ = true;
  PickupEvent events_[kMaxPickupEvents];
  int eventCount_ = 0;
  Dimension dimensions_[kMaxDimensions];
  int dimensionCount_ = 0;
};

}  // namespace ravset::monitor
