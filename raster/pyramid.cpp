#include "raster/pyramid.h"

#include <immintrin.h>
#include <opencv2/core/hal/intrin.hpp>

#include "raster/resample_job.h"

namespace visage::raster {
namespace {

int Half(int size) { return size / 2 + size % 2; }

// 2 x 2 average of the pixels at (x, y), (x + dx, y), (x, y + dy), (x + dx, y + dy).
void AverageEdge(const SourcePlane& from, int x, int y, int dx, int dy, std::uint8_t* out) {
  const std::uint8_t* a =
      from.pixels + from.stride * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4;
  const std::uint8_t* b = a + static_cast<std::size_t>(dx) * 4;
  const std::uint8_t* c = a + from.stride * static_cast<std::size_t>(dy);
  const std::uint8_t* d = c + static_cast<std::size_t>(dx) * 4;
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) >> 2);
  }
}

// The last column and row of a level whose source side is odd.
void HalveOddEdges(const SourcePlane& from, std::uint8_t* to, std::size_t toStride, int height) {
  const int evenW = from.width / 2;
  const int evenH = from.height / 2;
  if (from.width % 2 != 0) {
    for (int y = 0; y < height; ++y) {
      const int dy = 2 * y + 1 < from.height ? 1 : 0;
      AverageEdge(
          from, from.width - 1, 2 * y, 0, dy,
          to + toStride * static_cast<std::size_t>(y) + static_cast<std::size_t>(evenW) * 4);
    }
  }
  if (from.height % 2 != 0) {
    for (int x = 0; x < evenW; ++x) {
      AverageEdge(
          from, 2 * x, from.height - 1, 1, 0,
          to + toStride * static_cast<std::size_t>(evenH) + static_cast<std::size_t>(x) * 4);
    }
  }
}

// Output pixels [0, evenW) of one row from the two source rows a and b: each
// the rounded mean of a 2 x 2 block. Four source pixels (two blocks) a step:
// the two rows' sums side by side, then each block's left and right halves.
void HalveRow(const std::uint8_t* a, const std::uint8_t* b, int evenW, std::uint8_t* out) {
  int x = 0;
  for (; x + 2 <= evenW; x += 2) {
    cv::v_uint16x8 aLeft, aRight, bLeft, bRight;
    cv::v_expand(cv::v_load(a + 8 * x), aLeft, aRight);
    cv::v_expand(cv::v_load(b + 8 * x), bLeft, bRight);
    cv::v_uint16x8 even, odd;
    cv::v_recombine(aLeft + bLeft, aRight + bRight, even, odd);  // pixels 0, 2 and 1, 3
    const cv::v_uint16x8 sums = even + odd;
    cv::v_store_low(out + 4 * x, cv::v_rshr_pack<2>(sums, sums));  // (sum + 2) >> 2
  }
  for (; x < evenW; ++x) {
    for (int i = 0; i < 4; ++i) {
      const int sum = a[8 * x + i] + a[8 * x + 4 + i] + b[8 * x + i] + b[8 * x + 4 + i];
      out[4 * x + i] = static_cast<std::uint8_t>((sum + 2) >> 2);
    }
  }
}

// HalveRow with AVX2, four output pixels (eight source pixels of each row) a
// step; the same sums and rounding.
[[gnu::target("avx2")]] int HalveRowAvx2(const std::uint8_t* a, const std::uint8_t* b, int evenW,
                                         std::uint8_t* out) {
  int x = 0;
  for (; x + 4 <= evenW; x += 4) {
    const __m256i rowA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 8 * x));
    const __m256i rowB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 8 * x));
    // Pixels 0..3 and 4..7 of both rows, summed by column, then each lane's
    // two pixels summed: pixel pairs (0,1) (2,3) and (4,5) (6,7).
    const __m256i first = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(rowA)),
                                           _mm256_cvtepu8_epi16(_mm256_castsi256_si128(rowB)));
    const __m256i second =
        _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(rowA, 1)),
                         _mm256_cvtepu8_epi16(_mm256_extracti128_si256(rowB, 1)));
    const __m256i pairsFirst = _mm256_add_epi16(first, _mm256_srli_si256(first, 8));
    const __m256i pairsSecond = _mm256_add_epi16(second, _mm256_srli_si256(second, 8));
    const __m256i sums = _mm256_unpacklo_epi64(pairsFirst, pairsSecond);  // (01 45) (23 67)
    const __m256i rounded = _mm256_srli_epi16(_mm256_add_epi16(sums, _mm256_set1_epi16(2)), 2);
    const __m256i packed = _mm256_packus_epi16(rounded, rounded);
    const __m256i ordered =
        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm256_castsi256_si128(ordered));
  }
  return x;
}

void Halve(const SourcePlane& from, std::uint8_t* to, int width, int height) {
  const std::size_t toStride = static_cast<std::size_t>(width) * 4;
  const int evenW = from.width / 2;
  const int evenH = from.height / 2;
  for (int y = 0; y < evenH; ++y) {
    const std::uint8_t* a = from.pixels + from.stride * static_cast<std::size_t>(2 * y);
    std::uint8_t* out = to + toStride * static_cast<std::size_t>(y);
    const int done = resample::UseAvx2() ? HalveRowAvx2(a, a + from.stride, evenW, out) : 0;
    HalveRow(a + 8 * done, a + from.stride + 8 * done, evenW - done, out + 4 * done);
  }
  HalveOddEdges(from, to, toStride, height);
}

}  // namespace

std::size_t Pyramid::BytesUpTo(int width, int height, int level) {
  std::size_t bytes = 0;
  for (int k = 1; k <= level; ++k) {
    width = Half(width);
    height = Half(height);
    bytes += std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
  return bytes;
}

std::size_t Pyramid::bytes() const {
  const std::lock_guard lock(m_mutex);
  return LevelBytes();
}

void Pyramid::Release() {
  const std::lock_guard lock(m_mutex);
  m_levels.clear();
}

std::size_t Pyramid::LevelBytes() const {
  std::size_t total = 0;
  for (const Plane& plane : m_levels) {
    total += plane.memory.capacity();
  }
  return total;
}

bool Pyramid::Level(const SourcePlane& base, int level, std::size_t limit, SourcePlane& out) {
  const std::lock_guard lock(m_mutex);
  while (static_cast<int>(m_levels.size()) < level) {
    const SourcePlane from = m_levels.empty() ? base : PlaneOf(m_levels.back(), base);
    Plane plane;
    plane.width = Half(from.width);
    plane.height = Half(from.height);
    const std::size_t size = std::size_t{4} * static_cast<std::size_t>(plane.width) *
                             static_cast<std::size_t>(plane.height);
    const std::size_t used = LevelBytes();
    if (!plane.memory.Reserve(size, limit > used ? limit - used : 0)) {
      return false;
    }
    Halve(from, plane.memory.data(), plane.width, plane.height);
    m_levels.push_back(std::move(plane));
  }
  out = PlaneOf(m_levels[static_cast<std::size_t>(level - 1)], base);
  return true;
}

SourcePlane Pyramid::PlaneOf(const Plane& level, const SourcePlane& base) {
  // Halvings are opaque and keep the base's tone.
  return SourcePlane{level.memory.data(),
                     static_cast<std::size_t>(level.width) * 4,
                     level.width,
                     level.height,
                     false,
                     true,
                     base.gray,
                     base.grayByte};
}

}  // namespace visage::raster
