// mivora urltest: whether the machine is connected and an address's server
// answers, as the connection test tells its callers.
#include "common/cli.h"
#include "commands.h"
#include "connection_test_calls.h"

namespace mivora {
namespace {

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  const std::string& url = args.Positional(0, "URL");
  args.ExpectPositional(1, 1);
  const zyvo::ComPtr<IConnectionTest> test = CreateConnectionTest();
  if (!test) return kExitFailed;
  VARIANT_BOOL connected = VARIANT_FALSE;
  const HRESULT hr = test->TestConnectionToURL(zyvo::Bstr(url).Get(), &connected);
  PrintField("connected", connected ? "yes" : "no");
  PrintStatus(hr);
  return hr == S_OK && connected ? kExitOk : kExitFailed;
}

}  // namespace

const Command kUrlTestCommand = {
    "urltest",
    "usage: mivora urltest URL\n"
    "  Tests whether URL can be reached: prints \"connected yes\" or \"no\" and the\n"
    "  status; exits with 0 when connected, else 1.\n",
    "test whether an address can be reached", Run};

}  // namespace mivora
