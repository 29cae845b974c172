#include <gtest/gtest.h>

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
    if (size >= (std::size_t{2} << 20)) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % (std::size_t{2} << 20), 0u);
    }
  }
}

TEST(ByteBuffer, IsEmptyWhenNothingCanBeHad) {
  EXPECT_TRUE(ByteBuffer::Allocate(0).empty());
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
  c = std::move(b);
  EXPECT_EQ(c.data(), data);
  EXPECT_EQ(c.size(), std::size_t{8} << 20);
  c.reset();
  EXPECT_TRUE(c.empty());
}

}  // namespace
}  // namespace visage
