// mivora traceroute: the route to a host, hop by hop, as the connection test
// finds it.
#include <string_view>

#include "common/cli.h"
#include "commands.h"
#include "connection_test_calls.h"

namespace mivora {
namespace {

// The address, hop count and route come back through one TraceRoute call. A missing connection
// test ends the command before anything is printed.
int Run(const std::vector<std::string>& words) {
  const std::string host = TargetWord(words);
  const zyvo::ComPtr<IConnectionTest> test = CreateConnectionTest();
  if (!test) return kExitFailed;
  zyvo::Bstr address, route;
  LONG hops = 0;
  const HRESULT hr = test->TraceRoute(zyvo::Bstr(host).Get(), address.InOut(), &hops, route.InOut());
  // Printed before the result is looked at, so an address that was found still shows when the
  // trace itself failed; hops and route need success.
  if (!address.Empty()) PrintField("address", address.Utf8());
  if (SUCCEEDED(hr)) {
    PrintField("hops", std::to_string(hops));
    const std::string text = route.Utf8();
    int hop = 0;
    // Each hop is ended by a bar, not just separated by one: "a|b|" prints 1 a and 2 b. Text after
    // the last bar gets no numbered line and shows only in the route field.
    for (std::size_t start = 0, end; (end = text.find('|', start)) != std::string::npos; start = end + 1)
      PrintField(std::to_string(++hop), text.substr(start, end - start));
    PrintField("route", text);
  }
  PrintStatus(hr);
  return ExitCodeFor(hr);
}

}  // namespace

const Command kTraceRouteCommand = {
    "traceroute",
    "usage: mivora traceroute [HOST]\n"
    "  Finds the route to HOST (default: the service list's ping test address)\n"
    "  with ICMP echo requests of growing time-to-live, one second per hop to\n"
    "  answer and a pause of one second between hops, 35 hops at most. Prints the\n"
    "  address, the number of hops, each hop (its address and [host name], or\n"
    "  \"Unidentified Node\" when it stayed silent), the route as the library\n"
    "  returns it, and the status.\n",
    "trace the route to a host over ICMP", Run};

}  // namespace mivora
