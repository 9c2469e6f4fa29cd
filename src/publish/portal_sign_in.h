// The sign-in that every publishing call starts with: a portal token from the
// token service, and the name of the user it was issued to, which is the
// user segment of the publishing addresses.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::publish {

struct PortalSignIn {
  std::u16string token;
  std::u16string referer;  // travels with every request made with the token
  std::u16string user;
  // The token service succeeded without giving a token; message is its message.
  bool noToken = false;
  std::u16string message;
};

// Creates the token service (all class contexts) and asks it for a token:
// with the remembered sign-in (GetToken, which may show the sign-in dialog
// over the calling thread's active window) when the user name or the password
// is empty, otherwise with these credentials (GetTokenWithCredentials). Then
// asks the same service for the signed-in user's name.
//
// S_OK with token, referer and user filled. Otherwise the failing status of
// the service's creation, of its token request or of its user query, or
// E_FAIL when the service succeeded without a token (signIn.noToken, and its
// message in signIn.message).
HRESULT SignInToPortal(std::u16string_view user, std::u16string_view password, PortalSignIn& signIn);

}  // namespace mivora::publish
