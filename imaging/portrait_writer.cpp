#include "imaging/portrait_writer.h"

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "imaging/bmp_header.h"
#include "imaging/masks.h"
#include "imaging/replace_file.h"

namespace visage {
namespace {

bool Refuse(WriteError* error, const std::filesystem::path& file, std::string reason) {
  if (error != nullptr) *error = {file, std::move(reason)};
  return false;
}

// Why the kind's file cannot be made from these arguments; empty when it can.
std::string CheckArguments(const std::uint8_t* colorPixels, const std::uint8_t* alphaPixels,
                           int width, long long rows, int kindIndex) {
  if (kindIndex < 0 || kindIndex >= kKindCount) {
    return "kind index " + std::to_string(kindIndex) + " is out of range";
  }
  const std::string mask = "mask " + std::to_string(kFirstMaskResource + kindIndex);
  if (g_masks[kindIndex] == nullptr) return mask + " is not loaded";
  const MaskGrid grid = kMaskGrids[kindIndex];
  if (width != grid.width || rows != grid.height) {
    return std::to_string(width) + " x " + std::to_string(rows) + " pixels do not match the " +
           std::to_string(grid.width) + " x " + std::to_string(grid.height) + " grid of " + mask;
  }
  const bool needsAlpha = kindIndex != 2 && kindIndex != 4;
  if (colorPixels == nullptr || (needsAlpha && alphaPixels == nullptr)) return "no pixels given";
  return {};
}

// Kinds 34 and 36 (indexes 2, 4) take the mask as their alpha; the others
// scale the source's alpha, carried in the alpha canvas's green byte, by it.
void ComposeAlpha(std::uint8_t* color, const std::uint8_t* alpha, const std::uint8_t* mask,
                  std::size_t pixels, int kindIndex) {
  if (kindIndex == 2 || kindIndex == 4) {
    for (std::size_t i = 0; i < pixels; ++i) color[4 * i + 3] = mask[3 * i];
    return;
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    const unsigned product = unsigned{mask[3 * i + 1]} * alpha[4 * i + 1];
    color[4 * i + 3] = static_cast<std::uint8_t>(product / 255);
  }
}

}  // namespace

bool WritePortraitBmp(std::uint8_t* colorPixels, const std::uint8_t* alphaPixels,
                      const std::filesystem::path& file, int width, int height, int kindIndex,
                      WriteError* error) {
  const long long rows = std::llabs(height);
  std::string reason = CheckArguments(colorPixels, alphaPixels, width, rows, kindIndex);
  if (!reason.empty()) return Refuse(error, file, std::move(reason));

  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(rows);
  ComposeAlpha(colorPixels, alphaPixels, g_masks[kindIndex], pixels, kindIndex);
  std::array<std::uint8_t, kBmpHeaderSize> header;
  const std::size_t fileSize = kBmpHeaderSize + 4 * pixels;
  WriteBmpHeader(header.data(), static_cast<std::uint32_t>(fileSize), width,
                 -static_cast<std::int32_t>(rows));
  const std::array<std::span<const std::uint8_t>, 2> parts = {
      std::span<const std::uint8_t>(header),
      std::span<const std::uint8_t>(colorPixels, 4 * pixels)};
  return ReplaceFile(file, parts, error);
}

}  // namespace visage
