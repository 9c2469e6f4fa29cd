// The curl options of one exchange: method and body, headers, proxy, TLS
// verification and the time limits.
#include <cstdlib>

#include "internet/exchange.h"

namespace zyvo::internet {
namespace {

// curl fails a transfer that stays below this average rate for the whole stall time. One is the
// smallest rate that works, since a limit of 0 would switch the check off.
constexpr long kStallBytesPerSecond = 1;

// curl takes the stall time in whole seconds, so parts round up: 30000 gives 30, 1500 gives 2 and
// 1 gives 1. Rounding down would turn 1 to 999 ms into 0, which means no limit.
long StallSeconds(DWORD milliseconds) { return static_cast<long>((milliseconds + 999) / 1000); }

bool IsPlainMethod(const std::string& method) { return method == "GET" || method == "POST" || method == "HEAD"; }

}  // namespace

DWORD Exchange::Configure(const ExchangeSetup& setup) {
  // The handle is used again for each exchange. A reset clears the options of the one before but
  // keeps curl's open connections for reuse.
  curl_easy_reset(easy_);
  CURL* e = easy_;
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(e, CURLOPT_URL, setup.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // HttpRequest::Send follows redirects itself, because each hop needs its own scheme check, proxy
  // and credentials.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, setup.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (!setup.agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, setup.agent.c_str());

  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Exchange::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
  // Larger pieces mean fewer TLS reads; one piece at most is held.
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Exchange::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, this);

  // Method and body. curl's own Content-Type for posted bodies and its
  // "Expect: 100-continue" wait are switched off below.
  if (setup.method == "HEAD") curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  switch (setup.body) {
    case ExchangeSetup::Body::None:
      if (setup.method != "HEAD") curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      break;
    case ExchangeSetup::Body::Fixed:
      // The size must be set before the body: curl copies that many bytes in the next call.
      // Without it the length would be taken up to the first NUL.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.fixedBody.size()));
      curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, setup.fixedBody.data());
      break;
    case ExchangeSetup::Body::Streamed:
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);
      // With no post fields set, curl pulls the body through OnSend, and the length set below
      // becomes the declared Content-Length.
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &Exchange::OnSend);
      curl_easy_setopt(e, CURLOPT_READDATA, this);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(setup.streamedLength));
      break;
  }
  if (!IsPlainMethod(setup.method)) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, setup.method.c_str());

  std::vector<std::string> lines;
  for (const HeaderLine& line : setup.headers) lines.push_back(CurlHeaderLine(line));
  // A name with a bare colon tells curl to leave its own header out. That differs from the "Name;"
  // of CurlHeaderLine, which sends the header empty.
  lines.push_back("Expect:");
  if (setup.body != ExchangeSetup::Body::None && !HasHeader(setup.headers, "Content-Type"))
    lines.push_back("Content-Type:");
  for (const std::string& line : lines) {
    curl_slist* grown = curl_slist_append(headerList_, line.c_str());
    // On failure curl returns null and leaves the old list as it was, so headerList_ changes only
    // on success and keeps owning the lines added so far.
    if (!grown) {
      NoteFailure("the request headers could not be stored");
      return ERROR_NOT_ENOUGH_MEMORY;
    }
    headerList_ = grown;
  }
  // curl keeps this pointer and does not copy the list, so the list must live until the transfer
  // is over.
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList_);

  // The proxy is chosen by the caller; curl's own reading of the environment is switched off.
  curl_easy_setopt(e, CURLOPT_PROXY, setup.proxy.c_str());
  curl_easy_setopt(e, CURLOPT_NOPROXY, "");
  if (!setup.proxy.empty()) {
    // For an https URL the proxy first answers a CONNECT. Without this its header lines would
    // reach OnHeader ahead of the server's own.
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    if (setup.proxyCredentials) {
      curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
      curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, setup.proxyCredentials->userName.c_str());
      curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, setup.proxyCredentials->password.c_str());
    }
  }

  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 makes the certificate's name match the host; the peer check alone covers only its
  // chain of issuers.
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  // A variable that is set but empty counts as unset, and curl's default authorities stay in use.
  if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities) {
    curl_easy_setopt(e, CURLOPT_CAINFO, authorities);
    curl_easy_setopt(e, CURLOPT_PROXY_CAINFO, authorities);
  }

  // A timeout of 0 selects curl's built-in connect limit, not an endless wait.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(setup.connectTimeoutMs));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, StallSeconds(setup.stallTimeoutMs));
  return ERROR_SUCCESS;
}

}  // namespace zyvo::internet
