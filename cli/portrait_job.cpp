/*
 * Links the commands' text and jobs to the portrait code: it parses numbers, placements and face
 * numbers, and makes one portrait from a PortraitJob. The parsers write their output argument on
 * success alone, so a caller's default survives a refusal. MakeJobPortrait hands MakePortrait a
 * callback when a kind is to be placed from the face; the callback runs the finder through
 * ProposeForSource on the already decoded picture.
 */
#include "cli/portrait_job.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "folder/folder_save.h"
#include "imaging/masks.h"
#include "imaging/source_bmp.h"
#include "placing/placing_messages.h"
#include "placing/shared_face_finder.h"
#include "portrait/make_portrait.h"
#include "portrait/messages.h"
#include "portrait/portrait_kinds.h"
#include "portrait/proposed_placements.h"
#include "portrait/source_picture.h"
#include "raster/image.h"

namespace visage::cli {
placing::Proposal ProposeForSource(std::span<const std::uint8_t> colorBmp,
                                   const placing::FaceFinder& finder,
                                   std::vector<std::string>& notes, int faceNumber) {
  const placing::Proposal proposal = placing::ProposePlacements(
      finder, placing::PixelsOfBmp32(colorBmp), KindFrames(), faceNumber);
  // Notes are added for a found face only; otherwise the caller reads ProposalNotes itself and
  // reports the first as its refusal.
  if (proposal.found)
    for (std::string& note : placing::ProposalNotes(proposal)) notes.push_back(std::move(note));
  return proposal;
}

const placing::FaceFinder& SharedFaceFinder() { return *placing::SharedFaceFinder(); }

std::optional<Failure> MakeJobPortrait(const PortraitJob& job, const std::filesystem::path& folder,
                                       std::vector<std::string>& notes) {
  PortraitOrder order{job.source, job.number, job.placements, std::nullopt};
  if (job.expectedSize)
    order.expectedSize = RecordedSize{job.expectedSize->first, job.expectedSize->second};
  const bool anyFromFace =
      std::find(job.fromFace.begin(), job.fromFace.end(), true) != job.fromFace.end();
  // With no kind marked, no callback is passed, so a picture is not refused here for lacking a
  // face.
  if (!anyFromFace) return MakePortrait(order, folder, &notes);
  return MakePortrait(
      order, folder, &notes,
      [&](const LoadedSource& source, Placements& placements) -> std::optional<Failure> {
        const ByteBuffer& colorBmp = source.picture().colorBmp;
        const placing::Proposal proposal = ProposeForSource(
            {colorBmp.data(), colorBmp.size()}, SharedFaceFinder(), notes, job.faceNumber);
        if (!proposal.found)
          return Failure{job.source.string(), placing::ProposalNotes(proposal)[0]};
        const Placements proposed = ProposedPlacements(proposal);
        // Unmarked kinds keep the job's placement: with fromFace set for index 2 alone,
        // placements[2] is replaced and the others stay.
        for (int i = 0; i < kKindCount; ++i)
          if (job.fromFace[i]) placements[i] = proposed[i];
        return std::nullopt;
      });
}

std::string FormatPlacement(const Placement& placement) { return PlacementText(placement); }

bool ParseNumber(const std::string& text, std::int32_t& number) {
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  const bool negative = begin != end && *begin == '-';
  if (begin != end && (*begin == '+' || *begin == '-')) ++begin;
  // One sign is already skipped, so this refuses a second: `--5` would otherwise reach from_chars,
  // which accepts a minus itself. It also refuses empty text and a lone sign.
  if (begin == end || *begin < '0' || *begin > '9') return false;
  // Digits read as a 64-bit magnitude so that -2147483648 fits before the sign.
  std::int64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, magnitude);
  // Too many digits for 64 bits set `ec`, and trailing text such as `12x` leaves `ptr` short of
  // `end`.
  if (ec != std::errc() || ptr != end) return false;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  number = static_cast<std::int32_t>(value);
  return true;
}

bool ParsePlacement(const std::string& text, Placement& placement) {
  const auto firstComma = text.find(',');
  // `10,-5,1.5` has commas at 2 and 5, giving x from `10`, y from the 2 characters after the first
  // comma, and the scale from `1.5`. A fourth field stays in the scale text and is refused there,
  // because from_chars stops at its comma.
  const auto secondComma = text.find(',', firstComma == std::string::npos ? 0 : firstComma + 1);
  if (firstComma == std::string::npos || secondComma == std::string::npos) return false;
  std::int32_t x = 0, y = 0;
  if (!ParseNumber(text.substr(0, firstComma), x) ||
      !ParseNumber(text.substr(firstComma + 1, secondComma - firstComma - 1), y))
    return false;
  const std::string scaleText = text.substr(secondComma + 1);
  // A plain decimal: digits with at most one point, no exponent;
  // from_chars takes no sign of "+", no blanks and no hex.
  if (scaleText.empty() ||
      !(std::isdigit(static_cast<unsigned char>(scaleText[0])) || scaleText[0] == '.'))
    return false;
  float scale = 0.0f;
  const char* end = scaleText.data() + scaleText.size();
  const auto [ptr, ec] = std::from_chars(scaleText.data(), end, scale, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end || !std::isfinite(scale) || scale <= 0.0f) return false;
  placement = {x, y, scale};
  return true;
}

bool ParseFaceNumber(const std::string& text, int& faceNumber) {
  std::int32_t number = 0;
  if (!ParseNumber(text, number) || number < 1) return false;
  faceNumber = number;
  return true;
}

}  // namespace visage::cli
