/*
 * Turns a recording's live records into parallel per-series sample vectors, then supplies the pure
 * geometry the log plot draws from: time-to-pixel mapping, zoom and pan clamped to the recording,
 * strip and trace bands, per-column min/max reduction, 1-2-5 axis ticks and hit counts per map
 * cell. ExtractSeries runs first, and its timeMs vector is what ReduceColumns and SampleAt
 * binary-search, so they rely on it being ascending. LastSettings reads the file on its own.
 */
#include "monitor/model/LogPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/LiveLayout.h"

namespace ravset::monitor {

using namespace settings;

LogSeries ExtractSeries(const LogFile& file) {
  LogSeries s;
  int live = 0;
  // A first pass counts the live records so that each vector is reserved once before the second
  // pass fills it.
  for (int i = 0; i < file.Count(); ++i) live += file.Record(i).type == RecLive;
  s.timeMs.reserve(static_cast<size_t>(live));
  s.record.reserve(static_cast<size_t>(live));
  for (auto& v : s.values) v.reserve(static_cast<size_t>(live));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < file.Count(); ++i) {
    const LogRecord r = file.Record(i);
    if (r.type != RecLive) continue;
    const uint8_t* b = r.payload.data();
    // Little-endian 16-bit word k of the payload at bytes 2k and 2k+1: bytes 0x10, 0x27 give
    // 0x2710 = 10000.
    auto w = [&](int k) { return static_cast<float>(b[2 * k] | b[2 * k + 1] << 8); };
    // A raw byte of 0 becomes NaN so the plot leaves a gap; any other value is shifted down by
    // 100, so raw 115 gives 15 and raw 90 gives -10.
    auto adv = [&](int at) { return b[at] == 0 ? nan : static_cast<float>(b[at] - 100); };
    s.timeMs.push_back(r.timeMs);
    // Keeps the file index of each sample so a plotted point can be tied back to its record.
    s.record.push_back(i);
    s.values[SerRpm].push_back(w(MonwRpm));
    s.values[SerAdvance1].push_back(adv(MonbAdvance1));
    s.values[SerAdvance2].push_back(adv(MonbAdvance2));
    s.values[SerLoad].push_back(w(MonwLoad));
    // The supply word is divided by 1000, so 13800 plots as 13.8.
    s.values[SerSupply].push_back(w(MonwSupply) / 1000.0f);
    // Each output lane takes bit o of the output-state byte: 0b0101 sets outputs 1 and 3 to 1 and
    // outputs 2 and 4 to 0.
    for (int o = 0; o < 4; ++o)
      s.values[SerOut1 + o].push_back(static_cast<float>(b[MonbOutputStates] >> o & 1));
    s.values[SerServoActual].push_back(w(MonwServoActual));
    s.values[SerServoDesired].push_back(w(MonwServoDesired));
  }
  return s;
}

const std::array<Strip, kStripCount>& Strips() {
  // Built once on first call; each series list is padded with -1 after its last series.
  static const std::array<Strip, kStripCount> kStrips{{
      {"###Engine speed [rpm]##Drehzahl [U/min]##Otáčky [ot/min]", {SerRpm, -1, -1, -1}, false},
      {"###Advance [°]##Vorzündung [°]##Předstih [°]", {SerAdvance1, SerAdvance2, -1, -1}, false},
      {"###Load [%/kPa]##Last [%/kPa]##Zatížení [%/kPa]", {SerLoad, -1, -1, -1}, false},
      {"###Supply [V]##Versorgung [V]##Napájení [V]", {SerSupply, -1, -1, -1}, false},
      {"###Outputs 1-4##Ausgänge 1-4##Výstupy 1-4", {SerOut1, SerOut2, SerOut3, SerOut4}, true},
      {"###Servo [mV]##Servo [mV]##Servo [mV]", {SerServoActual, SerServoDesired, -1, -1}, false},
  }};
  return kStrips;
}

double XOfTime(const TimeView& v, double t, double left, double width) {
  // The span is floored at 1e-9 to avoid dividing by zero on a collapsed view. With t0 = 1000,
  // span 2000, left 50 and width 400, t = 2000 maps to 50 + 1000 * 400 / 2000 = 250.
  return left + (t - v.t0) * width / std::max(v.Span(), 1e-9);
}

