#include "imaging/thread_scratch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace visage {
namespace {

constexpr std::uint32_t kAlive = 0x51ca7c4u;

std::atomic<int> g_made{0};
std::atomic<int> g_destroyed{0};
std::atomic<int> g_foundSpoilt{0};

// Counts itself, and notices when it is destroyed on memory that was freed
// (or destroyed twice): its mark has changed by then.
struct Counted {
  std::uint32_t mark = kAlive;
  std::vector<int> held = std::vector<int>(256, 7);
  Counted() { ++g_made; }
  ~Counted() {
    if (mark != kAlive || held.size() != 256 || held[0] != 7) ++g_foundSpoilt;
    mark = 0;
    ++g_destroyed;
  }
};

struct FirstSite;
struct SecondSite;

// Each thread has its own object at each site, kept between calls, and it is
// destroyed, whole, when its thread ends. Threads ending one after another
// while others allocate is what spoilt the heap on Windows.
TEST(ThreadScratch, EachThreadAndSiteHasItsOwnDestroyedWholeWhenTheThreadEnds) {
  g_made = g_destroyed = g_foundSpoilt = 0;
  constexpr int kThreads = 64;
  std::atomic<int> shared{0};
  for (int round = 0; round < kThreads / 8; ++round) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&shared] {
        Counted& first = ThreadScratch<Counted, FirstSite>();
        Counted& second = ThreadScratch<Counted, SecondSite>();
        if (&first == &second || &ThreadScratch<Counted, FirstSite>() != &first) ++shared;
        first.held[1] = 8;
        std::vector<std::vector<char>> churn(64, std::vector<char>(100));
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<std::vector<char>> churn(512, std::vector<char>(48, 'x'));
  }
  EXPECT_EQ(shared, 0);
  EXPECT_EQ(g_made, 2 * kThreads);
  EXPECT_EQ(g_destroyed, 2 * kThreads);
  EXPECT_EQ(g_foundSpoilt, 0);
}

}  // namespace
}  // namespace visage
