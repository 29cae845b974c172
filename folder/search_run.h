#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "folder/folder_search.h"
#include "jobs/folder_pool.h"

namespace visage {

// Looks at one picture: its faces, and with `canvases` the first face's five
// outputs (see SearchPicture).
using PictureSearcher =
    std::function<PictureSearch(const std::filesystem::path& picture, KindCanvases* canvases)>;
// Takes one row's search, on the pool's thread that made it; `canvases` is
// null when they were not asked for or the search failed.
using RowArrival =
    std::function<void(std::size_t index, PictureSearch search, const KindCanvases* canvases)>;

// Starts the face search of a folder's rows on a pool of `jobs` threads, the
// first rows first. Every row arrives once, even one whose search threw: it
// is refused with what was thrown. The pool's Wait() returns when all have;
// its destruction cancels the rest.
std::unique_ptr<FolderPool> StartFolderSearch(std::vector<std::filesystem::path> pictures, int jobs,
                                              PictureSearcher search, bool withCanvases,
                                              RowArrival arrived);

// The search with the process's one face finder, whose models load with the
// first row searched.
PictureSearcher SharedFinderSearch();

}  // namespace visage
