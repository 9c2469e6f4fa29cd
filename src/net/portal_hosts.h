// The portal's own hosts, the only ones that may be sent the user's portal
// token: every host that an address of the service address list names, and
// every host within the domain of the list's Base host (for
// "www.example.org", any host ending in ".example.org"). An IP address
// stands only for itself. Names are compared without regard to case; schemes
// and ports do not matter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mivora::net {

// Whether the host of address (a web address or a bare host name, see
// HostOfAddress in web_address.h) belongs to the portal whose service
// addresses are listed (in slot order: Base first; empty slots allowed).
bool IsOnPortalHost(std::u16string_view address, const std::vector<std::u16string>& serviceAddresses);

// Whether url is on a portal host by the service address list, which is
// loaded first if needed. False while the list cannot be read or is being
// loaded.
bool IsPortalAddress(std::u16string_view url);

}  // namespace mivora::net
