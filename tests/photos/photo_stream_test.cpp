// Photos are streamed: the decoders read what they need and no more, so a
// file far longer than its picture costs nothing, and reads of a file give
// the bytes memory would.
// POSIX calls make the fixtures (sparse files, pipes, file times, folders).
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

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

}  // namespace
}  // namespace visage::testing

#endif  // _WIN32
