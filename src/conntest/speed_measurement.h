// What a speed test reports for its download: the result code and, for a
// measurement, the bytes, the milliseconds and the rate.
//
// A download of fewer than 10000 bytes is no measurement and counts as failed,
// whatever became of the transfer. The rate is in bytes per millisecond
// (kilobytes of 1000 bytes per second), truncated; a transfer that took no
// measurable time gives the byte count as its rate. Sizes are counted in 64
// bits and clamped to the largest 32-bit value only where they are reported.
#pragma once

#include <cstdint>

#include "net/download_to_file.h"

namespace mivora::conntest {

inline constexpr std::uint64_t kMinimumSpeedTestBytes = 10000;

struct SpeedMeasurement {
  HRESULT result = E_FAIL;
  // Set for S_OK only.
  LONG bytes = 0;
  LONG milliseconds = 0;
  LONG kilobytesPerSecond = 0;
};

SpeedMeasurement MeasureSpeed(net::TransferResult transfer, std::uint64_t fileSize, LONG elapsedMilliseconds);

}  // namespace mivora::conntest
