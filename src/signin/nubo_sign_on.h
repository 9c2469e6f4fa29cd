// The token service (class NuboSignOn): the portal tokens that every portal
// request carries, the stored sign-in settings, and the service addresses.
//
// The object remembers the current session (user, password, referer, token,
// expiry) for its life, and across processes through the token cache, which
// a new object loads at creation; several objects share the cache and the
// last writer wins. A token is valid while it is not empty, has an expiry and
// the current time is not past it; every validity test that finds a token
// expired ends the session (the stored "AutoSign" choice is kept, so an
// automatic sign-in still happens). The explicit SignOut also stores
// "AutoSign" 0.
//
// Token kinds: zyvoNuboTokenOptionNubo (the portal) and
// zyvoNuboTokenOptionMSVE (the outside imagery service: GetToken,
// GetTokenWithCredentials and GetCurrentToken hand out the imagery token with
// an empty message, and GetImageryMetadata the metadata of a map style; see
// imagery_token.h); any other kind is E_INVALIDARG. GetProxyCredentials hands
// out the remembered proxy credentials (net/proxy_authentication.h).
//
// GetToken returns S_OK with a token; E_FAIL with the reason in the message
// (no connection, the portal refused); S_FALSE when the user was asked and
// cancelled, with the message empty and the token, referer and expiry left as
// they were. When no valid token is cached and automatic sign-in gives none,
// the user is asked through the sign-in dialog (sign_in_form.h).
//
// Apartment-threaded: use an object on the thread that made it. Out strings
// belong to the caller; in/out strings are freed and replaced.
#pragma once

#include <functional>
#include <string>

#include "MivoraFileHelperAdmin.h"
#include "frame/com_object.h"
#include "signin/token_cache.h"

namespace mivora::signin {

struct SignInForm;

class CNuboSignOn final : public frame::ComObject<CNuboSignOn, INuboSignOn, INuboSignOnAdmin, INuboMSVEAdmin> {
 public:
  CNuboSignOn();

  // INuboSignOn
  HRESULT GetToken(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsMessage) override;
  HRESULT GetTokenWithCredentials(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR bsUsername, BSTR bsPassword, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsMessage) override;
  HRESULT SignOut(zyvoNuboTokenOption eTokenKind) override;
  HRESULT GetCurrentToken(zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration) override;
  HRESULT GetURI(zyvoMivoraOnlineUri eUriKind, BSTR* bsURI) override;
  // INuboSignOnAdmin
  HRESULT GetSignedInUser(zyvoNuboTokenOption eTokenKind, BSTR* bsUser, BSTR* bsPassword) override;
  HRESULT GetStoredSignIn(zyvoNuboTokenOption eTokenKind, BSTR* bsUser, BSTR* bsPassword, VARIANT_BOOL* bRememberName, VARIANT_BOOL* bRememberPassword, VARIANT_BOOL* bSignInAutomatically) override;
  HRESULT SetStoredSignIn(zyvoNuboTokenOption eTokenKind, BSTR bsUser, BSTR bsPassword, VARIANT_BOOL bRememberName, VARIANT_BOOL bRememberPassword, VARIANT_BOOL bSignInAutomatically) override;
  HRESULT GetProxyCredentials(BSTR* bsProxyUser, BSTR* bsProxyPassword) override;
  // INuboMSVEAdmin
  HRESULT GetImageryMetadata(zyvoNuboTokenOption eTokenKind, BSTR bsStyle, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsImageUrl) override;

 private:
  // The session is valid; an expired one is ended first.
  bool HasValidToken();
  // Ends the session: no token, referer or expiry, the three choices off,
  // and no token cache. The stored "AutoSign" stays.
  void EndSession();
  void SaveSettings() const;
  void TakeToken(const SignInForm& form);
  // Without a valid token: the stored sign-in, automatic when so chosen, else
  // the sign-in dialog; the session holds a token when it worked.
  void SignInAnew(LONG parentWindow, std::u16string& message);
  // Both hand out only a valid token, and cache it whenever they do.
  HRESULT GetPortalToken(LONG parentWindow, std::u16string& message);
  HRESULT GetPortalTokenWithCredentials(const std::u16string& userName, const std::u16string& password,
                                        std::u16string& message);
  HRESULT HandOutToken(BSTR* token, BSTR* referer, LONG* expiration) const;
  // GetToken and GetTokenWithCredentials: the imagery kind hands out the
  // imagery token; the portal kind runs the given sign-in step and hands out
  // its message and, when it signed in, the session's token.
  using PortalSignIn = std::function<HRESULT(std::u16string& message)>;
  HRESULT AnswerTokenRequest(zyvoNuboTokenOption kind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration,
                             BSTR* bsMessage, const PortalSignIn& signIn);

  TokenSession session_;  // user name, password, referer, token, expiry
  bool autoSign_ = false;
  bool rememberPassword_ = false;
  bool rememberName_ = false;
  std::u16string credentialKey_;
};

}  // namespace mivora::signin
