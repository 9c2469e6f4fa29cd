// Dates and times of day in the locale's formats, through ICU. A date or time
// is formatted as the calendar fields it holds: ICU is given them as a moment
// of UTC and formats in UTC, so no time zone shifts them.
#include <unicode/ucal.h>
#include <unicode/udat.h>

#include <optional>
#include <string>
#include <string_view>

#include "locale/icu_locale.h"

namespace {

using zyvo::locale::IcuLocaleFor;
using zyvo::locale::WriteLocaleText;

constexpr UChar kUtc[] = u"UTC";

// The moment in UTC whose calendar fields are those of t; nothing for fields
// that name no date or time (the calendar is strict, not lenient).
std::optional<UDate> MomentOf(const SYSTEMTIME& t) {
  if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  UCalendar* calendar = ucal_open(kUtc, -1, "en_US", UCAL_GREGORIAN, &status);
  if (U_FAILURE(status)) return std::nullopt;
  ucal_setAttribute(calendar, UCAL_LENIENT, 0);
  ucal_clear(calendar);
  ucal_setDateTime(calendar, t.wYear, t.wMonth - 1, t.wDay, t.wHour, t.wMinute, t.wSecond, &status);
  const UDate moment = ucal_getMillis(calendar, &status);
  ucal_close(calendar);
  if (U_FAILURE(status)) return std::nullopt;
  return moment;
}

SYSTEMTIME GivenOrNow(const SYSTEMTIME* given) {
  if (given) return *given;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return now;
}

// An ICU date format of the locale that formats in UTC.
class DateFormat {
 public:
  DateFormat(const std::string& locale, UDateFormatStyle time, UDateFormatStyle date) {
    UErrorCode status = U_ZERO_ERROR;
    format_ = udat_open(time, date, locale.c_str(), kUtc, -1, nullptr, 0, &status);
    if (U_FAILURE(status)) format_ = nullptr;
  }
  ~DateFormat() {
    if (format_) udat_close(format_);
  }
  DateFormat(const DateFormat&) = delete;
  DateFormat& operator=(const DateFormat&) = delete;

  explicit operator bool() const { return format_ != nullptr; }

  std::optional<std::u16string> Format(UDate moment) const {
    return Text([&](UChar* t, int32_t n, UErrorCode* s) { return udat_format(format_, moment, t, n, nullptr, s); });
  }
  std::optional<std::u16string> Pattern() const {
    return Text([&](UChar* t, int32_t n, UErrorCode* s) { return udat_toPattern(format_, false, t, n, s); });
  }
  std::optional<std::u16string> Marker(bool pm) const {
    return Text([&](UChar* t, int32_t n, UErrorCode* s) { return udat_getSymbols(format_, UDAT_AM_PMS, pm, t, n, s); });
  }

 private:
  template <class Query>
  static std::optional<std::u16string> Text(Query query) {
    UErrorCode status = U_ZERO_ERROR;
    UChar text[256];
    const int32_t length = query(text, 256, &status);
    if (U_FAILURE(status) || length < 0 || length >= 256) return std::nullopt;
    return std::u16string(text, static_cast<std::size_t>(length));
  }

  UDateFormat* format_ = nullptr;
};

// The locale's own time pattern (ICU letters) as a picture: a becomes tt,
// k and K count as H and h, quoted text stays quoted, and the letters a
// picture has no element for (time zones, day periods) are left out.
std::u16string PictureOfPattern(std::u16string_view pattern) {
  std::u16string picture;
  bool quoted = false;
  for (const char16_t c : pattern) {
    if (c == u'\'') quoted = !quoted;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (quoted || !letter || c == u'\'') {
      picture += c;
    } else if (c == u'a') {
      picture += u"tt";
    } else if (c == u'h' || c == u'H' || c == u'm' || c == u's') {
      picture += c;
    } else if (c == u'k' || c == u'K') {
      picture += c == u'k' ? u'H' : u'h';
    }
  }
  return picture;
}

std::u16string Number(int value, bool twoDigits) {
  std::u16string text;
  if (twoDigits && value < 10) text += u'0';
  for (const char c : std::to_string(value)) text += static_cast<char16_t>(c);
  return text;
}

// The picture filled with the time's fields (see zyvo/locale.h).
std::u16string FillPicture(std::u16string_view picture, const SYSTEMTIME& t, DWORD flags, const std::u16string& marker) {
  std::u16string text;
  for (std::size_t k = 0; k < picture.size();) {
    const char16_t c = picture[k];
    if (c == u'\'') {
      for (++k; k < picture.size(); ++k) {
        if (picture[k] != u'\'') {
          text += picture[k];
        } else if (k + 1 < picture.size() && picture[k + 1] == u'\'') {
          text += u'\'';
          ++k;
        } else {
          break;
        }
      }
      ++k;
      continue;
    }
    std::size_t run = 1;
    while (k + run < picture.size() && picture[k + run] == c) ++run;
    const bool two = run >= 2;
    switch (c) {
      case u'h': {
        const int hour = (flags & TIME_FORCE24HOURFORMAT) ? t.wHour : (t.wHour % 12 == 0 ? 12 : t.wHour % 12);
        text += Number(hour, two);
        break;
      }
      case u'H': text += Number(t.wHour, two); break;
      case u'm': text += Number(t.wMinute, two); break;
      case u's': text += Number(t.wSecond, two); break;
      case u't':
        if (!(flags & TIME_NOTIMEMARKER)) text += two ? marker : marker.substr(0, 1);
        break;
      default: text.append(run, c);
    }
    k += run;
  }
  return text;
}

}  // namespace

ZYVO_API int GetDateFormat(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR dateText,
                           int cchDate) {
  if ((flags != DATE_SHORTDATE && flags != DATE_LONGDATE) || format) return 0;
  const std::optional<std::string> name = IcuLocaleFor(locale);
  if (!name) return 0;
  SYSTEMTIME day = GivenOrNow(date);
  day.wHour = day.wMinute = day.wSecond = 0;
  const std::optional<UDate> moment = MomentOf(day);
  const DateFormat formatter(*name, UDAT_NONE, flags == DATE_LONGDATE ? UDAT_FULL : UDAT_SHORT);
  if (!moment || !formatter) return 0;
  const std::optional<std::u16string> text = formatter.Format(*moment);
  return text ? WriteLocaleText(*text, dateText, cchDate) : 0;
}

ZYVO_API int GetTimeFormat(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR timeText,
                           int cchTime) {
  if (flags & ~(TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)) return 0;
  const std::optional<std::string> name = IcuLocaleFor(locale);
  if (!name) return 0;
  SYSTEMTIME t = GivenOrNow(time);
  t.wYear = 2000, t.wMonth = 1, t.wDay = 1;  // only the time of day is read
  const DateFormat formatter(*name, UDAT_MEDIUM, UDAT_NONE);
  if (!MomentOf(t) || !formatter) return 0;
  std::u16string picture;
  if (format) {
    picture = format;
  } else if (const std::optional<std::u16string> pattern = formatter.Pattern()) {
    picture = PictureOfPattern(*pattern);
  } else {
    return 0;
  }
  const std::optional<std::u16string> marker = formatter.Marker(t.wHour >= 12);
  if (!marker) return 0;
  return WriteLocaleText(FillPicture(picture, t, flags, *marker), timeText, cchTime);
}
