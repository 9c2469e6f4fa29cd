/*
 * Wraps the system resolver in both directions, turning its failures into an empty optional and
 * its socket structures into Ipv4SocketAddress or a string.
 */
#include "sockets/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace zyvo::sockets {

std::optional<Ipv4SocketAddress> ResolveIpv4Host(const std::string& host) {
  if (host.empty()) return std::nullopt;
  addrinfo wanted{};
  wanted.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing the same address once per type.
  wanted.ai_socktype = SOCK_RAW;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &wanted, &found) != 0 || !found) return std::nullopt;
  Ipv4SocketAddress address;
  // The AF_INET hint makes this cast valid; the bytes are copied before the list is freed.
  std::memcpy(address.address.data(), &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, 4);
  freeaddrinfo(found);
  return address;
}

std::optional<std::string> NameInfo(const Ipv4SocketAddress& address, int flags) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(address.port);
  std::memcpy(&socketAddress.sin_addr, address.address.data(), 4);
  // The flag values differ between platforms, so they are translated: 2 asks for a numeric host
  // here, but is NI_NUMERICSERV on Linux.
  int systemFlags = 0;
  if (flags & kNameInfoNumericHost) systemFlags |= NI_NUMERICHOST;
  if (flags & kNameInfoNumericService) systemFlags |= NI_NUMERICSERV;
  // Room for the longest host name.
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host, sizeof host,
                  nullptr, 0, systemFlags) != 0)
    return std::nullopt;
  return std::string(host);
}

}  // namespace zyvo::sockets
