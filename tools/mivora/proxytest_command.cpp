// mivora proxytest: the connection test's proxy test, as the library runs it
// for hosts: whether an address is reached, and whether the proxy on the way
// had to be given credentials (remembered ones or the user's).
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "connection_test_calls.h"

namespace mivora {
namespace {

const char* MeaningOf(LONG result) {
  switch (result) {
    case 1: return "reached";
    case 2: return "reached after proxy authentication";
    case 3: return "proxy authentication failed";
    default: return "not reached";
  }
}

int Run(const std::vector<std::string>& words) {
  const std::string url = TargetWord(words);
  const zyvo::ComPtr<IConnectionTest> connectionTest = CreateConnectionTest();
  if (!connectionTest) return kExitFailed;
  LONG result = 0;
  const HRESULT hr = connectionTest->ProxyTest(zyvo::Bstr(url).Get(), &result);
  if (FAILED(hr)) return ReportFailure("the proxy test", hr);
  std::cout << result << " " << MeaningOf(result) << "\n";
  return result == 1 || result == 2 ? kExitOk : kExitFailed;
}

}  // namespace

const Command kProxyTestCommand = {
    "proxytest",
    "usage: mivora proxytest [URL]\n"
    "  Requests URL (default: the service list's ping test address) through the\n"
    "  proxy of the environment, with the remembered proxy credentials or, when\n"
    "  the proxy refuses them, the ones typed into the proxy credentials dialog.\n"
    "  Prints the result and its meaning: 0 not reached, 1 reached, 2 reached\n"
    "  after proxy authentication, 3 proxy authentication failed. Exits with 0\n"
    "  for 1 and 2, else 1.\n",
    "test the way through the proxy", Run};

}  // namespace mivora
