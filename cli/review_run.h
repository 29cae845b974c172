#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

#include "folder/folder_review.h"
#include "imaging/failure.h"

namespace visage::cli {

// Searches the face of every picture of `review` on `jobs` threads, each row
// taken into the review as it comes back and reported on `err` ("[3/100]
// NAME: MARKS"). With a `sheet` path, also writes the contact sheet: one row
// per photo, the chosen face's five outputs, name, number and marks. The
// failure names the sheet and why it could not be written.
std::optional<Failure> SearchAll(FolderReview& review, int jobs, const std::filesystem::path& sheet,
                                 std::ostream& err);

}  // namespace visage::cli
