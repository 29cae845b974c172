/*
 * Runs one callback per index from 0 to count - 1 on a small set of threads. The threads share one
 * counter, so a slow item holds up only its own thread. The owner calls Wait() to see the work
 * through, while destruction cancels what has not started and joins.
 */
#include "editing/folder_pool.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace visage {

FolderPool::FolderPool(std::size_t count, int threads, Work work, Failed failed)
    : m_count(count), m_work(std::move(work)), m_failed(std::move(failed)) {
  const std::size_t wanted =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
  try {
    for (std::size_t t = 0; t < wanted; ++t) m_threads.emplace_back([this] { RunItems(); });
  } catch (const std::system_error&) {
    // Runs on the threads it got; with none, Wait() does the work.
  }
}

FolderPool::~FolderPool() {
  Cancel();
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
}

void FolderPool::Cancel() { m_cancel = true; }

void FolderPool::Wait() {
  if (m_threads.empty()) RunItems();
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
}

void FolderPool::RunItems() {
  while (!m_cancel) {
    const std::size_t index = m_next++;
    if (index >= m_count) return;
    try {
      m_work(index);
    } catch (const std::exception& error) {
      if (m_failed) m_failed(index, error.what());
    }
    // Counts failed items too, so it tells how many ended, not how many succeeded.
    ++m_done;
  }
}

int FolderPool::CoreCount() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace visage
