#include "conntest/connection_test.h"

#include "frame/class_table.h"

namespace mivora::conntest {

HRESULT CConnectionTest::Ping(BSTR bsHost, BSTR* bsAddress, LONG* lBytes, LONG* ltime, LONG* lTTL) { return E_NOTIMPL; }
HRESULT CConnectionTest::TraceRoute(BSTR bsHost, BSTR* bsAddress, LONG* lJumps, BSTR* bsRoute) { return E_NOTIMPL; }
HRESULT CConnectionTest::SpeedTest(BSTR bsResource, LONG* lBytes, LONG* ltime, LONG* lkbps) { return E_NOTIMPL; }
HRESULT CConnectionTest::ProxyTest(BSTR bsURL, LONG* lResult) { return E_NOTIMPL; }
HRESULT CConnectionTest::TestConnectionToURL(BSTR bsTestURL, VARIANT_BOOL* bConnected) { return E_NOTIMPL; }

}  // namespace mivora::conntest

namespace mivora::frame {

HRESULT CreateConnectionTest(IUnknown* outer, REFIID riid, void** ppv) {
  return conntest::CConnectionTest::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
