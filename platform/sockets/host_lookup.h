// Host names and IPv4 addresses: the lookup by name that a connection test
// resolves its host with, and the lookup by address that names the hops of a
// route. Both go through the system's resolver (hosts file, DNS), so they
// block the calling thread until it answers.
#pragma once

#include <optional>
#include <string>

#include "runtime/internal_api.h"
#include "sockets/ipv4_address.h"

namespace zyvo::sockets {

// The first IPv4 address of the host (a name or a dotted-decimal address),
// port 0; nothing when it does not resolve to an IPv4 address.
ZYVO_INTERNAL std::optional<Ipv4SocketAddress> ResolveIpv4Host(const std::string& host);

// The flags of NameInfo, with the values of the platform's NI_NUMERICHOST and
// NI_NUMERICSERV.
enum NameInfoFlags : int {
  kNameInfoNumericHost = 2,     // the numeric address, never a name
  kNameInfoNumericService = 8,  // the port as a number (no service name)
};

// The host part of the address as the resolver gives it: with
// kNameInfoNumericHost the dotted-decimal address; otherwise the host name
// when one is known, else the numeric address. Nothing when the lookup fails.
ZYVO_INTERNAL std::optional<std::string> NameInfo(const Ipv4SocketAddress& address, int flags);

}  // namespace zyvo::sockets
