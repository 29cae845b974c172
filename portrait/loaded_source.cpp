/*
 * Owns a decoded picture, numbers it from a process-wide counter and makes images over its bytes
 * on request.
 */
#include "portrait/loaded_source.h"

#include <atomic>
#include <utility>

namespace visage {
namespace {

// Atomic, so sources built on different threads still get distinct serials; pre-increment makes
// the first one 1.
std::atomic<std::uint64_t> g_lastSerial{0};

}  // namespace

LoadedSource::LoadedSource(std::string path, SourcePicture picture)
    : m_path(std::move(path)), m_picture(std::move(picture)), m_serial(++g_lastSerial) {
  // Reads m_picture, which the initializer list has already filled.
  const raster::Image probe = ColorImage(raster::ImageReuse::kOneShot);
  m_width = probe.width();
  m_height = probe.height();
}

raster::Image LoadedSource::ColorImage(raster::ImageReuse reuse) const {
  return raster::Image::FromBmp32(m_picture.colorBmp.data(), m_picture.colorBmp.size(),
                                  raster::ImageTone::kColour, reuse);
}

raster::Image LoadedSource::AlphaImage(const raster::Image& colour,
                                       raster::ImageReuse reuse) const {
  return AlphaImageOf(m_picture, colour, reuse);
}

}  // namespace visage
