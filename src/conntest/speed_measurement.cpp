/*
 * Turns a transfer's outcome, size and duration into a result code and, on success, the clamped
 * figures.
 */
#include "conntest/speed_measurement.h"

#include "frame/clamped_long.h"

namespace mivora::conntest {

SpeedMeasurement MeasureSpeed(net::TransferResult transfer, std::uint64_t fileSize, LONG elapsedMilliseconds) {
  // The size is tested before the outcome, so a transfer cancelled at 9999 bytes gives E_FAIL, not
  // E_ABORT.
  if (fileSize < kMinimumSpeedTestBytes) transfer = net::TransferFailed;
  switch (transfer) {
    case net::TransferDone: {
      // 1500000 bytes in 700 ms give 2142; the test for a positive time also keeps the division
      // away from zero.
      const std::uint64_t rate =
          elapsedMilliseconds > 0
              ? static_cast<std::uint64_t>(static_cast<double>(fileSize) / static_cast<double>(elapsedMilliseconds))
              : fileSize;
      return {S_OK, frame::ClampedToLong(fileSize), elapsedMilliseconds, frame::ClampedToLong(rate)};
    }
    case net::TransferCancelled: return {E_ABORT};
    case net::TransferAccessDenied:
    case net::TransferInvalidToken: return {E_ACCESSDENIED};
    case net::TransferNotFound: return {E_UNEXPECTED};
    case net::TransferFailed: break;
  }
  return {E_FAIL};
}

}  // namespace mivora::conntest
