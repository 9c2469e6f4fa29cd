// Numbers as decimal text for variant conversions, the same whatever the C
// locale: "." is the decimal point and there are no group separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "zyvo/types.h"

namespace zyvo {

// A number taken from a variant or from text: whole numbers stay exact.
using Number = std::variant<std::int64_t, std::uint64_t, double>;

// The text without the spaces, tabs and line breaks around it.
std::u16string_view TrimSpaces(std::u16string_view text);

// Reads "[sign]digits[.digits][(e|E)[sign]digits]" (digits may be left out on
// one side of the point), with spaces around it. Whole numbers that fit 64
// bits become integers, everything else a double. DISP_E_TYPEMISMATCH for
// other text, DISP_E_OVERFLOW beyond the range of a double. Throws only
// std::bad_alloc.
HRESULT ParseNumber(std::u16string_view text, Number* number);

// Room for the longest text FormatNumber writes.
inline constexpr std::size_t kNumberTextCapacity = 32;

// Writes the decimal text of a number ("-12", "0.5", "1E+20": doubles with at
// most 15 significant digits, zero as "0") and returns its length.
std::size_t FormatNumber(const Number& number, char (&text)[kNumberTextCapacity]);

}  // namespace zyvo
