// The request set-up that the library's POST operations share: the URL split
// into server and path, a session with the user's proxy settings, a
// connection to the URL's own port, and an open "POST" request that has
// already passed the proxy probe.
//
// The probe: the first request is sent empty (no headers, no body) so that a
// proxy asking for credentials is answered before any data goes out; then it
// is closed and a second request, opened the same way, is what the caller
// sends. The server therefore always receives an empty POST first.
#pragma once

#include <optional>
#include <string>

#include "net/internet_handle.h"
#include "net/web_context.h"

namespace mivora::net {

// The open handles of one POST; they close in reverse order when it goes.
struct PostRequest {
  InternetHandle session;
  InternetHandle connection;
  InternetHandle request;
};

// Request flags of each operation, for the "https" scheme; "http" uses the
// plain set of both.
enum class PostKind {
  Form,       // https: INTERNET_FLAG_SECURE alone
  Multipart,  // https: the plain set with INTERNET_FLAG_SECURE added
};

// The results a failed set-up gives; the operations return them as they are.
inline constexpr int kPostFailed = 0;
inline constexpr int kPostUnsupportedScheme = 10;

// Opens the POST request for url with agent. On success the handles are in
// request and the result is empty; otherwise kPostFailed (a URL that does not
// canonicalize and split within the buffers, a session, connection or request
// that cannot be opened, a probe that cannot be sent, a proxy that keeps
// asking for credentials) or kPostUnsupportedScheme (neither http nor https;
// nothing is sent).
std::optional<int> OpenPostRequest(const WebContext& context, PostKind kind, const std::u16string& agent,
                                   const std::u16string& url, PostRequest& request);

}  // namespace mivora::net
