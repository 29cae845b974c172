#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "editing/export_pipeline.h"
#include "imaging/byte_buffer.h"
#include "imaging/failure.h"
#include "placing/proposal.h"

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

// Decodes the source and writes its five files into `folder` (created when
// missing) with the standard kinds and the built-in masks. The failure names
// the file at fault (the source, the folder or an output file) and why.
std::optional<Failure> MakePortrait(const PortraitJob& job, const std::filesystem::path& folder);
// The same, adding what the user should know about the placements made from
// the face to `notes`. A source without a face is a failure.
std::optional<Failure> MakePortrait(const PortraitJob& job, const std::filesystem::path& folder,
                                    std::vector<std::string>& notes);

// A failure as one line for the terminal: "FILE: REASON", or the reason alone.
std::string FailureLine(const Failure& failure);

// "X,Y,SCALE", the scale in the shortest fixed-point text that reads back to
// the same float.
std::string FormatPlacement(const Placement& placement);
// Parses "X,Y,SCALE"; false for anything else.
bool ParsePlacement(const std::string& text, Placement& placement);
// Parses a whole signed 32-bit decimal: an optional sign, then decimal digits
// only; false for anything else.
bool ParseNumber(const std::string& text, std::int32_t& number);

}  // namespace visage::cli
