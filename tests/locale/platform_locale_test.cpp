// The platform's locale services: languages from the locale environment,
// locale information from ICU, the supported locales, the thread's UI language.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "locale_fixture.h"
#include "runtime/utf.h"
#include "zyvo/locale.h"

namespace zyvo::testing {
namespace {

// The result counts the terminating null, so even an empty text gives 1 and differs from a
// failure, which becomes "(failed)".
std::u16string Info(LCID locale, LCTYPE type) {
  char16_t text[300] = {};
  return GetLocaleInfo(locale, type, text, 300) > 0 ? std::u16string(text) : u"(failed)";
}

// The two results are separate because LC_MESSAGES and LANGUAGE move the UI language alone, while
// LC_ALL and LANG can move both.
struct EnvironmentCase {
  std::map<std::string, std::string> variables;
  LANGID language;
  LANGID uiLanguage;
};

TEST_F(LocaleTest, DefaultLanguagesComeFromTheLocaleEnvironment) {
  // Codeset and modifier do not affect the language: de_AT.ISO-8859-1@euro gives 0x0C07, country 3
  // << 10 plus language 7. An unknown name such as xx_YY falls back to 0x0409. Of a LANGUAGE list,
  // the first entry decides: "fr:de" gives French for France, 0x040C.
  const EnvironmentCase cases[] = {
      {{}, 0x0409, 0x0409},
      {{{"LANG", "C.UTF-8"}}, 0x0409, 0x0409},
      {{{"LANG", "POSIX"}}, 0x0409, 0x0409},
      {{{"LANG", "de_DE.UTF-8"}}, 0x0407, 0x0407},
      {{{"LANG", "de_AT.ISO-8859-1@euro"}}, 0x0C07, 0x0C07},
      {{{"LANG", "xx_YY.UTF-8"}}, 0x0409, 0x0409},
      {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ar_SA.UTF-8"}}, 0x0409, 0x0401},
      {{{"LANG", "ar_SA.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, 0x0407, 0x0407},
      // LANGUAGE leads for messages; a bare language takes its likely country.
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:de"}}, 0x0407, 0x040C},
      // ... but not when the messages locale is C.
      {{{"LANG", "C"}, {"LANGUAGE", "fr"}}, 0x0409, 0x0409},
  };
  for (const EnvironmentCase& c : cases) {
    // All four variables are set or unset for each case, so nothing is left over from the case
    // before. The calls below run in this same process and must therefore follow the environment
    // as it is now, not a value kept from an earlier case.
    UseLocaleEnvironment(c.variables);
    std::string label;
    for (const auto& [name, value] : c.variables) label += name + "=" + value + " ";
    EXPECT_EQ(GetUserDefaultLangID(), c.language) << label;
    // The locale equals the language identifier because the sort order in the bits above the low
    // 16 is 0.
    EXPECT_EQ(GetUserDefaultLCID(), c.language) << label;
    EXPECT_EQ(GetUserDefaultUILanguage(), c.uiLanguage) << label;
  }
}

// An expected text of "(failed)" stands for a call that must return 0.
struct InfoCase {
  LCID locale;
  LCTYPE type;
  std::u16string expected;
};

TEST_F(LocaleTest, LocaleInformationFromIcu) {
  // The environment matters to the two rows with a default locale: the user default takes the
  // language de, and the system default takes the code page from the codeset part, ISO-8859-15.
  // The other rows name their locale themselves.
  UseLocaleEnvironment({{"LANG", "de_DE.ISO-8859-15"}});
  const InfoCase cases[] = {
      {0x0407, LOCALE_SISO639LANGNAME, u"de"},
      {0x0407, LOCALE_SISO3166CTRYNAME, u"DE"},
      {0x0407, LOCALE_SENGLANGUAGE, u"German"},
      {0x0407, LOCALE_SENGCOUNTRY, u"Germany"},
      {0x0407, LOCALE_SDECIMAL, u","},
      {0x0407, LOCALE_STHOUSAND, u"."},
      {0x0407, LOCALE_SLIST, u";"},
      {0x0407, LOCALE_STIME, u":"},
      {0x0407, LOCALE_SDATE, u"."},
      {0x0409, LOCALE_SDECIMAL, u"."},
      {0x0409, LOCALE_SLIST, u","},
      {0x0409, LOCALE_STIME, u":"},  // "h:mm a": the field after the minutes does not count
      {0x0409, LOCALE_SDATE, u"/"},
      {0x040B, LOCALE_STIME, u"."},  // Finnish "H.mm"
      {0x0413, LOCALE_SDATE, u"-"},  // Dutch "dd-MM-y"
      {0x0412, LOCALE_STIME, u":"},  // Korean "a h:mm": the day period first
      {0x0412, LOCALE_SDATE, u"."},  // Korean "yy. M. d.": white space is not the separator
      {0x0401, LOCALE_SDATE, u"/"},  // Arabic "d\u200F/M\u200F/y": direction marks are not either
      {0x0409, LOCALE_SISO639LANGNAME, u"en"},
      {0x0409, LOCALE_SENGCOUNTRY, u"United States"},
      {0x0401, LOCALE_SISO3166CTRYNAME, u"SA"},
      {LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, u"de"},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, u"ISO-8859-15"},
      {0x0007, LOCALE_SISO639LANGNAME, u"de"},
      {0x0007, LOCALE_SISO3166CTRYNAME, u"(failed)"},  // a neutral locale has no country
      {0x0201, LOCALE_SISO639LANGNAME, u"(failed)"},   // no locale stands for it
      {0x0407, 0x7777, u"(failed)"},                   // no such information
  };
  for (const InfoCase& c : cases)
    EXPECT_EQ(Info(c.locale, c.type), c.expected) << std::hex << c.locale << " " << c.type;
  // The long date is a picture in ICU letters, not a formatted date: MMMM stands for the full
  // month name and EEEE for the full weekday name.
  EXPECT_NE(Info(0x0407, LOCALE_SLONGDATE).find(u"MMMM"), std::u16string::npos);
  EXPECT_NE(Info(0x0409, LOCALE_SLONGDATE).find(u"EEEE"), std::u16string::npos);
}

TEST_F(LocaleTest, LocaleInformationBufferSizes) {
  // A null buffer with size 0 asks for the size needed, terminating null included.
  EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SENGLANGUAGE, nullptr, 0), 7);  // "German" and the null
  char16_t exact[7];
  EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SENGLANGUAGE, exact, 7), 7);
  EXPECT_EQ(std::u16string(exact), u"German");
  // Six places hold the letters but not the null. The call must then fail with 0 instead of
  // returning a shortened text.
  char16_t small[6] = {u'-'};
  EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SENGLANGUAGE, small, 6), 0);
  // A null buffer is accepted only together with size 0.
  EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SENGLANGUAGE, nullptr, 5), 0);
}

