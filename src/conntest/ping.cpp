// CConnectionTest::Ping: one echo request, one second for its answer.
#include "conntest/connection_test.h"
#include "conntest/echo_exchange.h"
#include "conntest/host_argument.h"
#include "runtime/return_if_failed.h"
#include "zyvo/guarded_call.h"

namespace mivora::conntest {

HRESULT CConnectionTest::Ping(BSTR bsHost, BSTR* bsAddress, LONG* lBytes, LONG* ltime, LONG* lTTL) {
  // bsAddress is not checked here because null is allowed: Prepare then skips handing out the
  // address.
  if (!lBytes || !ltime || !lTTL) return E_POINTER;
  *ltime = -1;
  return zyvo::GuardedCall([&] {
    EchoExchange exchange;
    RETURN_IF_FAILED(exchange.Prepare(
        StripToHostName(ArgumentOrServiceUri(zyvo::BstrView(bsHost), net::kUriPingTest)), bsAddress));
    *lBytes = kEchoPayloadSize;
    exchange.SendEchoRequest();
    const EchoExchange::Answer answer = exchange.AwaitAnswer();
    // A silent second gives E_PENDING, which callers can tell from the E_FAIL of a broken wait or
    // receive; in both cases *ltime keeps its -1 and *lTTL is untouched.
    switch (answer.outcome) {
      case EchoExchange::Outcome::WaitFailed:
      case EchoExchange::Outcome::ReceiveFailed: return E_FAIL;
      case EchoExchange::Outcome::TimedOut: return E_PENDING;
      case EchoExchange::Outcome::Answered: break;
    }
    *ltime = static_cast<LONG>(answer.roundTripMilliseconds);
    *lTTL = answer.timeToLive;
    // A failed close turns the result into E_FAIL although the time and time-to-live are already
    // filled in.
    return exchange.Close() ? S_OK : E_FAIL;
  });
}

}  // namespace mivora::conntest
