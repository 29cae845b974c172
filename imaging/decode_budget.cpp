#include "imaging/decode_budget.h"

#include <condition_variable>
#include <mutex>

namespace visage {
namespace {

// Without a reading from the system, a budget that two 200-megapixel
// pictures still fit.
constexpr std::uint64_t kFallbackBudget = std::uint64_t{2} << 30;

struct Budget {
  std::mutex mutex;
  std::condition_variable freed;
  std::uint64_t inFlight = 0;
  std::uint64_t limit = 0;  // 0 until first asked
  std::uint64_t testLimit = 0;
};

Budget& TheBudget() {
  static Budget budget;
  return budget;
}

// The scope open on this thread: a plain pointer, nothing to destroy when the
// thread ends.
thread_local DecodeBudgetScope* t_scope = nullptr;

std::uint64_t LimitLocked(Budget& budget) {
  if (budget.testLimit != 0) return budget.testLimit;
  if (budget.limit == 0) {
    const std::uint64_t available = AvailableMemoryBytes();
    budget.limit = available != 0 ? available / 2 : kFallbackBudget;
  }
  return budget.limit;
}

}  // namespace

DecodeBudgetScope::DecodeBudgetScope() : m_outer(t_scope) { t_scope = this; }

DecodeBudgetScope::~DecodeBudgetScope() {
  t_scope = m_outer;
  if (m_held == 0) return;
  Budget& budget = TheBudget();
  {
    const std::lock_guard lock(budget.mutex);
    budget.inFlight -= m_held;
  }
  budget.freed.notify_all();
}

void AdmitDecodedBytes(std::uint64_t bytes) {
  DecodeBudgetScope* scope = t_scope;
  if (!scope) return;
  Budget& budget = TheBudget();
  std::unique_lock lock(budget.mutex);
  // Only a job holding nothing yet waits: a job never waits while it holds
  // bytes others may be waiting for.
  if (scope->m_held == 0) {
    budget.freed.wait(lock, [&] {
      return budget.inFlight == 0 || budget.inFlight + bytes <= LimitLocked(budget);
    });
  }
  budget.inFlight += bytes;
  scope->m_held += bytes;
}

std::uint64_t DecodeBudgetBytes() {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  return LimitLocked(budget);
}

void SetDecodeBudgetForTesting(std::uint64_t bytes) {
  Budget& budget = TheBudget();
  {
    const std::lock_guard lock(budget.mutex);
    budget.testLimit = bytes;
  }
  budget.freed.notify_all();
}

std::uint64_t DecodedBytesInFlight() {
  Budget& budget = TheBudget();
  const std::lock_guard lock(budget.mutex);
  return budget.inFlight;
}

}  // namespace visage
