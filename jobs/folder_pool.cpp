/*
 * Spreads item indices over threads that share one atomic counter: each takes the next index until
 * the count is reached or the pool is cancelled. Waiting and destruction both join the threads;
 * only destruction cancels first.
 */
#include "jobs/folder_pool.h"

#include "jobs/thread_start.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace visage {

FolderPool::FolderPool(std::size_t count, int threads, Work work, Failed failed)
    : m_count(count), m_work(std::move(work)), m_failed(std::move(failed)) {
  const std::size_t wanted =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
  // Runs on the threads it gets; with none, Wait() does the work.
  for (std::size_t t = 0; t < wanted; ++t) {
    std::thread thread = TryStartThread([this] { RunItems(); });
    if (!thread.joinable()) break;
    m_threads.push_back(std::move(thread));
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
  // Joined threads stay in the list, so joinable() lets a second Wait() or the destructor pass
  // over them.
  for (std::thread& thread : m_threads)
    if (thread.joinable()) thread.join();
}

void FolderPool::RunItems() {
  while (!m_cancel) {
    // Fetch and increment are one atomic step, so no two threads get the same index.
    const std::size_t index = m_next++;
    if (index >= m_count) return;
    try {
      m_work(index);
    } catch (const std::exception& error) {
      if (m_failed) m_failed(index, error.what());
    }
    // Counts an item whose failure was caught as well.
    ++m_done;
  }
}

}  // namespace visage
