/*
 * Works out which files a save of one number writes, which of them are already there, and how to
 * ask about replacing them. ExistingPortraitFiles filters the list of PortraitFiles, and its
 * result feeds ReplaceQuestion. Recipes go into a subfolder, apart from the portraits.
 */
#include "portrait/saved_files.h"

#include <system_error>

#include "portrait/export_pipeline.h"
#include "portrait/output_folder.h"
#include "portrait/portrait_kinds.h"
#include "portrait/recipe.h"

namespace visage {

std::vector<std::filesystem::path> PortraitFiles(const std::filesystem::path& folder,
                                                 std::int32_t number) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  // If the folder cannot be made absolute, the paths are built on it as given.
  if (error) absolute = folder;
  std::vector<std::filesystem::path> files;
  for (int i = 0; i < kKindCount; ++i)
    files.push_back(absolute / PortraitFileName(kFirstKindNumber + i, number));
  return files;
}

std::vector<std::filesystem::path> ExistingPortraitFiles(const std::filesystem::path& folder,
                                                         std::int32_t number) {
  std::vector<std::filesystem::path> existing;
  for (const std::filesystem::path& file : PortraitFiles(folder, number)) {
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link counts as existing. The type
    // `none` means the status could not be read, and such a file is left out.
    const auto type = std::filesystem::symlink_status(file, error).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none)
      existing.push_back(file);
  }
  return existing;
}

std::string ReplaceQuestion(std::int32_t number,
                            const std::vector<std::filesystem::path>& existing) {
  std::string names;
  for (const std::filesystem::path& file : existing)
    names += (names.empty() ? "" : "、") + file.filename().string();
  // The question assumes at least one existing file; the pronoun is singular for exactly one and
  // plural otherwise.
  return std::string(kOutputFolderName) + " 中已有头像资源编号 " + std::to_string(number) +
         " 的头像文件：" + names + "。\n要替换" + (existing.size() == 1 ? "它" : "它们") + "吗？";
}

std::filesystem::path RecipePath(const std::filesystem::path& folder, std::int32_t number) {
  return folder / "recipes" / RecipeFileName(number);
}

}  // namespace visage
