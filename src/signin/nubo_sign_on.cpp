#include "signin/nubo_sign_on.h"

#include "frame/class_table.h"
#include "net/service_uri_list.h"

namespace mivora::signin {

HRESULT CNuboSignOn::GetToken(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsMessage) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetTokenWithCredentials(LONG hParentHWND, zyvoNuboTokenOption eTokenKind, BSTR bsUsername, BSTR bsPassword, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration, BSTR* bsMessage) { return E_NOTIMPL; }
HRESULT CNuboSignOn::SignOut(zyvoNuboTokenOption eTokenKind) { return E_NOTIMPL; }
HRESULT CNuboSignOn::GetCurrentToken(zyvoNuboTokenOption eTokenKind, BSTR* bsToken, BSTR* bsReferer, LONG* lExpiration) { return E_NOTIMPL; }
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
  net::LoadServiceUriList();
  std::u16string uri;
  for (const auto& exposed : kExposed)
    if (exposed.kind == eUriKind) net::GetServiceUri(exposed.slot, uri);
  SysFreeString(*bsURI);
  *bsURI = uri.empty() ? nullptr : SysAllocStringLen(uri.data(), static_cast<UINT>(uri.size()));
  return uri.empty() || *bsURI ? S_OK : E_OUTOFMEMORY;
}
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
