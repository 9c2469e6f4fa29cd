// Seconds since a transfer's clock was started, on the high-resolution
// counter (which a test may replace, so the transfer loops' quarter-second
// and 1.5-second rules run without waiting).
#pragma once

#include "zyvo/clock.h"

namespace mivora::progress {

class Stopwatch {
 public:
  Stopwatch() {
    LARGE_INTEGER frequency{}, now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    frequency_ = static_cast<double>(frequency.QuadPart);
    start_ = now.QuadPart;
  }
  double Seconds() const {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_) / frequency_;
  }

 private:
  double frequency_ = 1;
  LONGLONG start_ = 0;
};

}  // namespace mivora::progress
