// Locale information from ICU.
#include <unicode/uchar.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "locale/icu_locale.h"
#include "runtime/utf.h"

namespace {

using zyvo::locale::IcuLocaleFor;

std::optional<std::u16string> Ascii(const char* text) {
  if (!*text) return std::nullopt;
  return zyvo::Utf8ToUtf16(text);
}

std::optional<std::u16string> IsoLanguage(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  char language[ULOC_LANG_CAPACITY];
  uloc_getLanguage(locale.c_str(), language, sizeof language, &status);
  return U_SUCCESS(status) ? Ascii(language) : std::nullopt;
}

std::optional<std::u16string> IsoCountry(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  char country[ULOC_COUNTRY_CAPACITY];
  uloc_getCountry(locale.c_str(), country, sizeof country, &status);
  return U_SUCCESS(status) ? Ascii(country) : std::nullopt;
}

template <class Query>
std::optional<std::u16string> IcuText(Query query) {
  UErrorCode status = U_ZERO_ERROR;
  UChar text[256];
  const int32_t length = query(text, 256, &status);
  if (U_FAILURE(status) || length <= 0 || length >= 256) return std::nullopt;
  return std::u16string(text, static_cast<std::size_t>(length));
}

std::optional<std::u16string> EnglishLanguage(const std::string& locale) {
  return IcuText([&](UChar* t, int32_t n, UErrorCode* s) { return uloc_getDisplayLanguage(locale.c_str(), "en", t, n, s); });
}

std::optional<std::u16string> EnglishCountry(const std::string& locale) {
  if (!IsoCountry(locale)) return std::nullopt;
  return IcuText([&](UChar* t, int32_t n, UErrorCode* s) { return uloc_getDisplayCountry(locale.c_str(), "en", t, n, s); });
}

std::optional<std::u16string> NumberSymbol(const std::string& locale, UNumberFormatSymbol symbol) {
  UErrorCode status = U_ZERO_ERROR;
  UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  auto text = IcuText([&](UChar* t, int32_t n, UErrorCode* s) { return unum_getSymbol(format, symbol, t, n, s); });
  unum_close(format);
  return text;
}

// Locales that write the decimal separator as a comma separate list items
// with a semicolon.
std::optional<std::u16string> ListSeparator(const std::string& locale) {
  const auto decimal = NumberSymbol(locale, UNUM_DECIMAL_SEPARATOR_SYMBOL);
  if (!decimal) return std::nullopt;
  return std::u16string(*decimal == u"," ? u";" : u",");
}

std::optional<std::u16string> DatePattern(const std::string& locale, UDateFormatStyle time, UDateFormatStyle date) {
  UErrorCode status = U_ZERO_ERROR;
  UDateFormat* format = udat_open(time, date, locale.c_str(), nullptr, 0, nullptr, 0, &status);
  if (U_FAILURE(status)) return std::nullopt;
  auto text = IcuText([&](UChar* t, int32_t n, UErrorCode* s) { return udat_toPattern(format, false, t, n, s); });
  udat_close(format);
  return text;
}

bool IsPatternLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// What a date or time pattern writes between the first two neighbouring
// fields made of the given letters: "." in "dd.MM.yy" for "yMd", ":" in
// "a h:mm" for "hHkKms". White space and direction marks are left out, so
// "yy. M. d." gives "."; nothing when no such fields have text between them.
std::optional<std::u16string> SeparatorBetweenFields(std::u16string_view pattern, std::u16string_view fields) {
  std::u16string between;
  bool afterField = false;
  bool quoted = false;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const char16_t c = pattern[k];
    if (c == u'\'') {
      // '' is a quote character; a single one opens or closes quoted text.
      if (k + 1 < pattern.size() && pattern[k + 1] == u'\'') {
        between += u'\'';
        ++k;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && IsPatternLetter(c)) {
      const bool isField = fields.find(c) != std::u16string_view::npos;
      if (isField && afterField && !between.empty()) return between;
      afterField = isField;
      between.clear();
    } else if (!u_isUWhiteSpace(c) && u_charType(c) != U_FORMAT_CHAR) {
      between += c;
    }
  }
  return std::nullopt;
}

std::optional<std::u16string> PatternSeparator(const std::string& locale, UDateFormatStyle time, UDateFormatStyle date,
                                               std::u16string_view fields) {
  const auto pattern = DatePattern(locale, time, date);
  return pattern ? SeparatorBetweenFields(*pattern, fields) : std::nullopt;
}

std::u16string FontSignature(const std::string& locale) {
  LOCALESIGNATURE signature{};
  if (uloc_isRightToLeft(locale.c_str())) signature.lsUsb[3] |= 1u << 27;
  std::u16string text(sizeof signature / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), &signature, sizeof signature);
  return text;
}

std::optional<std::u16string> Lookup(const std::string& locale, LCTYPE type) {
  switch (type) {
    case LOCALE_SISO639LANGNAME: return IsoLanguage(locale);
    case LOCALE_SISO3166CTRYNAME: return IsoCountry(locale);
    case LOCALE_SENGLANGUAGE: return EnglishLanguage(locale);
    case LOCALE_SENGCOUNTRY: return EnglishCountry(locale);
    case LOCALE_IDEFAULTANSICODEPAGE: return zyvo::Utf8ToUtf16(zyvo::locale::EnvironmentCodeSet());
    case LOCALE_FONTSIGNATURE: return FontSignature(locale);
    case LOCALE_SDECIMAL: return NumberSymbol(locale, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    case LOCALE_STHOUSAND: return NumberSymbol(locale, UNUM_GROUPING_SEPARATOR_SYMBOL);
    case LOCALE_SLIST: return ListSeparator(locale);
    case LOCALE_SLONGDATE: return DatePattern(locale, UDAT_NONE, UDAT_FULL);
    case LOCALE_SDATE: return PatternSeparator(locale, UDAT_NONE, UDAT_SHORT, u"yMLd");
    case LOCALE_STIME: return PatternSeparator(locale, UDAT_SHORT, UDAT_NONE, u"hHkKms");
    default: return std::nullopt;
  }
}

}  // namespace

ZYVO_API int GetLocaleInfo(LCID locale, LCTYPE type, LPWSTR data, int cchData) {
  if (cchData < 0 || (cchData > 0 && !data)) return 0;
  const std::optional<std::string> name = IcuLocaleFor(locale);
  if (!name) return 0;
  const std::optional<std::u16string> value = Lookup(*name, type);
  if (!value) return 0;
  return zyvo::locale::WriteLocaleText(*value, data, cchData);
}
