#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "placing/landmark_layout.h"
#include "placing/mapped_file.h"

namespace visage::placing {

struct ParsedLandmarks;

// The landmark model in the native layout, ready to use. `source` is either
// dlib's model file or a file already in the native layout (as the Windows
// programs ship it), which is mapped as it is. From dlib's file the model is
// made once into `cacheFolder` (written under a temporary name and renamed,
// so a reader never sees half a file) and mapped from there afterwards: its
// pages are the page cache's, shared by every process. A copy made at
// install time (`preparedCopy`, read only) is used before the cache. A
// cached or prepared copy is used only while its checksum is its content's
// and the source's size, modification time and hash (of all its bytes) are
// the ones it was made from; otherwise it is made again. When the cache
// cannot be written the model is made in memory.
class LandmarkStore {
 public:
  // How the model was had, for benchmarks and notes.
  enum class Origin { kMapped, kMadeAndCached, kMadeInMemory, kPrepared, kNativeSource };

  // Null, with `problem` set, when `source` cannot be read or is not a model
  // the native layout holds (dlib's own reader is then the way).
  static std::unique_ptr<LandmarkStore> Open(const std::filesystem::path& source,
                                             const std::filesystem::path& cacheFolder,
                                             std::string& problem,
                                             const std::filesystem::path& preparedCopy = {});
  ~LandmarkStore();
  LandmarkStore(const LandmarkStore&) = delete;
  LandmarkStore& operator=(const LandmarkStore&) = delete;

  const LandmarkTrees& trees() const { return m_trees; }
  Origin origin() const { return m_origin; }
  // Where the cached copy is (or would be).
  const std::filesystem::path& cacheFile() const { return m_cacheFile; }

 private:
  LandmarkStore() = default;
  // Maps the copy in `file`; false when there is none, it is damaged, or it
  // was made from another source.
  bool MapCopy(const std::filesystem::path& file, const SourceStamp& stamp);
  // Maps `source` itself, a file in the native layout.
  bool MapNative(std::unique_ptr<MappedFile> source, std::string& problem);
  void HoldInMemory(const ParsedLandmarks& model, const std::uint8_t* header);

  std::unique_ptr<MappedFile> m_mapping;
  std::unique_ptr<std::uint8_t[]> m_memory;
  LandmarkTrees m_trees;
  Origin m_origin = Origin::kMapped;
  std::filesystem::path m_cacheFile;
};

// Writes the native copy of dlib's model file `source` to `target` (whole or
// not at all), with the stamp that ties it to `source`: what the programs
// map as a prepared copy, or ship in place of dlib's file. False, with
// `problem` naming the file and the reason, when it cannot.
bool WriteNativeLandmarks(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string& problem);

// The name of the native copy of the landmark model at `source` in the
// prepared folder (and on Windows, the model itself).
std::filesystem::path NativeLandmarkName(const std::filesystem::path& source);

// Whether the file at `path` is in the native layout (by its first bytes).
bool HoldsNativeLandmarks(const std::filesystem::path& path);

// The user's cache folder for Visage: $XDG_CACHE_HOME/visage, or
// $HOME/.cache/visage; %LOCALAPPDATA%\Visage\cache on Windows; empty when
// none is set to an absolute path. One file per system (landmark_model_*.cpp).
std::filesystem::path DefaultLandmarkCacheFolder();

}  // namespace visage::placing
