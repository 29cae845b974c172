/*
 * Turns folders into pictures for the commands: ExpandSources puts a folder's pictures where the
 * folder stood in the list, and PictureFolderJobs makes numbered jobs of them for batch.
 * IsPictureFolder tells batch which folders to treat this way. Reasons come back as text, so one
 * bad folder need not stop the others.
 */
#include "cli/folder_inputs.h"

#include <limits>
#include <system_error>

#include "folder/folder_pictures.h"

namespace visage::cli {
namespace {

// A path that cannot be examined counts as no folder, without an exception.
bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The folder's pictures; `error` says why there are none.
std::vector<std::filesystem::path> FolderPictures(const std::filesystem::path& folder,
                                                  std::string& error) {
  auto listed = ListFolderPictures(folder);
  if (!listed) {
    error = FailureText(listed.error());
    return {};
  }
  std::vector<std::filesystem::path> pictures = std::move(*listed);
  if (pictures.empty())
    error = folder.string() + ": no pictures (BMP, PNG, JPEG, WebP, HEIC, AVIF) in this folder";
  return pictures;
}

}  // namespace

std::vector<std::filesystem::path> ExpandSources(const std::vector<std::filesystem::path>& sources,
                                                 std::vector<std::string>& problems) {
  std::vector<std::filesystem::path> pictures;
  for (const std::filesystem::path& source : sources) {
    if (!IsFolder(source)) {
      pictures.push_back(source);
      continue;
    }
    std::string error;
    for (std::filesystem::path& picture : FolderPictures(source, error))
      pictures.push_back(std::move(picture));
    if (!error.empty()) problems.push_back(error);
  }
  return pictures;
}

// The name alone decides, whatever the entry's type. A folder that cannot be listed answers true
// when no such name was seen, and the reason is left to PictureFolderJobs, which lists it again.
bool IsPictureFolder(const std::filesystem::path& folder) {
  if (!IsFolder(folder)) return false;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() == ".json") return false;
  }
  return true;
}

std::vector<ManifestLine> PictureFolderJobs(const std::filesystem::path& folder,
                                            std::int64_t& number, std::string& error) {
  std::vector<ManifestLine> lines;
  const auto pictures = ListFolderPictures(folder);
  if (!pictures) {
    error = FailureText(pictures.error());
    return lines;
  }
  // Batch sends a folder here only when IsPictureFolder met no *.json entry, so the message names
  // both kinds of content as absent.
  if (pictures->empty())
    error = "no recipe files (*.json) in " + folder.string() +
            ", nor pictures (BMP, PNG, JPEG, WebP, HEIC, AVIF)";
  for (const std::filesystem::path& picture : *pictures) {
    ManifestLine& line = lines.emplace_back();
    line.job.source = picture;
    line.job.fromFace.fill(true);
    // Compared as 64 bits before the cast: counting from 2147483647, the first picture keeps that
    // number and the second, at 2147483648, is refused.
    if (number > std::numeric_limits<std::int32_t>::max()) {
      line.origin = picture.string();
      line.error = kNumberTooLarge;
    } else {
      line.job.number = static_cast<std::int32_t>(number);
      line.origin = picture.filename().string() + " (" + std::to_string(number) + ")";
    }
    ++number;
  }
  return lines;
}

}  // namespace visage::cli
