// The clock of the platform: the system clock's readings and the test clock
// that replaces it for the whole process.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "clock/test_clock.h"
#include "zyvo/clock.h"

namespace {

using namespace std::chrono_literals;
using zyvo::clock::TestClock;

LONGLONG Counter() {
  LARGE_INTEGER count{};
  EXPECT_TRUE(QueryPerformanceCounter(&count));
  return count.QuadPart;
}

double SecondsBetween(LONGLONG start, LONGLONG end) {
  LARGE_INTEGER frequency{};
  EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
  return static_cast<double>(end - start) / static_cast<double>(frequency.QuadPart);
}

TEST(SystemClock, CounterAndTicksMoveForwardTogether) {
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));

  const LONGLONG counterBefore = Counter();
  const ULONGLONG ticksBefore = GetTickCount64();
  Sleep(30);
  const LONGLONG counterAfter = Counter();
  const ULONGLONG ticksAfter = GetTickCount64();
  // Sleep waits at least as long as asked; both readings saw that time pass.
  EXPECT_GE(SecondsBetween(counterBefore, counterAfter), 0.030);
  EXPECT_GE(ticksAfter - ticksBefore, 30u);
}

TEST(TestClockTest, AdvanceAndSleepMoveEveryReadingWithoutWaiting) {
  TestClock clock(10s);
  EXPECT_EQ(Counter(), 10'000'000'000);
  EXPECT_EQ(GetTickCount64(), 10'000u);

  clock.Advance(250ms);
  EXPECT_EQ(Counter(), 10'250'000'000);
  EXPECT_EQ(GetTickCount(), 10'250u);

  // An hour of sleep takes no time on the test clock.
  Sleep(3'600'000);
  EXPECT_EQ(clock.Now(), 10s + 250ms + 1h);
  EXPECT_EQ(GetTickCount64(), 3'610'250u);
}

TEST(TestClockTest, ReplacesTheClockOfOtherThreadsToo) {
  TestClock clock(42ms);
  LONGLONG seenByThread = 0;
  std::thread([&] { seenByThread = Counter(); }).join();
  EXPECT_EQ(seenByThread, 42'000'000);
}

TEST(TestClockTest, NestedClocksPutBackTheOneTheyReplaced) {
  {
    TestClock outer(5ns);
    {
      TestClock inner(7s);
      EXPECT_EQ(Counter(), 7'000'000'000);
    }
    EXPECT_EQ(Counter(), 5);
  }
  // The system clock is back: it has been running since the machine started.
  EXPECT_GT(Counter(), 5);
  const LONGLONG before = Counter();
  Sleep(1);
  EXPECT_GT(Counter(), before);
}

TEST(TestClockTest, TickCountWrapsAroundAt32Bits) {
  const auto wrap = std::chrono::milliseconds(0x1'0000'0000LL);
  TestClock clock(wrap - 10ms);
  const DWORD before = GetTickCount();
  EXPECT_EQ(before, 0xFFFFFFF6u);
  clock.Advance(20ms);
  const DWORD after = GetTickCount();
  EXPECT_EQ(after, 10u);
  EXPECT_EQ(static_cast<DWORD>(after - before), 20u);
  EXPECT_EQ(GetTickCount64(), 0x1'0000'000Aull);
}

// A loop of the shape transfer loops have: it reads the counter at every step
// and does something once more than 1.5 seconds have passed, with a tick each
// time more than a quarter second passed since the last one.
TEST(TestClockTest, AdvanceOnEachReadingDrivesALoopThatOnlyReadsTheClock) {
  TestClock clock;
  clock.AdvanceOnEachReading(100ms);
  const LONGLONG start = Counter();
  double lastTick = 0;
  int readings = 0;
  int ticks = 0;
  double elapsed = 0;
  while (elapsed <= 1.5) {
    elapsed = SecondsBetween(start, Counter());
    ++readings;
    if (elapsed > lastTick + 0.25) {
      lastTick = elapsed;
      ++ticks;
    }
  }
  EXPECT_EQ(readings, 16);  // 0.1 s per reading, first past 1.5 s at 1.6 s
  EXPECT_EQ(ticks, 5);      // at 0.3, 0.6, 0.9, 1.2 and 1.5 seconds
  clock.AdvanceOnEachReading(0ns);
  const LONGLONG still = Counter();
  EXPECT_EQ(Counter(), still);
}

TEST(WallClock, FollowsTheSystemTimeAndMovesOnlyWithTheTestClock) {
  const LONGLONG before = ZyvoWallClockSeconds();
  EXPECT_GT(before, 1'700'000'000) << "seconds since 1970, not a counter";
  EXPECT_NEAR(static_cast<double>(before), static_cast<double>(std::time(nullptr)), 2);
  {
    TestClock clock;
    const LONGLONG start = ZyvoWallClockSeconds();
    EXPECT_GE(start, before);
    clock.Advance(2h);
    EXPECT_EQ(ZyvoWallClockSeconds(), start + 7200);
    Sleep(1500);
    EXPECT_EQ(ZyvoWallClockSeconds(), start + 7201) << "whole seconds";
    {
      TestClock inner;
      EXPECT_EQ(ZyvoWallClockSeconds(), start + 7201) << "a nested clock starts where the outer one stands";
    }
    EXPECT_EQ(ZyvoWallClockSeconds(), start + 7201);
  }
  EXPECT_LT(ZyvoWallClockSeconds(), before + 60) << "the system's wall clock is back";
}

}  // namespace
