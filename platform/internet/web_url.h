// Absolute http and https URLs as the transfers use them: parsed, and
// redirect targets resolved against the address that was redirected.
#pragma once

#include <string>

namespace zyvo::internet {

struct WebUrl {
  std::string text;    // the whole URL, escaped
  std::string scheme;  // lower case
  std::string host;    // an IPv6 address in brackets
};

// False when the text is not an absolute URL with a host.
bool ParseWebUrl(const std::string& text, WebUrl& url);

// The address a Location names (absolute, or relative to base; UTF-8 text is
// escaped first). False when it cannot be resolved.
bool ResolveRedirect(const WebUrl& base, const std::string& location, WebUrl& target);

}  // namespace zyvo::internet
