// The texts of the connection test program's results, from what the
// ConnectionTest class answered.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::connection_test {

std::string PingText(HRESULT hr, const std::string& address, LONG bytes, LONG milliseconds, LONG timeToLive);
// A summary line, then one line per hop of route ("a|b|c|").
std::string TraceRouteText(HRESULT hr, const std::string& address, LONG hops, const std::string& route);
std::string SpeedText(HRESULT hr, LONG bytes, LONG milliseconds, LONG kilobytesPerSecond);
std::string ProxyText(HRESULT hr, LONG result);

}  // namespace mivora::connection_test