TEST_F(LocaleTest, FontSignatureMarksRightToLeftScripts) {
  for (const auto& [locale, rightToLeft] : std::vector<std::pair<LCID, bool>>{
           {0x0401, true}, {0x040D, true}, {0x0407, false}, {0x0409, false}, {0x0411, false}}) {
    LOCALESIGNATURE signature{};
    // The signature comes back as raw data in a text buffer, so its size is counted in two-byte
    // units, with one unit to spare.
    char16_t text[sizeof signature / 2 + 1];
    ASSERT_GT(GetLocaleInfo(locale, LOCALE_FONTSIGNATURE, text, sizeof signature / 2 + 1), 0);
    // Copied byte by byte, since the text buffer is neither of the structure's type nor sure to be
    // aligned for it.
    std::memcpy(&signature, text, sizeof signature);
    // Bit 27 of the fourth 32-bit word is bit 3 * 32 + 27 = 123 of the whole field, the mark for
    // right-to-left layout.
    EXPECT_EQ((signature.lsUsb[3] >> 27) & 1, rightToLeft ? 1u : 0u) << std::hex << locale;
  }
}

// The callback gets the text and no context pointer, so its results and its limit live in these
// two globals. A test must reset both before each enumeration.
std::vector<std::u16string> enumerated;
std::size_t stopAfter = 0;

// Returning false ends the enumeration. With stopAfter 3 the calls answer 1 < 3, 2 < 3 and then 3
// < 3, so exactly three texts are collected.
BOOL Collect(LPWSTR text) {
  enumerated.push_back(text);
  return enumerated.size() < stopAfter;
}

TEST_F(LocaleTest, SupportedLocalesAsHexadecimalTexts) {
  enumerated.clear();
  // A limit that the count cannot reach lets the enumeration run to its end.
  stopAfter = SIZE_MAX;
  ASSERT_TRUE(EnumSystemLocales(Collect, LCID_SUPPORTED));
  EXPECT_NE(std::find(enumerated.begin(), enumerated.end(), u"00000407"), enumerated.end());
  EXPECT_NE(std::find(enumerated.begin(), enumerated.end(), u"00000401"), enumerated.end());
  // Each text has to be eight hexadecimal digits. The narrowing to char loses nothing for digits,
  // and stoul throws on a text that does not start with a number, which fails the test.
  for (const std::u16string& text : enumerated) {
    ASSERT_EQ(text.size(), 8u);
    EXPECT_NE(std::stoul(std::string(text.begin(), text.end()), nullptr, 16), 0u);
  }
  enumerated.clear();
  stopAfter = 3;
  EnumSystemLocales(Collect, LCID_INSTALLED);
  EXPECT_EQ(enumerated.size(), 3u);
  EXPECT_FALSE(EnumSystemLocales(nullptr, LCID_SUPPORTED));
  EXPECT_FALSE(EnumSystemLocales(Collect, 0));
}

