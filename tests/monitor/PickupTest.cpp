/*
 * Feeds hand-built capture words into a PickupRing and checks what CMonPickup makes of them: speed
 * and angular span from the span code, events on the angle axis with two marks appended,
 * dimensions snapped to events, and exported rows. A capture is analysed only once enough level
 * changes have arrived, and a new record drops words still unread. PickupFeed collects captures
 * from a CaptureBox into its ring on its ticks, and on every sixteenth tick hands them to the
 * monitor or adjusts its divider.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CaptureBuilder.h"
#include "monitor/model/CMonPickup.h"
#include "monitor/model/MonPicture.h"
#include "monitor/model/PickupFeed.h"

namespace ravset::monitor {
namespace {

using testing::EvenSteps;
using testing::Load;
using testing::Word;

// 75000 counts of 0.4 us make 30 ms, one revolution at 2000 rpm.
constexpr uint32_t k30ms = 75000;  // counts of 0.4 us

struct Fixture {
  std::unique_ptr<PickupRing> ring = std::make_unique<PickupRing>();
  std::unique_ptr<CMonPickup> mon = std::make_unique<CMonPickup>();
};

// The span code picks how many degrees one step covers. With 30 ms steps, 360 degrees give 2000
// rpm, 720 give 4000 and 120 give 2000/3. The shown range runs from half a span before zero to
// half a span past the span, so -180..540 for 360.
TEST(PickupAnalysis, SpeedAndSpanFromTheSpanCode) {
  struct Case {
    uint8_t code;
    int span;
    double rpm;
  } cases[] = {
      {0, 720, 4000.0},     {1, 360, 2000.0}, {2, 180, 1000.0},
      {3, 120, 2000.0 / 3}, {7, 360, 2000.0},  // unknown codes count as 360 degrees
      {255, 360, 2000.0},
  };
  for (const Case& c : cases) {
    Fixture f;
    Load(*f.ring, EvenSteps(1000, k30ms), c.code);
    ASSERT_TRUE(f.mon->Analyse(*f.ring)) << int(c.code);
    EXPECT_EQ(f.mon->Span(), c.span) << int(c.code);
    EXPECT_NEAR(f.mon->Rpm(), c.rpm, 1e-6) << int(c.code);
    EXPECT_EQ(f.mon->RangeStart(), -c.span / 2);
    EXPECT_EQ(f.mon->RangeEnd(), c.span + c.span / 2);
  }
}

// With span 360 each 30 ms step covers 360 degrees, so the words fall on multiples of 90. The two
// marks at 0 and at the span come after the ten words, and the ring ends drained.
TEST(PickupAnalysis, WordsLieOnTheAngleAxisByStep) {
  Fixture f;
  Load(*f.ring, EvenSteps(1000, k30ms), 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  const double want[] = {-360, -270, -90, 0, 90, 270, 360, 450, 540, 630};
  ASSERT_EQ(f.mon->EventCount(), 12);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(f.mon->Event(i).angle, want[i], 1e-6) << i;
  EXPECT_EQ(f.mon->Event(8).flags & kFlagIgnitions, 0x10u);  // channel 1 in bit 4
  EXPECT_EQ(f.mon->Event(10).angle, 0);
  EXPECT_EQ(f.mon->Event(10).flags, kFlagMarkZero);
  EXPECT_EQ(f.mon->Event(11).angle, 360);
  EXPECT_EQ(f.mon->Event(11).flags, kFlagMarkSpan);
  EXPECT_EQ(f.ring->Unprocessed(), 0);
  EXPECT_TRUE(f.mon->redraw);
}

TEST(PickupAnalysis, TimestampsWrapAt24Bits) {
  // The whole step that sets the speed crosses the wrap: 0xFFFFF0 -> 0x000010 is 0x20 counts.
  Fixture f;
  const std::vector<Word> w = {{0xFFFF00, 0}, {0xFFFF80, 1}, {0xFFFFF0, 2},
                               {0x000010, 3}, {0x000030, 0}, {0x000040, 0}};
  Load(*f.ring, w, 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  // (0x000010 - 0xFFFFF0) masked to 24 bits is 0x20, which is 12.8 us for 360 degrees, hence 60 /
  // 12.8e-6 rpm.
  EXPECT_NEAR(f.mon->Rpm(), 60.0 / (0x20 * 4e-7), 1e-6);
  // Counter 3 -> 0 is a change as well: four changes, three steps.
  ASSERT_EQ(f.mon->EventCount(), 3 + 2);
  EXPECT_NEAR(f.mon->Event(2).angle, 360, 1e-9);
}

// A capture with too few changes is left unread, and the previous events, span and redraw flag
// stay as they were.
TEST(PickupAnalysis, FewerThanFourChangesLeaveWordsAndPicture) {
  Fixture f;
  Load(*f.ring, EvenSteps(1000, k30ms), 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  f.mon->redraw = false;
  std::vector<Word> w = EvenSteps(5000, k30ms);
  w.resize(w.size() - 4);  // the last change and the step before it are missing
  Load(*f.ring, w, 0);
  const int waiting = f.ring->Unprocessed();
  EXPECT_FALSE(f.mon->Analyse(*f.ring));
  EXPECT_EQ(f.ring->Unprocessed(), waiting);
  EXPECT_EQ(f.mon->EventCount(), 12);
  EXPECT_EQ(f.mon->Span(), 360);
  EXPECT_FALSE(f.mon->redraw);
}

// Steps of zero time give no speed, so their words are consumed without making any events.
TEST(PickupAnalysis, StepsWithoutTimeAreDropped) {
  Fixture f;
  Load(*f.ring, {{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 0}}, 1);
  EXPECT_FALSE(f.mon->Analyse(*f.ring));
  EXPECT_EQ(f.ring->Unprocessed(), 0);
  EXPECT_EQ(f.mon->EventCount(), 0);
}

// 700 short words between the first steps overflow the event list. Those left of the shown range
// are dropped first, so the last steps' starts and both marks still fit.
TEST(PickupAnalysis, AnOverlongCaptureKeepsRoomForTheMarks) {
  Fixture f;
  std::vector<Word> w = {{0, 0}, {100, 1}};
  for (uint32_t i = 0; i < 700; ++i) w.push_back({200 + i, 1, i % 2 == 0});
  for (uint32_t k = 2; k <= 4; ++k) w.push_back({2000 * k, k});
  Load(*f.ring, w, 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  ASSERT_EQ(f.mon->EventCount(), kMaxPickupEvents);
  // The words left of the shown range went first: the last three steps' starts are kept.
  EXPECT_NEAR(f.mon->Event(kMaxPickupEvents - 3).angle, 360, 1e-9);
  EXPECT_NEAR(f.mon->Event(kMaxPickupEvents - 4).angle, 0, 1e-9);
  EXPECT_EQ(f.mon->Event(kMaxPickupEvents - 2).flags, kFlagMarkZero);
  EXPECT_EQ(f.mon->Event(kMaxPickupEvents - 1).flags, kFlagMarkSpan);
}

// Loading with another span code starts a new record: its two words are all that remain unread,
// and they begin where the first record ended.
TEST(PickupRingTest, ANewRecordDropsUnprocessedWords) {
  auto ring = std::make_unique<PickupRing>();
  Load(*ring, EvenSteps(0, 100), 1);
  const int first = ring->Unprocessed();
  Load(*ring, {{1, 0}, {2, 1}}, 2);
  EXPECT_EQ(ring->Unprocessed(), 2);
  EXPECT_EQ(ring->ReadIndex(), first);
  EXPECT_EQ(ring->SpanCode(), 2);
  const uint8_t odd[6] = {1, 2, 3, 4, 5, 6};  // a trailing part word is not a word
  ring->Append(odd, 6, 1);
  EXPECT_EQ(ring->Unprocessed(), 1);
  // Bytes are read little-endian, in whole words of four.
  EXPECT_EQ(ring->At(ring->ReadIndex()), 0x04030201u);
}

// One slot stays free, so the ring holds kPickupRingWords - 1 words; appending kPickupRingWords +
// 5 words drops the oldest six.
TEST(PickupRingTest, AFullRingLosesItsOldestWord) {
  auto ring = std::make_unique<PickupRing>();
  std::vector<uint8_t> bytes(4 * (kPickupRingWords + 5));
  for (size_t i = 0; i < bytes.size(); i += 4) bytes[i] = static_cast<uint8_t>(i / 4);
  ring->Append(bytes.data(), static_cast<int>(bytes.size()), 1);
  EXPECT_EQ(ring->Unprocessed(), kPickupRingWords - 1);
  EXPECT_EQ(ring->At(ring->ReadIndex()) & 0xFF, 6u);  // words 0..5 are gone
}

// SetSynchronized only records the new mode. The next MonitorTick applies it by clearing events
// and dimensions and asking for a redraw.
TEST(PickupMode, SwitchClearsEventsAndDimensionsAtTheNextTick) {
  Fixture f;
  Load(*f.ring, EvenSteps(1000, k30ms), 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  // A dimension is the start angle, the end angle, the row y, then the start and end event types.
  ASSERT_TRUE(f.mon->AddDimension({0, 90, 150, 0, 4}));
  f.mon->MonitorTick(false);
  EXPECT_EQ(f.mon->EventCount(), 12);  // same mode: nothing happens

  f.mon->redraw = false;
  f.mon->SetSynchronized(false);
  EXPECT_EQ(f.mon->EventCount(), 12);
  f.mon->MonitorTick(false);
  EXPECT_EQ(f.mon->EventCount(), 0);
  EXPECT_EQ(f.mon->DimensionCount(), 0);
  EXPECT_TRUE(f.mon->redraw);
}

// ---- dimensions

class Dimensions : public ::testing::Test {
 protected:
  void SetUp() override {
    Load(*f.ring, EvenSteps(1000, k30ms), 1);
    ASSERT_TRUE(f.mon->Analyse(*f.ring));
  }
  Fixture f;
};

// MakeDimension snaps the pressed angle and the cursor angle to events allowed for the pressed
// row, orders the two ends, and copies the given y.
TEST_F(Dimensions, SnapByThePressedRow) {
  struct Case {
    double press;
    int y;
    double cur;
    double wantStart, wantEnd;
    uint32_t wantStartType, wantEndType;
  } cases[] = {
      // Above row 160: the ignition at 540 or the marks; the end snaps to anything.
      {530, 50, 600, 540, 630, 0x14, 0},
      {20, 50, 100, 0, 90, kFlagMarkZero, 4},
      // Row 200..250: pick-up 1 changes only (the mark at 0 and the ignition are skipped).
      {-10, 220, 300, -90, 270, 0, 0},
      // Dragged to the left: the smaller angle becomes the start.
      {460, 220, 10, 0, 450, kFlagMarkZero, 4},
      // Below row 420: the marks only.
      {300, 500, 100, 90, 360, 4, kFlagMarkSpan},
  };
  for (const Case& c : cases) {
    Dimension d;
    ASSERT_TRUE(f.mon->MakeDimension(c.press, c.y, c.cur, 333, &d)) << c.press;
    EXPECT_EQ(d.start, c.wantStart) << c.press;
    EXPECT_EQ(d.end, c.wantEnd) << c.press;
    EXPECT_EQ(d.startType, c.wantStartType) << c.press;
    EXPECT_EQ(d.endType, c.wantEndType) << c.press;
    EXPECT_EQ(d.y, 333);
  }
}

// When both ends snap to the rise at 90, the end on the mouse's side moves on to the next allowed
// event that way: right to 270, or left to 0.
TEST_F(Dimensions, BothEndsOnOneEventLookAgainOnTheMouseSide) {
  Dimension d;
  ASSERT_TRUE(f.mon->MakeDimension(92, 220, 95, 330, &d));  // both near the rise at 90
  EXPECT_EQ(d.start, 90);
  EXPECT_EQ(d.end, 270);
  ASSERT_TRUE(f.mon->MakeDimension(92, 220, 85, 330, &d));
  EXPECT_EQ(d.start, 0);
  EXPECT_EQ(d.end, 90);
}

// AddDimension refuses entries past kMaxDimensions and leaves the list unchanged; RemoveDimension
// shifts the later entries down by one.
TEST_F(Dimensions, TheEleventhIsDropped) {
  for (int i = 0; i < kMaxDimensions; ++i)
    ASSERT_TRUE(f.mon->AddDimension({0, 90.0 + i, 150 + i, kFlagMarkZero, 4}));
  EXPECT_FALSE(f.mon->AddDimension({0, 500, 999, kFlagMarkZero, 4}));
  ASSERT_EQ(f.mon->DimensionCount(), kMaxDimensions);
  EXPECT_EQ(f.mon->DimensionAt(kMaxDimensions - 1).y, 150 + kMaxDimensions - 1);
  f.mon->RemoveDimension(0);
  EXPECT_EQ(f.mon->DimensionCount(), kMaxDimensions - 1);
  EXPECT_EQ(f.mon->DimensionAt(0).y, 151);  // the later ones move up
}

// Moving the ignition 3 ms earlier in a 30 ms step of 360 degrees shifts it by 36 degrees. The end
// kept on the ignition moves from 540 to 504, while the start stays on its change at 90.
TEST_F(Dimensions, FollowTheEngineToTheNextCapture) {
  ASSERT_TRUE(f.mon->AddDimension({90, 540, 150, 4, 0x14}));
  // The next capture: the ignition comes a little earlier in its step.
  std::vector<Word> w = EvenSteps(9000000, k30ms);
  for (Word& x : w)
    if (x.ign) x.time -= k30ms / 10;
  Load(*f.ring, w, 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  EXPECT_NEAR(f.mon->DimensionAt(0).start, 90, 1e-9);
  EXPECT_NEAR(f.mon->DimensionAt(0).end, 504, 1e-9);
}

TEST(PickupExport, RowsGiveLevelsAtStartThenChangesAndIgnitions) {
  Fixture f;
  Load(*f.ring, EvenSteps(1000, k30ms), 1);
  ASSERT_TRUE(f.mon->Analyse(*f.ring));
  CaptureRow rows[kMaxCaptureRows];
  // Row times come from angles at the capture's speed: at 2000 rpm, 360 degrees take 30 ms. A
  // smaller row limit caps the count.
  const int n = f.mon->CaptureRows(rows, kMaxCaptureRows);
  // Two levels at the start, then three rises, three falls and one ignition.
  ASSERT_EQ(n, 2 + 3 + 3 + 1);
  EXPECT_STREQ(rows[0].channel, "pickup 1");
  EXPECT_STREQ(rows[1].channel, "pickup 2");
  EXPECT_NEAR(rows[0].ms, -30.0, 1e-9);  // -360 degrees at 2000 rpm
  EXPECT_STREQ(rows[2].channel, "pickup 1");
  EXPECT_EQ(rows[2].level, 1);
  EXPECT_STREQ(rows[7].channel, "ignition 1");
  EXPECT_NEAR(rows[7].ms, 45.0, 1e-9);  // 540 degrees
  EXPECT_EQ(f.mon->CaptureRows(rows, 3), 3);
}

// ---- the tick's share

TEST(PickupFeedTest, DamagedCapturesWidenTheDividerAndPauseResetsIt) {
  // Each damaged capture widens the divider mask, from 1 to 3 to 7 and no further here. Only a
  // paused call on a sixteenth tick resets it: tick 15 does nothing, 32 is not paused, and 48
  // resets it to 1.
  auto box = std::make_unique<link::CaptureBox>();
  auto feed = std::make_unique<PickupFeed>(*box);
  auto mon = std::make_unique<CMonPickup>();
  const uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(feed->DividerMask(), 1u);
  for (uint32_t want : {3u, 7u, 7u}) {
    // Arm takes the mode, the byte count, then the XOR and the sum the bytes must match. 0xEE is
    // not their sum of 10, so the capture counts as damaged.
    ASSERT_TRUE(box->Arm(1, 4, 1 ^ 2 ^ 3 ^ 4, 0xEE, 1));  // wrong sum
    for (uint8_t b : bytes) box->Feed(b);
    feed->Tick(1, mon.get(), false);
    EXPECT_EQ(feed->DividerMask(), want);
  }
  feed->Tick(15, mon.get(), true);  // only every 16th tick
  EXPECT_EQ(feed->DividerMask(), 7u);
  feed->Tick(32, mon.get(), false);  // not paused: analysis, the divider stays
  EXPECT_EQ(feed->DividerMask(), 7u);
  feed->Tick(48, mon.get(), true);
  EXPECT_EQ(feed->DividerMask(), 1u);
}

TEST(PickupFeedTest, ALiveBlockAnnouncingAStreamArmsTheCapture) {
  auto box = std::make_unique<link::CaptureBox>();
  PickupFeed feed(*box);
  uint8_t live[151] = {};
  // TakeLive reads the mode at byte 128, the count in word 49, the XOR and sum at bytes 129 and
  // 130, and the span code at 131. It arms only for a non-zero mode, a count that fits, and a box
  // not already armed.
  EXPECT_FALSE(feed.TakeLive(live));  // mode 0: no stream
  EXPECT_FALSE(feed.TakeLive(nullptr));
  live[128] = 2;
  live[98] = 0x98;  // word 49: 15000 bytes, more than a capture holds
  live[99] = 0x3A;
  EXPECT_FALSE(feed.TakeLive(live));
  live[98] = 8;
  live[99] = 0;
  live[129] = 1 ^ 2 ^ 3 ^ 4 ^ 5 ^ 6 ^ 7 ^ 8;
  live[130] = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8;
  live[131] = 3;
  ASSERT_TRUE(feed.TakeLive(live));
  EXPECT_TRUE(box->Armed());
  EXPECT_FALSE(feed.TakeLive(live));  // one at a time
  for (uint8_t b = 1; b <= 8; ++b) box->Feed(b);
  auto record = std::make_unique<link::PickupRecord>();
  ASSERT_TRUE(box->Take(*record));
  EXPECT_EQ(record->Mode, 2);
  EXPECT_EQ(record->Count, 8);
  EXPECT_EQ(record->SpanCode, 3);
}

TEST(PickupFeedTest, CapturesReachTheRingAndSetTheMode) {
  auto box = std::make_unique<link::CaptureBox>();
  auto feed = std::make_unique<PickupFeed>(*box);
  auto mon = std::make_unique<CMonPickup>();
  const std::vector<uint8_t> b = testing::Bytes(EvenSteps(1000, k30ms));
  uint8_t x = 0, s = 0;
  for (uint8_t v : b) {
    x ^= v;
    s = static_cast<uint8_t>(s + v);
  }
  // The XOR and the byte sum computed over the words let the capture pass its check.
  ASSERT_TRUE(box->Arm(2, static_cast<uint16_t>(b.size()), x, s, 0));
  for (uint8_t v : b) box->Feed(v);
  feed->Tick(1, nullptr, false);  // collected before the monitor exists
  EXPECT_EQ(feed->Ring().Unprocessed(), static_cast<int>(b.size() / 4));
  EXPECT_FALSE(feed->Synchronized());
  // The sixteenth tick hands the ring to the monitor. Span code 0 gives 720 degrees and so 4000
  // rpm for the 30 ms steps, and the mode-2 capture leaves the monitor unsynchronized.
  feed->Tick(16, mon.get(), false);
  EXPECT_FALSE(mon->Synchronized());
  EXPECT_EQ(mon->Span(), 720);
  EXPECT_NEAR(mon->Rpm(), 4000, 1e-6);
}

}  // namespace
}  // namespace ravset::monitor
