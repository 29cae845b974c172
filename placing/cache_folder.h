#pragma once

#include <filesystem>

namespace visage::placing {

// Removes what writers of the cache that no longer run left in `folder`:
// their temporaries (".visage-<pid>-<n>.tmp"), and those of earlier versions
// ("<cache file>.<pid>.tmp"). Files of running processes, and all others,
// stay.
void SweepCacheFolder(const std::filesystem::path& folder);

}  // namespace visage::placing
