// The connected-state check and the connection check of a URL.
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include <memory>
#include <string>

#include "internet/curl_errors.h"
#include "internet/exchange.h"
#include "internet/internet_objects.h"
#include "internet/last_error.h"
#include "internet/proxy_environment.h"
#include "internet/url_parts.h"
#include "runtime/utf.h"

namespace {

using namespace zyvo::internet;

// Stops at the first entry that has an IPv4 or IPv6 address and is both up and running. A failure
// to list the interfaces counts as not connected.
bool SomeInterfaceIsUp() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return false;
  bool up = false;
  for (const ifaddrs* entry = interfaces; entry && !up; entry = entry->ifa_next) {
    // ifa_addr can be null for an interface without an address, so it is tested before the family
    // is read.
    const bool hasAddress =
        entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
    up = hasAddress && (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
  }
  freeifaddrs(interfaces);
  return up;
}

// Lets unique_ptr release the handle on every return of ConnectOnce.
struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Opens and closes a TCP connection to host:port, directly.
DWORD ConnectOnce(const std::string& host, INTERNET_PORT port) {
  InitializeTransport();
  const std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return ERROR_NOT_ENOUGH_MEMORY;
  // Zeroed so that its first character tells later whether libcurl wrote a message. It must
  // outlive the transfer, as libcurl keeps only the pointer.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const std::string url = "http://" + host + ":" + std::to_string(port) + "/";
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  // An empty proxy string also makes libcurl ignore the proxy variables of the environment.
  curl_easy_setopt(e, CURLOPT_PROXY, "");
  curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Timeouts::kDefaultMs));
  const CURLcode result = curl_easy_perform(e);
  if (result == CURLE_OK) return ERROR_SUCCESS;
  const DWORD error = ErrorForTransfer(result, e);
  RecordResponseInfo(error, errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
  return error;
}

}  // namespace

ZYVO_API BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved) {
  if (reserved != 0) return Fail(ERROR_INVALID_PARAMETER);
  const bool connected = SomeInterfaceIsUp();
  // A connection with a proxy in the environment sets both bits; without a connection the flags
  // are 0, whatever the environment names.
  if (flags) *flags = connected ? INTERNET_CONNECTION_LAN | (EnvironmentNamesProxy() ? INTERNET_CONNECTION_PROXY : 0) : 0;
  return connected ? TRUE : FALSE;
}

ZYVO_API BOOL InternetCheckConnection(LPCWSTR url, DWORD flags, DWORD reserved) {
  if (!url || flags != FLAG_ICC_FORCE_CONNECTION || reserved != 0) return Fail(ERROR_INVALID_PARAMETER);
  UrlParts parts;
  if (const DWORD error = SplitUrl(url, parts); error != ERROR_SUCCESS) return Fail(error);
  if (parts.host.empty()) return Fail(ERROR_INTERNET_INVALID_URL);
  if (parts.portNumber == 0) return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  const std::string host = zyvo::Utf16ToUtf8(parts.host);
  const DWORD error = ConnectOnce(parts.bracketedHost ? "[" + host + "]" : host, parts.portNumber);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}
