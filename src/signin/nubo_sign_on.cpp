#include "signin/nubo_sign_on.h"

#include "frame/class_table.h"

namespace mivora::signin {

HRESULT CNuboSignOn::GetToken(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsMessage) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetTokenWithCredentials(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR bsUsername, BSTR bsPassword, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsMessage) { return E_NOTIMPL; }
HRESULT CNuboSignOn::SignOut(zyvoNuboTokenOption eTokenKind) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetCurrentToken(zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetURI(zyvoMivoraOnlineUri eUriKind, BSTR* bsURI) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetSignedInUser(zyvoNuboTokenOption eTokenKind, BSTR* bsUser, BSTR* bsPassword) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetStoredSignIn(zyvoNuboTokenOption eTokenKind, BSTR* bsUser, BSTR* bsPassword, VARIANT_BOOL* bRememberName, VARIANT_BOOL* bRememberPassword, VARIANT_BOOL* bSignInAutomatically) { return E_NOTIMPL; }
HRESULT CNuboSignOn::SetStoredSignIn(zyvoNuboTokenOption eTokenKind, BSTR bsUser, BSTR bsPassword, VARIANT_BOOL bRememberName, VARIANT_BOOL bRememberPassword, VARIANT_BOOL bSignInAutomatically) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetProxyCredentials(BSTR* bsProxyUser, BSTR* bsProxyPassword) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetImageryMetadata(zyvoNuboTokenOption eTokenKind, BSTR bsStyle, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsImageUrl) { return E_NOTIMPL; }

}  // namespace mivora::signin

namespace mivora::frame {

HRESULT CreateNuboSignOn(IUnknown* outer, REFIID riid, void** ppv) {
  return signin::CNuboSignOn::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
