#include "jobs/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "jobs/thread_start.h"

namespace visage {
namespace {

TEST(JobQueueTest, RunsJobsInTheOrderPostedOffThePostingThread) {
  JobQueue queue;
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 20; ++i) {
    queue.Post([&, i] {
      // Early jobs take longer, so a queue that ran them side by side would
      // finish them out of order.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (20 - i)));
      const std::lock_guard lock(mutex);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  }
  queue.WaitIdle();
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  for (const std::thread::id id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(JobQueueTest, AThrowingJobEndsOnlyItself) {
  JobQueue queue;
  std::atomic<int> ran{0};
  queue.Post([] { throw std::runtime_error("boom"); });
  queue.Post([&] { ++ran; });
  queue.WaitIdle();
  EXPECT_EQ(ran, 1);
}

TEST(JobQueueTest, RunsWhereItIsPostedWhenNoThreadStarts) {
  RefuseThreadsForTesting(true);
  std::thread::id where;
  {
    JobQueue queue;
    queue.Post([&] { where = std::this_thread::get_id(); });
    EXPECT_FALSE(queue.Busy());
  }
  RefuseThreadsForTesting(false);
  EXPECT_EQ(where, std::this_thread::get_id());
}

TEST(JobQueueTest, CancelDropsTheJobsNotBegun) {
  JobQueue queue;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<bool> begun{false};
  std::atomic<int> later{0};
  queue.Post([&, gate] {
    begun = true;
    gate.wait();
  });
  for (int i = 0; i < 5; ++i) queue.Post([&] { ++later; });
  while (!begun) std::this_thread::yield();
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
  });
  queue.Cancel();
  releaser.join();
  queue.WaitIdle();
  EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace visage
