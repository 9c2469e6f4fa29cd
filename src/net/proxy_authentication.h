// Answering a proxy's 407 challenge on a request: remembered credentials
// first, then the user, once per process unless promptAgain.
#pragma once

#include "net/web_context.h"
#include "zyvo/internet.h"

namespace mivora::net {

// On entry status is 407; on return it holds the status of the last re-sent
// request. True when the proxy let the request through.
bool ResolveProxyAuthentication(const WebContext& context, HINTERNET request, DWORD& status, bool promptAgain);

}  // namespace mivora::net
