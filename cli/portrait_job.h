#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "imaging/byte_buffer.h"
#include "imaging/failure.h"
#include "placing/proposal.h"
#include "portrait/export_pipeline.h"

namespace visage::cli {

// One portrait to make: a source file, its number and the five placements.
struct PortraitJob {
  std::filesystem::path source;
  std::int32_t number = 1;
  Placements placements{};
  // From a recipe: the picture size the source had, refused when it changed.
  std::optional<std::pair<std::int32_t, std::int32_t>> expectedSize;
  std::array<bool, kKindCount> fromFace{};  // kinds placed from the face instead
  int faceNumber = 1;                       // which face: 1 is the most confident
};

// Proposes the five placements of a decoded source (an in-memory 32-bit BMP)
// from face `faceNumber` (1 = the most confident), adding what the user
// should know about them to `notes`. Not found: ProposalNotes says why.
placing::Proposal ProposeForSource(std::span<const std::uint8_t> colorBmp,
                                   const placing::FaceFinder& finder,
                                   std::vector<std::string>& notes, int faceNumber = 1);

// Reads "--face N": a whole number from 1 up; false for anything else.
bool ParseFaceNumber(const std::string& text, int& faceNumber);

// The face finder every command shares, its landmark model loaded on first use.
const placing::FaceFinder& SharedFaceFinder();

// Makes the job's portrait in `folder` (see MakePortrait), its kinds marked
// fromFace placed from the face, adding what the user should know about the
// source and those placements to `notes`. A source without a face is a
// failure.
std::optional<Failure> MakeJobPortrait(const PortraitJob& job, const std::filesystem::path& folder,
                                       std::vector<std::string>& notes);

// "X,Y,SCALE", the scale in the shortest fixed-point text that reads back to
// the same float.
std::string FormatPlacement(const Placement& placement);
// Parses "X,Y,SCALE"; false for anything else.
bool ParsePlacement(const std::string& text, Placement& placement);
// Parses a whole signed 32-bit decimal: an optional sign, then decimal digits
// only; false for anything else.
bool ParseNumber(const std::string& text, std::int32_t& number);

}  // namespace visage::cli
