#include "raster/pyramid.h"

#include <opencv2/core/hal/intrin.hpp>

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

void Halve(const SourcePlane& from, std::uint8_t* to, int width, int height) {
  const std::size_t toStride = static_cast<std::size_t>(width) * 4;
  const int evenW = from.width / 2;
  const int evenH = from.height / 2;
  for (int y = 0; y < evenH; ++y) {
    const std::uint8_t* a = from.pixels + from.stride * static_cast<std::size_t>(2 * y);
    HalveRow(a, a + from.stride, evenW, to + toStride * static_cast<std::size_t>(y));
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
    const SourcePlane from = m_levels.empty()
                                 ? base
                                 : SourcePlane{m_levels.back().memory.data(),
                                               static_cast<std::size_t>(m_levels.back().width) * 4,
                                               m_levels.back().width,
                                               m_levels.back().height,
                                               false,
                                               true,
                                               base.gray,
                                               base.grayByte};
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
  const Plane& plane = m_levels[static_cast<std::size_t>(level - 1)];
  out = SourcePlane{plane.memory.data(),
                    static_cast<std::size_t>(plane.width) * 4,
                    plane.width,
                    plane.height,
                    false,
                    true,
                    base.gray,
                    base.grayByte};
  return true;
}

}  // namespace visage::raster
