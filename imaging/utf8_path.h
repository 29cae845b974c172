#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace visage {

// Paths from and to UTF-8 text, the same on every system: a std::string
// given to std::filesystem::path is read in the ANSI code page on Windows,
// so text from arguments, recipes and the window goes through these.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace visage
