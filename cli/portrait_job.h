#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "editing/export_pipeline.h"
#include "imaging/byte_buffer.h"

#include "placing/proposal.h"

namespace visage::cli {

// One portrait to make: a source file, its number and the five placements.
struct PortraitJob {
  std::filesystem::path source;
  std::int32_t number = 1;
  std::array<Placement, kKindCount> placements{};
  std::array<bool, kKindCount> fromFace{};  // kinds placed from the face instead
};

// Decodes `source` into the two in-memory 32-bit images. Returns an empty
// string on success, else the reason in one line.
std::string LoadJobSource(const std::filesystem::path& source, ByteBuffer& colorBmp,
                          ByteBuffer& alphaBmp);

// Proposes the five placements of a decoded source (an in-memory 32-bit BMP),
// adding what the user should know about them to `notes`.
placing::Proposal ProposeForSource(std::span<const std::uint8_t> colorBmp,
                                   const placing::FaceFinder& finder,
                                   std::vector<std::string>& notes);

// The face finder every command shares, its landmark model loaded on first use.
const placing::FaceFinder& SharedFaceFinder();

// Decodes the source and writes its five files into `folder`. Returns an
// empty string on success, else the reason in one line.
std::string MakePortrait(const PortraitJob& job, const std::filesystem::path& folder);
// The same, adding what the user should know about placements made from the
// face to `notes`. A source without a face is a failure.
std::string MakePortrait(const PortraitJob& job, const std::filesystem::path& folder,
                         std::vector<std::string>& notes);

// Prepares what every portrait needs: the kinds table and the masks.
void PrepareExport();

// Parses "X,Y,SCALE"; false for anything else.
bool ParsePlacement(const std::string& text, Placement& placement);
// "X,Y,SCALE", the scale in the shortest text that reads back to the same float.
std::string FormatPlacement(const Placement& placement);
// Parses a whole signed 32-bit decimal; false for anything else.
bool ParseNumber(const std::string& text, std::int32_t& number);

}  // namespace visage::cli
