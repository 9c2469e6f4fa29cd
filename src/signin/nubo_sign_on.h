// The token service: portal and imagery tokens, stored sign-in, service addresses.
// GetURI answers the service addresses; the token operations are not built
// yet and answer E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelperAdmin.h"

namespace mivora::signin {

class CNuboSignOn final : public frame::ComObject<CNuboSignOn, INuboSignOn, INuboSignOnAdmin, INuboMSVEAdmin> {
 public:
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
};

}  // namespace mivora::signin
