/*
 * Prepares a POST up to the point where the caller can send it. The address is split into parts,
 * which feed a session, then a connection, then two requests opened alike: an empty probe that
 * settles proxy credentials, and the one handed back. Handles go into the caller's PostRequest as
 * they are opened, so after a failure the earlier ones stay there until that object is destroyed.
 */
#include "net/post_request.h"

#include "net/proxy_authentication.h"

namespace mivora::net {
namespace {

constexpr DWORD kCanonicalUrlLimit = 4096;
constexpr DWORD kSchemeLimit = 32;
constexpr DWORD kHostLimit = 256;
constexpr DWORD kPathLimit = 2048;

// Reload from the network, write nothing to a cache, keep the connection,
// send no cookies.
constexpr DWORD kPlainFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_COOKIES;

struct SplitUrl {
  char16_t scheme[kSchemeLimit];
  char16_t host[kHostLimit];
  char16_t path[kPathLimit];
  INTERNET_PORT port = 0;
  INTERNET_SCHEME kind = INTERNET_SCHEME_UNKNOWN;
};

// Canonical form first, then the parts; the path keeps its query.
bool Split(const std::u16string& url, SplitUrl& split) {
  char16_t canonical[kCanonicalUrlLimit];
  DWORD length = kCanonicalUrlLimit;
  if (!InternetCanonicalizeUrl(url.c_str(), canonical, &length, 0)) return false;
  // Zeroed so that the fields not set below stay null. With no buffer for the extra part, the
  // query is left on the path: "/a?x=1" arrives whole in split.path.
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszScheme = split.scheme;
  // The lengths go in as buffer sizes in characters; a part that does not fit makes the split fail
  // instead of being cut.
  parts.dwSchemeLength = kSchemeLimit;
  parts.lpszHostName = split.host;
  parts.dwHostNameLength = kHostLimit;
  parts.lpszUrlPath = split.path;
  parts.dwUrlPathLength = kPathLimit;
  if (!InternetCrackUrl(canonical, 0, 0, &parts)) return false;
  split.port = parts.nPort;  // the URL's own port, else the scheme's
  split.kind = parts.nScheme;
  return true;
}

std::optional<DWORD> FlagsFor(PostKind kind, INTERNET_SCHEME scheme) {
  if (scheme == INTERNET_SCHEME_HTTP) return kPlainFlags;
  // The empty result becomes kPostUnsupportedScheme in the caller, before any connection is made.
  if (scheme != INTERNET_SCHEME_HTTPS) return std::nullopt;
  return kind == PostKind::Form ? INTERNET_FLAG_SECURE : kPlainFlags | INTERNET_FLAG_SECURE;
}

// Used for the probe and the real request, which keeps verb, path and flags the same for both.
HINTERNET OpenPost(HINTERNET connection, const char16_t* path, DWORD flags) {
  return HttpOpenRequest(connection, u"POST", path, u"HTTP/1.0", nullptr, nullptr, flags, 0);
}

}  // namespace

std::optional<int> OpenPostRequest(const WebContext& context, PostKind kind, const std::u16string& agent,
                                   const std::u16string& url, PostRequest& post) {
  SplitUrl split;
  if (!Split(url, split)) return kPostFailed;
  post.session = InternetHandle(InternetOpen(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!post.session) return kPostFailed;
  const std::optional<DWORD> flags = FlagsFor(kind, split.kind);
  if (!flags) return kPostUnsupportedScheme;
  post.connection = InternetHandle(
      InternetConnect(post.session.get(), split.host, split.port, u"", u"", INTERNET_SERVICE_HTTP, 0, 0));
  if (!post.connection) return kPostFailed;

  // The proxy probe.
  InternetHandle probe(OpenPost(post.connection.get(), split.path, *flags));
  if (!probe || !HttpSendRequest(probe.get(), nullptr, 0, nullptr, 0)) return kPostFailed;
  DWORD status = StatusOf(probe.get());
  // Only 407 matters here: any other status, even 404 or 500, lets the real request go ahead,
  // because the probe tests the proxy and not the address.
  if (status == 407 && !ResolveProxyAuthentication(context, probe.get(), status, false)) return kPostFailed;
  probe.Reset();

  post.request = InternetHandle(OpenPost(post.connection.get(), split.path, *flags));
  if (!post.request) return kPostFailed;
  // Empty means success here; a value is the failure code.
  return std::nullopt;
}

}  // namespace mivora::net
