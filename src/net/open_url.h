// Opening a web request with the library's flags, and the portal-token step
// of a refused one.
#pragma once

#include <string>

#include "net/transfer_result.h"
#include "net/web_context.h"
#include "zyvo/internet.h"

namespace mivora::net {

// Opens url on the session with the request flags of the library and an
// optional Referer header; null when the URL does not canonicalize within 2096
// characters, the referer does not fit, or the open fails (reported by
// ReportInternetError).
HINTERNET OpenUrl(const WebContext& context, HINTERNET session, std::u16string& url, const std::u16string& referer,
                  bool allowHttpsRedirect);

// Replaces request with one that carries a portal token: TransferDone when
// it is accepted, TransferCancelled when the sign-in ended without a token,
// TransferAccessDenied when no token could be had, TransferInvalidToken when
// the token was refused, TransferFailed when the token service is missing.
TransferResult RequestWithToken(const WebContext& context, HINTERNET session, HINTERNET& request,
                                const std::u16string& url, std::u16string& referer, bool allowHttpsRedirect);

// Drops the remembered portal token and switches automatic sign-in off.
void ForgetCachedToken(const WebContext& context);

}  // namespace mivora::net
