// Counts handed over as the 32-bit LONG figures of the library's interfaces
// (a progress sink's bytes, seconds and rate, a speed test's, the portal's
// storage figures): the counts are 64-bit, and one that does not fit is given
// as the nearest LONG.
#pragma once

#include <concepts>
#include <limits>
#include <utility>

#include "zyvo/types.h"

namespace mivora::frame {

template <std::integral Count>
constexpr LONG ClampedToLong(Count count) {
  if (std::cmp_less(count, std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
  if (std::cmp_greater(count, std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(count);
}

}  // namespace mivora::frame
