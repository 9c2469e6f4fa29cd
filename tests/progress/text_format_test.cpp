// The text helpers of the progress displays: the mask formatter, grouped
// numbers and the two kinds of string templates.
#include "progress/text_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "runtime/utf.h"
#include "temp_profile.h"

namespace mivora::progress {
namespace {

// Checks the text helpers mostly with tables of inputs and wanted results, compared as UTF-8 so
// that a failure prints readable text. The separators are passed in explicitly, except in the test
// of the user's locale, which has to run in child processes. One test feeds random masks and
// inputs to the mask formatter and checks only the length of the result. The last tests cover the
// remaining-time texts and the filling of templates.
std::string Utf8(const std::u16string& text) { return zyvo::Utf16ToUtf8(text); }

// Separators unlike the mask's own characters, so that a test sees which one came out.
const LocaleSeparators kGerman{u',', u'.', u'.', u'-'};
// These separators group with a comma and leave ':' and '/' as the mask has them.
const LocaleSeparators kDefault{};

struct MaskCase {
  const char16_t* input;
  const char16_t* mask;
  const char16_t* expected;
  const char* about;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MaskCase. Without it a failure would not show the description of the case.
void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.about; }

class FormatWithMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FormatWithMaskTest, FormatsInputThroughMask) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(Utf8(FormatWithMask(c.input, c.mask, kGerman)), Utf8(c.expected)) << c.about;
}

// With "12345x9" and "#*-", '#' takes the 1, '*' repeats it up to the 5 and stops at x, '-' is
// written literally, and "x9" is appended. With "abcd" and "&@*", '&' takes a, '@' drops b, and
// the repeat drops c and d. In "314" with "#.##" the input has no separator, so the mask supplies
// the locale's comma: "3,14".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatWithMaskTest,
    ::testing::Values(
        MaskCase{u"", u"", u"", "both empty"},
        MaskCase{u"abc", u"", u"abc", "no mask: the input as it is"},
        MaskCase{u"", u"##-##", u"##-##", "no input: the mask literally"},
        MaskCase{u"12", u"###-##", u"12#-##", "mask longer than the input: its rest literally"},
        MaskCase{u"12345", u"##", u"12345", "input longer than the mask: its rest appended"},
        MaskCase{u"12", u"#\\", u"1\\2", "backslash at the end of the mask is literal"},
        MaskCase{u"12", u"\\##", u"#12", "backslash makes the next mask character literal"},
        MaskCase{u"123", u"*#", u"123", "repeat at the start is ignored"},
        MaskCase{u"12", u"**#", u"12", "two repeats at the start"},
        MaskCase{u"12345x9", u"#*-", u"12345-x9", "repeated digits stop at a non-digit"},
        MaskCase{u"12a", u"#**", u"12a", "a repeat right after a repeat does not loop"},
        MaskCase{u"a1b", u"###", u"a1b", "digit placeholders pass over a letter"},
        MaskCase{u"abc", u">???", u"ABC", "upper case"},
        MaskCase{u"XyZ", u"<AAA", u"xyz", "lower case"},
        MaskCase{u"ab", u">A|A", u"Ab", "case conversion switched off"},
        MaskCase{u"abc1", u">?*", u"ABC1", "repeated letters up to a digit"},
        MaskCase{u"abcd", u">&", u"ABCD", "the rest of the input takes the case mode"},
        MaskCase{u"1a", u"??", u"1a", "letter placeholders pass over a digit"},
        MaskCase{u"abcd", u"@&&", u"bcd", "skip one input character"},
        MaskCase{u"abcd", u"&@*", u"a", "repeated skip drops the rest of the input"},
        MaskCase{u"ab cd", u"&*-", u"ab- cd", "repeated any-character stops before white space"},
        MaskCase{u"314", u"#.##", u"3,14", "decimal separator of the locale"},
        MaskCase{u"3.14", u"#.##", u"3,14", "a '.' in the input is the decimal separator"},
        MaskCase{u"3,14", u"#.##", u"3,14", "the locale's separator in the input is consumed"},
        MaskCase{u"1234", u"#,###", u"1.234", "thousands separator of the locale"},
        MaskCase{u"1230", u"##:##", u"12.30", "time separator of the locale"},
        MaskCase{u"010224", u"##/##/##", u"01-02-24", "date separator of the locale"},
        MaskCase{u"12.5", u"#*.#", u"12,5", "a repeat ends at a non-digit, the separator follows"},
        MaskCase{u"ab", u"x&y", u"xayb", "other mask characters are literal"}));

