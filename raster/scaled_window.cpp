#include "raster/scaled_window.h"

#include <cstring>

namespace visage::raster {
namespace {

std::size_t Stride(int spanW) { return static_cast<std::size_t>(spanW) * 4; }

}  // namespace

std::uint8_t* ScaledWindow::At(std::int64_t x, std::int64_t y) {
  return m_memory.data() + Stride(m_spanW) * static_cast<std::size_t>(y - m_valid.y0) +
         static_cast<std::size_t>(x - m_valid.x0) * 4;
}

// Moves the held pixels `kept` so that the window's origin becomes x0, y0.
// Every pixel moves by the same number of bytes, so rows are taken in the
// order that never overwrites one not yet moved.
void ScaledWindow::MoveTo(const ScaledRect& kept, std::int64_t x0, std::int64_t y0) {
  const std::size_t stride = Stride(m_spanW);
  const auto rowBytes = static_cast<std::size_t>(kept.width()) * 4;
  const auto offsetOf = [&](std::int64_t x, std::int64_t y, std::int64_t ox, std::int64_t oy) {
    return stride * static_cast<std::size_t>(y - oy) + static_cast<std::size_t>(x - ox) * 4;
  };
  const std::size_t from = offsetOf(kept.x0, kept.y0, m_valid.x0, m_valid.y0);
  const std::size_t to = offsetOf(kept.x0, kept.y0, x0, y0);
  if (from == to) {
    return;
  }
  const auto rows = static_cast<std::size_t>(kept.height());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t r = to > from ? rows - 1 - i : i;
    std::memmove(m_memory.data() + to + r * stride, m_memory.data() + from + r * stride, rowBytes);
  }
}

const std::uint8_t* ScaledWindow::EnsureHeld(const ScaledKey& key, const ScaledRect& visible,
                                             int spanW, int spanH, std::size_t limit,
                                             const Compute& compute, std::size_t& stride) {
  if (m_memory.capacity() > limit) {
    Release();  // the pyramid has grown into the room this window took
  }
  if (!(key == m_key) || visible.width() > m_spanW || visible.height() > m_spanH) {
    m_valid = ScaledRect{};
    m_key = key;
    m_spanW = spanW;
    m_spanH = spanH;
    const std::size_t bytes = Stride(spanW) * static_cast<std::size_t>(spanH);
    if (bytes > limit || !m_memory.Reserve(bytes, limit)) {
      Release();
      return nullptr;
    }
  }
  ScaledRect kept = Intersect(m_valid, visible);
  if (kept.empty()) {
    kept = ScaledRect{visible.x0, visible.y0, visible.x0, visible.y0};
  } else {
    MoveTo(kept, visible.x0, visible.y0);
  }
  m_valid = visible;
  stride = Stride(m_spanW);
  // What is missing: the bands above and below the kept pixels, then the
  // pieces left and right of them.
  const ScaledRect bands[4] = {
      {visible.x0, visible.y0, visible.x1, kept.y0},
      {visible.x0, kept.y1, visible.x1, visible.y1},
      {visible.x0, kept.y0, kept.x0, kept.y1},
      {kept.x1, kept.y0, visible.x1, kept.y1},
  };
  for (const ScaledRect& band : bands) {
    if (!band.empty()) {
      compute(band, At(band.x0, band.y0), stride);
    }
  }
  return At(visible.x0, visible.y0);
}

void ScaledWindow::Release() {
  m_memory.reset();
  m_key = ScaledKey{};
  m_valid = ScaledRect{};
  m_spanW = 0;
  m_spanH = 0;
}

}  // namespace visage::raster
