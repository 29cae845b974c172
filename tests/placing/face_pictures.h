/*
 * Keeps a test picture as one packed block of 4-byte pixels, loads fixtures into it and derives
 * variants from it. Each transform takes its input by const reference and returns a new picture,
 * so calls can be chained and one fixture reused. A failed load shows only as a 0 x 0 picture,
 * which callers must check for themselves.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "imaging/source_bmp.h"
#include "placing/gray_copy.h"

namespace visage::testing {

// A 32-bit top-down picture the tests can transform.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;

  // Borrows the bytes: the view is valid only while this picture lives and `bgra` is not
  // reallocated.
  placing::SourcePixels View() const { return {bgra.data(), width, height}; }
  // Unchecked: x and y must lie inside the picture.
  std::uint8_t* At(int x, int y) {
    return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
  const std::uint8_t* At(int x, int y) const {
    return bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

inline std::filesystem::path FixturePath(const char* name) {
  return std::filesystem::path(VISAGE_PLACING_FIXTURES) / name;
}

inline Picture LoadPicture(const std::filesystem::path& path) {
  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  Picture picture;
  if (LoadSourceBmp(path, color, colorSize, alpha, alphaSize) != BmpLoadResult::kLoaded)
    return picture;
  const placing::SourcePixels pixels = placing::PixelsOfBmp32({color.data(), color.size()});
  picture.width = pixels.width;
  picture.height = pixels.height;
  // Copied because `pixels` points into `color`, which dies on return.
  picture.bgra.assign(pixels.bgra,
                      pixels.bgra + 4 * static_cast<std::size_t>(pixels.width) * pixels.height);
  return picture;
}

inline Picture Mirrored(const Picture& in) {
  Picture out = in;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) std::copy_n(in.At(in.width - 1 - x, y), 4, out.At(x, y));
  return out;
}

// `in` at dx, dy on a mid-gray canvas.
inline Picture Padded(const Picture& in, int width, int height, int dx, int dy) {
  Picture out{width, height,
              std::vector<std::uint8_t>(4 * static_cast<std::size_t>(width) * height, 128)};
  // Whole rows are copied without clipping, so `in` must fit: dx + in.width <= width and dy +
  // in.height <= height, with neither offset negative.
  for (int y = 0; y < in.height; ++y) std::copy_n(in.At(0, y), 4 * in.width, out.At(dx, dy + y));
  return out;
}

// Bilinear resize by `factor`, pixel centres aligned.
inline Picture Scaled(const Picture& in, double factor) {
  Picture out;
  out.width = static_cast<int>(std::lround(in.width * factor));
  out.height = static_cast<int>(std::lround(in.height * factor));
  out.bgra.resize(4 * static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    // At factor 2, row 1 samples 1.5 / 2 - 0.5 = 0.25, a quarter of the way from row 0 to row 1.
    // Row 0 would give -0.25, so the clamp holds it on the edge.
    const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, in.height - 1.0);
    const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, in.height - 1);
    for (int x = 0; x < out.width; ++x) {
      const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, in.width - 1.0);
      const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, in.width - 1);
      const double fx = sx - x0, fy = sy - y0;
      for (int c = 0; c < 4; ++c) {
        const double top = in.At(x0, y0)[c] * (1 - fx) + in.At(x1, y0)[c] * fx;
        const double bottom = in.At(x0, y1)[c] * (1 - fx) + in.At(x1, y1)[c] * fx;
        out.At(x, y)[c] = static_cast<std::uint8_t>(std::lround(top * (1 - fy) + bottom * fy));
      }
    }
  }
  return out;
}

// `face` at the left of a 400 x 200 mid-gray picture and, mirrored with its
// contrast halved, at x 240: two faces, the left one the detector's surer.
inline Picture TwoFaces(const Picture& face) {
  Picture two = Padded(face, 400, 200, 0, 0);
  const Picture mirrored = Mirrored(face);
  // The face may be at most 160 x 200 to fit here. Halving about 128 maps 200 to 164 and 50 to 89;
  // the fourth byte keeps the canvas's 128.
  for (int y = 0; y < mirrored.height; ++y)
    for (int x = 0; x < mirrored.width; ++x)
      for (int c = 0; c < 3; ++c)
        two.At(240 + x, y)[c] = static_cast<std::uint8_t>(128 + (mirrored.At(x, y)[c] - 128) / 2);
  return two;
}

}  // namespace visage::testing
