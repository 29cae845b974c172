#pragma once

#include <filesystem>
#include <vector>

namespace visage {

// What the editing handlers tell the companion preview window beyond what the
// dialog shows.
class PreviewPort {
 public:
  virtual ~PreviewPort() = default;

  // The decoded source is about to be released or replaced: stop reading it.
  virtual void ReleaseSource() = 0;
  // The five files of a save are written (full paths), and the recipe.
  virtual void ShowSavedFiles(const std::vector<std::filesystem::path>& files,
                              const std::filesystem::path& recipe) = 0;
};

}  // namespace visage
