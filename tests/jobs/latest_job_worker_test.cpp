#include "jobs/latest_job_worker.h"
#include "jobs/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace visage::testing {
namespace {

using StopCheck = LatestJobWorker::StopCheck;

// A gate a job waits at until the test opens it.
class Gate {
 public:
  void Open() {
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

// Runs a job that waits at `gate`, counting `entered` once it is in.
void PostBlocking(LatestJobWorker& worker, Gate& gate, std::atomic<int>& entered,
                  std::atomic<bool>* sawStop = nullptr) {
  worker.Post([&gate, &entered, sawStop](const StopCheck& stop) {
    ++entered;
    gate.Wait();
    if (sawStop) *sawStop = stop();
  });
}

void WaitFor(const std::atomic<int>& value, int wanted) {
  while (value.load() < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Only the newest of the jobs posted while one runs is run, and the job in
// hand hears that it should stop.
TEST(LatestJobWorkerTest, ANewerJobReplacesTheWaitingOneAndStopsTheOneInHand) {
  LatestJobWorker worker;
  ASSERT_TRUE(worker.Threaded());
  Gate gate;
  std::atomic<int> entered{0};
  std::atomic<bool> sawStop{false};
  PostBlocking(worker, gate, entered, &sawStop);
  WaitFor(entered, 1);
  std::vector<int> ran;
  std::mutex ranMutex;
  for (int job = 1; job <= 3; ++job) {
    worker.Post([&, job](const StopCheck&) {
      const std::lock_guard lock(ranMutex);
      ran.push_back(job);
    });
  }
  gate.Open();
  worker.WaitIdle();
  EXPECT_TRUE(sawStop.load());
  EXPECT_EQ(ran, std::vector<int>{3});
}

// Cancel drops the waiting job and returns only once the job in hand ended;
// a job that throws ends alone and the worker goes on.
TEST(LatestJobWorkerTest, CancelWaitsForTheJobInHandAndThrowingJobsEndAlone) {
  LatestJobWorker worker;
  std::atomic<int> entered{0};
  std::atomic<bool> finished{false};
  worker.Post([&](const StopCheck& stop) {
    ++entered;
    while (!stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finished = true;
  });
  WaitFor(entered, 1);
  std::atomic<bool> droppedRan{false};
  worker.Post([&](const StopCheck&) { droppedRan = true; });
  worker.Cancel();
  EXPECT_TRUE(finished.load()) << "Cancel returned while the job still ran";
  worker.WaitIdle();
  EXPECT_FALSE(droppedRan.load());

  worker.Post([](const StopCheck&) { throw std::runtime_error("job failed"); });
  std::atomic<bool> after{false};
  worker.WaitIdle();
  worker.Post([&](const StopCheck&) { after = true; });
  worker.WaitIdle();
  EXPECT_TRUE(after.load());
}

// Without a thread each job runs inside Post, and a job posted from a job
// runs once that one ends.
TEST(LatestJobWorkerTest, WithoutAThreadJobsRunWhereTheyArePosted) {
  RefuseThreadsForTesting(true);
  LatestJobWorker worker;
  RefuseThreadsForTesting(false);
  ASSERT_FALSE(worker.Threaded());
  std::vector<int> ran;
  worker.Post([&](const StopCheck& stop) {
    ran.push_back(1);
    EXPECT_FALSE(stop());
    worker.Post([&](const StopCheck&) { ran.push_back(2); });
    EXPECT_TRUE(stop()) << "a newer job waits";
    ran.push_back(3);
  });
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

// Destruction stops the job in hand and joins: nothing runs afterwards.
TEST(LatestJobWorkerTest, DestructionStopsTheJobInHand) {
  std::atomic<int> entered{0};
  std::atomic<bool> stopped{false};
  {
    LatestJobWorker worker;
    worker.Post([&](const StopCheck& stop) {
      ++entered;
      while (!stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stopped = true;
    });
    WaitFor(entered, 1);
  }
  EXPECT_TRUE(stopped.load());
}

}  // namespace
}  // namespace visage::testing
