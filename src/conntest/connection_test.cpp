#include "conntest/connection_test.h"

#include "net/download_to_file.h"
#include "net/service_uri_list.h"
#include "zyvo/guarded_call.h"

namespace mivora::conntest {

HRESULT CConnectionTest::Ping(BSTR bsHost, BSTR* bsAddress, LONG* lBytes, LONG* ltime, LONG* lTTL) { return E_NOTIMPL; }
HRESULT CConnectionTest::TraceRoute(BSTR bsHost, BSTR* bsAddress, LONG* lJumps, BSTR* bsRoute) { return E_NOTIMPL; }
HRESULT CConnectionTest::SpeedTest(BSTR bsResource, LONG* lBytes, LONG* ltime, LONG* lkbps) { return E_NOTIMPL; }

namespace {

std::u16string Trimmed(std::u16string_view text) {
  constexpr std::u16string_view kWhiteSpace = u" \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::u16string_view::npos) return {};
  return std::u16string(text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1));
}

}  // namespace

HRESULT CConnectionTest::ProxyTest(BSTR bsURL, LONG* lResult) {
  if (!lResult) return E_POINTER;
  *lResult = 0;
  return zyvo::GuardedCall([&] {
    std::u16string url(zyvo::BstrView(bsURL));
    if (url.empty()) {
      net::LoadServiceUriList();
      net::GetServiceUri(net::kUriPingTest, url);
    }
    *lResult = net::ProbeUrl(net::MakeWebContext(), u"Mivora Proxy Test", Trimmed(url));
    return S_OK;
  });
}

HRESULT CConnectionTest::TestConnectionToURL(BSTR bsTestURL, VARIANT_BOOL* bConnected) {
  if (!bConnected) return E_POINTER;
  *bConnected = VARIANT_FALSE;
  return zyvo::GuardedCall([&] {
    *bConnected = net::CheckConnectivity(std::u16string(zyvo::BstrView(bsTestURL))) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

}  // namespace mivora::conntest
