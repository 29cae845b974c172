#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visage {

// The value of a decimal text as a signed 32-bit number: leading white space
// skipped, an optional sign, digits up to the first non-digit; no digits give
// 0, and values beyond the range are clamped.
std::int32_t ParseDecimal(std::string_view text);

// "%d" of a number.
std::string FormatDecimal(std::int32_t value);

}  // namespace visage
