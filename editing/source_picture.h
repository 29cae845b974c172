#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "imaging/byte_buffer.h"
#include "photos/source_photo.h"

namespace visage {

// The two in-memory 32-bit images of a decoded source, whatever its format.
struct SourcePicture {
  ByteBuffer colorBmp;
  std::int32_t colorBmpSize = 0;
  ByteBuffer alphaBmp;
  std::int32_t alphaBmpSize = 0;
};

// The message a refused PNG or JPEG shows, naming the file and the reason.
std::string PhotoMessageText(const PhotoOutcome& outcome, const std::filesystem::path& path);

// Loads any source the tool takes: PNG and JPEG (told by their content, or by
// their name when the content is no BMP either) through the photo decoder,
// everything else through the BMP check and decoder with their messages.
// Returns an empty string on success, else the reason in one line.
std::string LoadSourcePicture(const std::filesystem::path& path, SourcePicture& picture);

}  // namespace visage
