#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace visage {

// Runs jobs one at a time on a thread of its own, where only the newest job
// counts: a job posted while another waits replaces it, and the job in hand
// is asked to stop between its steps. When no thread can be started, each job
// runs where it is posted. Destruction stops the job in hand and joins.
class LatestJobWorker {
 public:
  // What a job asks between its steps: true when it should end now, because
  // a newer job waits, Cancel() was called or the worker is going away.
  class StopCheck {
   public:
    explicit StopCheck(const LatestJobWorker& worker) : m_worker(worker) {}
    bool operator()() const { return m_worker.StopRequested(); }

   private:
    const LatestJobWorker& m_worker;
  };
  using Job = std::function<void(const StopCheck&)>;

  // `niceness` above 0 lowers the thread's priority (background work).
  explicit LatestJobWorker(int niceness = 0);
  ~LatestJobWorker();
  LatestJobWorker(const LatestJobWorker&) = delete;
  LatestJobWorker& operator=(const LatestJobWorker&) = delete;

  // Replaces the waiting job, if any, with `job`. An exception a job throws
  // ends that job only.
  void Post(Job job);
  // Drops the waiting job, asks the job in hand to stop and returns once it
  // has (at once when asked from inside that job).
  void Cancel();
  // Returns once no job waits or runs (tests and benchmarks).
  void WaitIdle();
  // False when no thread could be started: jobs then run inside Post.
  bool Threaded() const { return m_thread.joinable(); }

 private:
  bool StopRequested() const;
  void Run(int niceness);
  void RunWaiting(std::unique_lock<std::mutex>& lock);

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::optional<Job> m_waiting;
  bool m_busy = false;
  bool m_cancel = false;
  bool m_stop = false;
  std::thread m_thread;
};

}  // namespace visage
