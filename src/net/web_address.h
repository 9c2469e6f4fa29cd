// Web addresses: whether a location is one or a local path, the host one
// names, and whether what goes to it crosses the network in the clear.
#pragma once

#include <string>
#include <string_view>

namespace mivora::net {

// After leading white space, the text begins with "www.", "http:" or "https:"
// in any case.
bool IsWebAddress(std::u16string_view location);

// text begins with prefix, ASCII letters compared without regard to case;
// prefix is given in lower case.
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);

// The host that a web address names, in lower case (an IPv6 address without
// its brackets), as cracked from the address's canonical form. A text that is
// no web address but a bare host name (the ping address may be one) is that
// host. Empty when there is none.
std::u16string HostOfAddress(std::u16string_view address);

// Four decimal parts separated by dots, or an IPv6 address (it has colons).
bool IsIpAddress(std::u16string_view host);

// Whether host is written as a loopback one: "localhost", 127.x.y.z or ::1.
// Other spellings that may reach this machine ("127.1", a name in the hosts
// file) do not count.
bool IsLoopbackHost(std::u16string_view host);

// A plain http:// address whose host is not a loopback one: whatever is sent
// there crosses the network in the clear.
bool IsClearTextAddress(std::u16string_view url);

}  // namespace mivora::net