TEST_F(LocaleTest, ThreadUiLanguageIsPerThreadWithTheUserDefaultUntilSet) {
  UseLocaleEnvironment({{"LANG", "de_DE.UTF-8"}});
  // Nothing has been set on this thread yet, so the user default answers.
  EXPECT_EQ(GetThreadUILanguage(), 0x0407);
  EXPECT_EQ(SetThreadUILanguage(0x0401), 0x0401);
  EXPECT_EQ(GetThreadUILanguage(), 0x0401);
  LANGID other = 0;
  // A new thread starts from the user default and does not inherit the 0x0401 of the thread that
  // made it. The join comes before other is read, so the two threads do not race for it.
  std::thread([&] { other = GetThreadUILanguage(); }).join();
  EXPECT_EQ(other, 0x0407);
  EXPECT_EQ(SetThreadUILanguage(0x0201), 0);  // no locale for it: nothing changes
  EXPECT_EQ(GetThreadUILanguage(), 0x0401);
  // Zero drops the thread's own choice and returns the language that now applies. It also keeps
  // the 0x0401 from staying on this thread for later tests in the same process.
  EXPECT_EQ(SetThreadUILanguage(0), 0x0407);
  EXPECT_EQ(GetThreadUILanguage(), 0x0407);
}

// 19 December 2026, a Saturday, at 13:05:09.
constexpr SYSTEMTIME kSaturdayAfternoon{2026, 12, 6, 19, 13, 5, 9, 0};

// A null date means today and a null format the locale's own. "(failed)" stands for a return of 0,
// as in Info.
std::u16string DateText(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format = nullptr) {
  char16_t text[100] = {};
  return GetDateFormat(locale, flags, date, format, text, 100) > 0 ? std::u16string(text) : u"(failed)";
}

// The picture goes through as it is, so nullptr asks for the locale's own time format.
std::u16string TimeText(LCID locale, DWORD flags, const SYSTEMTIME& time, LPCWSTR format) {
  char16_t text[100] = {};
  return GetTimeFormat(locale, flags, &time, format, text, 100) > 0 ? std::u16string(text) : u"(failed)";
}

// ICU may write a narrow no-break space before the day period: compared as a blank.
std::u16string PlainBlanks(std::u16string text) {
  // Both kinds of no-break space become a plain blank, so "1:05:09 PM" compares equal whichever
  // one ICU puts before PM.
  for (char16_t& c : text)
    if (c == u'\u202F' || c == u'\u00A0') c = u' ';
  return text;
}

