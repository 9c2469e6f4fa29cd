// A clock that a test moves by hand, so that rules such as "a tick every
// quarter second" or "start after 1.5 seconds" are tested without waiting.
//
// While a TestClock lives it is the clock of the whole process (every thread):
// QueryPerformanceCounter, GetTickCount, Sleep and the wall clock
// (ZyvoWallClockSeconds, which starts at the wall time of the clock's making
// and moves with it) of zyvo/clock.h use it. Its
// destruction puts back the clock it replaced, so test clocks nest. Sleep
// moves it forward by the time asked for and returns at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "clock/clock_source.h"
#include "runtime/internal_api.h"

namespace zyvo::clock {

class ZYVO_INTERNAL TestClock final : public ClockSource {
 public:
  // Starts at the given reading of the counter (nanoseconds).
  explicit TestClock(std::chrono::nanoseconds start = std::chrono::hours(1));
  ~TestClock() override;
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  void Advance(std::chrono::nanoseconds by);

  // From now on each reading of the counter or the tick count first moves the
  // clock forward by step (zero: only Advance and Sleep move it). For loops
  // that run without giving the test a say between their readings.
  void AdvanceOnEachReading(std::chrono::nanoseconds step);

  std::chrono::nanoseconds Now() const;

  std::int64_t Nanoseconds() override;
  std::int64_t WallSeconds() override;
  void Sleep(std::int64_t nanoseconds) override;

 private:
  const std::int64_t start_;
  const std::int64_t wallAtStart_;
  std::atomic<std::int64_t> now_;
  std::atomic<std::int64_t> stepPerReading_{0};
  ClockSource* replaced_;
};

}  // namespace zyvo::clock
