#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "imaging/byte_buffer.h"
#include "raster/draw_geometry.h"

namespace visage::raster {

// What a scaled picture is: the mode and pyramid level it is made with and
// its placement on both axes up to whole-pixel shifts.
struct ScaledKey {
  int mode = -1;
  int level = 0;
  double phaseX = 0;
  double extentX = 0;
  double phaseY = 0;
  double extentY = 0;
  bool operator==(const ScaledKey&) const = default;
};

// The part of one scaled picture that the last draw showed, kept so that the
// next draw at the same zoom computes only what came into view. The pixels
// are premultiplied, as the resampler makes them.
class ScaledWindow {
 public:
  // Computes `area` of the scaled picture into `out`, rows `stride` apart.
  using Compute =
      std::function<void(const ScaledRect& area, std::uint8_t* out, std::size_t stride)>;

  // Makes the window hold `visible` of the picture `key`, computing what it
  // does not hold yet. `spanW` x `spanH` is the most a visible part can
  // measure. Returns the pixel of visible's top-left corner, rows `stride`
  // apart, or null when the window would need more than `limit` bytes.
  const std::uint8_t* EnsureHeld(const ScaledKey& key, const ScaledRect& visible, int spanW,
                                 int spanH, std::size_t limit, const Compute& compute,
                                 std::size_t& stride);

  std::size_t bytes() const { return m_memory.capacity(); }
  void Release();

 private:
  std::uint8_t* At(std::int64_t x, std::int64_t y);
  void MoveTo(const ScaledRect& kept, std::int64_t x0, std::int64_t y0);

  ScaledKey m_key;
  ByteBuffer m_memory;
  int m_spanW = 0;
  int m_spanH = 0;
  ScaledRect m_valid;  // held pixels, which begin at the window's origin
};

}  // namespace visage::raster
