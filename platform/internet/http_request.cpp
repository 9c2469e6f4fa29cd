/*
 * Sends a request through its one Exchange and keeps a phase that decides which calls are allowed.
 * Send builds a fresh setup for each hop, waits for the reply and repeats while there is a
 * redirect to follow. A streamed send is split into StartStreamed, Write and EndStreamed, in that
 * order. Both ways end in Replied, which opens the body for reading, or in Failed, which drops the
 * exchange and returns to Unsent.
 */
#include "internet/http_request.h"

#include "internet/last_error.h"

namespace zyvo::internet {
namespace {

constexpr int kMaxRedirects = 10;

// Other 3xx replies, such as 304, are handed to the caller as they are.
bool IsRedirectStatus(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasAny(const ProxyCredentials& credentials) {
  return !credentials.userName.empty() || !credentials.password.empty();
}

// Indexed by the value of Phase, so the order must follow its enumerators.
constexpr const char* kPhaseNames[] = {"unsent", "streaming its body", "replied"};

}  // namespace

const char* HttpRequest::PhaseName(Phase phase) { return kPhaseNames[static_cast<std::size_t>(phase)]; }

DWORD HttpRequest::OutOfOrder(const char* call) const {
  RecordResponseInfo(ERROR_INTERNET_INCORRECT_HANDLE_STATE, std::string(call) + " while the request is " +
                                                                PhaseName(phase_));
  return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
}

// spec_ is declared before headers_ and so is ready when headers_ copies its lines.
HttpRequest::HttpRequest(std::shared_ptr<Session> session, Timeouts timeouts, RequestSpec spec)
    : InternetObject(kKind, timeouts), session_(std::move(session)), spec_(std::move(spec)), headers_(spec_.headers) {}

void HttpRequest::AddHeaders(const std::vector<HeaderLine>& lines) {
  // Lines are appended without replacing one of the same name, and count from the next send on.
  headers_.insert(headers_.end(), lines.begin(), lines.end());
}

ExchangeSetup HttpRequest::SetupFor(const WebUrl& url, const std::vector<HeaderLine>& extra) {
  ExchangeSetup setup;
  setup.url = url.text;
  setup.method = spec_.method;
  setup.http10 = spec_.http10;
  setup.agent = session_->agent;
  setup.headers = headers_;
  if (spec_.flags & INTERNET_FLAG_PRAGMA_NOCACHE) setup.headers.push_back({"Pragma", "no-cache"});
  setup.headers.insert(setup.headers.end(), extra.begin(), extra.end());
  setup.proxy = session_->ProxyFor(url.scheme, url.host);
  setup.connectTimeoutMs = timeouts.connectMs;
  setup.stallTimeoutMs = timeouts.receiveMs;

  // The request's own credentials go to the proxy of its own address only; a
  // redirect through another proxy offers what the session remembers for it.
  offered_.reset();
  offeredOwn_ = false;
  offeredProxy_ = setup.proxy;
  if (!setup.proxy.empty()) {
    const bool ownProxy = setup.proxy == session_->ProxyFor(spec_.url.scheme, spec_.url.host);
    if (ownProxy && HasAny(ownCredentials_)) {
      offered_ = ownCredentials_;
      offeredOwn_ = true;
    } else {
      offered_ = session_->RememberedCredentials(setup.proxy);
    }
  }
  // Points into offered_, which must stay unchanged until Exchange::Start has taken the setup.
  setup.proxyCredentials = offered_ ? &*offered_ : nullptr;
  return setup;
}

// Other methods are not repeated at a new address; their 3xx reply becomes the final one.
bool HttpRequest::Redirects() const { return spec_.method == "GET" || spec_.method == "HEAD"; }

DWORD HttpRequest::RedirectTarget(const WebUrl& from, int redirectsSoFar, std::optional<WebUrl>& next) const {
  const Reply& reply = exchange_.reply();
  const std::string* location = reply.Header("Location");
  // Success with `next` left empty means that this reply is the final one.
  if (!Redirects() || !IsRedirectStatus(reply.status) || !location || location->empty()) return ERROR_SUCCESS;
  WebUrl target;
  // Ten redirects are followed; the one after them arrives with redirectsSoFar at 10 and fails.
  // ResolveRedirect must run before the scheme test, since it fills the target.
  if (redirectsSoFar >= kMaxRedirects || !ResolveRedirect(from, *location, target) ||
      (target.scheme != "http" && target.scheme != "https"))
    return ERROR_HTTP_REDIRECT_FAILED;
  if (from.scheme == "http" && target.scheme == "https" && !(spec_.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS))
    return ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR;
  if (from.scheme == "https" && target.scheme == "http" && !(spec_.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP))
    return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
  next = std::move(target);
  return ERROR_SUCCESS;
}

DWORD HttpRequest::Replied() {
  const Reply& reply = exchange_.reply();
  // A status other than 407 shows that the proxy did not refuse the request's own credentials, so
  // later requests of the session may offer them. Remembered ones are not stored again.
  if (offeredOwn_ && reply.status != 407) session_->RememberCredentials(offeredProxy_, *offered_);
  phase_ = Phase::Replied;
  RecordResponseInfo(ERROR_SUCCESS, reply.statusLine);
  return ERROR_SUCCESS;
}

DWORD HttpRequest::Failed(DWORD error) {
  // Both texts are taken before Abandon ends the exchange they belong to.
  std::string description = exchange_.Description();
  // An exchange without words of its own but with a status was stopped by RedirectTarget, giving
  // for example "the reply HTTP/1.1 302 Found could not be followed".
  if (description.empty() && exchange_.reply().status != 0)
    description = "the reply " + exchange_.reply().statusLine + " could not be followed";
  exchange_.Abandon();
  phase_ = Phase::Unsent;
  RecordResponseInfo(error, std::move(description));
  return error;
}

DWORD HttpRequest::Send(const std::vector<HeaderLine>& extra, std::optional<std::string> body) {
  exchange_.Abandon();
  phase_ = Phase::Unsent;
  // Without a body Configure would choose curl's GET, and a POST, which is not passed as a custom
  // method, would go out as one.
  if (!body && !Redirects()) body.emplace();  // an empty body is still declared for POST and the like
  WebUrl url = spec_.url;
  for (int redirects = 0;; ++redirects) {
    ExchangeSetup setup = SetupFor(url, extra);
    if (body) {
      setup.body = ExchangeSetup::Body::Fixed;
      // Copied, not moved, because a redirect sends the same body again.
      setup.fixedBody = *body;
    }
    DWORD error = exchange_.Start(setup);
    if (error == ERROR_SUCCESS) error = exchange_.AwaitReply();
    std::optional<WebUrl> next;
    if (error == ERROR_SUCCESS) error = RedirectTarget(url, redirects, next);
    if (error != ERROR_SUCCESS) return Failed(error);
    if (!next) return Replied();
    // The next Location is resolved against this hop's address, not the request's first one.
    url = std::move(*next);
  }
}

DWORD HttpRequest::StartStreamed(const std::vector<HeaderLine>& extra, std::uint64_t declaredLength,
                                 const char* firstBytes, std::size_t firstSize) {
  exchange_.Abandon();
  phase_ = Phase::Unsent;
  // Checked before anything is sent, though the exchange before is already gone by then.
  if (firstSize > declaredLength) return ERROR_INVALID_PARAMETER;
  ExchangeSetup setup = SetupFor(spec_.url, extra);
  setup.body = ExchangeSetup::Body::Streamed;
  setup.streamedLength = declaredLength;
  DWORD error = exchange_.Start(setup);
  // The first bytes count towards the declared length: with 10 declared and 4 given here, later
  // writes may add 6. They are staged before the wait so that curl has something to send once
  // connected.
  if (error == ERROR_SUCCESS && firstSize > 0) error = exchange_.Write(firstBytes, firstSize);
  if (error == ERROR_SUCCESS) error = exchange_.AwaitBodyWanted();
  if (error != ERROR_SUCCESS) return Failed(error);
  phase_ = Phase::StreamingBody;
  return ERROR_SUCCESS;
}

DWORD HttpRequest::Write(const char* data, std::size_t size) {
  if (phase_ != Phase::StreamingBody) return OutOfOrder("writing the body");
  const DWORD error = exchange_.Write(data, size);
  if (error == ERROR_INVALID_PARAMETER) return error;  // past the declared length: nothing sent, still usable
  return error == ERROR_SUCCESS ? error : Failed(error);
}

DWORD HttpRequest::EndStreamed() {
  if (phase_ != Phase::StreamingBody) return OutOfOrder("ending the body");
  DWORD error = exchange_.EndBody();
  // No redirect is followed here, as the streamed bytes are not kept for a second sending; a 3xx
  // reply is final.
  if (error == ERROR_SUCCESS) error = exchange_.AwaitReply();
  return error == ERROR_SUCCESS ? Replied() : Failed(error);
}

DWORD HttpRequest::Read(char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (phase_ != Phase::Replied) return OutOfOrder("reading the body");
  const DWORD error = exchange_.Read(buffer, size, got);
  // Failed is not called, so the phase stays Replied and reply() does not turn null when the body
  // breaks off.
  if (error != ERROR_SUCCESS) RecordResponseInfo(error, exchange_.Description());
  return error;
}

DWORD HttpRequest::AwaitBody(std::size_t& available) {
  available = 0;
  // Unlike Read, this refuses a wrong phase without recording response information.
  if (phase_ != Phase::Replied) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  const DWORD error = exchange_.AwaitBody(available);
  // A wait that ran out is no failure; the caller may simply ask again.
  if (error != ERROR_SUCCESS && error != ERROR_IO_PENDING) RecordResponseInfo(error, exchange_.Description());
  return error;
}

}  // namespace zyvo::internet
