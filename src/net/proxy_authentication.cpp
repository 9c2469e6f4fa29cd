#include "net/proxy_authentication.h"

namespace mivora::net {

// No proxy credentials can be had yet (neither remembered ones nor the proxy
// credentials dialog exist in this build): a proxy that asks for them refuses
// the request.
bool ResolveProxyAuthentication(const WebContext&, HINTERNET, DWORD&, bool) { return false; }

}  // namespace mivora::net
