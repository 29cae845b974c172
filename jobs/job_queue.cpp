/*
 * Keeps the waiting jobs and the busy and stop flags under one mutex. Post starts the thread with
 * the first job and wakes it through m_wake; Run takes the front job, runs it unlocked and signals
 * m_idle after it.
 */
#include "jobs/job_queue.h"

#include <exception>
#include <utility>

#include "jobs/thread_start.h"

namespace visage {

JobQueue::~JobQueue() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
    m_waiting.clear();
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void JobQueue::Post(Job job) {
  std::unique_lock lock(m_mutex);
  if (!m_started) {
    // The thread starts with the first job, so a queue never used costs none.
    m_started = true;
    m_thread = TryStartThread([this] { Run(); });
  }
  if (!m_thread.joinable()) {
    // Unlocked first, because the job may itself call Post or Busy, which take the same mutex.
    lock.unlock();
    RunGuarded(job);
    return;
  }
  m_waiting.push_back(std::move(job));
  m_wake.notify_all();
}

void JobQueue::Cancel() {
  std::unique_lock lock(m_mutex);
  m_waiting.clear();
  m_idle.wait(lock, [this] { return !m_busy; });
}

void JobQueue::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_busy && m_waiting.empty(); });
}

bool JobQueue::Busy() const {
  const std::lock_guard lock(m_mutex);
  return m_busy || !m_waiting.empty();
}

void JobQueue::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
    if (m_stop) return;
    Job job = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Set under the same lock as the removal, so WaitIdle and Busy cannot see the job as neither
    // waiting nor running.
    m_busy = true;
    lock.unlock();
    RunGuarded(job);
    lock.lock();
    m_busy = false;
    m_idle.notify_all();
  }
}

void JobQueue::RunGuarded(const Job& job) {
  try {
    job();
  } catch (const std::exception&) {
    // The job's own failure: the queue goes on with the next.
  }
}

}  // namespace visage
