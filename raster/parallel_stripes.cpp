#include "raster/parallel_stripes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/thread_start.h"

namespace visage::raster {
namespace {

// Workers that sleep between tasks. One caller at a time hands them a task;
// each worker takes stripes until none is left, then reports in.
class WorkerPool {
 public:
  WorkerPool() {
    // Fewer workers, perhaps none, where threads cannot be had: the caller
    // does the rest itself.
    for (int i = 1; i < CoreCount(); ++i) {
      std::thread thread = TryStartThread([this] { Work(); });
      if (!thread.joinable()) break;
      m_threads.push_back(std::move(thread));
    }
  }

  ~WorkerPool() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }

  // False, having run nothing, while another caller has the workers.
  bool TryRun(int count, const std::function<void(int)>& stripe) {
    std::unique_lock owner(m_owner, std::try_to_lock);
    if (!owner.owns_lock() || m_threads.empty()) return false;
    {
      std::lock_guard lock(m_mutex);
      m_task = &stripe;
      m_count = count;
      m_next = 0;
      m_reported = 0;
      ++m_generation;
    }
    m_wake.notify_all();
    TakeStripes(stripe, count);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_reported == m_threads.size(); });
    m_task = nullptr;
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
    return true;
  }

 private:
  // A stripe that throws (out of memory) ends the task: the stripes not yet
  // taken are skipped and the caller gets the exception.
  void TakeStripes(const std::function<void(int)>& stripe, int count) {
    try {
      for (int i = m_next++; i < count; i = m_next++) stripe(i);
    } catch (...) {
      m_next = count;
      std::lock_guard lock(m_mutex);
      if (!m_failure) m_failure = std::current_exception();
    }
  }

  void Work() {
    std::uint64_t seen = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
      if (m_stopping) return;
      seen = m_generation;
      const std::function<void(int)>& stripe = *m_task;
      const int count = m_count;
      lock.unlock();
      TakeStripes(stripe, count);
      lock.lock();
      ++m_reported;
      m_done.notify_one();
    }
  }

  std::mutex m_owner;  // held by the caller whose task runs
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  const std::function<void(int)>* m_task = nullptr;
  int m_count = 0;
  std::atomic<int> m_next{0};
  std::size_t m_reported = 0;
  std::exception_ptr m_failure;
  std::uint64_t m_generation = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace

void RunStripes(int count, const std::function<void(int)>& stripe) {
  if (count > 1) {
    static WorkerPool pool;
    if (pool.TryRun(count, stripe)) return;
  }
  for (int i = 0; i < count; ++i) stripe(i);
}

}  // namespace visage::raster
