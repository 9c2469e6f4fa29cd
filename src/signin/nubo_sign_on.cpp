/*
 * Implements the token service's COM methods on top of one remembered session. Each public method
 * checks its arguments first, then works inside zyvo::GuardedCall and copies its results into the
 * caller's variables. Portal requests reuse the session while HasValidToken accepts it; otherwise
 * GetToken tries the stored sign-in and then the dialog, and GetTokenWithCredentials asks the
 * portal directly with what it was given. Imagery requests bypass the session and use the
 * process-wide state of the imagery functions. Changes to the session's token reach other objects
 * through SaveTokenCache, so a path that ends a session or hands out a new token has to call it.
 */
#include "signin/nubo_sign_on.h"

#include <optional>

#include "frame/stored_string.h"
#include "net/proxy_cache.h"
#include "net/service_uri_list.h"
#include "net/web_context.h"
#include "signin/imagery_token.h"
#include "signin/portal_token_request.h"
#include "signin/sign_in_form.h"
#include "signin/stored_sign_in.h"
#include "zyvo/clock.h"
#include "zyvo/com_ptr.h"
#include "zyvo/guarded_call.h"

namespace mivora::signin {
namespace {

// The out strings are freed and replaced, so a caller's variable must hold null or a valid BSTR on
// entry.
constexpr auto Replace = frame::ReplaceString;

std::u16string TextOf(BSTR text) { return std::u16string(zyvo::BstrView(text)); }

// VARIANT_TRUE is -1, not 1, so a plain bool converted to a number would fail a comparison with
// it, such as those in SetStoredSignIn.
VARIANT_BOOL VariantBoolOf(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The expiry is written last, after both strings have been replaced. When memory runs out the
// token may already be new while the expiry is still the old one, so callers must go by the result
// code.
HRESULT HandOutImageryToken(const std::u16string& credentialKey, BSTR* token, BSTR* referer, LONG* expiration) {
  ImageryAnswer answer;
  const HRESULT hr = GetImageryToken(net::WebContext{credentialKey}, answer);
  if (FAILED(hr)) return hr;
  if (FAILED(Replace(token, answer.token)) || FAILED(Replace(referer, answer.referer))) return E_OUTOFMEMORY;
  *expiration = answer.expiration;
  return S_OK;
}

}  // namespace

// The key has to be set before the body runs, as the cache is looked up with it. The three choices
// stay false until a sign-in or SetStoredSignIn sets them.
CNuboSignOn::CNuboSignOn() : credentialKey_(net::MakeWebContext().credentialKey) {
  LoadTokenCache(credentialKey_, session_);
}

// An expiry of 0 counts as expired. The last second still counts as valid: with expiry 1000 the
// token holds at 1000 and the session ends at 1001. Without a token it returns before EndSession,
// so the cache is not written for nothing.
bool CNuboSignOn::HasValidToken() {
  if (session_.token.empty()) return false;
  if (session_.expiration != 0 && ZyvoWallClockSeconds() <= session_.expiration) return true;
  EndSession();
  return false;
}

// The user name and password stay in the session, which lets GetPortalTokenWithCredentials compare
// them with the next caller's. The choices are cleared in this object; the stored ones change when
// SaveSettings or StoreAutoSignOff runs.
void CNuboSignOn::EndSession() {
  session_.token.clear();
  session_.referer.clear();
  session_.expiration = 0;
  autoSign_ = rememberPassword_ = rememberName_ = false;
  SaveTokenCache(credentialKey_, session_);
}

// Stores whatever the members hold at the moment, so the order of calls matters: right after
// EndSession it writes all three choices as off.
void CNuboSignOn::SaveSettings() const {
  SaveStoredSignIn(credentialKey_,
                   StoredSignIn{session_.userName, session_.password, rememberName_, rememberPassword_, autoSign_});
}

// Copies just what belongs to the token. The name and password are set by the caller, and so is
// the writing of the cache.
void CNuboSignOn::TakeToken(const SignInForm& form) {
  session_.token = form.token;
  session_.referer = form.referer;
  session_.expiration = form.expiration;
}

HRESULT CNuboSignOn::HandOutToken(BSTR* token, BSTR* referer, LONG* expiration) const {
  if (FAILED(Replace(token, session_.token)) || FAILED(Replace(referer, session_.referer))) return E_OUTOFMEMORY;
  *expiration = session_.expiration;
  return S_OK;
}

void CNuboSignOn::SignInAnew(LONG parentWindow, std::u16string& message) {
  // This must come before the stored choices are loaded, since it sets all three to false.
  EndSession();
  const StoredSignIn stored = LoadStoredSignIn(credentialKey_);
  session_.userName = stored.userName;
  session_.password = stored.password;
  rememberName_ = stored.rememberName;
  rememberPassword_ = stored.rememberPassword;
  autoSign_ = stored.automatic;

  const net::WebContext context{credentialKey_};
  SignInForm form;
  form.userName = session_.userName;
  form.password = session_.password;
  form.rememberName = rememberName_;
  form.rememberPassword = rememberPassword_;
  form.autoSign = autoSign_;
  // One fresh referer serves both the automatic attempt and the dialog. TakeToken then keeps the
  // form's referer, so the token is handed out with the one it was requested for.
  form.referer = MakeReferer();
  // Without the automatic choice no request is sent and the dialog comes next. After a failed
  // attempt the same form, with what that attempt left in it, goes on to the dialog.
  if (autoSign_ && form.RequestToken(context)) TakeToken(form);
  message = form.message;
  if (!session_.token.empty()) return;

  if (ShowSignInDialog(parentWindow, form) == SignInDialogResult::SignedIn) {
    // The old session is ended before the new values are copied in; done later, it would wipe the
    // new token and choices.
    EndSession();
    session_.userName = form.userName;
    session_.password = form.password;
    rememberName_ = form.rememberName;
    rememberPassword_ = form.rememberPassword;
    // Automatic sign-in needs both a stored name and a stored password. Choosing it with the name
    // remembered but not the password gives false.
    autoSign_ = form.autoSign && rememberName_ && rememberPassword_;
    TakeToken(form);
    SaveSettings();
  } else if (form.forgetMe) {
    // Reached when the user did not sign in but asked to be forgotten: the choices are switched
    // off first and then stored that way. A plain cancel skips this and leaves the stored settings
    // alone.
    EndSession();
    SaveSettings();
  }
  // Replaces the message of a failed automatic attempt, so the outcome of the dialog is what the
  // caller hears.
  message = form.message;
}

HRESULT CNuboSignOn::GetPortalToken(LONG parentWindow, std::u16string& message) {
  message.clear();
  if (!HasValidToken()) SignInAnew(parentWindow, message);
  // The message tells the two outcomes apart: empty means the user cancelled, anything else is the
  // reason for a failure.
  if (session_.token.empty()) return message.empty() ? S_FALSE : E_FAIL;
  // Every token handed out is the cached one, also one this object already
  // held while another process signed out.
  SaveTokenCache(credentialKey_, session_);
  return S_OK;
}

HRESULT CNuboSignOn::GetPortalTokenWithCredentials(const std::u16string& userName, const std::u16string& password,
                                                   std::u16string& message) {
  message.clear();
  // A remembered name or password that differs from the given one ends the session, so a token
  // obtained for "anna" is not reused when "ben" asks. SignOut does more than EndSession: it also
  // switches off the stored automatic sign-in.
  if (!session_.userName.empty() && session_.userName != userName) SignOut(zyvoNuboTokenOptionNubo);
  if (!session_.password.empty() && session_.password != password) SignOut(zyvoNuboTokenOptionNubo);
  if (!HasValidToken()) {
    SignInForm form;
    form.userName = userName;
    form.password = password;
    form.referer = MakeReferer();
    // The session takes the name and password after the portal has accepted them, so a refused
    // attempt does not put them there. No dialog is shown, and SaveSettings is not called, so they
    // do not become the stored sign-in.
    if (!form.RequestToken(net::WebContext{credentialKey_})) {
      message = form.message;
      return E_FAIL;
    }
    session_.userName = userName;
    session_.password = password;
    TakeToken(form);
  }
  SaveTokenCache(credentialKey_, session_);
  return S_OK;
}

HRESULT CNuboSignOn::AnswerTokenRequest(zyvoNuboTokenOption kind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration,
                                        BSTR* bsMessage, const PortalSignIn& signIn) {
  // The kind is tested before the pointers, so an unknown kind gives E_INVALIDARG even when a
  // pointer is null.
  if (kind != zyvoNuboTokenOptionNubo && kind != zyvoNuboTokenOptionMSVE) return E_INVALIDARG;
  if (!bsToken || !bsReferer || !lExpiration || !bsMessage) return E_POINTER;
  return zyvo::GuardedCall([&] {
    if (kind == zyvoNuboTokenOptionMSVE) {
      if (FAILED(Replace(bsMessage, u""))) return E_OUTOFMEMORY;
      return HandOutImageryToken(credentialKey_, bsToken, bsReferer, lExpiration);
    }
    std::u16string message;
    const HRESULT hr = signIn(message);
    // The message is handed out whatever the sign-in returned, as a failure's reason is carried
    // there.
    if (FAILED(Replace(bsMessage, message))) return E_OUTOFMEMORY;
    // The test is for S_OK exactly. S_FALSE, the cancelled dialog, is also a success code, and
    // SUCCEEDED would let it through to hand out an empty token.
    return hr == S_OK ? HandOutToken(bsToken, bsReferer, lExpiration) : hr;
  });
}

HRESULT CNuboSignOn::GetToken(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer,
                              LONG* lExpiration, BSTR* bsMessage) {
  // Capturing by reference is sound because the step is run before AnswerTokenRequest returns and
  // is not kept.
  return AnswerTokenRequest(eTokenKind, bsToken, bsReferer, lExpiration, bsMessage,
                            [&](std::u16string& message) { return GetPortalToken(hParentHWND, message); });
}

// The window handle has no name because this path never opens the dialog.
HRESULT CNuboSignOn::GetTokenWithCredentials(LONG, zyvoNuboTokenOption eTokenKind, BSTR bsUsername,
                                             BSTR bsPassword, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration,
                                             BSTR* bsMessage) {
  return AnswerTokenRequest(eTokenKind, bsToken, bsReferer, lExpiration, bsMessage, [&](std::u16string& message) {
    return GetPortalTokenWithCredentials(TextOf(bsUsername), TextOf(bsPassword), message);
  });
}

HRESULT CNuboSignOn::SignOut(zyvoNuboTokenOption eTokenKind) {
  // The imagery kind is refused too: its token belongs to the process, not to this object's
  // session.
  if (eTokenKind != zyvoNuboTokenOptionNubo) return E_INVALIDARG;
  return zyvo::GuardedCall([&] {
    EndSession();
    StoreAutoSignOff();
    return S_OK;
  });
}

// For the portal kind this neither signs in nor asks the user; without a valid session it fails
// and leaves the outputs alone. The imagery kind may still obtain a token and send a request.
HRESULT CNuboSignOn::GetCurrentToken(zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer,
                                     LONG* lExpiration) {
  if (eTokenKind != zyvoNuboTokenOptionNubo && eTokenKind != zyvoNuboTokenOptionMSVE) return E_INVALIDARG;
  if (!bsToken || !bsReferer || !lExpiration) return E_POINTER;
  return zyvo::GuardedCall([&] {
    if (eTokenKind == zyvoNuboTokenOptionMSVE)
      return HandOutImageryToken(credentialKey_, bsToken, bsReferer, lExpiration);
    return HasValidToken() ? HandOutToken(bsToken, bsReferer, lExpiration) : E_FAIL;
  });
}

HRESULT CNuboSignOn::GetURI(zyvoMivoraOnlineUri eUriKind, BSTR* bsURI) {
  // The kinds callers may ask for, and the slot each reads; the imagery
  // adaptor's slot is not exposed.
  constexpr struct {
    zyvoMivoraOnlineUri kind;
    net::ServiceUriSlot slot;
  } kExposed[] = {{zyvoMivoraOnlineUriBase, net::kUriBase},     {zyvoMivoraOnlineUriSecure, net::kUriSecure},
                  {zyvoMivoraOnlineUriUpdate, net::kUriUpdate}, {zyvoMivoraOnlineUriPing, net::kUriPingTest},
                  {zyvoMivoraOnlineUriSpeed, net::kUriSpeedTest}, {zyvoMivoraOnlineBasemapQuery, net::kUriBasemapQuery}};
  if (!bsURI) return E_POINTER;
  return zyvo::GuardedCall([&] {
    net::LoadServiceUriList();
    std::u16string uri;
    // A kind missing from the table matches nothing, so the caller gets an empty string rather
    // than an error.
    for (const auto& exposed : kExposed)
      if (exposed.kind == eUriKind) net::GetServiceUri(exposed.slot, uri);
    return Replace(bsURI, uri);
  });
}

HRESULT CNuboSignOn::GetSignedInUser(zyvoNuboTokenOption eTokenKind, BSTR* bsUser, BSTR* bsPassword) {
  if (eTokenKind != zyvoNuboTokenOptionNubo) return E_INVALIDARG;
  if (!bsUser || !bsPassword) return E_POINTER;
  return zyvo::GuardedCall([&] {
    // The name and password outlive an ended session, so the token is what shows that someone is
    // signed in.
    if (!HasValidToken()) return E_FAIL;
    if (FAILED(Replace(bsUser, session_.userName)) || FAILED(Replace(bsPassword, session_.password)))
      return E_OUTOFMEMORY;
    return S_OK;
  });
}

HRESULT CNuboSignOn::GetStoredSignIn(zyvoNuboTokenOption eTokenKind, BSTR* bsUser, BSTR* bsPassword,
                                     VARIANT_BOOL* bRememberName, VARIANT_BOOL* bRememberPassword,
                                     VARIANT_BOOL* bSignInAutomatically) {
  // Here the pointers are tested before the kind, because a wrong kind still writes false through
  // three of them.
  if (!bsUser || !bsPassword || !bRememberName || !bRememberPassword || !bSignInAutomatically) return E_POINTER;
  if (eTokenKind != zyvoNuboTokenOptionNubo) {
    *bRememberName = *bRememberPassword = *bSignInAutomatically = VARIANT_FALSE;
    return E_INVALIDARG;
  }
  return zyvo::GuardedCall([&] {
    // Reads the stored settings, not the session, which may hold a name and password given by
    // GetTokenWithCredentials.
    const StoredSignIn stored = LoadStoredSignIn(credentialKey_);
    if (FAILED(Replace(bsUser, stored.userName)) || FAILED(Replace(bsPassword, stored.password)))
      return E_OUTOFMEMORY;
    *bRememberName = VariantBoolOf(stored.rememberName);
    *bRememberPassword = VariantBoolOf(stored.rememberPassword);
    *bSignInAutomatically = VariantBoolOf(stored.automatic);
    return S_OK;
  });
}

HRESULT CNuboSignOn::SetStoredSignIn(zyvoNuboTokenOption eTokenKind, BSTR bsUser, BSTR bsPassword,
                                     VARIANT_BOOL bRememberName, VARIANT_BOOL bRememberPassword,
                                     VARIANT_BOOL bSignInAutomatically) {
  if (eTokenKind != zyvoNuboTokenOptionNubo) return E_INVALIDARG;
  return zyvo::GuardedCall([&] {
    // The members are set first because SaveSettings takes its values from them.
    session_.userName = TextOf(bsUser);
    session_.password = TextOf(bsPassword);
    // Nothing but VARIANT_TRUE (-1) counts as true; a caller passing 1 switches the choice off.
    rememberName_ = bRememberName == VARIANT_TRUE;
    rememberPassword_ = bRememberPassword == VARIANT_TRUE;
    autoSign_ = bSignInAutomatically == VARIANT_TRUE;
    SaveSettings();
    return S_OK;
  });
}

// S_FALSE when the test address answers without proxy credentials, E_FAIL
// when the proxy refuses; otherwise S_OK, with the remembered credentials
// when there are any (else the outputs are left as they are).
HRESULT CNuboSignOn::GetProxyCredentials(BSTR* bsProxyUser, BSTR* bsProxyPassword) {
  if (!bsProxyUser || !bsProxyPassword) return E_POINTER;
  return zyvo::GuardedCall([&] {
    zyvo::ComPtr<IConnectionTest> connectionTest;
    LONG proxyTest = 0;
    // If the component cannot be created or the test fails, the code goes on to the remembered
    // credentials, as it does for a test result other than 1 or 3.
    if (SUCCEEDED(zyvo::CreateInstance(CLSID_ConnectionTest, &connectionTest)) &&
        SUCCEEDED(connectionTest->ProxyTest(zyvo::Bstr(u"").Get(), &proxyTest))) {
      if (proxyTest == 1) return S_FALSE;
      if (proxyTest == 3) return E_FAIL;
    }
    const std::optional<net::ProxyCredentials> remembered = net::LoadProxyCredentials({credentialKey_});
    if (!remembered) return S_OK;
    *bsProxyUser = SysAllocStringLen(remembered->userName.data(), static_cast<UINT>(remembered->userName.size()));
    *bsProxyPassword = SysAllocStringLen(remembered->password.data(), static_cast<UINT>(remembered->password.size()));
    // SysAllocStringLen gives a non-null string even for an empty value, so null can only mean
    // that memory ran out.
    return *bsProxyUser && *bsProxyPassword ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT CNuboSignOn::GetImageryMetadata(zyvoNuboTokenOption eTokenKind, BSTR bsStyle, BSTR* bsToken, BSTR* bsReferer,
                                        LONG* lExpiration, BSTR* bsImageUrl) {
  if (eTokenKind != zyvoNuboTokenOptionNubo && eTokenKind != zyvoNuboTokenOptionMSVE) return E_INVALIDARG;
  if (!bsToken || !bsReferer || !lExpiration || !bsImageUrl) return E_POINTER;
  *bsToken = *bsReferer = *bsImageUrl = nullptr;
  *lExpiration = 0;
  return zyvo::GuardedCall([&] {
    ImageryAnswer answer;
    // The namespace is needed: inside this class the bare name finds the member function, not the
    // free one. Both token kinds lead to the same answer.
    const HRESULT hr = signin::GetImageryMetadata(net::WebContext{credentialKey_}, TextOf(bsStyle), answer);
    if (FAILED(hr)) return hr;
    if (FAILED(Replace(bsToken, answer.token)) || FAILED(Replace(bsReferer, answer.referer)) ||
        FAILED(Replace(bsImageUrl, answer.imageAddress))) {
      // Empties the strings already set, so the caller is not left with a token that has no image
      // address beside it.
      for (BSTR* out : {bsToken, bsReferer, bsImageUrl}) Replace(out, u"");
      return E_OUTOFMEMORY;
    }
    *lExpiration = answer.expiration;
    return S_OK;
  });
}

}  // namespace mivora::signin
