// Answering a proxy's 407 challenge on a request: remembered credentials
// first (the "ProxyCache" value, proxy_cache.h), then the user through the
// "Proxy Server Credentials" dialog, at most once per process unless the
// caller may ask again. Credentials that the proxy lets through (200, or 403:
// the server's own refusal, which the caller handles) are remembered; ones it
// refuses are forgotten. Each attempt re-sends the request as it was opened,
// without extra headers or body.
//
// Every function leaves in status the status of the last re-send: 500 when
// no attempt could be made, 0 when the re-send failed on the way (a proxy
// that dropped the connection gives no status), which never counts as a way
// through. Nothing is shown besides the dialog.
#pragma once

#include "net/web_context.h"
#include "zyvo/internet.h"

namespace mivora::net {

// On entry status is 407. True when the proxy let the request through.
// promptAgain: show the dialog even when it was shown before in this process.
bool ResolveProxyAuthentication(const WebContext& context, HINTERNET request, DWORD& status, bool promptAgain);

// Re-sends with the remembered credentials, and forgets them when the proxy
// does not let the request through. True when an attempt was made.
bool TryCachedProxyCredentials(const WebContext& context, HINTERNET request, DWORD& status);

// Asks the user (the dialog owned by the active window) and re-sends with
// what was typed; remembers it when the proxy let the request through, else
// leaves nothing remembered. False when the user cancelled or the sign-in key
// cannot be written; true otherwise, whatever the status.
bool PromptProxyCredentials(const WebContext& context, HINTERNET request, DWORD& status);

// Whether the dialog has been about to be shown in this process. Never
// becomes false again.
bool ProxyPromptShown();

}  // namespace mivora::net
