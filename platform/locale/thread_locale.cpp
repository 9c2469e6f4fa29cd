// The calling thread's locale and UI language.
#include "locale/icu_locale.h"

namespace {
thread_local LCID threadLocale = LOCALE_USER_DEFAULT;
thread_local LANGID threadUiLanguage = 0;  // 0: the user default UI language
}  // namespace

ZYVO_API LCID GetThreadLocale() { return threadLocale; }

ZYVO_API BOOL SetThreadLocale(LCID locale) {
  threadLocale = locale;
  return TRUE;
}

ZYVO_API LANGID GetThreadUILanguage() { return threadUiLanguage ? threadUiLanguage : GetUserDefaultUILanguage(); }

ZYVO_API LANGID SetThreadUILanguage(LANGID language) {
  if (language != 0 && !zyvo::locale::IcuLocaleFor(language)) return 0;
  threadUiLanguage = language;
  return GetThreadUILanguage();
}
