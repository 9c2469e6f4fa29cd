// Language identifiers and ICU locale names, both ways, and the reading of
// the user's locale environment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zyvo/locale.h"

namespace zyvo::locale {

// The ICU locale name of a language identifier ("de_DE" for 0x0407); nothing
// when no locale stands for it. LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT
// stand for the user default language.
std::optional<std::string> IcuLocaleFor(LCID locale);

// The language identifier of a POSIX or ICU locale name ("de_DE.UTF-8",
// "de", "ar_SA"); 0 for C, POSIX, an empty name or one ICU has no identifier for.
LANGID LanguageOf(const std::string& localeName);

// The language identifiers of the locale environment: see zyvo/locale.h.
LANGID EnvironmentLanguage();
LANGID EnvironmentUiLanguage();
// The code set named by the formats locale of the environment ("UTF-8" when
// it names none).
std::string EnvironmentCodeSet();

// Writes value and a null into data as the locale functions answer: the
// characters written with the null; with cch 0 the size needed; 0 when cch
// is negative, data is null while cch is not 0, or cch is too small.
int WriteLocaleText(std::u16string_view value, LPWSTR data, int cch);

}  // namespace zyvo::locale
