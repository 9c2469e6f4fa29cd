/*
 * Turns numbers and text into display strings by two separate routes. On the mask route, a
 * single-use walker steps through mask and input together, using separators passed in or read from
 * the user locale; number grouping generates such a mask and runs the walker on it. On the
 * template route, one filler replaces printf-style conversions from a range of typed values, and
 * the remaining-time text picks a resource template by duration and hands its numbers to that
 * filler.
 */
#include "progress/text_format.h"

#include <cstdio>
#include <cwctype>
#include <vector>

#include "ZYVOLocale.h"
#include "locale/resource_module.h"
#include "resource_ids.h"
#include "zyvo/locale.h"

namespace mivora::progress {
namespace {

char16_t FirstCharacterOf(LCID locale, LCTYPE type, char16_t fallback) {
  WCHAR text[16] = {};
  const int written = GetLocaleInfo(locale, type, text, static_cast<int>(sizeof text / sizeof text[0]));
  // GetLocaleInfo counts the terminating null in its result, so 1 means an empty setting and 0 a
  // failure; both take the fallback.
  return written > 1 ? text[0] : fallback;
}

enum class CaseMode { None, Upper, Lower };

// The C library's wide classification; a UTF-16 unit of a surrogate pair is
// neither letter nor digit.
bool IsDigit(char16_t c) { return std::iswdigit(static_cast<wint_t>(c)) != 0; }
bool IsLetter(char16_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }
bool IsSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

char16_t ConvertCase(char16_t c, CaseMode mode) {
  const auto wide = static_cast<wint_t>(c);
  // Testing for the opposite case first leaves digits, punctuation and letters already in the
  // wanted case untouched.
  if (mode == CaseMode::Upper && std::iswlower(wide)) return static_cast<char16_t>(std::towupper(wide));
  if (mode == CaseMode::Lower && std::iswupper(wide)) return static_cast<char16_t>(std::towlower(wide));
  return c;
}

// The walk over mask and input. While repeating, the mask character stays
// the repeated one and j stays on the "*" that started the repeat.
class MaskWalk {
 public:
  MaskWalk(std::u16string_view input, std::u16string_view mask, const LocaleSeparators& separators)
      : input_(input), mask_(mask), separators_(separators) {}

  // Works once per object, because the positions are not reset and the output is moved out. The
  // loop condition is what lets Step read input_[i_] unchecked. Each step advances a position or
  // starts a repeat, whose next step advances one, so the walk ends.
  std::u16string Run() {
    while (i_ < input_.size() && j_ < mask_.size()) Step(repeating_ ? repeated_ : mask_[j_]);
    Finish();
    return std::move(output_);
  }

 private:
  void Step(char16_t c) {
    switch (c) {
      case u'@':
        ++i_;
        AdvanceUnlessRepeating();
        return;
      case u'\\':
        if (j_ + 1 < mask_.size()) {
          output_ += mask_[j_ + 1];
          j_ += 2;
        } else {
          output_ += c;
          ++j_;
        }
        return;
      case u'>': caseMode_ = CaseMode::Upper; ++j_; return;
      case u'<': caseMode_ = CaseMode::Lower; ++j_; return;
      case u'|': caseMode_ = CaseMode::None; ++j_; return;
      case u'*':
        // A "*" at the start, or right after another "*", has nothing to repeat.
        if (j_ == 0 || mask_[j_ - 1] == u'*') {
          ++j_;
        } else {
          repeating_ = true;
          repeated_ = mask_[j_ - 1];
        }
        return;
      case u'#': Placeholder(IsDigit(input_[i_]), false); return;
      case u'A': Placeholder(IsDigit(input_[i_]) || IsLetter(input_[i_]), true); return;
      case u'?': Placeholder(IsLetter(input_[i_]), true); return;
      case u'&':
        output_ += ConvertCase(input_[i_], caseMode_);
        ++i_;
        // A repeated "&" stops before a space, but only the following character is tested, so a
        // space that is first in the repeat is still taken. Mask "&*" on "ab cd" takes "ab" and
        // leaves " cd" to Finish.
        if (i_ < input_.size() && IsSpace(input_[i_])) repeating_ = false;
        AdvanceUnlessRepeating();
        return;
      case u'.': Separator(separators_.decimal, u'.'); return;
      case u',': Separator(separators_.thousands, u','); return;
      case u':': Separator(separators_.time, u':'); return;
      case u'/': Separator(separators_.date, u'/'); return;
      default:
        output_ += c;
        ++j_;
        return;
    }
  }

  void Placeholder(bool matches, bool convertCase) {
    if (matches) {
      output_ += convertCase ? ConvertCase(input_[i_], caseMode_) : input_[i_];
      ++i_;
    } else {
      // A mismatch consumes no input; it ends any repeat, and the advance below then moves past
      // the placeholder or its "*". Mask "(#*)" on "12a" takes 1 and 2, fails on "a", goes on to
      // ")" and gives "(12)a".
      repeating_ = false;
    }
    AdvanceUnlessRepeating();
  }

  void Separator(char16_t separator, char16_t maskCharacter) {
    output_ += separator;
    // The separator is written whether or not the input has one, which is how plain digits get
    // grouped. Input may hold the locale's character or the mask's: with a decimal comma, "##.#"
    // turns "12.5" into "12,5".
    if (input_[i_] == separator || input_[i_] == maskCharacter) ++i_;
    ++j_;
    repeating_ = false;
  }

  void AdvanceUnlessRepeating() {
    if (!repeating_) ++j_;
  }

