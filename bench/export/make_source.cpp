// Writes a synthetic source picture for the peer comparison:
//   bench_make_source WIDTH HEIGHT BITS OUT.bmp
// A smooth colour field with fine detail and, for 32 bits, an alpha ramp.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Builds a BMP from a 54-byte header and computed pixels, streaming it one row at a time so memory
// holds a single row whatever the height. Bad arguments return 2 before the output is opened; a
// failed open or close returns 1.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT BITS OUT.bmp\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), bits = std::atoi(argv[3]);
  if (width <= 0 || height <= 0 || (bits != 24 && bits != 32)) return 2;
  const int bytes = bits / 8;
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, so the stride
  // is 16.
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * bytes + 3) / 4 * 4;
  const std::uint32_t size = 54 + stride * static_cast<std::uint32_t>(height);
  std::uint8_t header[54] = {'B', 'M'};
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  header[26] = 1;
  header[28] = static_cast<std::uint8_t>(bits);
  std::FILE* out = std::fopen(argv[4], "wb");
  if (!out) return 1;
  std::fwrite(header, 1, sizeof header, out);
  std::vector<std::uint8_t> row(stride, 0);
  // The positive height in the header means the bottom row is stored first.
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = row.data() + static_cast<std::size_t>(x) * bytes;
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      // Cells of 3 x 3 pixels alternate: x=3, y=0 gives 1 ^ 0, so 200.
      p[2] = static_cast<std::uint8_t>(((x / 3) ^ (y / 3)) & 1 ? 200 : 60);
      if (bytes == 4) p[3] = static_cast<std::uint8_t>(255 - y * 128 / height);
    }
    std::fwrite(row.data(), 1, row.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