double TimeOfX(const TimeView& v, double x, double left, double width) {
  // Inverse of XOfTime; the width floor guards a zero-width plot.
  return v.t0 + (x - left) * v.Span() / std::max(width, 1e-9);
}

namespace {
constexpr double kMinSpan = 100;

// The span is clamped to [100, full] first, then t0 to [0, full - span], so the view stays inside
// the recording. With end 5000, t0 4800 and span 500, t0 becomes 4500, giving [4500, 5000].
TimeView Fit(double t0, double span, double end) {
  const double full = std::max(end, kMinSpan);
  span = std::clamp(span, kMinSpan, full);
  t0 = std::clamp(t0, 0.0, full - span);
  return {t0, t0 + span};
}
}  // namespace

TimeView ZoomView(const TimeView& v, double centre, double factor, double end) {
  const double span = v.Span() * factor;
  // share is the centre's fraction across the old view, and the new t0 puts the centre at that
  // same fraction. For [0, 1000], centre 250 and factor 0.5: span 500, share 0.25, t0 = 125,
  // giving [125, 625]. A zero span falls back to the middle.
  const double share = v.Span() > 0 ? (centre - v.t0) / v.Span() : 0.5;
  return Fit(centre - share * span, span, end);
}

TimeView PanView(const TimeView& v, double dt, double end) {
  return Fit(v.t0 + dt, v.Span(), end);
}

Band StripBand(int i, int n, double top, double height, double gap) {
  // The strips share what is left after the n - 1 gaps: height 600, gap 10 and n 6 give (600 - 50)
  // / 6 ≈ 91.7 each.
  const double h = (height - gap * (n - 1)) / n;
  return {top + i * (h + gap), top + i * (h + gap) + h};
}

Band TraceBand(const Band& strip, double titleHeight) {
  const double h = strip.bottom - strip.top;
  // The title offset is clamped to [0, half the strip], so traces always keep at least half of it.
  return {strip.top + std::clamp(titleHeight, 0.0, h / 2), strip.bottom};
}

void ReduceColumns(std::span<const int64_t> timeMs, std::span<const float> values,
                   const TimeView& view, std::span<Column> out) {
  // Every column is reset first, so columns that receive no sample report any = false.
  for (Column& c : out) c = Column{};
  const size_t cols = out.size();
  if (cols == 0 || timeMs.empty()) return;
  // Binary search for the first sample at or after the view start; later samples are walked until
  // t1.
  auto first =
      std::lower_bound(timeMs.begin(), timeMs.end(), static_cast<int64_t>(std::floor(view.t0)));
  const double perCol = static_cast<double>(cols) / std::max(view.Span(), 1e-9);
  for (auto it = first; it != timeMs.end(); ++it) {
    const double t = static_cast<double>(*it);
    if (t > view.t1) break;
    const float v = values[static_cast<size_t>(it - timeMs.begin())];
    if (std::isnan(v)) continue;
    // The min puts a sample exactly at t1 into the last column: 400 columns over [0, 1000] gives
    // index 400, clamped to 399.
    const size_t c = std::min(cols - 1, static_cast<size_t>((t - view.t0) * perCol));
    Column& col = out[c];
    if (!col.any) {
      col = {v, v, true};
    } else {
      col.min = std::min(col.min, v);
      col.max = std::max(col.max, v);
    }
  }
}

