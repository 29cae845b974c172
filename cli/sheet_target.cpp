#include "cli/sheet_target.h"

#include <span>
#include <system_error>

#include "folder/contact_sheet.h"
#include "imaging/replace_file.h"

namespace visage::cli {

namespace {

std::optional<Failure> PageTargetProblem(const std::filesystem::path& sheet,
                                         const std::vector<std::filesystem::path>& inputs) {
  std::error_code error;
  if (std::filesystem::exists(sheet, error)) {
    for (const std::filesystem::path& input : inputs) {
      if (std::filesystem::equivalent(sheet, input, error))
        return Failure{sheet.string(), "这是要查看的图片之一，不能用作联系表"};
    }
  }
  // A trial write beside it, never placed: the same refusals the sheet's own
  // write would meet, before the search instead of after it.
  StagedFile trial;
  Failure failure;
  if (!trial.Write(sheet, std::span<const std::span<const std::uint8_t>>(), &failure))
    return failure;
  return std::nullopt;
}

}  // namespace

std::optional<Failure> SheetTargetProblem(const std::filesystem::path& sheet,
                                          const std::vector<std::filesystem::path>& inputs) {
  // Each page the sheet of these pictures will be written as.
  for (const std::filesystem::path& page : SheetPagePaths(sheet, inputs.size()))
    if (auto failure = PageTargetProblem(page, inputs)) return failure;
  return std::nullopt;
}

}  // namespace visage::cli
