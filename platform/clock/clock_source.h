// The clock behind the functions of zyvo/clock.h: the system's monotonic and
// wall clocks unless a test has put its own in place for the process.
#pragma once

#include <cstdint>

#include "runtime/internal_api.h"

namespace zyvo::clock {

class ZYVO_INTERNAL ClockSource {
 public:
  virtual ~ClockSource() = default;
  // Nanoseconds since an arbitrary start; never decreasing.
  virtual std::int64_t Nanoseconds() = 0;
  // Seconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t WallSeconds() = 0;
  virtual void Sleep(std::int64_t nanoseconds) = 0;
};

// Makes source the clock of the whole process and returns the one it replaces;
// null brings back the system clock. The caller keeps ownership and must keep
// the source alive until it is replaced again.
ZYVO_INTERNAL ClockSource* ReplaceClockSource(ClockSource* source);

}  // namespace zyvo::clock
