/*
 * Builds uncompressed BMP files in memory from a function of pixel position and writes byte
 * vectors to disk, giving tests sources whose pixels are known in advance.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace visage::testing {

struct Bgra {
  std::uint8_t b, g, r, a;
};

// A BMP file of 24 or 32 bits per pixel, bottom-up, with pixel(x, y) giving
// the colour of column x, row y counted from the top.
inline std::vector<std::uint8_t> MakeBmp(int width, int height, int bits,
                                         const std::function<Bgra(int, int)>& pixel) {
  const int bytesPerPixel = bits / 8;
  // Pads each row to a multiple of four bytes, as BMP requires: 5 pixels of 24 bits take 15 bytes
  // and become 16.
  const int stride = (width * bytesPerPixel + 3) / 4 * 4;
  const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride) * height;
  std::vector<std::uint8_t> file(size, 0);
  auto put32 = [&](int offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  // Header fields not set below stay zero from the vector's fill, which marks the pixels as
  // uncompressed.
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  file[26] = 1;
  file[28] = static_cast<std::uint8_t>(bits);
  for (int y = 0; y < height; ++y) {
    // A positive height in the header means bottom-up rows, so y = 0 goes last in the file.
    std::uint8_t* row = file.data() + 54 + static_cast<std::size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const Bgra c = pixel(x, y);
      std::uint8_t* p = row + x * bytesPerPixel;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      if (bytesPerPixel == 4) p[3] = c.a;
    }
  }
  return file;
}

inline std::string WriteFile(const std::filesystem::path& path,
                             const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

}  // namespace visage::testing
