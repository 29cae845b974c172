/*
 * Checks that RunStripes has run its function for the indices 0 to count - 1 by the time it
 * returns, with one caller or two at once, and that a throwing stripe neither hides its exception
 * nor spoils the next run. The counters are atomic because stripes may run on different threads.
 */
#include "raster/parallel_stripes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace visage::raster {
namespace {

TEST(RunStripes, RunsEveryStripeOnceForEveryCount) {
  for (int count : {0, 1, 2, 7, 64}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
    RunStripes(count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
  }
}

// Two callers at once: one has the workers, the other runs its own stripes;
// neither loses or repeats a stripe.
TEST(RunStripes, CallersFromSeveralThreadsEachGetTheirStripesDone) {
  constexpr int kRounds = 200;
  constexpr int kStripes = 8;
  std::atomic<long> total{0};
  const auto caller = [&] {
    for (int round = 0; round < kRounds; ++round) {
      // The mask lives for one round, so RunStripes must be done with it on return.
      std::atomic<int> mask{0};
      // Stripe i sets bit i: eight stripes make 255, and a lost one leaves a gap.
      RunStripes(kStripes, [&](int i) { mask |= 1 << i; });
      if (mask.load() == (1 << kStripes) - 1) ++total;
    }
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_EQ(total.load(), 2 * kRounds);
}

TEST(RunStripes, AStripesExceptionReachesTheCallerAndTheWorkersCarryOn) {
  EXPECT_THROW(RunStripes(8,
                          [](int i) {
                            if (i == 5) throw std::runtime_error("stripe 5");
                          }),
               std::runtime_error);
  std::atomic<int> runs{0};
  RunStripes(8, [&](int) { ++runs; });
  EXPECT_EQ(runs.load(), 8);
}

}  // namespace
}  // namespace visage::raster
