// A ride recorded from the simulated unit through the real link plays back the same values.
#include <gtest/gtest.h>

#include <set>

#include "PlayerFixture.h"
#include "VirtualBench.h"

namespace ravset::monitor::testing {
namespace {

TEST(SimRecording, PlaybackShowsTheRecordedValuesRecordByRecord) {
  link::testing::VirtualBench bench;
  sim::SimConfig unit;
  unit.seed = 9;
  bench.AddUnit("/dev/ttyUSB0", unit);
  // Recording starts only after the view has seen "Checking: OK", so the image and unit copy
  // handed to the host below are taken from a unit that has passed its check.
  ASSERT_TRUE(bench.TickUntil([&] { return bench.view.Saw("Checking: OK"); }));

  TempDir dir;
  FakeHost host;
  host.image = bench.image;
  host.copy = bench.seq().UnitCopy();
  host.copyValid = bench.seq().UnitCopyValid();
  HandClock clock;
  Player recorder(host, clock, IdentText("2026_12_12"));
  const std::string path = dir.File("ride.ignlog");
  ASSERT_TRUE(recorder.StartRecording(path));
  std::vector<std::string> shown;
  // Counting starts from the blocks already seen, so only blocks that arrive after recording
  // starts are recorded and expected on playback.
  int seen = bench.view.live_blocks;
  ASSERT_TRUE(bench.TickUntil(
      [&] {
        // A tick without a new block records nothing; each new block is recorded once, and its
        // decoded form is kept as the value playback must show.
        if (bench.view.live_blocks != seen) {
          seen = bench.view.live_blocks;
          recorder.RecordLive(bench.seq().LiveBlock.data());
          shown.push_back(Decoded(bench.seq().LiveBlock.data()));
        }
        clock.now += 110;  // two 55 ms ticks per sequencer step
        return shown.size() == 25;
      },
      1000));
  ASSERT_TRUE(recorder.Stop());
  std::set<std::string> distinct(shown.begin(), shown.end());
  ASSERT_GT(distinct.size(), 5u) << "the engine must move for the comparison to mean something";

  FakeHost viewer;
  Player player(viewer, clock, "");
  ASSERT_TRUE(player.StartPlayback(path));
  // Starting playback hands the recorded image to the viewer host before any live record is
  // played.
  EXPECT_EQ(viewer.playedImage, bench.image);
  // Ticks in 55 ms steps, capped at 2000 ticks, and stops as soon as the player leaves
  // PLAYER_PLAYING; the end of the recording must leave it paused.
  for (int ticks = 0; ticks < 2000 && player.State() == PLAYER_PLAYING; ++ticks) {
    clock.now += 55;
    player.Tick();
  }
  EXPECT_EQ(player.State(), PLAYER_PLAYING_PAUSED);
  EXPECT_EQ(viewer.played, shown);
  // Checks positions 1, 7, 13, 19 and 25; position p must show live block p-1, so position 25
  // shows the last of the 25 blocks.
  for (int p = 1; p <= 25; p += 6) {
    player.SetPosition(p);
    EXPECT_EQ(viewer.played.back(), shown[static_cast<size_t>(p - 1)]);
  }
}

}  // namespace
}  // namespace ravset::monitor::testing
