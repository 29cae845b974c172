#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace visage {

// The numbers a portrait may carry: those the dialog's number field takes
// (digits only), 0 to 2147483647.
inline constexpr std::int32_t kTopResourceNumber = std::numeric_limits<std::int32_t>::max();

inline bool IsResourceNumber(std::int64_t number) {
  return number >= 0 && number <= kTopResourceNumber;
}

// The refusal of a number outside that range, as typed.
inline std::string NumberRangeRefusal(std::string_view text) {
  return "编号应为 0 到 2147483647 之间的整数：“" + std::string(text) + "”";
}

// The refusal of a picture whose number, counted up from the first, would
// pass the top.
inline constexpr std::string_view kNumberPastTop = "编号超过 2147483647";

}  // namespace visage
