#include "signin/sign_in_form.h"

#include <cstdint>

#include "signin/portal_token_request.h"
#include "signin/sign_in_dialog.h"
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

// The parent comes as the LONG of the token service's interface; a value
// that names no live window gives a dialog without owner.
SignInDialogResult ShowSignInDialog(LONG parentWindow, SignInForm& form) {
  const net::WebContext context = net::MakeWebContext();
  CSignOnDlg dialog(form, context);
  const HWND parent = reinterpret_cast<HWND>(static_cast<std::intptr_t>(parentWindow));
  if (dialog.DoModal(parent) == zyvo::ui::IDOK) return SignInDialogResult::SignedIn;
  form.message.clear();
  return SignInDialogResult::Closed;
}

}  // namespace mivora::signin
