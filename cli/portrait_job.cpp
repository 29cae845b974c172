#include "cli/portrait_job.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "editing/messages.h"
#include "editing/portrait_kinds.h"
#include "editing/source_picture.h"
#include "imaging/masks.h"
#include "imaging/source_bmp.h"
#include "raster/image.h"

namespace visage::cli {

void PrepareExport() {
  static std::once_flag once;
  std::call_once(once, [] {
    FillKindsTable();
    LoadMasks(BuiltInMaskResources());
  });
}

std::string MakePortrait(const PortraitJob& job, const std::filesystem::path& folder) {
  SourcePicture picture;
  if (std::string refusal = LoadSourcePicture(job.source, picture); !refusal.empty())
    return refusal;
  const ByteBuffer& colorBmp = picture.colorBmp;
  raster::Image colorImage = raster::Image::FromBmp32(colorBmp.data(), colorBmp.size());
  raster::Image alphaImage =
      raster::Image::FromBmp32(picture.alphaBmp.data(), picture.alphaBmp.size());
  EnsureOutputFolder(folder);
  const bool opaque = IsOpaqueBmp32({colorBmp.data(), colorBmp.size()});
  const auto failure =
      ExportPortrait(colorImage, alphaImage, opaque, job.placements, job.number, folder);
  if (!failure) return {};
  return failure->file.empty() ? failure->reason : failure->file + ": " + failure->reason;
}

bool ParseNumber(const std::string& text, std::int32_t& number) {
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, number);
  return ec == std::errc() && ptr == end && begin != end;
}

bool ParsePlacement(const std::string& text, Placement& placement) {
  const auto firstComma = text.find(',');
  const auto secondComma = text.find(',', firstComma == std::string::npos ? 0 : firstComma + 1);
  if (firstComma == std::string::npos || secondComma == std::string::npos) return false;
  std::int32_t x = 0, y = 0;
  if (!ParseNumber(text.substr(0, firstComma), x) ||
      !ParseNumber(text.substr(firstComma + 1, secondComma - firstComma - 1), y))
    return false;
  const std::string scaleText = text.substr(secondComma + 1);
  if (scaleText.empty()) return false;
  char* end = nullptr;
  const float scale = std::strtof(scaleText.c_str(), &end);
  if (end != scaleText.c_str() + scaleText.size() || !std::isfinite(scale) || scale <= 0.0f)
    return false;
  placement = {x, y, scale};
  return true;
}

}  // namespace visage::cli
