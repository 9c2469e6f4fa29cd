/*
 * Tests whether an address can be reached. ProbeUrl makes a real request and sorts its status into
 * a ProbeResult, while CheckConnectivity leaves the check to WinINet and gives only yes or no.
 */
#include "net/connection_probe.h"

#include "net/internet_handle.h"
#include "net/open_url.h"
#include "net/proxy_authentication.h"

namespace mivora::net {

ProbeResult ProbeUrl(const WebContext& context, const std::u16string& agent, const std::u16string& url) {
  const InternetHandle session(InternetOpen(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return ProbeNotReached;
  // OpenUrl gets a copy it may change, as the caller's address is const.
  std::u16string probeUrl = url;
  const InternetHandle request(OpenUrl(context, session.get(), probeUrl, u"", false));
  if (!request) return ProbeNotReached;
  DWORD status = StatusOf(request.get());
  if (status == 200) return ProbeReached;
  if (status == 407)
    return ResolveProxyAuthentication(context, request.get(), status, true) ? ProbeReachedAfterProxyAuthentication
                                                                            : ProbeProxyAuthenticationFailed;
  return ProbeNotReached;
}

bool CheckConnectivity(const std::u16string& url) {
  DWORD flags = 0;
  // Without a connection the answer is false at once, and the server is not tried.
  if (!InternetGetConnectedState(&flags, 0)) return false;
  return InternetCheckConnection(url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0);
}

}  // namespace mivora::net
