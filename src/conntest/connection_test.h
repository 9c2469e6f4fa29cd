// The ConnectionTest class: ping and trace route over ICMP, the speed test,
// and the proxy and URL tests over the HTTP client core.
//
// Every method runs to its end on the caller's thread and keeps nothing
// between calls; Ping blocks for up to about a second and TraceRoute for up
// to about two seconds per hop (35 hops at most), without dispatching window
// messages. The ICMP methods need a raw ICMP socket or, where the system
// refuses those, an ICMP datagram socket; with neither they answer E_FAIL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::conntest {

class CConnectionTest final : public frame::ComObject<CConnectionTest, IConnectionTest> {
 public:
  // IConnectionTest
  // S_OK: an answer came (ltime is the round trip in milliseconds, lTTL the
  // answer's time-to-live); E_PENDING: none within a second; E_INVALIDARG:
  // the host does not resolve; E_FAIL: no ICMP socket, or waiting or
  // receiving failed. ltime is -1 unless S_OK.
  HRESULT Ping(BSTR bsHost, BSTR* bsAddress, LONG* lBytes, LONG* ltime, LONG* lTTL) override;
  // bsRoute: one entry per hop, each followed by "|": the address with the
  // host name in brackets when it has one, or "Unidentified Node" (string
  // 119) for a hop that stayed silent.
  HRESULT TraceRoute(BSTR bsHost, BSTR* bsAddress, LONG* lJumps, BSTR* bsRoute) override;
  HRESULT SpeedTest(BSTR bsResource, LONG* lBytes, LONG* ltime, LONG* lkbps) override;
  HRESULT ProxyTest(BSTR bsURL, LONG* lResult) override;
  HRESULT TestConnectionToURL(BSTR bsTestURL, VARIANT_BOOL* bConnected) override;
};

}  // namespace mivora::conntest
