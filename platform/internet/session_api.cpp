// Sessions, connections, opening requests and closing handles.
#include <string>

#include "internet/handle_table.h"
#include "internet/header_lines.h"
#include "internet/http_request.h"
#include "internet/last_error.h"
#include "internet/url_canonical.h"
#include "internet/url_parts.h"
#include "runtime/utf.h"

namespace {

using namespace zyvo::internet;

// Treats a null string as empty, so the checks below need not tell the two apart.
std::u16string_view TextOf(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Allows only ASCII letters and hyphens, so the verb cannot bring spaces or line breaks into the
// request line.
bool IsMethodName(std::u16string_view verb) {
  if (verb.empty()) return false;
  for (char16_t c : verb)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-')) return false;
  return true;
}

// The host of a connection as it goes into a URL: an IPv6 address in brackets.
std::string UrlHost(std::u16string_view server) {
  const std::string host = zyvo::Utf16ToUtf8(server);
  // "::1" becomes "[::1]"; without brackets its colons would read as a port separator.
  return host.find(':') != std::string::npos && !host.starts_with('[') ? "[" + host + "]" : host;
}

// Builds the URL from the connection's host and port and the object name. The port is left out
// when it is unset or the scheme's default: 80 disappears from http but stays in https.
std::string RequestUrl(const Connection& connection, bool secure, std::u16string_view objectName) {
  const INTERNET_PORT defaultPort = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  std::string url = (secure ? "https://" : "http://") + connection.host;
  if (connection.port != INTERNET_INVALID_PORT_NUMBER && connection.port != defaultPort)
    url += ":" + std::to_string(connection.port);
  // "a b" ends up as "/a%20b", and an empty object name as "/".
  const std::string path = EscapeUrlText(objectName.empty() ? std::u16string_view(u"/") : objectName);
  return url + (path.starts_with('/') ? path : "/" + path);
}

}  // namespace

ZYVO_API HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags) {
  // Named proxies are not accepted: the proxy comes from the environment or is ruled out by direct
  // access, so proxy and proxyBypass must be null or empty.
  const bool knownAccess = accessType == INTERNET_OPEN_TYPE_PRECONFIG || accessType == INTERNET_OPEN_TYPE_DIRECT;
  if (!knownAccess || !TextOf(proxy).empty() || !TextOf(proxyBypass).empty() || flags != 0 ||
      !IsHeaderSafe(TextOf(agent)))
    return FailHandle(ERROR_INVALID_PARAMETER);
  auto session = std::make_shared<Session>(zyvo::Utf16ToUtf8(TextOf(agent)),
                                           accessType == INTERNET_OPEN_TYPE_DIRECT);
  // A session has no parent handle; connections and requests pass the handle they were opened
  // from.
  return AddHandle(std::move(session), nullptr);
}

ZYVO_API HINTERNET InternetConnect(HINTERNET sessionHandle, LPCWSTR serverName, INTERNET_PORT port,
                                   LPCWSTR userName, LPCWSTR password, DWORD service, DWORD flags,
                                   DWORD_PTR context) {
  auto session = LookUpHandle<Session>(sessionHandle);
  if (!session) return nullptr;
  const std::u16string_view server = TextOf(serverName);
  // A non-empty user name or password is refused rather than silently dropped.
  if (server.empty() || !IsHeaderSafe(server) || service != INTERNET_SERVICE_HTTP || !TextOf(userName).empty() ||
      !TextOf(password).empty() || (flags & ~kRequestFlags) != 0)
    return FailHandle(ERROR_INVALID_PARAMETER);
  auto connection = std::make_shared<Connection>(session, UrlHost(server), port);
  return AddHandle(std::move(connection), sessionHandle);
}

ZYVO_API HINTERNET HttpOpenRequest(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                                   LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
  auto connection = LookUpHandle<Connection>(connectionHandle);
  if (!connection) return nullptr;
  // A null verb means GET, but an empty one stays empty and fails IsMethodName.
  const std::u16string_view method = verb ? TextOf(verb) : u"GET";
  const std::u16string_view httpVersion = TextOf(version);
  const bool knownVersion = httpVersion.empty() || httpVersion == u"HTTP/1.1" || httpVersion == u"HTTP/1.0";
  // A list holding just its null terminator counts as no accept types.
  const bool noAcceptTypes = !acceptTypes || !acceptTypes[0];
  if (!IsMethodName(method) || !knownVersion || !noAcceptTypes || (flags & ~kRequestFlags) != 0 ||
      !IsHeaderSafe(TextOf(objectName)) || !IsHeaderSafe(TextOf(referrer)))
    return FailHandle(ERROR_INVALID_PARAMETER);

  RequestSpec spec;
  // The object name is checked as part of the assembled URL, so a name that does not give a valid
  // URL fails here, before a request exists.
  if (!ParseWebUrl(RequestUrl(*connection, flags & INTERNET_FLAG_SECURE, TextOf(objectName)), spec.url))
    return FailHandle(ERROR_INTERNET_INVALID_URL);
  spec.method = zyvo::Utf16ToUtf8(method);
  spec.http10 = httpVersion == u"HTTP/1.0";
  spec.flags = flags;
  if (!TextOf(referrer).empty()) spec.headers.push_back({"Referer", zyvo::Utf16ToUtf8(TextOf(referrer))});
  // The request is given the connection's session, not the connection itself; only the timeouts
  // come from the connection.
  auto request = std::make_shared<HttpRequest>(connection->session, connection->timeouts, std::move(spec));
  return AddHandle(std::move(request), connectionHandle);
}

ZYVO_API HINTERNET InternetOpenUrl(HINTERNET sessionHandle, LPCWSTR url, LPCWSTR headers, DWORD headersLength,
                                   DWORD flags, DWORD_PTR context) {
  auto session = LookUpHandle<Session>(sessionHandle);
  if (!session) return nullptr;
  if (!url || (flags & ~kRequestFlags) != 0) return FailHandle(ERROR_INVALID_PARAMETER);
  UrlParts parts;
  if (const DWORD error = SplitUrl(url, parts); error != ERROR_SUCCESS) return FailHandle(error);
  if (parts.kind == INTERNET_SCHEME_UNKNOWN) return FailHandle(ERROR_INTERNET_UNRECOGNIZED_SCHEME);

  RequestSpec spec;
  std::string canonical;
  if (CanonicalizeUrl(url, canonical) != ERROR_SUCCESS || !ParseWebUrl(canonical, spec.url))
    return FailHandle(ERROR_INTERNET_INVALID_URL);
  if (!ParseHeaderBlock(headers, headersLength, spec.headers)) return FailHandle(ERROR_INVALID_PARAMETER);
  spec.method = "GET";
  spec.flags = flags;
  auto request = std::make_shared<HttpRequest>(session, session->timeouts, std::move(spec));
  // The request is sent before it gets a handle, so on failure the caller receives null and has
  // nothing to close.
  if (const DWORD error = request->Send({}, std::nullopt); error != ERROR_SUCCESS) return FailHandle(error);
  return AddHandle(std::move(request), sessionHandle);
}

ZYVO_API BOOL InternetCloseHandle(HINTERNET handle) {
  return CloseHandleTree(handle) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}
