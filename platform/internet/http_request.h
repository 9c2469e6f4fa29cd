// One HTTP request of a session: its method, address and header lines, sent
// (and sent again) as one exchange at a time, following redirects, offering
// proxy credentials to the proxy of its own address only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internet/exchange.h"
#include "internet/internet_objects.h"
#include "internet/web_url.h"

namespace zyvo::internet {

// The request flags the functions take; others are refused.
inline constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_SECURE |
                                       INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES |
                                       INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP |
                                       INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_PRAGMA_NOCACHE;

struct RequestSpec {
  WebUrl url;
  std::string method;  // "GET", "POST", ...
  bool http10 = false;
  DWORD flags = 0;     // INTERNET_FLAG_*
  std::vector<HeaderLine> headers;
};

class HttpRequest : public InternetObject {
 public:
  static constexpr Kind kKind = Kind::Request;
  HttpRequest(std::shared_ptr<Session> session, Timeouts timeouts, RequestSpec spec);

  void AddHeaders(const std::vector<HeaderLine>& lines);
  void SetProxyUserName(std::string userName) { ownCredentials_.userName = std::move(userName); }
  void SetProxyPassword(std::string password) { ownCredentials_.password = std::move(password); }
  const ProxyCredentials& OwnCredentials() const { return ownCredentials_; }

  // Each returns ERROR_SUCCESS or the error, and records the thread's last
  // response information. Send and EndStreamed return once a reply is in.
  DWORD Send(const std::vector<HeaderLine>& extra, std::optional<std::string> body);
  DWORD StartStreamed(const std::vector<HeaderLine>& extra, std::uint64_t declaredLength, const char* firstBytes,
                      std::size_t firstSize);
  DWORD Write(const char* data, std::size_t size);
  DWORD EndStreamed();
  DWORD Read(char* buffer, std::size_t size, std::size_t& got);
  // ERROR_IO_PENDING when no body bytes came within a quarter second.
  DWORD AwaitBody(std::size_t& available);

  // The reply of the last send, or null while there is none.
  const Reply* reply() const { return phase_ == Phase::Replied ? &exchange_.reply() : nullptr; }

 private:
  // Unsent until a send succeeds or after one fails; StreamingBody between a
  // streamed send's start and its end; Replied once the final reply is in.
  enum class Phase { Unsent, StreamingBody, Replied };
  static const char* PhaseName(Phase phase);
  // Refuses a call made in the wrong phase, and records why.
  DWORD OutOfOrder(const char* call) const;

  ExchangeSetup SetupFor(const WebUrl& url, const std::vector<HeaderLine>& extra);
  bool Redirects() const;
  DWORD RedirectTarget(const WebUrl& from, int redirectsSoFar, std::optional<WebUrl>& next) const;
  DWORD Replied();
  DWORD Failed(DWORD error);

  const std::shared_ptr<Session> session_;
  const RequestSpec spec_;
  std::vector<HeaderLine> headers_;  // the lines given at open and those added since
  ProxyCredentials ownCredentials_;
  // The credentials offered in the exchange under way, and whether they are the request's own.
  std::optional<ProxyCredentials> offered_;
  bool offeredOwn_ = false;
  std::string offeredProxy_;
  Exchange exchange_;
  Phase phase_ = Phase::Unsent;
};

}  // namespace zyvo::internet
