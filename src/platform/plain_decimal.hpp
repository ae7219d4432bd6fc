// The one reading of a number on the command line, for every numeric option of both
// programs: plain decimal digits within a stated range. CLI11 on its own converts with
// base detection ("010" is 8, "0x10" is 16) and saturates on overflow; here anything but
// canonical decimal is refused, and the number is converted once, here, never by CLI11.
// Add such an option with `zirp::addPlainDecimalOption` (plain_decimal_option.hpp).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace zirp {

// `text` as a number in [low, high]: an optional '-' (only where low is negative), then
// one or more digits without a leading zero ("0" itself is fine, "-0" is not). Anything
// else (blanks, '+', a base prefix, a value that does not fit) gives nothing.
template <std::integral Number>
std::optional<Number> parsePlainDecimal(std::string_view text, Number low, Number high) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative && low >= 0) return std::nullopt;
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || negative))) {
    return std::nullopt;
  }
  // Accumulates toward the sign so that the most negative value fits too.
  Number value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<Number>(c - '0');
    Number next{};
    if (__builtin_mul_overflow(value, Number{10}, &next)) return std::nullopt;
    if (negative ? __builtin_sub_overflow(next, digit, &value)
                 : __builtin_add_overflow(next, digit, &value)) {
      return std::nullopt;
    }
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The one line a refused value gets, after the option's name.
template <std::integral Number>
std::string plainDecimalRule(Number low, Number high) {
  return "takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
         ", in decimal digits without leading zeros";
}

}  // namespace zirp
