/*
 * Turns UTF-16 text into a Number and a Number back into ASCII text, without consulting the C
 * locale. ParseNumber trims and scans the text once to check its form, then tries ParseWhole for
 * plain integers and falls back to ParseReal for the rest. FormatNumber goes the other way into a
 * fixed buffer and returns a length, as no terminating null is written. No state is kept between
 * calls.
 */
#include "runtime/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace zyvo {
namespace {

// Rounding to 15 digits hides binary noise: the double sum of 0.1 and 0.2 prints as 0.3, not
// 0.30000000000000004.
constexpr std::size_t kSignificantDigits = 15;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsSign(char16_t c) { return c == u'+' || c == u'-'; }

// Reads the digits at text[i...], advancing i; returns how many there were.
std::size_t SkipDigits(std::u16string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}

// Whole decimal digits as an integer, or nothing when they do not fit 64 bits.
bool ParseWhole(bool negative, std::u16string_view digits, Number* number) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t magnitude = 0;
  for (char16_t c : digits) {
    const unsigned digit = c - u'0';
    // Tested before multiplying, because an unsigned overflow would wrap unnoticed. After
    // 1844674407370955161 a digit 5 still fits and gives the 64-bit maximum, while a 6 is refused.
    if (magnitude > (kMax - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  constexpr auto kMaxSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative range reaches one further than the positive one, so -9223372036854775808 is
    // still an integer. Subtracting from zero in unsigned arithmetic avoids a signed overflow
    // there.
    if (magnitude > kMaxSigned + 1) return false;
    *number = static_cast<std::int64_t>(0 - magnitude);
  } else if (magnitude > kMaxSigned) {
    *number = magnitude;
  } else {
    *number = static_cast<std::int64_t>(magnitude);
  }
  return true;
}

// Text already checked to be a number made of ASCII characters, as a double.
HRESULT ParseReal(std::u16string_view text, Number* number) {
  std::string ascii(text.begin(), text.end());
  const char* first = ascii.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
  if (error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  if (error != std::errc{} || end != ascii.data() + ascii.size()) return DISP_E_TYPEMISMATCH;
  *number = value;
  return S_OK;
}

}  // namespace

std::u16string_view TrimSpaces(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

HRESULT ParseNumber(std::u16string_view text, Number* number) {
  text = TrimSpaces(text);
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (!text.empty() && IsSign(text[0])) ++i;
  const std::size_t wholeStart = i;
  const std::size_t wholeDigits = SkipDigits(text, i);
  bool isWhole = true;
  std::size_t fractionDigits = 0;
  if (i < text.size() && text[i] == u'.') {
    ++i;
    fractionDigits = SkipDigits(text, i);
    isWhole = false;
  }
  // A digit is needed on at least one side of the point: "5." and ".5" pass, while "", "-" and "."
  // do not.
  if (wholeDigits + fractionDigits == 0) return DISP_E_TYPEMISMATCH;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && IsSign(text[i])) ++i;
    if (SkipDigits(text, i) == 0) return DISP_E_TYPEMISMATCH;
    isWhole = false;
  }
  if (i != text.size()) return DISP_E_TYPEMISMATCH;
  // ParseWhole gets the digits without their sign. When they do not fit, as with
  // 18446744073709551616, the signed text is read again as a double, at the cost of exactness.
  if (isWhole && ParseWhole(negative, text.substr(wholeStart, wholeDigits), number)) return S_OK;
  return ParseReal(text, number);
}

std::size_t FormatNumber(const Number& number, char (&text)[kNumberTextCapacity]) {
  char* const first = text;
  char* const last = text + kNumberTextCapacity;
  if (const double* real = std::get_if<double>(&number)) {
    // to_chars would write negative zero as "-0".
    if (*real == 0) {  // negative zero too
      text[0] = '0';
      return 1;
    }
    // The longest result is like "-1.23456789012345e-308", 22 characters, so the buffer suffices
    // and the error code is not looked at.
    char* const end = std::to_chars(first, last, *real, std::chars_format::general, kSignificantDigits).ptr;
    std::replace(first, end, 'e', 'E');
    return end - first;
  }
  return std::visit([&](auto whole) -> std::size_t { return std::to_chars(first, last, whole).ptr - first; }, number);
}

}  // namespace zyvo
