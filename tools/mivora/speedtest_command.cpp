// mivora speedtest: the connection test's timed download.
#include "common/cli.h"
#include "commands.h"
#include "connection_test_calls.h"

namespace mivora {
namespace {

// The address comes from TargetWord, as for proxytest. An object that cannot be created ends the
// command before any measurement.
int Run(const std::vector<std::string>& words) {
  const std::string url = TargetWord(words);
  const zyvo::ComPtr<IConnectionTest> test = CreateConnectionTest();
  if (!test) return kExitFailed;
  LONG bytes = 0, time = 0, rate = 0;
  const HRESULT hr = test->SpeedTest(zyvo::Bstr(url).Get(), &bytes, &time, &rate);
  // The figures are printed only for S_OK; otherwise they could be the initial zeros and look like
  // a measurement.
  if (hr == S_OK) {
    PrintField("bytes", std::to_string(bytes));
    PrintField("time", std::to_string(time) + " ms");
    PrintField("rate", std::to_string(rate) + " kbps");
  }
  // Runs for success and failure alike, so the status line is there even when no figures are, and
  // the exit code is taken from the same result.
  PrintStatus(hr);
  return ExitCodeFor(hr);
}

}  // namespace

const Command kSpeedTestCommand = {
    "speedtest",
    "usage: mivora speedtest [URL]\n"
    "  Downloads URL (default: the service list's speed test resource) once into\n"
    "  a temporary file and prints its size, the transfer time and the rate in\n"
    "  kbps (bytes per millisecond), then the status. Fewer than 10000 bytes are\n"
    "  no measurement (E_FAIL).\n",
    "measure the download speed", Run};

}  // namespace mivora
