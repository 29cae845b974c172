#include "portrait/source_path.h"

#include <system_error>

#include "imaging/utf8_path.h"

namespace visage {
namespace {

// `path` with every symbolic link of its existing part resolved, as the
// system resolves it; where that cannot be worked out (a loop, a folder that
// cannot be searched), the absolute path as given, which then fails to open
// with the system's own reason.
std::filesystem::path SystemPath(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (!error) return resolved;
  resolved = std::filesystem::absolute(path, error);
  return error ? path : resolved;
}

}  // namespace

ResolvedSource ResolveSource(const std::filesystem::path& base, std::string_view text) {
  if (text.empty()) return {{}, "没有源图片路径"};
  if (text.find('\0') != std::string_view::npos) return {{}, "源图片路径中含有 NUL 字符"};
  const std::filesystem::path given = PathFromUtf8(text);
  return {SystemPath(given.is_absolute() ? given : base / given), {}};
}

std::string SourceTextFrom(const std::filesystem::path& folder,
                           const std::filesystem::path& source) {
  const std::filesystem::path from = SystemPath(folder);
  const std::filesystem::path to = SystemPath(source);
  // From a folder with no link in it, ".." steps are what the system takes too.
  const std::filesystem::path relative = to.lexically_relative(from);
  const std::u8string text = (relative.empty() ? to : relative).generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace visage