TEST(FormatWithMask, KeepsMaskCharactersWhereTheLocaleHasNoSeparators) {
  EXPECT_EQ(Utf8(FormatWithMask(u"12302024", u"##:##/####", kDefault)), "12:30/2024");
}

// Masks and inputs drawn from the characters that steer the walk, held in
// buffers of exactly their length, so that the sanitizer build sees any read
// past either text. Every output character comes from an input or a mask
// character, so the output is never longer than both together.
TEST(FormatWithMask, StaysInsideBothTextsWhateverTheyHold) {
  const std::u16string alphabet = u"@\\><|*#A?&.,:/ a1Z-";
  // The fixed seed gives the same sequence in every run, so a failing pair can be reproduced.
  std::mt19937 random(20240611);
  auto make = [&](std::size_t length) {
    // No terminator is added, so the formatter has to rely on the length of the view. A length of
    // 0 is valid and gives an empty text.
    auto buffer = std::make_unique<char16_t[]>(length);
    for (std::size_t k = 0; k < length; ++k) buffer[k] = alphabet[random() % alphabet.size()];
    return buffer;
  };
  for (int run = 0; run < 20000; ++run) {
    // Lengths run from 0 to 11 and are drawn separately, so either text can be empty or the longer
    // one.
    const std::size_t inputLength = random() % 12;
    const std::size_t maskLength = random() % 12;
    const auto input = make(inputLength);
    const auto mask = make(maskLength);
    const std::u16string_view inputText(input.get(), inputLength);
    const std::u16string_view maskText(mask.get(), maskLength);
    const std::u16string output = FormatWithMask(inputText, maskText, kGerman);
    ASSERT_LE(output.size(), inputLength + maskLength)
        << "input '" << Utf8(std::u16string(inputText)) << "' mask '" << Utf8(std::u16string(maskText)) << "'";
  }
}

// One number with its two wanted forms: withCommas for the default separators, withPoints for
// kGerman.
struct GroupCase {
  LONG number;
  const char* withCommas;
  const char* withPoints;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.number; }

class FormatGroupedNumberTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(FormatGroupedNumberTest, GroupsThreeDigitsFromTheRight) {
  const GroupCase& c = GetParam();
  EXPECT_EQ(Utf8(FormatGroupedNumber(c.number, kDefault)), c.withCommas);
  EXPECT_EQ(Utf8(FormatGroupedNumber(c.number, kGerman)), c.withPoints);
}

// 999 is the last number without a separator and 1000 the first with one. 2147483647 is the
// largest signed 32-bit value and needs three separators.
INSTANTIATE_TEST_SUITE_P(Cases, FormatGroupedNumberTest,
                         ::testing::Values(GroupCase{0, "0", "0"}, GroupCase{7, "7", "7"}, GroupCase{999, "999", "999"},
                                           GroupCase{1000, "1,000", "1.000"}, GroupCase{65536, "65,536", "65.536"},
                                           GroupCase{123456, "123,456", "123.456"},
                                           GroupCase{1234567, "1,234,567", "1.234.567"},
                                           GroupCase{2147483647, "2,147,483,647", "2.147.483.647"}));

// The user locale is process-wide and settled once, so each locale is tried
// in a fresh run of this program (a death test in the threadsafe style
// re-executes it), which prints what it made: a grouped number, then a time
// and a date through a mask.
TEST(FormatWithMask, UsesTheUserLocalesSeparators) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* locale;
    // A regular expression searched for in the child's standard error, so a literal point has to
    // be escaped. The Finnish row leaves out the grouped number, and since the search may match in
    // the middle, the number is simply not checked there.
    const char* made;
  };
  const Case cases[] = {
      {"en_US.UTF-8", "1,234,567 12:30 01/02/24"},
      {"de_DE.UTF-8", "1\\.234\\.567 12:30 01\\.02\\.24"},
      {"fi_FI.UTF-8", "12\\.30 01\\.02\\.24"},
      {"nl_NL.UTF-8", "1\\.234\\.567 12:30 01-02-24"},
  };
  for (const Case& c : cases) {
    zyvo::testing::TempProfile profile;
    // This has to come before EXPECT_EXIT. The re-executed child runs the test body again up to
    // its own death test, so it passes this line and has the locale set before it formats
    // anything.
    profile.Set("LC_ALL", c.locale);
    EXPECT_EXIT(
        {
          const std::u16string made =
              FormatGroupedNumber(1234567) + u" " + FormatWithMask(u"1230010224", u"##:## ##/##/##");
          std::fputs(Utf8(made).c_str(), stderr);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), c.made)
        << c.locale;
  }
}

