/*
 * Gets a token and the name of its user from one sign-on object, first through its token interface
 * and then through its admin interface, so that the two belong together. The caller's structure is
 * filled at the end, after every step has succeeded; the one exception is the answer without a
 * token.
 */
#include "publish/portal_sign_in.h"

#include <cstdint>

#include "MivoraFileHelperAdmin.h"
#include "ui/dialog_window.h"
#include "zyvo/com_ptr.h"

namespace mivora::publish {

HRESULT SignInToPortal(std::u16string_view user, std::u16string_view password, PortalSignIn& signIn) {
  zyvo::ComPtr<INuboSignOn> signOn;
  HRESULT hr = zyvo::CreateInstance(CLSID_NuboSignOn, &signOn);
  if (FAILED(hr)) return hr;

  // The window handle travels as the interface's LONG.
  const auto parent = static_cast<LONG>(reinterpret_cast<std::intptr_t>(zyvo::ui::GetActiveWindow()));
  zyvo::Bstr token, referer, message;
  LONG expiration = 0;
  // One empty value is enough: a user name without a password is ignored, and the remembered
  // sign-in decides.
  if (user.empty() || password.empty()) {
    hr = signOn->GetToken(parent, zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration,
                          message.InOut());
  } else {
    hr = signOn->GetTokenWithCredentials(parent, zyvoNuboTokenOptionNubo, zyvo::Bstr(user).Get(),
                                         zyvo::Bstr(password).Get(), token.InOut(), referer.InOut(), &expiration,
                                         message.InOut());
  }
  if (FAILED(hr)) return hr;
  if (token.Empty()) {
    signIn.noToken = true;
    signIn.message = std::u16string(message.View());
    return E_FAIL;
  }

  // The name the token was issued to; the password that comes with it is not wanted.
  zyvo::ComPtr<INuboSignOnAdmin> admin;
  if (FAILED(hr = signOn.As(&admin))) return hr;
  zyvo::Bstr signedInUser, unused;
  // With the remembered sign-in the caller's user name may be empty, so the name is taken from the
  // service in both cases.
  hr = admin->GetSignedInUser(zyvoNuboTokenOptionNubo, signedInUser.InOut(), unused.InOut());
  if (FAILED(hr)) return hr;

  signIn.token = std::u16string(token.View());
  signIn.referer = std::u16string(referer.View());
  signIn.user = std::u16string(signedInUser.View());
  return S_OK;
}

}  // namespace mivora::publish
