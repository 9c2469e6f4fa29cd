// The speed test's result for every transfer result, size and duration.
#include <gtest/gtest.h>

#include <string>

#include "conntest/speed_measurement.h"

namespace mivora::conntest {
namespace {

// Runs MeasureSpeed over a table of cases and compares the result and the three figures of each.
// The rows also fix which check wins: a size under 10000 gives E_FAIL whatever the transfer
// result, so a cancelled transfer of 100 bytes is E_FAIL and not E_ABORT.
TEST(MeasureSpeed, ResultsBytesTimeAndRate) {
  struct Case {
    std::string name;
    net::TransferResult transfer;
    std::uint64_t size;
    LONG elapsed;
    SpeedMeasurement expected;
  };
  // The rate is bytes divided by milliseconds, truncated: 1999999 / 2000 gives 999. It is taken
  // from the full 64-bit size, not from the clamped count: 4294972296 / 1000 gives 4294972, where
  // 0x7FFFFFFF / 1000 would give 2147483. With no elapsed time, nothing can be divided and the
  // byte count stands in.
  const Case cases[] = {
      {"a million bytes in two seconds", net::TransferDone, 1000000, 2000, {S_OK, 1000000, 2000, 500}},
      {"the rate is truncated", net::TransferDone, 1999999, 2000, {S_OK, 1999999, 2000, 999}},
      {"exactly the minimum", net::TransferDone, 10000, 3, {S_OK, 10000, 3, 3333}},
      {"no measurable time: the byte count", net::TransferDone, 20000, 0, {S_OK, 20000, 0, 20000}},
      {"one byte below the minimum", net::TransferDone, 9999, 5, {E_FAIL}},
      {"an empty file", net::TransferDone, 0, 5, {E_FAIL}},
      {"past 4 GiB: counted in 64 bits, reported clamped", net::TransferDone, (1ull << 32) + 5000, 1000,
       {S_OK, 0x7FFFFFFF, 1000, 4294972}},
      {"a rate beyond 32 bits is clamped", net::TransferDone, 5'000'000'000'000ull, 1, {S_OK, 0x7FFFFFFF, 1, 0x7FFFFFFF}},
      {"cancelled", net::TransferCancelled, 20000, 0, {E_ABORT}},
      {"access denied", net::TransferAccessDenied, 20000, 0, {E_ACCESSDENIED}},
      {"invalid token", net::TransferInvalidToken, 20000, 0, {E_ACCESSDENIED}},
      {"not found", net::TransferNotFound, 20000, 0, {E_UNEXPECTED}},
      {"failed", net::TransferFailed, 20000, 0, {E_FAIL}},
      {"too small turns any result into a failure", net::TransferCancelled, 100, 0, {E_FAIL}},
      {"too small, refused", net::TransferAccessDenied, 0, 0, {E_FAIL}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SpeedMeasurement m = MeasureSpeed(c.transfer, c.size, c.elapsed);
    EXPECT_EQ(m.result, c.expected.result);
    EXPECT_EQ(m.bytes, c.expected.bytes);
    EXPECT_EQ(m.milliseconds, c.expected.milliseconds);
    EXPECT_EQ(m.kilobytesPerSecond, c.expected.kilobytesPerSecond);
  }
}

}  // namespace
}  // namespace mivora::conntest
