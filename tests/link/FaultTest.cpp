// Programming through a line that drops, corrupts and delays answers now and then.

#include <gtest/gtest.h>

#include <iostream>

#include "FaultRun.h"

namespace ravset::link {
namespace {

TEST(SequencerFaults, ProgramCyclesEndInSuccessWithTheRightImageOrInAnError) {
  const testing::FaultRunCounts c = testing::RunFaultCycles(24, 0.03, 11);
  std::cout << testing::Describe(c) << "\n";
  EXPECT_EQ(c.false_success, 0);
  EXPECT_EQ(c.stuck, 0);
  EXPECT_EQ(c.ok + c.verify_errors + c.check_errors + c.dropped, c.cycles);
  EXPECT_GT(c.ok, c.cycles / 2) << "a few per cent of faults are mostly retried away";
}

}  // namespace
}  // namespace ravset::link
