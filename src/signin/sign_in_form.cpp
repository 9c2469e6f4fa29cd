#include "signin/sign_in_form.h"

#include "signin/portal_token_request.h"
#include "signin/stored_sign_in.h"

namespace mivora::signin {

bool SignInForm::RequestToken(const net::WebContext& context) {
  PortalToken answer = RequestPortalToken(context, userName, password, TokenTimeMinutes(), referer);
  token = std::move(answer.token);
  expiration = answer.expiration;
  message = std::move(answer.message);
  if (!token.empty()) forgetMe = false;
  return !token.empty();
}

// This build has no sign-in dialog to show, so no user can sign in here: the
// answer is the one a user gives who closes it with Cancel.
SignInDialogResult ShowSignInDialog(LONG, SignInForm& form) {
  form.message.clear();
  return SignInDialogResult::Closed;
}

}  // namespace mivora::signin
