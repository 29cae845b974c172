/*
 * Finds the next portrait number for an output folder from the file names in it. PortraitNumberOf
 * reads one name strictly, HighestPortraitNumber keeps the largest over the folder, and
 * FirstFreeNumber weighs that against the number from the dialog.
 */
#include "folder/output_numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

#include "imaging/utf8_path.h"

namespace visage {
namespace {

// Must stay lower case: EndsWithBmp lowers only the name's side of the comparison.
constexpr std::string_view kExtension = ".bmp";

bool EndsWithBmp(std::string_view name) {
  if (name.size() < kExtension.size()) return false;
  const std::string_view tail = name.substr(name.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    // The cast is needed because bytes of UTF-8 names can be negative as char, which tolower does
    // not accept.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// `digits` read whole as a number of at most 2147483647.
std::optional<std::int32_t> Digits(std::string_view digits) {
  // from_chars would take a leading minus sign, so everything but digits is turned away first.
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An overflow lands here: 2147483648 gives nothing rather than a wrong number.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> PortraitNumberOf(std::string_view fileName) {
  if (!EndsWithBmp(fileName)) return std::nullopt;
  fileName.remove_suffix(kExtension.size());
  const std::size_t underscore = fileName.find('_');
  if (underscore != 5) return std::nullopt;
  const std::optional<std::int32_t> kind = Digits(fileName.substr(0, underscore));
  if (!kind || *kind < 32 || *kind > 36) return std::nullopt;
  const std::string_view number = fileName.substr(underscore + 1);
  // Five digits are the least, not the limit: "00032_17.bmp" is refused, while "00032_123456.bmp"
  // gives 123456.
  if (number.size() < 5) return std::nullopt;
  return Digits(number);
}

std::optional<std::int32_t> HighestPortraitNumber(const std::filesystem::path& folder) {
  std::optional<std::int32_t> highest;
  std::error_code error;
  // The error_code forms end the loop instead of throwing. If listing fails midway, the highest
  // number seen so far is returned.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::optional<std::int32_t> number =
        PortraitNumberOf(Utf8FromPath(it->path().filename()));
    if (number && (!highest || *number > *highest)) highest = number;
  }
  return highest;
}

std::int32_t FirstFreeNumber(const std::filesystem::path& outputFolder, std::int32_t dialogNumber) {
  const std::optional<std::int32_t> highest = HighestPortraitNumber(outputFolder);
  if (!highest) return dialogNumber;
  // With 17 the highest, a dialog number of 5 gives 18 and one of 40 gives 40. At the largest
  // value adding one would overflow, so it is kept.
  const std::int32_t after =
      *highest < std::numeric_limits<std::int32_t>::max() ? *highest + 1 : *highest;
  return std::max(after, dialogNumber);
}

}  // namespace visage
