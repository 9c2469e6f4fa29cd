// The user's and the system's default languages, from the locale environment.
#include "locale/icu_locale.h"

ZYVO_API LANGID GetUserDefaultLangID() { return zyvo::locale::EnvironmentLanguage(); }

ZYVO_API LCID GetUserDefaultLCID() { return MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT); }

ZYVO_API LANGID GetUserDefaultUILanguage() { return zyvo::locale::EnvironmentUiLanguage(); }

ZYVO_API LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }

ZYVO_API LCID GetSystemDefaultLCID() { return GetUserDefaultLCID(); }
