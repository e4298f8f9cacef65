// The log viewer's geometry and hit counts, without pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "monitor/model/LogPlot.h"

namespace ravset::monitor {
namespace {

// Five columns over 0..100 are 20 ms each. Column 0 takes t=0 and 10 (values 5 and 1), so its min
// is 1 and its max is 5. Column 2 takes the NaN at 40 and the 3 at 50, and the NaN neither widens
// nor fills it.
TEST(LogPlot, ColumnsKeepTheExtremesOfTheirSamples) {
  const std::vector<int64_t> t = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  const std::vector<float> v = {5, 1, 9, 2, NAN, 3, 3, 8, 0, 4};
  std::vector<Column> cols(5);
  ReduceColumns(t, v, {0, 100}, cols);
  const struct { float min, max; } want[] = {{1, 5}, {2, 9}, {3, 3}, {3, 8}, {0, 4}};
  for (size_t c = 0; c < cols.size(); ++c) {
    ASSERT_TRUE(cols[c].any) << c;
    EXPECT_EQ(cols[c].min, want[c].min) << c;
    EXPECT_EQ(cols[c].max, want[c].max) << c;
  }
  // A view inside the samples: a column holding only a gap stays empty, samples outside the
  // view count nowhere.
  ReduceColumns(t, v, {35, 85}, cols);
  // Over 35..85 each column is 10 ms wide. 35..45 holds only the NaN, and columns 1 to 4 take 3,
  // 3, 8 and 0 from t=50 to t=80, which makes four filled columns.
  EXPECT_FALSE(cols[0].any) << "35..45 holds only the gap at 40";
  EXPECT_EQ(cols[2].max, 3);
  EXPECT_EQ(cols[4].min, 0) << "80 is the last sample inside";
  int filled = 0;
  for (const Column& c : cols) filled += c.any;
  EXPECT_EQ(filled, 4);
}

TEST(LogPlot, ZoomKeepsThePointUnderTheMouseAndStaysInside) {
  const TimeView all{0, 60'000};
  // Halving the 60 s view around 15 s keeps that point at a quarter of the span, so the new view
  // runs from 7.5 s to 37.5 s.
  const TimeView in = ZoomView(all, 15'000, 0.5, 60'000);
  EXPECT_DOUBLE_EQ(in.Span(), 30'000);
  EXPECT_DOUBLE_EQ((15'000 - in.t0) / in.Span(), 0.25);
  // Widening by ten would give 300 s, which the clamp to the 60 s record cuts back to the whole
  // record.
  const TimeView out = ZoomView(in, 50'000, 10, 60'000);
  EXPECT_DOUBLE_EQ(out.t0, 0);
  EXPECT_DOUBLE_EQ(out.t1, 60'000);
  EXPECT_DOUBLE_EQ(ZoomView(all, 0, 1e-9, 60'000).Span(), 100) << "never narrower than 100 ms";
  const TimeView panned = PanView(in, 1e9, 60'000);
  EXPECT_DOUBLE_EQ(panned.t1, 60'000);
  EXPECT_DOUBLE_EQ(panned.Span(), 30'000);
  EXPECT_DOUBLE_EQ(TimeOfX(in, XOfTime(in, 12'345, 40, 800), 40, 800), 12'345);
}

// Strips share the height with gaps between them; the traces keep clear of the title row.
TEST(LogPlot, StripsAndTheirTraceBands) {
  // Three strips in 320 px starting at 10, with 10 px gaps, are 100 px each, so the second runs
  // from 10+100+10 = 120 to 220.
  const Band second = StripBand(1, 3, 10, 320, 10);
  EXPECT_DOUBLE_EQ(second.top, 120);
  EXPECT_DOUBLE_EQ(second.bottom, 220);
  const Band traces = TraceBand(second, 22);
  EXPECT_DOUBLE_EQ(traces.top, 142) << "below the title";
  EXPECT_DOUBLE_EQ(traces.bottom, 220);
  EXPECT_DOUBLE_EQ(TraceBand({0, 30}, 22).top, 15) << "a short strip keeps half for its traces";
}

TEST(LogPlot, TicksStepByOneTwoFive) {
  double ticks[16];
  const struct {
    Range r;
    int max;
    std::vector<double> want;
  } cases[] = {
      {{0, 10'000}, 5, {0, 2000, 4000, 6000, 8000, 10'000}},
      {{11.3, 14.9}, 4, {12, 13, 14}},
      {{-7, 42}, 5, {0, 10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    // Steps are 1, 2 or 5 times a power of ten, and only ticks inside the range come back:
    // 11.3..14.9 gives 12, 13 and 14, and -7..42 starts at 0.
    const int n = NiceTicks(c.r, c.max, ticks);
    EXPECT_EQ(std::vector<double>(ticks, ticks + n), c.want);
  }
  const Range r = NiceRange(11.3, 14.9);
  EXPECT_LE(r.lo, 11.3);
  EXPECT_GE(r.hi, 14.9);
  EXPECT_LT(NiceRange(5, 5).lo, NiceRange(5, 5).hi) << "a flat series still gets a range";
}

TEST(LogPlot, HitsCountInTheNearestCell) {
  const int rpm[] = {1000, 3000, 6000};
  const int load[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  LogSeries s;
  const struct {
    float rpm, load;
  } samples[] = {{1000, 0}, {1900, 4}, {2100, 6}, {9000, 95}, {0, 50}, {4600, 44}};
  for (const auto& x : samples) {
    s.timeMs.push_back(0);
    s.values[SerRpm].push_back(x.rpm);
    s.values[SerLoad].push_back(x.load);
  }
  // Each sample counts at the nearest axis point. 1900 rpm is below the 2000 midpoint, so it joins
  // 1000. Load 6 rounds to 10. 9000 rpm at load 95 lands in the last column and row.
  const HitGrid g = CountHits(rpm, load, s);
  EXPECT_EQ(g.rows, 10);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.At(0, 0), 2) << "1000 and 1900 rpm at load 0..4";
  EXPECT_EQ(g.At(1, 1), 1);
  EXPECT_EQ(g.At(9, 2), 1);
  EXPECT_EQ(g.At(4, 2), 1) << "4600 rpm is past the midpoint 4500";
  EXPECT_EQ(g.total, 5) << "the stopped engine is not counted";
  EXPECT_EQ(g.max, 2);
  // Without a load axis the map has one row.
  const HitGrid flat = CountHits(rpm, {}, s);
  EXPECT_EQ(flat.rows, 1);
  EXPECT_EQ(flat.At(0, 2), 2);
  EXPECT_EQ(flat.total, 5);
}

}  // namespace
}  // namespace ravset::monitor
