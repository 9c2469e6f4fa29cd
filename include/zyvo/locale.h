// Locale services of the platform runtime: language and locale identifiers,
// the user's default languages, locale information, the supported locales and
// the calling thread's locale and UI language.
//
// On this platform the user's languages come from the locale environment:
// - the user default language (formats) from LC_ALL, else LANG;
// - the user default UI language from LANGUAGE (its first entry), then
//   LC_ALL, LC_MESSAGES, LANG, as gettext reads them (LANGUAGE is ignored when
//   the messages locale is C or POSIX).
// A name such as "de_DE.UTF-8@euro" is read as language and country ("de_DE");
// a bare language ("de") takes its most likely country ("de_DE"). A missing
// name, C, POSIX or a name without a language identifier counts as English
// (United States), 0x0409. There is no separate system locale: the system
// default is the user default.
#pragma once

#include "zyvo/clock.h"
#include "zyvo/types.h"

using LCID = DWORD;
using LANGID = WORD;
using LCTYPE = DWORD;

// A language identifier: the low 10 bits are the primary language, the high 6
// bits the sub-language. A locale identifier adds the sort order above them.
inline constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
inline constexpr WORD PRIMARYLANGID(LANGID id) { return static_cast<WORD>(id & 0x3FF); }
inline constexpr WORD SUBLANGID(LANGID id) { return static_cast<WORD>(id >> 10); }
inline constexpr WORD SORT_DEFAULT = 0;
inline constexpr LCID MAKELCID(LANGID language, WORD sort) { return (static_cast<LCID>(sort) << 16) | language; }
inline constexpr LANGID LANGIDFROMLCID(LCID locale) { return static_cast<LANGID>(locale & 0xFFFF); }

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ARABIC = 0x01;
inline constexpr WORD LANG_GERMAN = 0x07;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_ENGLISH_US = 0x01;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;

ZYVO_API LANGID GetUserDefaultLangID();
ZYVO_API LCID GetUserDefaultLCID();
ZYVO_API LANGID GetUserDefaultUILanguage();
ZYVO_API LANGID GetSystemDefaultLangID();
ZYVO_API LCID GetSystemDefaultLCID();

// What GetLocaleInfo answers. Texts are null-terminated UTF-16.
inline constexpr LCTYPE LOCALE_SLIST = 0x0C;                 // list separator
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;              // decimal separator
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;             // digit group separator
inline constexpr LCTYPE LOCALE_SDATE = 0x1D;                 // date separator, from the short date pattern
inline constexpr LCTYPE LOCALE_STIME = 0x1E;                 // time separator, from the short time pattern
inline constexpr LCTYPE LOCALE_SLONGDATE = 0x20;             // long date pattern (ICU pattern letters)
inline constexpr LCTYPE LOCALE_FONTSIGNATURE = 0x58;         // a LOCALESIGNATURE as 16 characters
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x59;       // "de"
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x5A;      // "DE"
inline constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;        // "German"
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;         // "Germany"
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;  // here: the code set name, "UTF-8"

// The locale's font signature. Of the Unicode subset bits only bit 123 (bit
// 27 of lsUsb[3]) is given: set when the locale's script runs right to left.
struct LOCALESIGNATURE {
  DWORD lsUsb[4];
  DWORD lsCsbDefault[2];
  DWORD lsCsbSupported[2];
};

// Information about a locale (LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT
// included). Returns the characters written including the null; with
// cchData 0, the size needed. 0 on failure: an unknown locale or type, a
// value the locale does not have (no country for a neutral locale), or a
// buffer that is too small.
ZYVO_API int GetLocaleInfo(LCID locale, LCTYPE type, LPWSTR data, int cchData);

// Calls proc with each supported locale's identifier as eight hexadecimal
// digits ("00000407") until it returns FALSE. flags: LCID_INSTALLED or
// LCID_SUPPORTED (the same set here: every locale ICU has data for).
inline constexpr DWORD LCID_INSTALLED = 0x01;
inline constexpr DWORD LCID_SUPPORTED = 0x02;
using LOCALE_ENUMPROC = BOOL (*)(LPWSTR localeText);
ZYVO_API BOOL EnumSystemLocales(LOCALE_ENUMPROC proc, DWORD flags);

// The calling thread's locale: a per-thread value that starts as
// LOCALE_USER_DEFAULT and changes only through SetThreadLocale.
ZYVO_API LCID GetThreadLocale();
ZYVO_API BOOL SetThreadLocale(LCID locale);

// The calling thread's UI language: the user default UI language until set.
// SetThreadUILanguage(0) goes back to that default. Returns the language now
// in effect, or 0 (nothing changed) for a language no locale stands for.
ZYVO_API LANGID GetThreadUILanguage();
ZYVO_API LANGID SetThreadUILanguage(LANGID language);

// A date in a format of the locale: DATE_SHORTDATE or DATE_LONGDATE (ICU's
// short and full date styles: "12/19/26" and "Saturday, December 19, 2026"
// for US English). date null: today's local date (GetLocalTime); its time of
// day and day of the week are not read. format must be null: pictures are not
// taken. The text is written as GetLocaleInfo writes (the characters with the
// null; with cchDate 0 the size needed). 0 for a flag other than exactly one
// of the two, a format, a date that does not exist (February 30), an unknown
// locale or a buffer that is too small.
inline constexpr DWORD DATE_SHORTDATE = 0x01;
inline constexpr DWORD DATE_LONGDATE = 0x02;
ZYVO_API int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR dateText,
                           int cchDate);

// A time of day by a picture, or (format null) in the locale's own time
// format (ICU's medium time style: "1:05:09 PM" for US English). Picture
// elements: h and hh the hour on a 12-hour clock, H and HH on a 24-hour clock
// (hh, HH, mm, ss with a leading zero), m and mm the minute, s and ss the
// second, t and tt the first character of the locale's AM or PM marker or the
// whole marker; text in single quotes ('' is a quote) and every other
// character are copied. TIME_FORCE24HOURFORMAT makes h and hh count hours on a
// 24-hour clock, TIME_NOTIMEMARKER leaves t and tt out; with format null both
// apply to the locale's format too. time null: the local time now. Written as
// GetDateFormat writes; 0 for other flags, a time past 23:59:59, an unknown
// locale or a buffer that is too small.
inline constexpr DWORD TIME_NOTIMEMARKER = 0x04;
inline constexpr DWORD TIME_FORCE24HOURFORMAT = 0x08;
ZYVO_API int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR timeText,
                           int cchTime);
