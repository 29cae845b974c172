#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace visage {

inline constexpr std::string_view kReplaceCaption = "替换头像文件";

// The full paths of the five files of `number` in `folder`, kinds 32 to 36.
std::vector<std::filesystem::path> PortraitFiles(const std::filesystem::path& folder,
                                                 std::int32_t number);

// Those of the five that already exist (as anything: a folder in the way counts).
std::vector<std::filesystem::path> ExistingPortraitFiles(const std::filesystem::path& folder,
                                                         std::int32_t number);

// The question asked before files of `number` are replaced, naming those
// that exist.
std::string ReplaceQuestion(std::int32_t number,
                            const std::vector<std::filesystem::path>& existing);

// `folder`/recipes/NNNNN.json.
std::filesystem::path RecipePath(const std::filesystem::path& folder, std::int32_t number);

}  // namespace visage
