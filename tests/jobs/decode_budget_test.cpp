#include "imaging/decode_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "jobs/folder_pool.h"

namespace visage {
namespace {

class DecodeBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecodeBudgetForTesting(1000); }
  void TearDown() override { SetDecodeBudgetForTesting(0); }
};

// Two jobs whose pictures together pass the budget run one after the other,
// though the pool has a thread for each; what they took is given back.
TEST_F(DecodeBudgetTest, JobsWaitWhileOthersPicturesFillTheBudget) {
  std::mutex mutex;
  std::vector<std::string> events;
  const auto note = [&](std::string event) {
    const std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  };
  std::atomic<bool> firstIn{false};
  FolderPool pool(2, 2, [&](std::size_t index) {
    if (index == 1) {
      while (!firstIn) std::this_thread::yield();
    }
    AdmitDecodedBytes(600);
    note("in " + std::to_string(index));
    if (index == 0) {
      firstIn = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      AdmitDecodedBytes(600);  // a job's second picture never waits
      EXPECT_EQ(DecodedBytesInFlight(), 1200u);
    }
    note("out " + std::to_string(index));
  });
  pool.Wait();
  EXPECT_EQ(events, (std::vector<std::string>{"in 0", "out 0", "in 1", "out 1"}));
  EXPECT_EQ(DecodedBytesInFlight(), 0u);
}

// A picture larger than the whole budget still decodes, alone; pictures that
// fit together go side by side; outside a job nothing counts.
TEST_F(DecodeBudgetTest, ALargePictureGoesAloneAndSmallOnesTogether) {
  std::atomic<int> together{0};
  std::atomic<int> most{0};
  FolderPool pool(4, 4, [&](std::size_t index) {
    AdmitDecodedBytes(index == 0 ? 5000 : 300);
    const int now = ++together;
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    --together;
  });
  pool.Wait();
  EXPECT_LE(most, 3);
  EXPECT_EQ(DecodedBytesInFlight(), 0u);
  AdmitDecodedBytes(1u << 30);
  EXPECT_EQ(DecodedBytesInFlight(), 0u);
}

}  // namespace
}  // namespace visage
