// The ICMP echo request of Ping and TraceRoute: 45 bytes, built anew for
// every request, with its fields in the host's little-endian byte order.
//
//   offset 0  type 8 (echo request)     offset 6   sequence number
//          1  code 0                           8   0
//          2  checksum                         9   send time (tick count, 4 bytes)
//          4  identifier                       13  payload 0x20, 0x21, ... 0x3F
//
// The identifier and the sequence number are the low 16 bits of two
// process-wide counters that start at 1 and move together, one step per
// request, whichever thread builds it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "zyvo/types.h"

namespace mivora::conntest {

inline constexpr std::size_t kEchoRequestSize = 45;
inline constexpr LONG kEchoPayloadSize = 32;

struct EchoRequest {
  std::array<std::uint8_t, kEchoRequestSize> bytes;
  DWORD sendTime;  // the tick count that bytes 9 to 12 carry
};

// The one's-complement checksum of RFC 1071 over bytes taken as 16-bit
// little-endian words (an odd last byte is the low byte of a last word), as a
// value to be stored little-endian. Summed over a message that carries its
// correct checksum, it gives 0.
std::uint16_t InternetChecksum(std::span<const std::uint8_t> bytes);

// Takes the next values of both counters and builds the request.
EchoRequest MakeEchoRequest(DWORD sendTime);

}  // namespace mivora::conntest
