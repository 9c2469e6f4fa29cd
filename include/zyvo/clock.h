// The clock of the platform runtime: a high-resolution counter, the tick count
// and a pause, with the platform's function shapes, and the wall clock.
//
// The counter counts nanoseconds of a monotonic clock (the frequency is
// 1,000,000,000 per second); the tick count is milliseconds of the same clock.
// Neither goes backwards and neither follows changes of the wall clock. A test
// may replace the clock of the whole process (platform/clock/test_clock.h);
// then all of these read and advance the test's clock instead, and Sleep
// returns at once after moving it forward.
#pragma once

#include "zyvo/types.h"

struct LARGE_INTEGER {
  LONGLONG QuadPart;
};

// Both always succeed (TRUE) unless the pointer is null (FALSE).
ZYVO_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
ZYVO_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Milliseconds of the monotonic clock; the 32-bit count wraps after about
// 49.7 days, so differences are taken with unsigned 32-bit subtraction.
ZYVO_API DWORD GetTickCount();
ZYVO_API ULONGLONG GetTickCount64();

// Waits for the given number of milliseconds.
ZYVO_API void Sleep(DWORD milliseconds);

// A calendar date and time of day. wDayOfWeek counts from Sunday (0).
struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;  // 1 to 12
  WORD wDayOfWeek;
  WORD wDay;  // 1 to 31
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The wall clock (below) as the local date and time of the process's time
// zone (TZ), to the second (wMilliseconds is 0).
ZYVO_API void GetLocalTime(SYSTEMTIME* localTime);

// The wall clock: seconds since 1970-01-01 00:00 UTC, following the system's
// time setting. Under a test clock it is the wall time at which the test
// clock was made plus how far that clock has moved since.
ZYVO_API LONGLONG ZyvoWallClockSeconds();
