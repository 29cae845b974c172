/*
 * Deletes leftover temporaries in two passes: RemoveStaleTemporaries goes first, then a walk over
 * the folder takes the writer's process id from each remaining name and removes the file if that
 * process is gone. Errors are not reported: a failed listing ends the walk, a failed removal moves
 * on to the next file.
 */
#include "placing/cache_folder.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "imaging/file_writes.h"
#include "imaging/temporary_files.h"

namespace visage::placing {
namespace {

// The process id in "<name>.landmarks.<pid>.tmp" or "<name>.dat.<pid>.tmp",
// or 0 for any other name.
std::uint64_t OwnerOfEarlierTemporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.ends_with(kSuffix)) return 0;
  name.remove_suffix(kSuffix.size());
  // For "x.dat.1234.tmp" the name is now "x.dat.1234", and the last dot parts the cache file
  // "x.dat" from the id 1234.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return 0;
  std::uint64_t pid = 0;
  const char* end = name.data() + name.size();
  const auto [after, error] = std::from_chars(name.data() + dot + 1, end, pid);
  // The digits must fill the whole part: "12x" stops early, an empty or overflowing number sets
  // the error.
  if (error != std::errc() || after != end) return 0;
  const std::string_view cacheFile = name.substr(0, dot);
  return cacheFile.ends_with(".landmarks") || cacheFile.ends_with(".dat") ? pid : 0;
}

}  // namespace

void SweepCacheFolder(const std::filesystem::path& folder) {
  RemoveStaleTemporaries(folder);
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::uint64_t owner = OwnerOfEarlierTemporary(it->path().filename().string());
    if (owner == 0 || owner == CurrentProcessId() || ProcessRuns(owner)) continue;
    std::error_code ignored;  // another process may have removed it first
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace visage::placing
