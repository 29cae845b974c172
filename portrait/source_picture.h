#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "imaging/byte_buffer.h"
#include "imaging/failure.h"
#include "photos/source_photo.h"
#include "raster/image.h"

namespace visage {

// The two in-memory 32-bit images of a decoded source, whatever its format.
struct SourcePicture {
  ByteBuffer colorBmp;
  std::int32_t colorBmpSize = 0;
  ByteBuffer alphaBmp;
  std::int32_t alphaBmpSize = 0;
  bool opaque = false;  // every alpha 255: the alpha image is plain white
  std::string note;     // what the user should know (an animation's first frame taken)
};

// Why a photo was refused, without the file's name: the kind of refusal
// and, in brackets, the decoder's reason.
std::string PhotoRefusalText(const PhotoOutcome& outcome);

// The message a refused photo shows in the window, naming the file.
std::string PhotoMessageText(const PhotoOutcome& outcome, const std::filesystem::path& path);

// Loads any source the tool takes: photos (told by their content, or by their
// name when the content is no BMP either) through the photo decoder,
// everything else through the BMP check and decoder with their messages on
// one line. Nothing on success (with `opaque` set), else the file and the
// reason.
// `alphaImage` false: the picture gets no alpha image; its alpha stays in the
// fourth byte of the colour image, where draws read it (AlphaImageOf, and
// raster::ImageTone::kAlphaAsGray).
std::optional<Failure> LoadSourcePicture(const std::filesystem::path& path, SourcePicture& picture,
                                         bool alphaImage = true);

// The picture's alpha as a gray image to draw: its alpha image, or where it
// has none, the fourth bytes of `colour`, the image of its colour BMP (which
// must then outlive the result).
raster::Image AlphaImageOf(const SourcePicture& picture, const raster::Image& colour,
                           raster::ImageReuse reuse);

}  // namespace visage
