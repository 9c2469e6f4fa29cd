/*
 * Keeps time as one atomic nanosecond count, moved by Advance, by Sleep and, once a step is set,
 * by counter readings. Wall seconds follow from the distance the count has moved since its start.
 */
#include "clock/test_clock.h"

#include "zyvo/clock.h"

namespace zyvo::clock {

// The wall time must be read before ReplaceClockSource installs this object, or the call would
// come back here. Installing last also means other threads find the fields ready.
TestClock::TestClock(std::chrono::nanoseconds start)
    : start_(start.count()),
      wallAtStart_(ZyvoWallClockSeconds()),
      now_(start.count()),
      replaced_(ReplaceClockSource(this)) {}

TestClock::~TestClock() { ReplaceClockSource(replaced_); }

void TestClock::Advance(std::chrono::nanoseconds by) { now_.fetch_add(by.count(), std::memory_order_acq_rel); }

void TestClock::AdvanceOnEachReading(std::chrono::nanoseconds step) {
  stepPerReading_.store(step.count(), std::memory_order_release);
}

std::chrono::nanoseconds TestClock::Now() const {
  return std::chrono::nanoseconds(now_.load(std::memory_order_acquire));
}

std::int64_t TestClock::Nanoseconds() {
  const std::int64_t step = stepPerReading_.load(std::memory_order_acquire);
  // fetch_add returns the old count; adding step gives the moment this reading moved to.
  return now_.fetch_add(step, std::memory_order_acq_rel) + step;
}

std::int64_t TestClock::WallSeconds() {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  return wallAtStart_ + (now_.load(std::memory_order_acquire) - start_) / kNanosecondsPerSecond;
}

void TestClock::Sleep(std::int64_t nanoseconds) { Advance(std::chrono::nanoseconds(nanoseconds)); }

}  // namespace zyvo::clock
