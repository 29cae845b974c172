#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/failure.h"

namespace visage {

// The pictures of a folder (not of its subfolders), in name order with digit
// runs compared as numbers ("2.jpg" before "10.jpg"): files named as a picture
// Visage may take (.bmp, .png, .jpg, .jpeg, .webp, .heic, .heif, .avif, in
// any case) or whose first bytes announce one. Hidden files are left out.
// Whether each one can be read is for its decoder to say. `error` says why
// the folder cannot be listed; an empty folder is no error.
Expected<std::vector<std::filesystem::path>> ListFolderPictures(
    const std::filesystem::path& folder);

// True when `a` comes before `b` in the order above.
bool PictureNameBefore(const std::string& a, const std::string& b);

}  // namespace visage