Range NiceRange(double lo, double hi) {
  // The negated test also catches NaN bounds and a reversed range, both answered with [0, 1].
  if (!(lo <= hi)) return {0, 1};
  // A flat range is widened by 1 on each side so the ticks have a span to divide.
  if (hi - lo < 1e-9) {
    lo -= 1;
    hi += 1;
  }
  double ticks[16];
  const int n = NiceTicks({lo, hi}, 5, ticks);
  // The step is taken from the first two ticks, and the bounds are floored and ceiled to it. For
  // lo 3 and hi 97: raw 18.8, step 20, so the range is [0, 100].
  const double step = n > 1 ? ticks[1] - ticks[0] : (hi - lo);
  return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

int NiceTicks(const Range& r, int maxTicks, std::span<double> out) {
  const double span = r.hi - r.lo;
  if (!(span > 0) || maxTicks < 1 || out.empty()) return 0;
  const double raw = span / maxTicks;
  // mag is the power of ten at or below raw, so 18.8 gives 10.
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double step = mag * 10;
  // Picks the smallest of 1, 2, 5 or 10 times mag that is at least raw.
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * mag >= raw) {
      step = m * mag;
      break;
    }
  }
  int n = 0;
  // The 1e-9 tolerances keep bounds that lie exactly on a multiple from being lost to rounding;
  // the loop also stops when out is full.
  for (double t = std::ceil(r.lo / step - 1e-9) * step;
       t <= r.hi + step * 1e-9 && n < static_cast<int>(out.size()); t += step)
    out[static_cast<size_t>(n++)] = std::abs(t) < step * 1e-9 ? 0.0 : t;
  return n;
}

int SampleAt(const LogSeries& s, double t) {
  const auto it =
      std::upper_bound(s.timeMs.begin(), s.timeMs.end(), static_cast<int64_t>(std::floor(t)));
  // upper_bound finds the first sample after floor(t), and the one before it is the last at or
  // before t. For times 0, 100, 200 and t = 150 the result is 1; a t before the first sample, or
  // an empty series, gives 0.
  return it == s.timeMs.begin() ? 0 : static_cast<int>(it - s.timeMs.begin()) - 1;
}

namespace {
// The first point whose midpoint to the next lies above v, else the last (as the editor's live
// cell).
int Nearest(const int* axis, int count, double v) {
  // With axis 1000, 2000, 3000 and v = 1600, the first midpoint 1500 is not above v but 2500 is,
  // so point 1 is chosen.
  for (int i = 0; i + 1 < count; ++i)
    if ((static_cast<double>(axis[i]) + axis[i + 1]) / 2.0 > v) return i;
  return count - 1;
}
}  // namespace

void CellOf(const HitGrid& g, double rpm, double load, int& row, int& col) {
  col = Nearest(g.rpm.data(), g.cols, rpm);
  // A map with one row always uses row 0 whatever the load.
  row = g.rows > 1 ? Nearest(g.load.data(), g.rows, load) : 0;
}

HitGrid CountHits(std::span<const int> rpmAxis, std::span<const int> loadAxis,
                  const LogSeries& series) {
  HitGrid g;
  // Counts are clamped to [1, map size], so an empty axis still yields one column or row.
  g.cols = std::clamp<int>(static_cast<int>(rpmAxis.size()), 1, kMapCols);
  g.rows = std::clamp<int>(static_cast<int>(loadAxis.size()), 1, kMapRows);
  // Copies at most the array's size; any points left over in the array stay 0.
  std::copy_n(rpmAxis.begin(), std::min(rpmAxis.size(), g.rpm.size()), g.rpm.begin());
  std::copy_n(loadAxis.begin(), std::min(loadAxis.size(), g.load.size()), g.load.begin());
  for (int i = 0; i < series.Count(); ++i) {
    const float rpm = series.values[SerRpm][static_cast<size_t>(i)];
    // Samples with rpm at or below 0 are skipped.
    if (rpm <= 0) continue;
    int r, c;
    CellOf(g, rpm, series.values[SerLoad][static_cast<size_t>(i)], r, c);
    // Cells are stored row-major with stride kMapCols rather than g.cols, which matches At.
    int& n = g.count[static_cast<size_t>(r * kMapCols + c)];
    ++n;
    ++g.total;
    g.max = std::max(g.max, n);
  }
  return g;
}

SettingsImage LastSettings(const LogFile& file) {
  SettingsImage im;
  // Scanning backwards makes the last settings record win; with none, the default-constructed
  // image is returned.
  for (int i = file.Count() - 1; i >= 0; --i) {
    const LogRecord r = file.Record(i);
    if (r.type == RecSettings) {
      std::copy_n(r.payload.begin(), RS_LEN_EXE, im.bytes().begin());
      break;
    }
  }
  return im;
}

}  // namespace ravset::monitor
