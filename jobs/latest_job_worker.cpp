#include "jobs/latest_job_worker.h"

#include <atomic>
#include <system_error>

#include "imaging/thread_priority.h"
#include "jobs/thread_start.h"

namespace visage {
LatestJobWorker::LatestJobWorker(int niceness) {
  // With no thread to be had, jobs run where they are posted.
  m_thread = TryStartThread([this, niceness] { Run(niceness); });
}

LatestJobWorker::~LatestJobWorker() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
    m_waiting.reset();
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool LatestJobWorker::StopRequested() const {
  const std::lock_guard lock(m_mutex);
  return m_stop || m_cancel || m_waiting.has_value();
}

void LatestJobWorker::Post(Job job) {
  std::unique_lock lock(m_mutex);
  m_waiting = std::move(job);
  if (!Threaded()) {
    if (!m_busy) RunWaiting(lock);  // a job that posts from inside itself runs next
    return;
  }
  lock.unlock();
  m_wake.notify_one();
}

void LatestJobWorker::Cancel() {
  std::unique_lock lock(m_mutex);
  m_waiting.reset();
  if (!Threaded() || !m_busy) return;
  m_cancel = true;  // cleared as the job in hand ends
  // Asked from inside a job, that job is told to stop; waiting would never end.
  if (std::this_thread::get_id() == m_thread.get_id()) return;
  m_idle.wait(lock, [this] { return !m_busy; });
}

void LatestJobWorker::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_busy && (!m_waiting || !Threaded()); });
}

void LatestJobWorker::RunWaiting(std::unique_lock<std::mutex>& lock) {
  while (m_waiting && !m_stop) {
    Job job = std::move(*m_waiting);
    m_waiting.reset();
    m_busy = true;
    lock.unlock();
    try {
      job(StopCheck(*this));
    } catch (...) {
      // The job's own failure: it delivers nothing, the worker goes on.
    }
    job = nullptr;  // what the job holds goes before the worker says it is idle
    lock.lock();
    m_busy = false;
    m_cancel = false;
  }
  m_idle.notify_all();
}

void LatestJobWorker::Run(int niceness) {
  if (niceness > 0) LowerThisThreadPriority(niceness);
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_waiting; });
    if (m_stop) return;
    RunWaiting(lock);
  }
}

}  // namespace visage
