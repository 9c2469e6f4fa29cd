// The preconfigured proxy setting: the user's http_proxy, https_proxy and
// no_proxy environment, read at each use.
#pragma once

#include <string>
#include <string_view>

namespace zyvo::internet {

// The proxy for a URL of this scheme ("http" or "https") and host (an IPv6
// address with or without brackets), as the environment gives it; empty when
// the URL goes direct.
std::string PreconfiguredProxy(std::string_view scheme, std::string_view host);

// True when the environment names a proxy for http or https.
bool EnvironmentNamesProxy();

}  // namespace zyvo::internet