  void Finish() {
    if (!(repeating_ && repeated_ == u'@')) {
      for (; i_ < input_.size(); ++i_) output_ += ConvertCase(input_[i_], caseMode_);
    }
    // During a repeat j_ still points at the "*", which must not reach the output: mask "#*x" on
    // "12" gives "12x".
    if (repeating_) ++j_;
    if (j_ < mask_.size()) output_.append(mask_.substr(j_));
  }

  std::u16string_view input_;
  std::u16string_view mask_;
  // Held by reference, so the separators must outlive the walk; FormatWithMask creates and runs
  // the walker within one expression.
  const LocaleSeparators& separators_;
  std::size_t i_ = 0;
  std::size_t j_ = 0;
  CaseMode caseMode_ = CaseMode::None;
  bool repeating_ = false;
  char16_t repeated_ = 0;
  std::u16string output_;
};

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

}  // namespace

LocaleSeparators UserLocaleSeparators() {
  const LCID locale = MAKELCID(ZYVOLocale::GetLocale(), SORT_DEFAULT);
  return {FirstCharacterOf(locale, LOCALE_SDECIMAL, u'.'), FirstCharacterOf(locale, LOCALE_STHOUSAND, u','),
          FirstCharacterOf(locale, LOCALE_STIME, u':'), FirstCharacterOf(locale, LOCALE_SDATE, u'/')};
}

std::u16string FormatWithMask(std::u16string_view input, std::u16string_view mask, const LocaleSeparators& separators) {
  return MaskWalk(input, mask, separators).Run();
}

std::u16string FormatWithMask(std::u16string_view input, std::u16string_view mask) {
  return FormatWithMask(input, mask, UserLocaleSeparators());
}

std::u16string FormatGroupedNumber(LONG n, const LocaleSeparators& separators) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(n));
  const std::u16string text = Ascii(digits);
  // The mask is built from the left and then reversed, so that the groups
  // of three count from the right.
  std::u16string mask;
  for (std::size_t k = 0; k < text.size(); ++k) {
    mask += u'#';
    // The second test prevents a separator before the first digit. For 1234567 the mask grows to
    // "###,###,#" and is reversed to "#,###,###"; for 123456 no comma follows the sixth "#".
    if ((k + 1) % 3 == 0 && k + 1 < text.size()) mask += u',';
  }
  return FormatWithMask(text, std::u16string(mask.rbegin(), mask.rend()), separators);
}

std::u16string FormatGroupedNumber(LONG n) { return FormatGroupedNumber(n, UserLocaleSeparators()); }

std::u16string FormatRemainingTime(LONG secondsToGo, LONG bytesPerSecond) {
  if (secondsToGo <= 0) return {};
  const long hours = secondsToGo / 3600;
  // The remainder is taken before the division: 3725 seconds leave 125 after the hour, hence 2
  // minutes, and 5 seconds.
  const long minutes = secondsToGo % 3600 / 60;
  const long seconds = secondsToGo % 60;
  const long kilobytesPerSecond = bytesPerSecond / 1024;
  if (secondsToGo >= 3600) {
    return FormatIntegers(LoadResString(IDS_REMAINING_HOURS), {hours, minutes, seconds, kilobytesPerSecond});
  }
  if (secondsToGo < 60) return FormatIntegers(LoadResString(IDS_REMAINING_SECONDS), {seconds, kilobytesPerSecond});
  return FormatIntegers(LoadResString(IDS_REMAINING_MINUTES), {minutes, seconds, kilobytesPerSecond});
}

namespace {

std::u16string FormatPrintfValues(std::u16string_view pattern, const PrintfValue* next, const PrintfValue* end) {
  std::u16string output;
  std::size_t k = 0;
  while (k < pattern.size()) {
    if (pattern[k] != u'%') {
      output += pattern[k++];
      continue;
    }
    if (pattern.substr(k, 2) == u"%%") {
      output += u'%';
      k += 2;
      continue;
    }
    // A conversion is "%", an optional "l" and a letter. For a template ending in "%" or "%l", the
    // substr positions reach at most the pattern's size, which yields an empty view instead of an
    // exception.
    const std::size_t length = pattern.substr(k + 1, 1) == u"l" ? 3 : 2;
    const std::u16string_view conversion = pattern.substr(k + length - 1, 1);
    const bool number = conversion == u"d" || conversion == u"i";
    const bool text = conversion == u"s" && length == 2;
    if (next != end && number && std::holds_alternative<long>(*next)) {
      char digits[24];
      std::snprintf(digits, sizeof digits, "%ld", std::get<long>(*next++));
      output += Ascii(digits);
      k += length;
    } else if (next != end && text && std::holds_alternative<std::u16string_view>(*next)) {
      output += std::get<std::u16string_view>(*next++);
      k += length;
    } else {
      // Only the "%" is copied here and no value is used up; the characters after it follow as
      // plain text. "%x %d" with the value 7 gives "%x 7".
      output += pattern[k++];
    }
  }
  return output;
}

}  // namespace

std::u16string FormatPrintf(std::u16string_view pattern, std::initializer_list<PrintfValue> values) {
  return FormatPrintfValues(pattern, values.begin(), values.end());
}

std::u16string FormatIntegers(std::u16string_view pattern, std::initializer_list<long> values) {
  // The filler walks an array of PrintfValue, so the integers are first wrapped into one, which
  // lives until the call returns.
  const std::vector<PrintfValue> numbers(values.begin(), values.end());
  return FormatPrintfValues(pattern, numbers.data(), numbers.data() + numbers.size());
}

}  // namespace mivora::progress