TEST_F(LocaleTest, DatesInTheLocalesShortAndLongFormats) {
  UseLocaleEnvironment({{"LANG", "en_US.UTF-8"}});
  EXPECT_EQ(DateText(LOCALE_USER_DEFAULT, DATE_LONGDATE, &kSaturdayAfternoon), u"Saturday, December 19, 2026");
  EXPECT_EQ(DateText(0x0409, DATE_SHORTDATE, &kSaturdayAfternoon), u"12/19/26");
  EXPECT_EQ(DateText(0x0407, DATE_LONGDATE, &kSaturdayAfternoon), u"Samstag, 19. Dezember 2026");
  // The day of the week comes from the date, not from the field.
  SYSTEMTIME wrongWeekday = kSaturdayAfternoon;
  // Days count from Sunday as 0, so 2 claims a Tuesday for a date that is a Saturday.
  wrongWeekday.wDayOfWeek = 2;
  EXPECT_EQ(DateText(0x0409, DATE_LONGDATE, &wrongWeekday), u"Saturday, December 19, 2026");
  // The weekday field says Sunday (0), while 29 February 2028 is a Tuesday. It also shows that the
  // 29th is accepted in a leap year.
  const SYSTEMTIME leapDay{2028, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_EQ(DateText(0x0409, DATE_LONGDATE, &leapDay), u"Tuesday, February 29, 2028");

  SYSTEMTIME today{};
  GetLocalTime(&today);
  EXPECT_EQ(DateText(0x0409, DATE_LONGDATE, nullptr), DateText(0x0409, DATE_LONGDATE, &today));

  // The size asked for, and what cannot be formatted.
  char16_t small[10];
  // "Saturday, December 19, 2026" has 27 characters, and the terminating null makes 28.
  EXPECT_EQ(GetDateFormat(0x0409, DATE_LONGDATE, &kSaturdayAfternoon, nullptr, nullptr, 0), 28);
  EXPECT_EQ(GetDateFormat(0x0409, DATE_LONGDATE, &kSaturdayAfternoon, nullptr, small, 10), 0);
  // Both dates have fields that fit their type but name no day in the calendar.
  const SYSTEMTIME february30{2026, 2, 0, 30, 0, 0, 0, 0}, month13{2026, 13, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(DateText(0x0409, DATE_LONGDATE, &february30), u"(failed)");
  EXPECT_EQ(DateText(0x0409, DATE_LONGDATE, &month13), u"(failed)");
  // Without a picture, exactly one of the short and long flags is needed: neither fails, and so do
  // both together. A picture combined with a format flag fails too.
  EXPECT_EQ(DateText(0x0409, 0, &kSaturdayAfternoon), u"(failed)");
  EXPECT_EQ(DateText(0x0409, DATE_SHORTDATE | DATE_LONGDATE, &kSaturdayAfternoon), u"(failed)");
  EXPECT_EQ(DateText(0x0409, DATE_LONGDATE, &kSaturdayAfternoon, u"dd"), u"(failed)");
  EXPECT_EQ(DateText(0x0201, DATE_LONGDATE, &kSaturdayAfternoon), u"(failed)");
}

struct TimeCase {
  SYSTEMTIME time;
  DWORD flags;
  const char16_t* picture;
  std::u16string expected;
};

TEST_F(LocaleTest, TimesByAPictureOrInTheLocalesFormat) {
  UseLocaleEnvironment({{"LANG", "en_US.UTF-8"}});
  // Hour 0 is the edge case of the 12-hour clock: h must give 12 with AM, while H gives 0.
  const SYSTEMTIME midnight{2026, 12, 6, 19, 0, 7, 3, 0};
  // In a picture, h counts to 12 and H to 24, and a doubled letter pads to two digits: 13 becomes
  // 1, 01 or 13. The 24-hour flag makes h act as H. Without a time marker, t and tt produce
  // nothing, but the text around them stays, hence "[]". Quoted text is copied as it is, and ''
  // inside it gives one quote.
  const TimeCase cases[] = {
      {kSaturdayAfternoon, TIME_FORCE24HOURFORMAT, u"hh:mm:ss", u"13:05:09"},
      {kSaturdayAfternoon, 0, u"HH:mm:ss", u"13:05:09"},
      {kSaturdayAfternoon, 0, u"hh:mm:ss", u"01:05:09"},
      {kSaturdayAfternoon, 0, u"h 'o''clock' tt", u"1 o'clock PM"},
      {kSaturdayAfternoon, 0, u"h:mm t", u"1:05 P"},
      {kSaturdayAfternoon, TIME_NOTIMEMARKER, u"h:mm[tt]", u"1:05[]"},
      {midnight, 0, u"H:m:s", u"0:7:3"},
      {midnight, 0, u"hh:mm tt", u"12:07 AM"},
      {midnight, TIME_FORCE24HOURFORMAT, u"hh:mm:ss", u"00:07:03"},
      {kSaturdayAfternoon, 0, nullptr, u"1:05:09 PM"},
      {midnight, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, u"'quoted: hh' hh", u"quoted: hh 00"},
  };
  for (const TimeCase& c : cases)
    EXPECT_EQ(PlainBlanks(TimeText(0x0409, c.flags, c.time, c.picture)), c.expected)
        << zyvo::Utf16ToUtf8(c.picture ? c.picture : u"(locale format)");
  // The German format uses the 24-hour clock by itself, without the flag.
  EXPECT_EQ(TimeText(0x0407, 0, kSaturdayAfternoon, nullptr), u"13:05:09");

  // Hours run from 0 to 23, so 24 is refused rather than read as midnight.
  const SYSTEMTIME hour24{2026, 12, 6, 19, 24, 0, 0, 0};
  EXPECT_EQ(TimeText(0x0409, 0, hour24, u"HH"), u"(failed)");
  EXPECT_EQ(TimeText(0x0409, 0x02, kSaturdayAfternoon, u"HH"), u"(failed)");  // a flag it does not take
  // "13:05" has five characters, plus the null.
  EXPECT_EQ(GetTimeFormat(0x0409, 0, &kSaturdayAfternoon, u"HH:mm", nullptr, 0), 6);
}

}  // namespace
}  // namespace zyvo::testing
