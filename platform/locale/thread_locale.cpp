#include "zyvo/locale.h"

namespace {
thread_local LCID threadLocale = LOCALE_USER_DEFAULT;
}

ZYVO_API LCID GetThreadLocale() { return threadLocale; }

ZYVO_API BOOL SetThreadLocale(LCID locale) {
  threadLocale = locale;
  return TRUE;
}
