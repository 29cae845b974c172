#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "cli/portrait_job.h"

namespace visage::cli {

// One portrait line of a batch manifest, or why it could not be read.
struct ManifestLine {
  int lineNumber = 0;
  PortraitJob job;
  std::string error;   // empty when the line is good
  std::string origin;  // where the job came from when not a manifest line, e.g. a recipe
};

// Reads "SOURCE<TAB>NUMBER<TAB>X,Y,SCALE" x 5 lines, and "SOURCE<TAB>NUMBER"
// lines, whose kinds are all placed from the face; blank lines and lines
// starting with '#' are skipped; sources are resolved by ResolveSource from
// `baseFolder`.
// A UTF-8 byte-order mark before the first line is ignored. A line whose
// number an earlier good line has is refused, naming both lines.
std::vector<ManifestLine> ReadManifest(std::istream& in, const std::filesystem::path& baseFolder);

}  // namespace visage::cli
