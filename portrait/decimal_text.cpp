/*
 * Converts between decimal text and 32-bit numbers, accumulating in 64 bits so that sign and range
 * are settled after the digits.
 */
#include "portrait/decimal_text.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace visage {

std::int32_t ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // One past the largest 32-bit value, so "-2147483648" keeps its full magnitude while
  // "2147483648" is clamped. Capped here, value * 10 + 9 cannot overflow, however many digits
  // follow.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // saturate: the clamp below decides
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string FormatDecimal(std::int32_t value) { return std::to_string(value); }

}  // namespace visage
