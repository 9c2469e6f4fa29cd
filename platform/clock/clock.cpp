/*
 * Answers the Windows-style time functions from one process-wide clock source. Each call loads the
 * current source afresh and forwards to it, so a replacement takes effect from the next call on,
 * whichever thread makes it. The performance counter and the tick counts derive from the same
 * nanosecond reading, whereas local time is built from the wall clock.
 */
#include "zyvo/clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>

#include "clock/clock_source.h"

namespace zyvo::clock {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1'000'000;

class SystemClock final : public ClockSource {
 public:
  std::int64_t Nanoseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  }

  std::int64_t WallSeconds() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
  }

  void Sleep(std::int64_t nanoseconds) override {
    // Splitting keeps tv_nsec below one second, as nanosleep demands: 1'500'000'000 becomes 1 s
    // and 500'000'000 ns.
    timespec left{static_cast<time_t>(nanoseconds / kNanosecondsPerSecond),
                  static_cast<long>(nanoseconds % kNanosecondsPerSecond)};
    // An interrupting signal makes nanosleep store the unslept rest in left, so the next round
    // sleeps only that rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }
};

SystemClock systemClock;
std::atomic<ClockSource*> current{&systemClock};

ClockSource& Current() { return *current.load(std::memory_order_acquire); }

}  // namespace

ClockSource* ReplaceClockSource(ClockSource* source) {
  ClockSource* previous = current.exchange(source ? source : &systemClock, std::memory_order_acq_rel);
  // The system clock is reported as null, and null passed back in reinstalls it, so a caller can
  // restore whatever it replaced without a special case.
  return previous == &systemClock ? nullptr : previous;
}

}  // namespace zyvo::clock

using zyvo::clock::Current;

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  count->QuadPart = Current().Nanoseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = zyvo::clock::kNanosecondsPerSecond;
  return TRUE;
}

ULONGLONG GetTickCount64() {
  return static_cast<ULONGLONG>(Current().Nanoseconds() / zyvo::clock::kNanosecondsPerMillisecond);
}

// Keeps the low 32 bits, so the count wraps to 0 after 4'294'967'296 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) {
  // Widened before multiplying: 5000 ms is already 5'000'000'000 ns, more than a DWORD holds.
  Current().Sleep(static_cast<std::int64_t>(milliseconds) * zyvo::clock::kNanosecondsPerMillisecond);
}

LONGLONG ZyvoWallClockSeconds() { return Current().WallSeconds(); }

void GetLocalTime(SYSTEMTIME* localTime) {
  if (!localTime) return;
  // The wall clock gives whole seconds, hence the constant 0 for the milliseconds below.
  const time_t seconds = static_cast<time_t>(ZyvoWallClockSeconds());
  tm local{};
  localtime_r(&seconds, &local);
  *localTime = SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                          static_cast<WORD>(local.tm_wday),        static_cast<WORD>(local.tm_mday),
                          static_cast<WORD>(local.tm_hour),        static_cast<WORD>(local.tm_min),
                          static_cast<WORD>(local.tm_sec),         0};
}
