#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace visage {

// A source path as a file names it, resolved.
struct ResolvedSource {
  std::filesystem::path path;  // absolute; empty when `error` says why there is none
  std::string error;
};

// The one rule for a source path written in a manifest, a recipe, a folder's
// listing or on the command line: relative text is taken from `base` (the
// folder of the file that names it, or the current folder), and the result is
// what the system opens, with symbolic links followed as it follows them
// ("link/../face.bmp" is the face.bmp beside the link's target). Text with a
// NUL byte names no file and is refused.
ResolvedSource ResolveSource(const std::filesystem::path& base, std::string_view text);

// The shortest text that ResolveSource(folder, text) reads back as `source`:
// relative to `folder` where the two share a root, else absolute.
std::string SourceTextFrom(const std::filesystem::path& folder,
                           const std::filesystem::path& source);

}  // namespace visage
