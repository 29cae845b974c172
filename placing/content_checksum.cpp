/*
 * Hashes bytes with XXH3, either streamed through one state or in a single call; both use the
 * default seed, so the same bytes give the same value however they are split.
 */
#include "placing/content_checksum.h"

#include <new>

// Inlined: no library to link, on Windows either.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace visage::placing {
namespace {

XXH3_state_t* State(void* state) { return static_cast<XXH3_state_t*>(state); }

}  // namespace

ContentChecksum::ContentChecksum() : m_state(XXH3_createState()) {
  if (m_state == nullptr) throw std::bad_alloc();
  // A newly created state must be reset before its first update.
  XXH3_64bits_reset(State(m_state));
}

ContentChecksum::~ContentChecksum() { XXH3_freeState(State(m_state)); }

void ContentChecksum::Add(std::span<const std::uint8_t> bytes) {
  XXH3_64bits_update(State(m_state), bytes.data(), bytes.size());
}

// The digest leaves the state as it was, so adding may go on afterwards.
std::uint64_t ContentChecksum::Value() const { return XXH3_64bits_digest(State(m_state)); }

std::uint64_t ChecksumOf(std::span<const std::uint8_t> bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

}  // namespace visage::placing
