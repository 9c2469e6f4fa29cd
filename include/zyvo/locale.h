// Locale identifiers and the calling thread's locale.
#pragma once

#include "zyvo/types.h"

using LCID = DWORD;
using LANGID = WORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;

// The calling thread's locale: a per-thread value that starts as
// LOCALE_USER_DEFAULT and changes only through SetThreadLocale.
ZYVO_API LCID GetThreadLocale();
ZYVO_API BOOL SetThreadLocale(LCID locale);
