// What the sign-in dialog works on, without the dialog: the name, password
// and check boxes the user sees, the referer the token will be bound to, and
// the outcome of a token request. The token service fills one, may let it
// request a token silently, and otherwise shows it to the user.
#pragma once

#include <string>

#include "net/web_context.h"
#include "zyvo/types.h"

namespace mivora::signin {

struct SignInForm {
  std::u16string userName;
  std::u16string password;
  bool rememberName = false;
  bool rememberPassword = false;
  bool autoSign = false;
  bool forgetMe = false;  // the user chose "(Forget Me)"
  std::u16string referer;

  std::u16string token;
  LONG expiration = 0;
  std::u16string message;

  // Asks the portal for a token for userName and password, valid for the
  // "Token Time" setting, bound to referer. Replaces token, expiration and
  // message by the outcome (message empty on success, which also clears
  // forgetMe). True when a token was obtained.
  bool RequestToken(const net::WebContext& context);
};

enum class SignInDialogResult {
  SignedIn,  // closed with a token in the form
  Closed,    // closed without one; a cancel leaves the message empty
};

// Shows the sign-in dialog (signin/sign_in_dialog.h) modally over
// parentWindow, on the caller's thread; the dialog requests the token with the
// configured web context. With no user to ask (no display, no script) it ends
// as closed by Cancel.
SignInDialogResult ShowSignInDialog(LONG parentWindow, SignInForm& form);

}  // namespace mivora::signin
