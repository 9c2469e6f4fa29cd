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

// The host that a web address names, in lower case (an IPv6 address without
// its brackets). A text that is no web address but a bare host name (the
// ping address may be one) is that host. Empty when there is none.
std::u16string HostOfAddress(std::u16string_view address);

// Whether host belongs to the portal whose service addresses are listed (in
// slot order: Base first; empty slots allowed).
bool IsPortalHost(std::u16string_view host, const std::vector<std::u16string>& serviceAddresses);

// Whether url is on a portal host by the service address list, which is
// loaded first if needed. False while the list cannot be read or is being
// loaded.
bool IsPortalAddress(std::u16string_view url);

}  // namespace mivora::net
