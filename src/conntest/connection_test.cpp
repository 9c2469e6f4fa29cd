/*
 * Runs the proxy and URL tests by passing the caller's address to the net probes inside
 * GuardedCall. Each method checks its result pointer and presets the result first, so a failure
 * leaves a defined value.
 */
#include "conntest/connection_test.h"

#include "conntest/host_argument.h"
#include "net/connection_probe.h"
#include "zyvo/guarded_call.h"

namespace mivora::conntest {

HRESULT CConnectionTest::ProxyTest(BSTR bsURL, LONG* lResult) {
  if (!lResult) return E_POINTER;
  *lResult = 0;
  return zyvo::GuardedCall([&] {
    const std::u16string url = ArgumentOrServiceUri(zyvo::BstrView(bsURL), net::kUriPingTest);
    *lResult = net::ProbeUrl(net::MakeWebContext(), u"Mivora Proxy Test", url);
    return S_OK;
  });
}

HRESULT CConnectionTest::TestConnectionToURL(BSTR bsTestURL, VARIANT_BOOL* bConnected) {
  if (!bConnected) return E_POINTER;
  *bConnected = VARIANT_FALSE;
  return zyvo::GuardedCall([&] {
    *bConnected = net::CheckConnectivity(std::u16string(zyvo::BstrView(bsTestURL))) ? VARIANT_TRUE : VARIANT_FALSE;
    // S_OK means that the test ran; whether there is a connection is told by bConnected alone.
    return S_OK;
  });
}

}  // namespace mivora::conntest
