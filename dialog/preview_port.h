#pragma once

#include <filesystem>
#include <vector>

#include "portrait/loaded_source.h"

namespace visage {

// What the editing handlers tell the companion preview window beyond what the
// dialog shows.
class PreviewPort {
 public:
  virtual ~PreviewPort() = default;

  // The current source changed (null: none); renders of the old one stop.
  virtual void SourceChanged(const SharedSource& source) = 0;
  // The five files of a save are written (full paths), and the recipe.
  virtual void ShowSavedFiles(const std::vector<std::filesystem::path>& files,
                              const std::filesystem::path& recipe) = 0;
};

}  // namespace visage
