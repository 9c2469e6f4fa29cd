/*
 * Turns the status and numbers of a finished test into the text shown to the user. Each function
 * settles the HRESULT first and uses the numbers only for a successful call; other failures share
 * the wording of Failed.
 */
#include "result_texts.h"

#include "runtime/status_names.h"

namespace mivora::connection_test {
namespace {

std::string Failed(HRESULT hr) { return "failed, " + zyvo::DescribeStatus(hr); }

std::string Plural(LONG count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string PingText(HRESULT hr, const std::string& address, LONG bytes, LONG milliseconds, LONG timeToLive) {
  // Compares exact codes: the numbers are used for S_OK only, and a code without a case of its own
  // is worded as a failure.
  switch (hr) {
    case S_OK:
      return address + ": " + Plural(bytes, "byte", "bytes") + " in " + std::to_string(milliseconds) +
             " ms, time-to-live " + std::to_string(timeToLive);
    case E_PENDING: return address + ": no answer within a second";
    case E_INVALIDARG: return "the ping address does not resolve";
    default:
      return address.empty() ? Failed(hr) + " (this system may allow no ICMP socket)" : address + ": " + Failed(hr);
  }
}

std::string TraceRouteText(HRESULT hr, const std::string& address, LONG hops, const std::string& route) {
  if (hr == E_INVALIDARG) return "the ping address does not resolve";
  if (FAILED(hr)) return (address.empty() ? "" : address + ": ") + Failed(hr);
  std::string text = Plural(hops, "hop", "hops") + " to " + address;
  int hop = 0;
  // Each '|' ends a hop: "a|b|" gives "1  a" and "2  b", and text after the last '|' is not shown.
  // The numbering is counted here and does not depend on hops.
  for (std::size_t start = 0, end; (end = route.find('|', start)) != std::string::npos; start = end + 1)
    text += "\n" + std::to_string(++hop) + "  " + route.substr(start, end - start);
  return text;
}

std::string SpeedText(HRESULT hr, LONG bytes, LONG milliseconds, LONG kilobytesPerSecond) {
  if (FAILED(hr)) return Failed(hr);
  return Plural(bytes, "byte", "bytes") + " in " + std::to_string(milliseconds) + " ms, " +
         std::to_string(kilobytesPerSecond) + " kbps";
}

std::string ProxyText(HRESULT hr, LONG result) {
  if (FAILED(hr)) return Failed(hr);
  switch (result) {
    case 1: return "the portal answers";
    case 2: return "the portal answers once the proxy has the credentials";
    case 3: return "the proxy refused the credentials";
    default: return "the portal does not answer";
  }
}

}  // namespace mivora::connection_test
