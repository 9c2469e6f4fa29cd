#include "locale/icu_locale.h"

#include <unicode/uloc.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace zyvo::locale {
namespace {

constexpr LANGID kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsPlainC(const std::string& name) {
  const std::string_view base = std::string_view(name).substr(0, name.find_first_of(".@"));
  return base.empty() || base == "C" || base == "POSIX";
}

// "de_DE.UTF-8@euro" -> "de_DE"; a bare language gets its likely country.
std::string LanguageAndCountry(const std::string& name) {
  const std::string base = name.substr(0, name.find_first_of(".@"));
  if (base.find('_') != std::string::npos || base.find('-') != std::string::npos) return base;
  UErrorCode status = U_ZERO_ERROR;
  char likely[ULOC_FULLNAME_CAPACITY];
  uloc_addLikelySubtags(base.c_str(), likely, sizeof likely, &status);
  if (U_FAILURE(status)) return base;
  char language[ULOC_LANG_CAPACITY];
  char country[ULOC_COUNTRY_CAPACITY];
  uloc_getLanguage(likely, language, sizeof language, &status);
  uloc_getCountry(likely, country, sizeof country, &status);
  if (U_FAILURE(status) || !*country) return base;
  return std::string(language) + "_" + country;
}

// The first of the variables that is set and not empty.
std::string FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (std::string value = Variable(name); !value.empty()) return value;
  return {};
}

}  // namespace

std::optional<std::string> IcuLocaleFor(LCID locale) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT) locale = EnvironmentLanguage();
  const LANGID language = LANGIDFROMLCID(locale);
  if (language == 0) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  char name[ULOC_FULLNAME_CAPACITY];
  const int length = uloc_getLocaleForLCID(language, name, sizeof name, &status);
  if (U_FAILURE(status) || length <= 0) return std::nullopt;
  return std::string(name, static_cast<std::size_t>(length));
}

LANGID LanguageOf(const std::string& localeName) {
  if (IsPlainC(localeName)) return 0;
  return static_cast<LANGID>(uloc_getLCID(LanguageAndCountry(localeName).c_str()) & 0xFFFF);
}

LANGID EnvironmentLanguage() {
  const LANGID language = LanguageOf(FirstSet({"LC_ALL", "LANG"}));
  return language ? language : kEnglishUs;
}

LANGID EnvironmentUiLanguage() {
  const std::string messages = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
  if (!IsPlainC(messages)) {
    const std::string list = Variable("LANGUAGE");
    const std::string first = list.substr(0, list.find(':'));
    if (const LANGID language = LanguageOf(first)) return language;
  }
  const LANGID language = LanguageOf(messages);
  return language ? language : kEnglishUs;
}

std::string EnvironmentCodeSet() {
  const std::string name = FirstSet({"LC_ALL", "LANG"});
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return "UTF-8";
  const std::string codeSet = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  return codeSet.empty() ? "UTF-8" : codeSet;
}

int WriteLocaleText(std::u16string_view value, LPWSTR data, int cch) {
  if (cch < 0 || (cch > 0 && !data)) return 0;
  const int needed = static_cast<int>(value.size()) + 1;
  if (cch == 0) return needed;
  if (cch < needed) return 0;
  std::memcpy(data, value.data(), sizeof(char16_t) * value.size());
  data[value.size()] = u'\0';
  return needed;
}

}  // namespace zyvo::locale
