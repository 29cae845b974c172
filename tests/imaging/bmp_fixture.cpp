/*
 * Builds BMP files in memory from a function that gives a pixel for each position, and reads
 * pixels and whole files back. A picture passes through EncodeRows, which lays out padded rows,
 * and then through the MakeBmp that puts a header before them; the other MakeBmp joins both steps.
 * Header integers are written byte by byte, low byte first, whatever the host's order. TempDir
 * gives its user a folder that lives as long as the object.
 */
#include "tests/imaging/bmp_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace visage::testing {

// Values wrap modulo 256, yet a step right changes blue by 7 and a step down by 3, so neighbours
// still differ: x 40, y 0 gives 281, stored as 25.
Pixel Distinct(int x, int y) {
  return {static_cast<std::uint8_t>(7 * x + 3 * y + 1), static_cast<std::uint8_t>(x + 11 * y + 2),
          static_cast<std::uint8_t>(5 * x + 13 * y + 3), static_cast<std::uint8_t>(x * y + 4)};
}

Bytes EncodeRows(const Picture& picture, int width, int rows, int bits, bool bottomUp) {
  const int bytesPerPixel = bits / 8;
  // Rounds up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, so 16 are stored, and the
  // padding keeps the zero set below.
  const std::size_t stride = (static_cast<std::size_t>(bytesPerPixel) * width + 3) / 4 * 4;
  Bytes out(stride * rows, 0);
  for (int fileRow = 0; fileRow < rows; ++fileRow) {
    const int y = bottomUp ? rows - 1 - fileRow : fileRow;
    for (int x = 0; x < width; ++x) {
      const Pixel p = picture(x, y);
      std::uint8_t* at = &out[fileRow * stride + static_cast<std::size_t>(x) * bytesPerPixel];
      at[0] = p.b;
      at[1] = p.g;
      at[2] = p.r;
      if (bytesPerPixel == 4) at[3] = p.a;
    }
  }
  return out;
}

Bytes MakeBmp(int width, std::int32_t heightField, int bits, const Bytes& rows,
              std::uint32_t pixelOffset) {
  Bytes out(pixelOffset, 0xEE);
  std::fill(out.begin(), out.begin() + std::min<std::size_t>(54, out.size()), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 10, pixelOffset);
  // The info header's size leaves out the 14-byte file header: 40 for the default offset of 54.
  PutU32(out, 14, pixelOffset - 14);
  PutU32(out, 18, static_cast<std::uint32_t>(width));
  PutU32(out, 22, static_cast<std::uint32_t>(heightField));
  out[26] = 1;
  out[28] = static_cast<std::uint8_t>(bits);
  out.insert(out.end(), rows.begin(), rows.end());
  // Must follow the insert, as the size counts the rows too.
  PutU32(out, 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

Bytes MakeBmp(const Picture& picture, int width, int rows, int bits, bool bottomUp) {
  // A negative height marks rows stored top-down.
  return MakeBmp(width, bottomUp ? rows : -rows, bits,
                 EncodeRows(picture, width, rows, bits, bottomUp));
}

void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

Pixel PixelAt(const std::uint8_t* bmp, int width, int x, int y) {
  // Holds only for 32-bit pixels after a 54-byte header; y counts stored rows, so it is the
  // picture's row only in a top-down file.
  const std::uint8_t* p = bmp + 54 + 4 * (static_cast<std::size_t>(y) * width + x);
  return {p[0], p[1], p[2], p[3]};
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open ends here too, since writing to an unopened stream sets its failure state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives empty bytes, not an exception.
Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A new folder of a random name: creating it fails when the name is taken.
TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_path = std::filesystem::temp_directory_path() /
             ("visage-imaging-" + std::to_string(random()) + "-" + std::to_string(random()));
    // False means the folder already exists, so another name is tried; other errors throw.
    if (std::filesystem::create_directory(m_path)) return;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace visage::testing
