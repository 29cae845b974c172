#include "placing/gray_copy.h"

#include <algorithm>
#include <cmath>

#include "imaging/bmp_header.h"
#include "imaging/little_endian.h"

namespace visage::placing {
namespace {

// Rec. 601 luma in 8.8 fixed point.
inline std::uint32_t Luma(const std::uint8_t* bgra) {
  return 29u * bgra[0] + 150u * bgra[1] + 77u * bgra[2];
}

// The first source index covered by each of `count` copy pixels, plus the end.
std::vector<int> Bounds(int count, int sourceCount, double factor) {
  std::vector<int> bounds(count + 1);
  for (int i = 0; i <= count; ++i)
    bounds[i] = std::min(sourceCount, static_cast<int>(std::floor(i * factor)));
  bounds[count] = sourceCount;
  return bounds;
}

}  // namespace

SourcePixels PixelsOfBmp32(std::span<const std::uint8_t> bmp) {
  if (bmp.size() < static_cast<std::size_t>(kBmpHeaderSize) || bmp[0] != 'B' || bmp[1] != 'M' ||
      bmp[28] != 32 || bmp[29] != 0)
    return {};
  const std::int32_t width = ReadI32Le(bmp.data() + 18);
  const std::int32_t height = ReadI32Le(bmp.data() + 22);
  if (width <= 0 || height >= 0 || height == INT32_MIN) return {};
  // 64 bits: width and height are each below 2^31.
  const std::uint64_t bytes = 4ull * static_cast<std::uint64_t>(width) *
                              static_cast<std::uint64_t>(-static_cast<std::int64_t>(height));
  if (bytes != bmp.size() - kBmpHeaderSize) return {};
  return {bmp.data() + kBmpHeaderSize, width, -height};
}

GrayCopy MakeGrayCopy(const SourcePixels& source, int longSide) {
  GrayCopy copy;
  const int sourceLong = std::max(source.width, source.height);
  if (sourceLong <= 0) return copy;
  copy.factor = std::max(1.0, static_cast<double>(sourceLong) / longSide);
  copy.width = std::max(1, static_cast<int>(std::lround(source.width / copy.factor)));
  copy.height = std::max(1, static_cast<int>(std::lround(source.height / copy.factor)));
  copy.pixels.resize(static_cast<std::size_t>(copy.width) * copy.height);

  const std::size_t stride = 4 * static_cast<std::size_t>(source.width);
  if (copy.width == source.width && copy.height == source.height) {
    for (int y = 0; y < copy.height; ++y) {
      const std::uint8_t* row = source.bgra + stride * y;
      std::uint8_t* out = copy.pixels.data() + static_cast<std::size_t>(y) * copy.width;
      for (int x = 0; x < copy.width; ++x)
        out[x] = static_cast<std::uint8_t>((Luma(row + 4 * x) + 128) >> 8);
    }
    return copy;
  }
  // Each box of about factor x factor source pixels is averaged over a grid of
  // every step-th pixel: two to four samples each way are plenty for the
  // detector, and a 6000 x 4000 source is read at about a ninth of the cost.
  // A box spans at most ceil(factor) pixels each way, so at most 4 x 4 samples
  // of at most 65280 are summed: 32 bits suffice.
  const int step = std::max(1, static_cast<int>(copy.factor / 2));
  const std::vector<int> columns = Bounds(copy.width, source.width, copy.factor);
  const std::vector<int> rows = Bounds(copy.height, source.height, copy.factor);
  std::vector<std::uint32_t> sums(copy.width);
  std::vector<std::uint32_t> counts(copy.width);
  for (int x = 0; x < copy.width; ++x)
    counts[x] = static_cast<std::uint32_t>((columns[x + 1] - columns[x] + step - 1) / step);
  for (int y = 0; y < copy.height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    int rowSamples = 0;
    for (int sy = rows[y]; sy < rows[y + 1]; sy += step, ++rowSamples) {
      const std::uint8_t* row = source.bgra + stride * sy;
      for (int x = 0; x < copy.width; ++x)
        for (int sx = columns[x]; sx < columns[x + 1]; sx += step) sums[x] += Luma(row + 4 * sx);
    }
    std::uint8_t* out = copy.pixels.data() + static_cast<std::size_t>(y) * copy.width;
    for (int x = 0; x < copy.width; ++x) {
      const std::uint32_t samples = counts[x] * static_cast<std::uint32_t>(rowSamples);
      out[x] = static_cast<std::uint8_t>((sums[x] + samples * 128) / (samples * 256));
    }
  }
  return copy;
}

}  // namespace visage::placing
