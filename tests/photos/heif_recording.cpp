// HEIC and AVIF recordings: written by the build with the encoders, read by
// the build without them.
#include "tests/photos/heif_recording.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace visage::testing {

namespace {

constexpr const char* kFolderVariable = "VISAGE_HEIF_RECORDINGS";

std::string Number(std::uint64_t value, int base = 10) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value, base).ptr;
  return std::string(text, end);
}

// Every field that changes the file, in a fixed order.
std::string LayoutText(const HeifLayout& layout) {
  return Number(layout.width) + " " + Number(layout.height) + " " + Number(layout.avif) + " " +
         Number(layout.alpha) + " " + Number(layout.orientation) + " " + Number(layout.quality) +
         " " + Number(layout.fast);
}

}  // namespace

std::filesystem::path HeifRecordingsFolder() {
  const char* folder = std::getenv(kFolderVariable);
  return folder ? std::filesystem::path(folder) : std::filesystem::path();
}

std::string HeifRecordingName(const HeifLayout& layout, const Bytes& rgba) {
  const std::string fields = LayoutText(layout);
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  XXH3_64bits_update(&state, fields.data(), fields.size());
  XXH3_64bits_update(&state, rgba.data(), rgba.size());
  std::string hash = Number(XXH3_64bits_digest(&state), 16);
  hash.insert(0, 16 - hash.size(), '0');
  const char* format = layout.avif ? "avif" : "heic";
  return std::string(format) + "-" + Number(layout.width) + "x" + Number(layout.height) + "-" +
         hash + "." + format;
}

void RecordHeif(const std::filesystem::path& folder, const HeifLayout& layout, const Bytes& rgba,
                const Bytes& file) {
  if (folder.empty()) return;
  const std::filesystem::path path = folder / HeifRecordingName(layout, rgba);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "test encoder: cannot record %s\n", path.string().c_str());
    std::abort();
  }
}

Bytes ReplayHeif(const std::filesystem::path& folder, const HeifLayout& layout, const Bytes& rgba) {
  const std::string name = HeifRecordingName(layout, rgba);
  if (folder.empty()) {
    throw std::runtime_error("no HEIC/AVIF encoder in this build, and " +
                             std::string(kFolderVariable) + " names no folder of recordings (" +
                             name + " is needed)");
  }
  std::ifstream in(folder / name, std::ios::binary);
  if (!in) {
    throw std::runtime_error("no HEIC/AVIF encoder in this build, and no recording " + name +
                             " in " + folder.string() + " (run the build with the encoders with " +
                             kFolderVariable + " set to that folder)");
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace visage::testing
