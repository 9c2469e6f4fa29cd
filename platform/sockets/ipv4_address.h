// IPv4 socket addresses as the socket functions of the platform take and give
// them: four address bytes in the order they are written (a.b.c.d) and a port.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/internal_api.h"

namespace zyvo::sockets {

struct Ipv4SocketAddress {
  std::array<std::uint8_t, 4> address{};
  std::uint16_t port = 0;

  bool SameHost(const Ipv4SocketAddress& other) const { return address == other.address; }
  bool operator==(const Ipv4SocketAddress&) const = default;
};

// "a.b.c.d".
ZYVO_INTERNAL std::string DottedDecimal(const Ipv4SocketAddress& address);

}  // namespace zyvo::sockets
