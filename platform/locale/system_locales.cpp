// The supported locales: every ICU locale that has a language identifier.
#include <unicode/uloc.h>

#include <cstdio>
#include <set>

#include "zyvo/locale.h"

ZYVO_API BOOL EnumSystemLocales(LOCALE_ENUMPROC proc, DWORD flags) {
  if (!proc || !(flags & (LCID_INSTALLED | LCID_SUPPORTED))) return FALSE;
  std::set<LCID> seen;
  const int count = uloc_countAvailable();
  for (int i = 0; i < count; ++i) {
    const LCID locale = uloc_getLCID(uloc_getAvailable(i));
    if (locale == 0 || !seen.insert(locale).second) continue;
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(locale));
    char16_t wide[9];
    for (int j = 0; j < 9; ++j) wide[j] = static_cast<char16_t>(text[j]);
    if (!proc(wide)) break;
  }
  return TRUE;
}
