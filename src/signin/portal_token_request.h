// Asking the portal for a token: the form POST to the Secure service
// address's sharing/generateToken, and reading its JSON reply. Synchronous,
// on the caller's thread; it dispatches window messages while it waits.
#pragma once

#include <string>

#include "net/web_context.h"
#include "zyvo/types.h"

namespace mivora::signin {

struct PortalToken {
  std::u16string token;     // empty unless the portal gave one
  LONG expiration = 0;      // seconds since 1970-01-01 UTC
  std::u16string message;   // empty on success; else why, for the user (never holding the password)
};

// The user agent of token requests.
inline constexpr char16_t kSignOnAgent[] = u"Mivora Single Signon";

// A fresh referer to bind a token to: the product's web site, "Nubo/", and a
// new identifier without braces.
std::u16string MakeReferer();

// The value form-encoded: its UTF-8 bytes, every one outside A-Z, a-z, 0-9
// and "-._~" written as %XX.
std::u16string FormEncode(std::u16string_view value);

// Requests a token valid for lifetimeMinutes, bound to referer. Without a
// Secure address, a connection or a readable reply (one of at most 1 MiB),
// and for a plain http:// Secure address that is not a loopback one (where
// nothing is sent), the message is "Unable to connect to Mivora Online."; a refusal by the
// portal gives the composed text of its message and details. A token without
// "expires" counts as no reply; one whose "expires" is no 64-bit number of
// milliseconds fails with a message of its own. An expiry past the largest
// 32-bit time (January 2038) is that time.
PortalToken RequestPortalToken(const net::WebContext& context, const std::u16string& userName,
                               const std::u16string& password, DWORD lifetimeMinutes, const std::u16string& referer);

}  // namespace mivora::signin
