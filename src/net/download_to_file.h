// The HTTP client core: fetching a web resource into a file with progress
// reports, cancellation, proxy authentication and the portal-token retry.
// Everything runs synchronously on the caller's thread; while a transfer runs,
// at most one waiting window message is dispatched per progress tick, and the
// ticks go on while the server is silent (every wait ends within a quarter
// second), so a callback's cancel acts within half a second.
#pragma once

#include <string>

#include "net/web_context.h"
#include "progress/progress_sink.h"
#include "zyvo/internet.h"

namespace mivora::net {

enum TransferResult : int {
  TransferFailed = 0,        // no session, request or target file; proxy authentication failed; a cut body
  TransferDone = 1,          // every byte of the body is in the target file
  TransferCancelled = 2,     // the callback cancelled, the token step ended without a token, or a wait
                             // was cancelled (InternetCancelWaits)
  TransferAccessDenied = 3,  // refused, and no token made the server accept the request
  TransferInvalidToken = 4,  // refused even with a fresh token
  TransferNotFound = 5,      // 404: no target file was created or changed
};

// size > 0 is the caller's own knowledge of the total and overrides the
// server's. url and referer may be changed by the token step, which runs only
// for an address on the portal's own hosts (portal_hosts.h): elsewhere a 403
// is TransferAccessDenied with the access-denied box, and nothing is
// forgotten. elapsedMs, when
// given, receives the transfer's duration in milliseconds on success.
TransferResult DownloadToFile(const WebContext& context, progress::CWinInetCallback* callback,
                              const std::u16string& agent, std::u16string& url, const std::u16string& referer,
                              LONG size, const std::u16string& targetFile, LONG* elapsedMs,
                              bool allowHttpsRedirect);

// Opens url on the session with the request flags of the library and an
// optional Referer header; null when the URL does not canonicalize within 2096
// characters, the referer does not fit, or the open fails (reported by
// ReportInternetError).
HINTERNET OpenUrl(const WebContext& context, HINTERNET session, std::u16string& url, const std::u16string& referer,
                  bool allowHttpsRedirect);

// Replaces request with one that carries a portal token: 1 accepted, 2 no
// token (sign-in cancelled), 3 no token could be had, 4 the token was refused.
int RequestWithToken(const WebContext& context, HINTERNET session, HINTERNET& request, const std::u16string& url,
                     std::u16string& referer, bool allowHttpsRedirect);

// Drops the remembered portal token and switches automatic sign-in off.
void ForgetCachedToken(const WebContext& context);

// The diagnostic box after a failed web call, shown only when the user's
// "Show Error Messages" setting is 1.
void ReportInternetError(const std::u16string& failedStep);

// The proxy test: 0 no answer, 1 reachable (200), 2 reachable after proxy
// authentication, 3 proxy authentication failed.
int ProbeUrl(const WebContext& context, const std::u16string& agent, const std::u16string& url);

// The URL test: connected and the URL's server answers.
bool CheckConnectivity(const std::u16string& url);

}  // namespace mivora::net
