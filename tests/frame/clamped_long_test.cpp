/*
 * Checks that ClampedToLong saturates instead of truncating. A 64-bit count beyond the range of
 * LONG comes back as the nearest limit, and one that fits comes back unchanged.
 */
#include "frame/clamped_long.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace mivora::frame {
namespace {

constexpr LONG kLargest = std::numeric_limits<LONG>::max();
constexpr LONG kSmallest = std::numeric_limits<LONG>::min();

TEST(ClampedToLong, ACountThatDoesNotFitIsTheNearestLong) {
  const struct {
    std::int64_t count;
    LONG figure;
  } signedCases[] = {
      {0, 0},
      {-1, -1},
      {kLargest, kLargest},
      {std::int64_t{kLargest} + 1, kLargest},
      {std::int64_t{5} << 32, kLargest},  // 20 GiB, whose low 32 bits are 0
      {std::numeric_limits<std::int64_t>::max(), kLargest},
      {kSmallest, kSmallest},
      {std::int64_t{kSmallest} - 1, kSmallest},
      {std::numeric_limits<std::int64_t>::min(), kSmallest},
  };
  for (const auto& c : signedCases) EXPECT_EQ(ClampedToLong(c.count), c.figure) << c.count;

  // A separate table keeps the argument unsigned. The largest std::uint64_t would become -1 if it
  // were converted to std::int64_t first, and would then pass through as -1 instead of kLargest.
  const struct {
    std::uint64_t count;
    LONG figure;
  } unsignedCases[] = {
      {0, 0},
      {std::uint64_t{kLargest}, kLargest},
      {std::uint64_t{kLargest} + 1, kLargest},
      {std::uint64_t{0xFFFFFFFF}, kLargest},  // -1 if taken as 32 bits
      {std::numeric_limits<std::uint64_t>::max(), kLargest},
  };
  for (const auto& c : unsignedCases) EXPECT_EQ(ClampedToLong(c.count), c.figure) << c.count;
}

}  // namespace
}  // namespace mivora::frame
