#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "folder/folder_review.h"
#include "imaging/failure.h"

namespace visage::cli {

// Searches the face of every picture of `review` on `jobs` threads, each row
// taken into the review as it comes back and reported on `err` ("[3/100]
// NAME: MARKS"). With a `sheet` path, also writes the contact sheet: one row
// per photo, the chosen face's five outputs, name, number, marks and note, in
// pages (see SheetPagePaths), and tells its files on `err` (SheetFilesText).
// The failure names the page and why it could not be written.
std::optional<Failure> SearchAll(FolderReview& review, int jobs, const std::filesystem::path& sheet,
                                 std::ostream& err);

// "contact sheet: sheet.png", or "contact sheet: 2 pages: sheet-1.png,
// sheet-2.png": the files of a sheet of `rows` rows asked for as `sheet`.
std::string SheetFilesText(const std::filesystem::path& sheet, std::size_t rows);

}  // namespace visage::cli