struct RemainingCase {
  LONG secondsToGo;
  LONG bytesPerSecond;
  const char* expected;
};

void PrintTo(const RemainingCase& c, std::ostream* out) { *out << c.secondsToGo << " s at " << c.bytesPerSecond << " B/s"; }

// The texts are string resources of the library in its built-in language.
class FormatRemainingTimeTest : public ::testing::TestWithParam<RemainingCase> {
 protected:
  // Set in the constructor, before the test body asks for a text, so that the wanted English
  // wording does not depend on the locale of the machine.
  FormatRemainingTimeTest() { profile_.Set("LC_ALL", "en_US.UTF-8"); }

  zyvo::testing::TempProfile profile_;
};

TEST_P(FormatRemainingTimeTest, ChoosesTheFormOfTheDuration) {
  const RemainingCase& c = GetParam();
  EXPECT_EQ(Utf8(FormatRemainingTime(c.secondsToGo, c.bytesPerSecond)), c.expected);
}

// 90061 seconds are 25 * 3600 + 1 * 60 + 1, shown as "25h 1m 1s": hours are not turned into days.
// The rate is divided by 1024 and rounded down, so 5000 gives 4 and 1023 gives 0. Minutes appear
// from 60 seconds and hours from 3600. A time of zero or less gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatRemainingTimeTest,
    ::testing::Values(RemainingCase{59, 2048, "About 59 seconds remaining at 2 kbps"},
                      RemainingCase{60, 2048, "About 1m 0 seconds remaining at 2 kbps"},
                      RemainingCase{3600, 2048, "About 1h 0m 0s remaining at 2 kbps"},
                      RemainingCase{1, 1023, "About 1 seconds remaining at 0 kbps"},
                      RemainingCase{3599, 1048576, "About 59m 59 seconds remaining at 1024 kbps"},
                      RemainingCase{90061, 5000, "About 25h 1m 1s remaining at 4 kbps"},
                      RemainingCase{0, 2048, ""}, RemainingCase{-1, 2048, ""}));

// A template and what it becomes.
struct TemplateCase {
  const char16_t* pattern;
  const char16_t* expected;
};

// A carriage return is written as the two characters \r, because a real one would send the cursor
// back and overwrite the test's own output line.
void PrintTo(const TemplateCase& c, std::ostream* out) {
  for (char c8 : Utf8(c.pattern)) *out << (c8 == '\r' ? std::string("\\r") : std::string(1, c8));
}

class FormatIntegersTest : public ::testing::TestWithParam<TemplateCase> {};

// Every row gets the same two numbers, 1 and -2, so the rows differ only in how many conversions
// they have and of which kind.
TEST_P(FormatIntegersTest, FillsPrintfTemplatesOfIntegers) {
  EXPECT_EQ(Utf8(FormatIntegers(GetParam().pattern, {1, -2})), Utf8(GetParam().expected));
}

// The third "%ld" finds no number left and stays as written. "%s" takes no number, so the "%ld"
// after it still gets the 1. "%%" becomes a single '%', and an unfinished "%" or "%l" at the end
// is kept.
INSTANTIATE_TEST_SUITE_P(Cases, FormatIntegersTest,
                         ::testing::Values(TemplateCase{u"About %ldm %ld seconds", u"About 1m -2 seconds"},
                                           TemplateCase{u"%d %i", u"1 -2"}, TemplateCase{u"%ld %ld %ld", u"1 -2 %ld"},
                                           TemplateCase{u"%s %ld", u"%s 1"}, TemplateCase{u"50%% %", u"50% %"},
                                           TemplateCase{u"%l", u"%l"}, TemplateCase{u"%", u"%"}));

TEST(FormatPrintf, TextsAndNumbersGoToTheirOwnConversions) {
  // The title itself holds "%d" and a closing '%'. Inserted text must not be scanned again,
  // otherwise the title would use up the 2 that belongs to "Update".
  const std::u16string title = u"Patch %d of 100%";
  EXPECT_EQ(Utf8(FormatPrintf(u"Current download: %s.    Update %d of %d.", {title, 2L, 3L})),
            "Current download: Patch %d of 100%.    Update 2 of 3.");
  // A number where a text is asked for stays for the next number.
  EXPECT_EQ(Utf8(FormatPrintf(u"%s/%d/%s", {7L, u"x"})), "%s/7/x");
  // "%ls" takes a text just as "%s" does. The only text is then used up, so "%s" and "%d" stay as
  // written.
  EXPECT_EQ(Utf8(FormatPrintf(u"%ls %s %d", {u"a"})), "%ls a %d");
}

}  // namespace
}  // namespace mivora::progress
