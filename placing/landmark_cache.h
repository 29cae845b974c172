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

// The landmark model in the native layout, ready to use. Made once from
// dlib's model file into `cacheFolder` (written under a temporary name and
// renamed, so a reader never sees half a file) and mapped from there
// afterwards: its pages are the page cache's, shared by every process. A
// cached copy is used only while its checksum is its content's and the
// source's size, modification time and hash (of all its bytes) are the ones
// it was made from; otherwise it is made again. When the cache cannot be
// written the model is made in memory.
class LandmarkStore {
 public:
  // How the model was had, for benchmarks and notes.
  enum class Origin { kMapped, kMadeAndCached, kMadeInMemory };

  // Null, with `problem` set, when `source` cannot be read or is not a model
  // the native layout holds (dlib's own reader is then the way).
  static std::unique_ptr<LandmarkStore> Open(const std::filesystem::path& source,
                                             const std::filesystem::path& cacheFolder,
                                             std::string& problem);
  ~LandmarkStore();
  LandmarkStore(const LandmarkStore&) = delete;
  LandmarkStore& operator=(const LandmarkStore&) = delete;

  const LandmarkTrees& trees() const { return m_trees; }
  Origin origin() const { return m_origin; }
  // Where the cached copy is (or would be).
  const std::filesystem::path& cacheFile() const { return m_cacheFile; }

 private:
  LandmarkStore() = default;
  // Maps the cached copy; false when there is none, it is damaged, or it was
  // made from another source.
  bool MapCache(const SourceStamp& stamp);
  void HoldInMemory(const ParsedLandmarks& model, const std::uint8_t* header);

  std::unique_ptr<MappedFile> m_mapping;
  std::unique_ptr<std::uint8_t[]> m_memory;
  LandmarkTrees m_trees;
  Origin m_origin = Origin::kMapped;
  std::filesystem::path m_cacheFile;
};

// The user's cache folder for Visage: $XDG_CACHE_HOME/visage, or
// $HOME/.cache/visage; %LOCALAPPDATA%\Visage\cache on Windows; empty when
// none is set to an absolute path. One file per system (landmark_model_*.cpp).
std::filesystem::path DefaultLandmarkCacheFolder();

}  // namespace visage::placing
