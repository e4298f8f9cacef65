// What the log viewer draws, without pixels: the recorded live values as series over time, the
// strips of the plot, the visible time span with zoom and pan, the per-column reduction that
// keeps drawing cheap for thousands of samples, the axis ticks, and how often the engine ran
// in each cell of an advance map.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "monitor/model/IgnLog.h"
#include "settings/Layout.h"
#include "settings/SettingsImage.h"

namespace ravset::monitor {

enum Series : int {
  SerRpm,
  SerAdvance1,
  SerAdvance2,
  SerLoad,
  SerSupply,  // volts
  SerOut1,    // 0 / 1, outputs 1..4
  SerOut2,
  SerOut3,
  SerOut4,
  SerServoActual,  // mV
  SerServoDesired,
  SeriesCount
};

// The live records of a recording, one sample each. An advance of raw 0 (base) is NaN.
struct LogSeries {
  std::vector<int64_t> timeMs;  // record time
  std::vector<int> record;      // index of the record in the file
  std::array<std::vector<float>, SeriesCount> values;
  int Count() const { return static_cast<int>(timeMs.size()); }
  int64_t EndMs() const { return timeMs.empty() ? 0 : timeMs.back(); }
};
LogSeries ExtractSeries(const LogFile& file);

// One plot strip: the series it shows and its vertical share.
struct Strip {
  const char* title;             // three-language
  std::array<int8_t, 4> series;  // -1 ends
  bool steps;                    // on/off lanes instead of a value axis
};
inline constexpr int kStripCount = 6;
const std::array<Strip, kStripCount>& Strips();

// Visible time span, ms.
struct TimeView {
  double t0 = 0, t1 = 1;
  double Span() const { return t1 - t0; }
};
double XOfTime(const TimeView& v, double t, double left, double width);
double TimeOfX(const TimeView& v, double x, double left, double width);
// Zoom by `factor` (< 1 in) keeping `centre` at its place, pan by `dt`; both stay inside
// [0, end] and never narrower than 100 ms.
TimeView ZoomView(const TimeView& v, double centre, double factor, double end);
TimeView PanView(const TimeView& v, double dt, double end);

// Vertical pixel band [top, bottom) of strip i of n in a plot of `height` with `gap` between.
struct Band {
  double top, bottom;
};
Band StripBand(int i, int n, double top, double height, double gap);
// The part of a strip its traces use: below the title row, which never takes more than half.
Band TraceBand(const Band& strip, double titleHeight);

// Per pixel column the smallest and largest value of the samples that fall into it, and the
// last value before the column (to join columns without samples). Columns without data have
// any = false. O(visible samples).
struct Column {
  float min = 0, max = 0;
  bool any = false;
};
void ReduceColumns(std::span<const int64_t> timeMs, std::span<const float> values,
                   const TimeView& view, std::span<Column> out);

// Value range of a series inside the view, widened to nice bounds; [0, 1] when empty.
struct Range {
  double lo = 0, hi = 1;
};
Range NiceRange(double lo, double hi);
// Tick values from `r` with a 1-2-5 step for about `maxTicks` ticks; returns the count.
int NiceTicks(const Range& r, int maxTicks, std::span<double> out);

// The last sample at or before t (0 when t lies before the first).
int SampleAt(const LogSeries& s, double t);

// How often the engine ran in each cell of an advance map: each live record counts in the
// cell whose RPM and load points lie nearest to its engine speed and load. Records with the
// engine stopped are not counted.
struct HitGrid {
  int rows = 1, cols = 1;
  std::array<int, settings::kMapCols> rpm{};   // axis, rpm
  std::array<int, settings::kMapRows> load{};  // axis, raw
  std::array<int, settings::kMapRows * settings::kMapCols> count{};
  int max = 0;
  int total = 0;
  int At(int r, int c) const { return count[static_cast<size_t>(r * settings::kMapCols + c)]; }
};
// The cell of an engine speed and load (row 0 when the map has one row).
void CellOf(const HitGrid& g, double rpm, double load, int& row, int& col);
// Counted on the axes a map editor shows: `rpm` across (rpm), `load` down (the live load's unit;
// empty or one point: one row). Points beyond the map's size are left out.
HitGrid CountHits(std::span<const int> rpmAxis, std::span<const int> loadAxis,
                  const LogSeries& series);
// The settings of the recording's last settings record (its opening one when it has no other).
settings::SettingsImage LastSettings(const LogFile& file);

}  // namespace ravset::monitor
