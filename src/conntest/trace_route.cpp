// CConnectionTest::TraceRoute: echo requests with a time-to-live of 1, 2, ...
// until the destination answers or 35 hops are counted. Every hop answers
// with its own address (a router's "time exceeded") or stays silent for the
// second it is given.
#include "conntest/connection_test.h"
#include "conntest/echo_exchange.h"
#include "conntest/host_argument.h"
#include "locale/resource_module.h"
#include "resource_ids.h"
#include "runtime/return_if_failed.h"
#include "runtime/utf.h"
#include "sockets/host_lookup.h"
#include "zyvo/clock.h"
#include "zyvo/guarded_call.h"

namespace mivora::conntest {
namespace {

constexpr int kMaximumHops = 35;
constexpr DWORD kPauseBetweenHopsMilliseconds = 1000;

// The numeric address, followed by " [name]" when the resolver knows a name
// for it. A name lookup that fails (the system's resolver answers "try again"
// when it cannot reach a name server at all) counts as no name, so the entry
// never ends in empty brackets.
std::u16string DescribeHop(const zyvo::sockets::Ipv4SocketAddress& sender) {
  using namespace zyvo::sockets;
  const std::string name = NameInfo(sender, kNameInfoNumericService).value_or("");
  const std::string numeric = NameInfo(sender, kNameInfoNumericHost).value_or("");
  std::string entry = numeric;
  if (!name.empty() && name != numeric) entry += " [" + name + "]";
  return zyvo::Utf8ToUtf16(entry);
}

}  // namespace

HRESULT CConnectionTest::TraceRoute(BSTR bsHost, BSTR* bsAddress, LONG* lJumps, BSTR* bsRoute) {
  if (!lJumps || !bsRoute) return E_POINTER;
  return zyvo::GuardedCall([&] {
    EchoExchange exchange;
    RETURN_IF_FAILED(
        exchange.Prepare(StripToHostName(ArgumentOrServiceUri(zyvo::BstrView(bsHost), net::kUriPingTest)), bsAddress));

    std::u16string route;
    int timeToLive = 1;
    LONG hops = 0;
    std::optional<zyvo::sockets::Ipv4SocketAddress> lastSender;
    while (hops < kMaximumHops && !(lastSender && lastSender->SameHost(exchange.destination()))) {
      exchange.SetTimeToLive(timeToLive);
      exchange.SendEchoRequest();
      const EchoExchange::Answer answer = exchange.AwaitAnswer();
      switch (answer.outcome) {
        case EchoExchange::Outcome::WaitFailed:
        case EchoExchange::Outcome::ReceiveFailed: return E_FAIL;
        case EchoExchange::Outcome::TimedOut: route += LoadResString(IDS_UNIDENTIFIED_NODE); break;
        case EchoExchange::Outcome::Answered:
          lastSender = answer.sender;
          route += DescribeHop(answer.sender);
          break;
      }
      route += u'|';
      ++hops;
      ++timeToLive;
      Sleep(kPauseBetweenHopsMilliseconds);
    }

    *lJumps = hops;
    if (!SysReAllocStringLen(bsRoute, route.data(), static_cast<UINT>(route.size()))) return E_OUTOFMEMORY;
    return exchange.Close() ? S_OK : E_FAIL;
  });
}

}  // namespace mivora::conntest
