// The token cache: the session of the last sign-in (user name, password,
// referer, token, expiry), kept protected in the "Cache" value so that a new
// process of the same user goes on without signing in again. Failures are
// never reported; the last writer of any process wins.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::signin {

struct TokenSession {
  std::u16string userName;
  std::u16string password;
  std::u16string referer;
  std::u16string token;
  LONG expiration = 0;  // seconds since 1970-01-01 UTC; 0: none
};

// Fills the fields the cache holds a non-empty value for; an empty or
// unreadable expiry field leaves expiration as it was. Nothing when there is
// no cache, it is over 1024 bytes or it cannot be unprotected.
void LoadTokenCache(const std::u16string& credentialKey, TokenSession& session);

// Replaces the cache by the session, or removes it when the session has no token.
void SaveTokenCache(const std::u16string& credentialKey, const TokenSession& session);

}  // namespace mivora::signin
