// The host or address argument of the connection tests: empty means the
// service address list's entry, surrounding white space does not count, and
// Ping and TraceRoute take the host name out of a web address.
#pragma once

#include <string>
#include <string_view>

#include "net/service_uri_list.h"

namespace mivora::conntest {

// Drops a leading "http://" or "https://" (any case), everything from the
// first "/" after the first character on, and a ":port" at the end.
std::u16string StripToHostName(std::u16string_view text);

// argument, or the service list's slot when it is empty, trimmed.
std::u16string ArgumentOrServiceUri(std::u16string_view argument, net::ServiceUriSlot slot);

}  // namespace mivora::conntest
