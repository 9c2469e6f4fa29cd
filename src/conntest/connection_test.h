// Ping, trace route, speed, proxy and URL tests.
// The proxy and URL tests work; ping, trace route and the speed test are not
// built yet and answer E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::conntest {

class CConnectionTest final : public frame::ComObject<CConnectionTest, IConnectionTest> {
 public:
  // IConnectionTest
  HRESULT Ping(BSTR bsHost, BSTR* bsAddress, LONG* lBytes, LONG* ltime, LONG* lTTL) override;
  HRESULT TraceRoute(BSTR bsHost, BSTR* bsAddress, LONG* lJumps, BSTR* bsRoute) override;
  HRESULT SpeedTest(BSTR bsResource, LONG* lBytes, LONG* ltime, LONG* lkbps) override;
  HRESULT ProxyTest(BSTR bsURL, LONG* lResult) override;
  HRESULT TestConnectionToURL(BSTR bsTestURL, VARIANT_BOOL* bConnected) override;
};

}  // namespace mivora::conntest
