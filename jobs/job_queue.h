#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace visage {

// Runs jobs one after another, in the order they are posted, on a thread of
// its own, so their results come back in that order. When no thread can be
// started, each job runs where it is posted. An exception a job throws ends
// that job only. Destruction drops the jobs not yet begun and waits for the
// one in hand.
class JobQueue {
 public:
  using Job = std::function<void()>;

  JobQueue() = default;
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  void Post(Job job);
  // Drops the jobs not yet begun and returns once the one in hand is done.
  void Cancel();
  // Returns once no job waits or runs.
  void WaitIdle();
  // A job waits or runs.
  bool Busy() const;

 private:
  void Run();
  static void RunGuarded(const Job& job);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::deque<Job> m_waiting;
  bool m_busy = false;
  bool m_stop = false;
  bool m_started = false;
  std::thread m_thread;
};

}  // namespace visage
