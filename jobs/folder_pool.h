#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace visage {

// Works on the items 0 .. count-1 of a folder on several threads, in order of
// their index as threads come free, so the first rows come back first. The
// work itself hands each result on (for a window, to its own thread). When no
// thread can be started, Wait() does the work on the calling thread.
class FolderPool {
 public:
  using Work = std::function<void(std::size_t index)>;
  // Told of an item whose work threw, with what it threw; on the same thread.
  using Failed = std::function<void(std::size_t index, const std::string& what)>;

  // Runs `work(index)` once for each item, on up to `threads` threads, starting
  // at once. An item whose work throws is handed to `failed` and the pool goes
  // on with the next.
  FolderPool(std::size_t count, int threads, Work work, Failed failed = {});
  // Cancels and waits for the items in hand.
  ~FolderPool();
  FolderPool(const FolderPool&) = delete;
  FolderPool& operator=(const FolderPool&) = delete;

  // No further item starts; the ones in hand finish.
  void Cancel();
  // Returns once every item is done or the pool is cancelled and idle.
  void Wait();
  // Items finished so far.
  std::size_t Done() const { return m_done; }
  std::size_t Count() const { return m_count; }
  bool Cancelled() const { return m_cancel; }

 private:
  void RunItems();

  std::size_t m_count;
  Work m_work;
  Failed m_failed;
  std::atomic<std::size_t> m_next{0};
  std::atomic<std::size_t> m_done{0};
  std::atomic<bool> m_cancel{false};
  std::vector<std::thread> m_threads;
};

}  // namespace visage
