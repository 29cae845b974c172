#include "cli/portrait_job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

#include "editing/messages.h"
#include "editing/portrait_kinds.h"
#include "editing/proposed_placements.h"
#include "imaging/masks.h"
#include "imaging/source_bmp.h"
#include "placing/landmark_model.h"
#include "placing/placing_messages.h"
#include "raster/image.h"

namespace visage::cli {

placing::Proposal ProposeForSource(std::span<const std::uint8_t> colorBmp,
                                   const placing::FaceFinder& finder,
                                   std::vector<std::string>& notes) {
  const placing::Proposal proposal =
      placing::ProposePlacements(finder, placing::PixelsOfBmp32(colorBmp), KindFrames());
  if (proposal.found)
    for (std::string& note : placing::ProposalNotes(proposal)) notes.push_back(std::move(note));
  return proposal;
}

void PrepareExport() {
  static std::once_flag once;
  std::call_once(once, [] {
    FillKindsTable();
    LoadMasks(BuiltInMaskResources());
  });
}

std::string LoadJobSource(const std::filesystem::path& source, ByteBuffer& colorBmp,
                          ByteBuffer& alphaBmp) {
  const BmpCheckResult check = CheckBmpFile(source);
  if (check == BmpCheckResult::kRefusedSilently) return "无法打开文件 " + source.string();
  if (const auto message = CheckMessage(check)) return std::string(OneLine(message->text));
  std::int32_t colorSize = 0, alphaSize = 0;
  const BmpLoadResult load = LoadSourceBmp(source, colorBmp, colorSize, alphaBmp, alphaSize);
  if (const auto message = LoadMessage(load)) return std::string(OneLine(message->text));
  return {};
}

const placing::FaceFinder& SharedFaceFinder() {
  static const placing::FaceFinder finder(placing::LandmarkModelPath());
  return finder;
}

std::string MakePortrait(const PortraitJob& job, const std::filesystem::path& folder) {
  std::vector<std::string> notes;
  return MakePortrait(job, folder, notes);
}

std::string MakePortrait(const PortraitJob& job, const std::filesystem::path& folder,
                         std::vector<std::string>& notes) {
  ByteBuffer colorBmp, alphaBmp;
  if (std::string problem = LoadJobSource(job.source, colorBmp, alphaBmp); !problem.empty())
    return problem;
  std::array<Placement, kKindCount> placements = job.placements;
  if (std::find(job.fromFace.begin(), job.fromFace.end(), true) != job.fromFace.end()) {
    const placing::Proposal proposal =
        ProposeForSource({colorBmp.data(), colorBmp.size()}, SharedFaceFinder(), notes);
    if (!proposal.found) return std::string(placing::kNoFaceText);
    const std::array<Placement, kKindCount> proposed = ProposedPlacements(proposal);
    for (int i = 0; i < kKindCount; ++i)
      if (job.fromFace[i]) placements[i] = proposed[i];
  }

  raster::Image colorImage = raster::Image::FromBmp32(colorBmp.data(), colorBmp.size());
  raster::Image alphaImage = raster::Image::FromBmp32(alphaBmp.data(), alphaBmp.size());
  EnsureOutputFolder(folder);
  const bool opaque = IsOpaqueBmp32({colorBmp.data(), colorBmp.size()});
  const auto failure =
      ExportPortrait(colorImage, alphaImage, opaque, placements, job.number, folder);
  if (!failure) return {};
  return failure->file.empty() ? failure->reason : failure->file + ": " + failure->reason;
}

std::string FormatPlacement(const Placement& placement) {
  char scale[32];
  const char* end = std::to_chars(scale, scale + sizeof scale, placement.scale).ptr;
  return std::to_string(placement.x) + "," + std::to_string(placement.y) + "," +
         std::string(scale, static_cast<std::size_t>(end - scale));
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
  // from_chars, not strtof: the numeric locale must not change what "1.03" reads as.
  const std::string scaleText = text.substr(secondComma + 1);
  float scale = 0.0f;
  const char* end = scaleText.data() + scaleText.size();
  const auto [ptr, ec] = std::from_chars(scaleText.data(), end, scale);
  if (scaleText.empty() || ec != std::errc() || ptr != end || !std::isfinite(scale) ||
      scale <= 0.0f)
    return false;
  placement = {x, y, scale};
  return true;
}

}  // namespace visage::cli
