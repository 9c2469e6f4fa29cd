// Text helpers of the progress displays: a locale-aware mask formatter, a
// thousands-grouped number, a remaining-time text, and the filling of the
// printf-style string templates that text is made from (message-style
// templates: frame/message_text.h). None keeps state.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "zyvo/types.h"

namespace mivora::progress {

// The four separators a mask can place. A locale that gives no separator of a
// kind leaves the mask's own character (".", ",", ":", "/").
struct LocaleSeparators {
  char16_t decimal = u'.';
  char16_t thousands = u',';
  char16_t time = u':';
  char16_t date = u'/';
};

// The first character of each separator setting of the user locale
// (ZYVOLocale::GetLocale()).
LocaleSeparators UserLocaleSeparators();

// Formats input by walking mask and input together. Mask characters:
//   @  skip one input character
//   \x append x literally (a backslash at the end of the mask is literal)
//   >  <  |   upper-case, lower-case, no case conversion from here on
//   *  repeat the previous mask character (at the start of the mask: ignored)
//   #  a digit; A a letter or digit; ? a letter (appended when the input
//      character is one, else the placeholder is passed over)
//   &  any input character
//   . , : /  the locale's decimal, thousands, time and date separator
//      (an input character that is the same separator is consumed)
//   anything else is appended as it is.
// When either text runs out, the rest of the input is appended (unless the
// mask was repeating "@"), then the rest of the mask, uninterpreted. Never
// reads past either text, whatever they hold.
std::u16string FormatWithMask(std::u16string_view input, std::u16string_view mask, const LocaleSeparators& separators);
std::u16string FormatWithMask(std::u16string_view input, std::u16string_view mask);

// The decimal text of n with the thousands separator between groups of three
// digits counted from the right ("1,234,567"). Meant for counts: a negative
// number's sign takes a digit's place in the grouping mask, so its text is
// not a grouped number.
std::u16string FormatGroupedNumber(LONG n, const LocaleSeparators& separators);
std::u16string FormatGroupedNumber(LONG n);

// "About 1h 0m 0s remaining at 2 kbps" and its shorter forms (string
// resources 102, 103, 104 of the component library), the rate in units of
// 1,024 bytes per second; empty when secondsToGo <= 0.
std::u16string FormatRemainingTime(LONG secondsToGo, LONG bytesPerSecond);

// Fills a printf-style template: each "%s" takes the next value when that is
// a text, each "%d", "%i", "%ld" or "%li" when it is a number; "%%" is one
// percent sign. Any other conversion, one whose next value is of the other
// kind (which then goes to the next conversion), and one beyond the values
// stay as written, so a template cannot make it read what it was not given.
// Texts are put in as they are: a "%d" inside one is text.
using PrintfValue = std::variant<std::u16string_view, long>;
std::u16string FormatPrintf(std::u16string_view pattern, std::initializer_list<PrintfValue> values);
// FormatPrintf of integers only.
std::u16string FormatIntegers(std::u16string_view pattern, std::initializer_list<long> values);

}  // namespace mivora::progress
