#pragma once

#include <cstddef>

#include "raster/image.h"
#include "raster/pyramid.h"
#include "raster/resampler.h"
#include "raster/scaled_window.h"

namespace visage::raster {

// What an image keeps between draws, within `budget` bytes.
struct ImageCache {
  std::size_t budget = 0;
  bool keepsWindow = true;
  Pyramid pyramid;
  ScaledWindow window;
  std::size_t bytes() const { return pyramid.bytes() + window.bytes(); }
};

// The drawing code's view of an image's insides.
struct ImageAccess {
  static SourcePlane Plane(const Image& image) {
    return SourcePlane{image.m_pixels,
                       static_cast<std::size_t>(image.m_width) * 4,
                       image.m_width,
                       image.m_height,
                       !image.m_opaque,
                       image.m_opaque,
                       image.m_tone != ImageTone::kColour,
                       image.m_tone == ImageTone::kAlphaAsGray ? std::uint8_t{3} : std::uint8_t{1}};
  }
  // Null for an image that keeps nothing.
  static ImageCache* Cache(const Image& image) { return image.m_cache.get(); }
};

}  // namespace visage::raster
