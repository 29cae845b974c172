#pragma once

#include <filesystem>
#include <string>

#include "tests/photos/modern_encoders.h"

namespace visage::testing {

// HEIC and AVIF files recorded where an encoder is, for a build that has only
// the decoders. The build with libheif's encoders writes each file it makes
// into the folder VISAGE_HEIF_RECORDINGS names (when it names one); the build
// without them reads the file recorded for the same layout and pixels there.

// The folder VISAGE_HEIF_RECORDINGS names, empty when it is not set.
std::filesystem::path HeifRecordingsFolder();

// The file name a recording of these layout and pixels has: the format, the
// size and a hash of every layout field and every pixel, e.g.
// "avif-64x32-0123456789abcdef.avif".
std::string HeifRecordingName(const HeifLayout& layout, const Bytes& rgba);

// Writes `file` into `folder` (made when missing) as the recording of
// (layout, rgba), unless `folder` is empty; aborts, naming the file, when it
// cannot be written.
void RecordHeif(const std::filesystem::path& folder, const HeifLayout& layout, const Bytes& rgba,
                const Bytes& file);

// The file recorded in `folder` for (layout, rgba); throws std::runtime_error
// naming the folder and the file when `folder` is empty or the file is not
// there.
Bytes ReplayHeif(const std::filesystem::path& folder, const HeifLayout& layout, const Bytes& rgba);

}  // namespace visage::testing
