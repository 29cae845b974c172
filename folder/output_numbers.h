#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace visage {

// The number of a portrait file's name ("00032_00017.bmp": 17), kinds 32 to
// 36; nothing for any other name.
std::optional<std::int32_t> PortraitNumberOf(std::string_view fileName);

// The highest number with a portrait file in `folder`; nothing when it holds
// none or cannot be listed.
std::optional<std::int32_t> HighestPortraitNumber(const std::filesystem::path& folder);

// Where a folder's rows start counting: the first number after the highest
// in `outputFolder`, or `dialogNumber` when that is higher (a number the
// user chose that has no files yet). Stays at 2147483647.
std::int32_t FirstFreeNumber(const std::filesystem::path& outputFolder, std::int32_t dialogNumber);

}  // namespace visage
