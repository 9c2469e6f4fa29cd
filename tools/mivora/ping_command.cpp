// mivora ping: one ICMP echo request through the connection test, with the
// address it went to, the round trip and the answer's time-to-live.
#include "common/cli.h"
#include "commands.h"
#include "connection_test_calls.h"

namespace mivora {
namespace {

int Run(const std::vector<std::string>& words) {
  const std::string host = TargetWord(words);
  const zyvo::ComPtr<IConnectionTest> test = CreateConnectionTest();
  // Without the object there is nothing to report, so no field is printed.
  if (!test) return kExitFailed;
  zyvo::Bstr address;
  // The round trip starts at -1, so a ping that sets no time prints "-1 ms", which cannot be
  // mistaken for a very fast answer of 0 ms.
  LONG bytes = 0, time = -1, timeToLive = 0;
  const HRESULT hr = test->Ping(zyvo::Bstr(host).Get(), address.InOut(), &bytes, &time, &timeToLive);
  // Fields are printed before the result is looked at, so a failed ping still shows the address it
  // had found.
  if (!address.Empty()) PrintField("address", address.Utf8());
  if (bytes > 0) PrintField("bytes", std::to_string(bytes));
  PrintField("time", std::to_string(time) + " ms");
  // Tests for S_OK itself, not SUCCEEDED, so another success code prints no time-to-live.
  if (hr == S_OK) PrintField("ttl", std::to_string(timeToLive));
  PrintStatus(hr);
  return ExitCodeFor(hr);
}

}  // namespace

const Command kPingCommand = {
    "ping",
    "usage: mivora ping [HOST]\n"
    "  Sends one ICMP echo request to HOST (a name, an address or a web address;\n"
    "  default: the service list's ping test address) and waits a second for the\n"
    "  answer. Prints the address, the payload bytes, the round trip and the\n"
    "  answer's time-to-live, then the status: E_PENDING when no answer came,\n"
    "  E_INVALIDARG when the host does not resolve, E_FAIL when the system allows\n"
    "  no ICMP socket (raw sockets need CAP_NET_RAW; ICMP datagram sockets need\n"
    "  the user's group in net.ipv4.ping_group_range).\n",
    "ping a host over ICMP", Run};

}  // namespace mivora
