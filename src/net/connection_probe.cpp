// The proxy test and the URL test of the connection tests.
#include "net/download_to_file.h"
#include "net/internet_handle.h"
#include "net/proxy_authentication.h"

namespace mivora::net {

int ProbeUrl(const WebContext& context, const std::u16string& agent, const std::u16string& url) {
  const InternetHandle session(InternetOpen(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return 0;
  std::u16string probeUrl = url;
  const InternetHandle request(OpenUrl(context, session.get(), probeUrl, u"", false));
  if (!request) return 0;
  DWORD status = StatusOf(request.get());
  if (status == 200) return 1;
  if (status == 407) return ResolveProxyAuthentication(context, request.get(), status, true) ? 2 : 3;
  return 0;
}

bool CheckConnectivity(const std::u16string& url) {
  DWORD flags = 0;
  if (!InternetGetConnectedState(&flags, 0)) return false;
  return InternetCheckConnection(url.c_str(), FLAG_ICC_FORCE_CONNECTION, 0);
}

}  // namespace mivora::net
