#pragma once

#include <cstdint>

namespace visage {

// Where several pictures are decoded at once (a batch, a folder's search), the
// decoded bytes in flight share one budget, so more jobs cannot multiply the
// peak memory past it. A worker opens a DecodeBudgetScope around each job;
// the decoders call AdmitDecodedBytes before they allocate a picture, which
// waits while other jobs' pictures fill the budget. A job's first picture is
// always let through once no other is in flight, so a picture larger than
// the budget still decodes, alone. Outside any scope (the window's own
// decode) nothing waits.
class DecodeBudgetScope {
 public:
  DecodeBudgetScope();
  // Gives back what the job's pictures took.
  ~DecodeBudgetScope();
  DecodeBudgetScope(const DecodeBudgetScope&) = delete;
  DecodeBudgetScope& operator=(const DecodeBudgetScope&) = delete;

 private:
  DecodeBudgetScope* m_outer;
  std::uint64_t m_held = 0;
  friend void AdmitDecodedBytes(std::uint64_t bytes);
};

// Called by a decoder on the thread that decodes, before allocating `bytes`
// for the decoded picture.
void AdmitDecodedBytes(std::uint64_t bytes);

// The budget: half the memory the system has available when first asked.
std::uint64_t DecodeBudgetBytes();

// The memory the system could give now, in bytes; 0 when it cannot say.
std::uint64_t AvailableMemoryBytes();

// Test seam: the budget to use from now on (0: the system's again).
void SetDecodeBudgetForTesting(std::uint64_t bytes);

// Decoded bytes admitted and not yet given back (tests and benchmarks).
std::uint64_t DecodedBytesInFlight();

}  // namespace visage
