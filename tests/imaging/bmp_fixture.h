#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace visage::testing {

using Bytes = std::vector<std::uint8_t>;

struct Pixel {
  std::uint8_t b, g, r, a;
  bool operator==(const Pixel&) const = default;
};

// A picture by column and row, rows counted from the top.
using Picture = std::function<Pixel(int x, int y)>;

// A picture whose every pixel differs from its neighbours.
Pixel Distinct(int x, int y);

// The pixel rows of a BMP file of `width` x `rows`, 24 or 32 bits, padded to
// 4 bytes, stored bottom-up (the last picture row first) or top-down.
Bytes EncodeRows(const Picture& picture, int width, int rows, int bits, bool bottomUp);

// A whole BMP file: a 54-byte header (or a longer one up to `pixelOffset`,
// padded with 0xEE) whose file-size field is the file's length, then `rows`.
Bytes MakeBmp(int width, std::int32_t heightField, int bits, const Bytes& rows,
              std::uint32_t pixelOffset = 54);

Bytes MakeBmp(const Picture& picture, int width, int rows, int bits, bool bottomUp);

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value);
std::uint32_t GetU32(const std::uint8_t* bytes);

Pixel PixelAt(const std::uint8_t* bmp, int width, int x, int y);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path m_path;
};

}  // namespace visage::testing
