// Photos are streamed: the decoders read what they need and no more, so a
// file far longer than its picture costs nothing, and reads of a file give
// the bytes memory would.
// POSIX calls make the fixtures (sparse files, pipes, file times, folders).
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

#include "photos/photo_input.h"
#include "tests/photos/decoded_photo.h"
#include "tests/photos/modern_encoders.h"

namespace visage::testing {
namespace {

// Every format padded with a 6 GiB tail of nothing (a sparse file): more than
// a whole read could ever take in, and more than the old 5 GiB refusal.
TEST(PhotoStreaming, APaddedTailIsNeverRead) {
  TempDir dir;
  Bytes png_rows;
  for (int i = 0; i < 23 * 17; ++i) png_rows.insert(png_rows.end(), {std::uint8_t(i), 9, 99, 200});
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
    {"a.png", EncodePng({.width = 23, .height = 17}, png_rows)},
    {"a.jpg", EncodeJpeg({.width = 32, .height = 16},
                         [] {
                           Bytes rgb;
                           for (int i = 0; i < 32 * 16; ++i)
                             rgb.insert(rgb.end(), {std::uint8_t(i), 50, 200});
                           return rgb;
                         }())},
    {"a.webp",
     EncodeWebp({.width = 32, .height = 16, .orientation = 3}, QuadrantPixels(32, 16, true))},
#if VISAGE_HEIF
    {"a.heic", EncodeHeif({.width = 64, .height = 32}, QuadrantPixels(64, 32, false))},
#endif
  };
  constexpr off_t kTail = off_t{6} << 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    WriteFile(path, c.file);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.file.size()) + kTail), 0);
    const Decoded padded = Load(path);
    EXPECT_EQ(padded.outcome.result, PhotoLoadResult::kLoaded) << padded.outcome.reason;
    ExpectSameImages(padded, Decode(c.file));
    std::filesystem::remove(path);
  }
}

// Random reads and seeks through the file's window give the bytes of memory.
TEST(PhotoStreaming, FileReadsEqualMemoryReads) {
  TempDir dir;
  Bytes bytes(300000);
  std::mt19937 random(21);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  WriteFile(dir / "data", bytes);
  const int fd = ::open((dir / "data").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  PhotoInput file(fd, bytes.size());
  PhotoInput memory(bytes);
  for (int step = 0; step < 500; ++step) {
    SCOPED_TRACE("seed 21, step " + std::to_string(step));
    if (random() % 4 == 0) {
      const std::uint64_t to = random() % (bytes.size() + 100);
      file.Seek(to);
      memory.Seek(to);
    }
    const std::size_t size = random() % 3 == 0 ? random() % 200000 : random() % 100;
    Bytes fromFile(size), fromMemory(size);
    const std::size_t a = file.Read(fromFile.data(), size);
    const std::size_t b = memory.Read(fromMemory.data(), size);
    ASSERT_EQ(a, b);
    ASSERT_EQ(file.position(), memory.position());
    if (a > 0) {
      ASSERT_EQ(0, std::memcmp(fromFile.data(), fromMemory.data(), a));
    }
  }
  EXPECT_FALSE(file.failed());
  ::close(fd);
}

// A read the system refuses (a pipe cannot be read at an offset) is a read
// failure, not a damaged picture.
TEST(PhotoStreaming, AFailedReadIsReported) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const Bytes png = EncodePng({.width = 2, .height = 2}, Bytes(16, 77));
  ASSERT_EQ(::write(pipeEnds[1], png.data(), png.size()), static_cast<ssize_t>(png.size()));
  PhotoInput input(pipeEnds[0], png.size());
  Decoded d;
  d.outcome = DecodeSourcePhoto(input, d.color, d.colorSize, d.alpha, d.alphaSize);
  EXPECT_EQ(d.outcome.result, PhotoLoadResult::kReadFailed);
  EXPECT_EQ(d.outcome.reason, "读取文件时出错");
  EXPECT_TRUE(d.color.empty());
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

#if VISAGE_HEIF
// The offset of the length field of the longest extent in the file's iloc
// box (versions 0 and 1, as libheif writes them).
std::size_t LongestExtentLength(const Bytes& file) {
  const std::string_view iloc = "iloc";
  std::size_t at = std::search(file.begin(), file.end(), iloc.begin(), iloc.end()) - file.begin();
  const auto get = [&](std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | file.at(at + i);
    at += size;
    return value;
  };
  at += 4;
  const auto version = get(1);
  get(3);
  const auto sizes = get(2);
  const std::size_t offsetSize = sizes >> 12, lengthSize = sizes >> 8 & 15,
                    baseSize = sizes >> 4 & 15, indexSize = version == 1 ? sizes & 15 : 0;
  EXPECT_EQ(lengthSize, 4u);
  std::size_t longestAt = 0;
  std::uint64_t longest = 0;
  for (auto items = get(2); items > 0; --items) {
    get(version == 1 ? 6 : 4);  // item_ID, construction_method, data_reference_index
    get(baseSize);
    for (auto extents = get(2); extents > 0; --extents) {
      get(indexSize + offsetSize);
      const std::size_t lengthAt = at;
      if (const std::uint64_t length = get(lengthSize); length > longest) {
        longest = length;
        longestAt = lengthAt;
      }
    }
  }
  return longestAt;
}

// An item whose data is far larger than its picture could need (200 MB for
// 64 x 32 pixels, in a sparse file) is refused before libheif reads it whole.
TEST(PhotoStreaming, AHeifItemBeyondItsPictureIsNotRead) {
  TempDir dir;
  Bytes heic = EncodeHeif({.width = 64, .height = 32}, QuadrantPixels(64, 32, false));
  const std::size_t lengthAt = LongestExtentLength(heic);
  ASSERT_GT(lengthAt, 0u);
  constexpr std::uint32_t kItemBytes = 200u << 20;
  for (int i = 0; i < 4; ++i)
    heic[lengthAt + i] = static_cast<std::uint8_t>(kItemBytes >> (24 - 8 * i));
  const auto path = dir / "big-item.heic";
  WriteFile(path, heic);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(heic.size()) + kItemBytes), 0);
  const Decoded d = Load(path);
  EXPECT_EQ(d.outcome.result, PhotoLoadResult::kDamaged);
  EXPECT_EQ(d.outcome.reason, "数据有误：HEIF数据块大于图片所需");
}
#endif

}  // namespace
}  // namespace visage::testing

#endif  // _WIN32
