#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/manifest.h"

namespace visage::cli {

// The pictures `sources` name: a folder stands for its pictures, in name
// order (see ListFolderPictures), anything else for itself. A folder that
// cannot be listed or holds no picture adds "FOLDER: reason" to `problems`.
std::vector<std::filesystem::path> ExpandSources(const std::vector<std::filesystem::path>& sources,
                                                 std::vector<std::string>& problems);

// A folder that batch takes as pictures rather than recipes: it holds no
// recipe file (*.json).
bool IsPictureFolder(const std::filesystem::path& folder);

// One job for each picture of `folder`, all five kinds placed from the face,
// numbered from `number` up; `number` moves on past them, so the next folder
// goes on counting. A picture past 2147483647 is a job refused for its number.
std::vector<ManifestLine> PictureFolderJobs(const std::filesystem::path& folder,
                                            std::int64_t& number, std::string& error);

// The refusal of a number counted past the top.

}  // namespace visage::cli
