#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

#include "imaging/byte_buffer.h"
#include "raster/resampler.h"

namespace visage::raster {

// Halvings of an opaque picture. Level k + 1 averages 2 x 2 pixels of level k,
// an odd side's last pixel standing in for its missing neighbour, so level k
// pixel p covers the source pixels [p * 2^k, (p + 1) * 2^k) of the picture
// extended by its edge pixels. Levels are built on demand, each from the one
// before, so a level's pixels never depend on the order of the draws.
class Pyramid {
 public:
  // Level `level` >= 1 of `base`, building what is missing; its memory may be
  // rounded up within `limit` bytes in all. False when memory cannot be had.
  bool Level(const SourcePlane& base, int level, std::size_t limit, SourcePlane& out);
  std::size_t bytes() const;
  void Release();

  // Bytes of levels 1..level of a width x height picture.
  static std::size_t BytesUpTo(int width, int height, int level);

 private:
  struct Plane {
    ByteBuffer memory;
    int width = 0;
    int height = 0;
  };
  std::size_t LevelBytes() const;  // with the lock held
  // A level as a plane to read, with `base`'s tone.
  static SourcePlane PlaneOf(const Plane& level, const SourcePlane& base);

  // The two views of a one-shot picture share one pyramid, and their draws
  // may run at once.
  mutable std::mutex m_mutex;
  std::vector<Plane> m_levels;  // m_levels[k - 1] is level k
};

}  // namespace visage::raster
