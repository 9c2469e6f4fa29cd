// The connection test's two probes of an address: the proxy test and the URL
// test.
#pragma once

#include <string>

#include "net/web_context.h"

namespace mivora::net {

enum ProbeResult : int {
  ProbeNotReached = 0,                       // no session, no request, or an answer other than 200 and 407
  ProbeReached = 1,                          // 200
  ProbeReachedAfterProxyAuthentication = 2,  // 407, then 200 with the proxy's credentials
  ProbeProxyAuthenticationFailed = 3,        // 407, and the proxy took no credentials
};

// The proxy test of url.
ProbeResult ProbeUrl(const WebContext& context, const std::u16string& agent, const std::u16string& url);

// The URL test: connected and the URL's server answers.
bool CheckConnectivity(const std::u16string& url);

}  // namespace mivora::net
