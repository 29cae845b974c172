#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "portrait/source_picture.h"
#include "raster/image.h"

namespace visage {

// A decoded picture that a portrait is made from. Its bytes never change once
// it is made, so any thread may read them through its own shared copy; each
// thread draws through images of its own (ColorImage, AlphaImage), since an
// image keeps what it reuses between draws.
class LoadedSource {
 public:
  // Takes the decoded picture of the file at `path`, under a serial no other
  // source of this process has.
  LoadedSource(std::string path, SourcePicture picture);

  const std::string& path() const { return m_path; }
  std::uint64_t serial() const { return m_serial; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  bool opaque() const { return m_picture.opaque; }
  const SourcePicture& picture() const { return m_picture; }

  // A new image of the colour picture (opaque), for one thread's draws.
  raster::Image ColorImage(raster::ImageReuse reuse = raster::ImageReuse::kRedraws) const;
  // A new gray image of the picture's alpha; `colour` (from ColorImage, with
  // the same `reuse`) must outlive it.
  raster::Image AlphaImage(const raster::Image& colour,
                           raster::ImageReuse reuse = raster::ImageReuse::kRedraws) const;

 private:
  std::string m_path;
  SourcePicture m_picture;
  std::uint64_t m_serial;
  int m_width = 0;
  int m_height = 0;
};

using SharedSource = std::shared_ptr<const LoadedSource>;

}  // namespace visage
