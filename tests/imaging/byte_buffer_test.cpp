/*
 * Tests how ByteBuffer obtains, hands over, reuses and clears its memory. Each test builds its own
 * buffers and judges them by address, size, capacity and contents. Comparing addresses shows
 * whether a block was kept or moved rather than copied, and writing to the memory shows that it is
 * usable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "imaging/byte_buffer.h"

namespace visage {
namespace {

TEST(ByteBuffer, AllocatesWritableBlocks) {
  for (std::size_t size :
       {std::size_t{1}, std::size_t{4096}, std::size_t{2} << 20, (std::size_t{9} << 20) + 3}) {
    SCOPED_TRACE(size);
    ByteBuffer buffer = ByteBuffer::Allocate(size);
    ASSERT_EQ(buffer.size(), size);
    ASSERT_NE(buffer.data(), nullptr);
    std::memset(buffer.data(), 0xA5, size);
    EXPECT_EQ(buffer.data()[size - 1], 0xA5);
    // Of the sizes above, 2 MiB and 9 MiB + 3 reach this limit and must start on a 2 MiB boundary.
    if (size >= (std::size_t{256} << 10)) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (std::size_t{2} << 20), 0u);
    }
  }
}

TEST(ByteBuffer, IsEmptyWhenNothingCanBeHad) {
  EXPECT_TRUE(ByteBuffer::Allocate(0).empty());
  // A request that cannot be met must give an empty buffer, not an exception.
  EXPECT_TRUE(ByteBuffer::Allocate(SIZE_MAX).empty());
  EXPECT_EQ(ByteBuffer::Allocate(SIZE_MAX).data(), nullptr);
}

TEST(ByteBuffer, MovesOwnership) {
  ByteBuffer a = ByteBuffer::Allocate(8 << 20);
  std::uint8_t* data = a.data();
  ByteBuffer b = std::move(a);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.data(), data);
  ByteBuffer c = ByteBuffer::Allocate(16);
  // The target already owns a block here, unlike in the move construction above.
  c = std::move(b);
  EXPECT_EQ(c.data(), data);
  EXPECT_EQ(c.size(), std::size_t{8} << 20);
  c.reset();
  EXPECT_TRUE(c.empty());
}

TEST(ByteBuffer, ReserveKeepsABlockBigEnoughWithItsContents) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Reserve(std::size_t{3} << 20));
  std::uint8_t* data = buffer.data();
  buffer.data()[100] = 7;
  // The size shrinks to 1000 while the block stays, so the address and byte 100 must survive.
  ASSERT_TRUE(buffer.Reserve(1000));
  EXPECT_EQ(buffer.data(), data);
  EXPECT_EQ(buffer.size(), 1000u);
  EXPECT_EQ(buffer.data()[100], 7);
  ASSERT_TRUE(buffer.Reserve(std::size_t{5} << 20));
  EXPECT_EQ(buffer.size(), std::size_t{5} << 20);
  EXPECT_GE(buffer.capacity(), buffer.size());
}

TEST(ByteBuffer, RoundsUpOnlyWithinTheLimit) {
  const std::size_t size = (std::size_t{1} << 20) + 5;
  ByteBuffer rounded;
  ASSERT_TRUE(rounded.Reserve(size));
  EXPECT_EQ(rounded.capacity(), std::size_t{2} << 20);
  ByteBuffer exact;
  // The second argument caps the rounding: 2 MiB would exceed size + 100, so the capacity stays
  // exact, while the call without it rounds 1 MiB + 5 up to 2 MiB.
  ASSERT_TRUE(exact.Reserve(size, size + 100));
  EXPECT_EQ(exact.capacity(), size);
}

// Every byte reads zero, whether the block is fresh (mapped or from the heap)
// or kept from an earlier use that wrote it.
TEST(ByteBuffer, ReserveZeroedGivesZeroes) {
  for (std::size_t size : {std::size_t{64}, std::size_t{200} << 10, std::size_t{3} << 20}) {
    SCOPED_TRACE(size);
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.ReserveZeroed(size));
    EXPECT_EQ(std::count(buffer.data(), buffer.data() + size, 0), static_cast<long>(size));
    // Dirties the block, so that the smaller request below passes only if the bytes are cleared
    // again.
    std::memset(buffer.data(), 0x5A, size);
    ASSERT_TRUE(buffer.ReserveZeroed(size - 1));
    EXPECT_EQ(std::count(buffer.data(), buffer.data() + size - 1, 0), static_cast<long>(size - 1));
  }
}

}  // namespace
}  // namespace visage
