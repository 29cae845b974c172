/*
 * Runs a picture search over a folder's rows on a pool and hands each result, or the text of what
 * was thrown, to one arrival callback.
 */
#include "folder/search_run.h"

#include <utility>

#include "placing/shared_face_finder.h"

namespace visage {

std::unique_ptr<FolderPool> StartFolderSearch(std::vector<std::filesystem::path> pictures, int jobs,
                                              PictureSearcher search, bool withCanvases,
                                              RowArrival arrived) {
  // Read before the call below, whose arguments may be evaluated in either order: the move could
  // empty the list first.
  const std::size_t count = pictures.size();
  return std::make_unique<FolderPool>(
      count, jobs,
      [pictures = std::move(pictures), search, withCanvases, arrived](std::size_t index) {
        // Lives only for this call, so `arrived` must copy the canvases it wants to keep.
        KindCanvases canvases;
        PictureSearch found = search(pictures[index], withCanvases ? &canvases : nullptr);
        arrived(index, std::move(found), withCanvases ? &canvases : nullptr);
      },
      [arrived](std::size_t index, const std::string& what) {
        arrived(index, {what, {}, 0, 0}, nullptr);
      });
}

PictureSearcher SharedFinderSearch() {
  return [](const std::filesystem::path& picture, KindCanvases* canvases) {
    return SearchPicture(picture, *placing::SharedFaceFinder(), canvases);
  };
}

}  // namespace visage
