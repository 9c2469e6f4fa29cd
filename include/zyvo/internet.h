// The internet functions of the platform runtime: sessions, connections and
// HTTP requests with the platform's function shapes, over libcurl.
//
// Strings are UTF-16 and go on the wire as UTF-8. Every function that fails
// returns FALSE (or a null handle) and sets the calling thread's last error
// (GetLastError) to one of the ERROR_* codes below; success leaves it as it was.
//
// Handles. A session (InternetOpen) holds the agent and the proxy choice; a
// connection (InternetConnect) names a server; a request (InternetOpenUrl,
// HttpOpenRequest) is one HTTP exchange that may be sent again. A handle is a
// token that stays valid until InternetCloseHandle and is never reused, so a
// closed or made-up handle gives ERROR_INVALID_HANDLE. Closing a handle closes
// the handles made from it. A handle may be used from any thread, by one
// thread at a time.
//
// Network waits are always bounded: connecting by the connect timeout, and a
// transfer that moves no byte in either direction by the receive timeout
// (both options below; 30 seconds each unless set). A request's options are
// copied from its connection or session when it is made. Every wait of a
// request wakes at least every quarter of a second to look at the process's
// cancel flag (InternetCancelWaits).
//
// TLS: the peer's certificate and name are always verified, against the
// system's authorities, or against the file named by SSL_CERT_FILE when that
// variable is set (read at each send). There is no switch to turn this off.
//
// Proxies: INTERNET_OPEN_TYPE_PRECONFIG takes the user's environment:
// http_proxy for http addresses, https_proxy (or HTTPS_PROXY) for https ones,
// no_proxy (or NO_PROXY) a comma-separated list of host names, domain
// suffixes (with or without a leading dot) and IP addresses (matching only
// themselves) that go direct, or "*" for all. Proxy credentials (INTERNET_OPTION_PROXY_USERNAME and
// _PASSWORD, set on a request) are offered with Basic authentication and only
// to the proxy that the request's own address goes through. When a request
// sent with credentials gets an answer other than 407, the session remembers
// them for that proxy, and its later requests through that proxy use them.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed for GET and
// HEAD requests, at most ten in a row, and only to http and https addresses.
// An http address that redirects to https is followed only with
// INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS (else ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR),
// an https one that redirects to http only with INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP
// (else ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR); an eleventh redirect or one to
// another scheme gives ERROR_HTTP_REDIRECT_FAILED. Other requests get the
// redirect reply itself.
//
// Header text: an agent, referer or header line that holds a carriage return,
// line feed or NUL of its own makes the call fail with ERROR_INVALID_PARAMETER
// before anything is sent. A header block is lines "Name: value" separated by
// CRLF (CRLFs at its end are optional); a bare CR or LF, a NUL, an empty line
// between lines or a line without a name refuses the whole block. A caller
// that builds a line from outside text (a referer) must check that text
// itself, since a CRLF inside it makes a well-formed second line. A header
// with an empty value is sent with an empty value.
//
// Memory: a request's body is read and written in bounded pieces; whatever
// the size of a body, a request holds at most one received piece of up to
// 64 KiB (larger pieces mean fewer reads of a TLS connection) and 256 KiB of
// staged upload data (fewer, larger hand-overs keep a streamed upload as fast
// as the connection).
#pragma once

#include <cstdarg>

#include "zyvo/types.h"

struct ZyvoInternetHandle;
using HINTERNET = ZyvoInternetHandle*;
using INTERNET_PORT = WORD;
using DWORD_PTR = std::uintptr_t;
using LPDWORD = DWORD*;

// Thread's last error.
ZYVO_API DWORD GetLastError();
ZYVO_API void SetLastError(DWORD error);

// Error codes (the platform's numbers) besides the plain ones of types.h.
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_IO_PENDING = 997;
inline constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr DWORD ERROR_INTERNET_BAD_OPTION_LENGTH = 12010;
inline constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr DWORD ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039;
inline constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
inline constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
inline constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
inline constexpr DWORD ERROR_INTERNET_SEC_INVALID_CERT = 12169;

// The message text of an error code. Only FORMAT_MESSAGE_FROM_SYSTEM (with or
// without FORMAT_MESSAGE_IGNORE_INSERTS) is supported; source, language and
// arguments are ignored. Writes the text (ending in "\r\n") with its null into
// buffer (size in characters) and returns its length without the null; 0 with
// ERROR_MR_MID_NOT_FOUND for a code without a text, ERROR_INSUFFICIENT_BUFFER
// when it does not fit, ERROR_INVALID_PARAMETER for other flags.
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
ZYVO_API DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer,
                             DWORD size, va_list* arguments);

// What the last network call of this thread got: after a reply, error 0 and
// its status line ("HTTP/1.1 404 Not Found"); after a failure, the error code
// and the transport's description ("Failed to connect to 127.0.0.1 port 9 ...").
// *length is the buffer's size in characters; on return the text's length
// without the null. A buffer too small: FALSE, ERROR_INSUFFICIENT_BUFFER and
// *length the size needed with the null. Nothing yet: error 0 and "".
ZYVO_API BOOL InternetGetLastResponseInfo(LPDWORD error, LPWSTR buffer, LPDWORD length);

// Sessions. accessType: PRECONFIG (the environment's proxies, above) or
// DIRECT; proxy and proxyBypass must be null or empty, flags 0. agent (may be null:
// no User-Agent) is sent as User-Agent by every request of the session.
inline constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
ZYVO_API HINTERNET InternetOpen(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);

// Request flags. The runtime keeps no cache and no cookies, so RELOAD,
// NO_CACHE_WRITE and NO_COOKIES hold by themselves; KEEP_CONNECTION lets a
// re-send use the same connection. PRAGMA_NOCACHE sends "Pragma: no-cache".
// SECURE makes a request of HttpOpenRequest use https. Any other bit is refused
// with ERROR_INVALID_PARAMETER.
inline constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
inline constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
inline constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
inline constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
inline constexpr DWORD INTERNET_FLAG_NO_COOKIES = 0x00080000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000;
inline constexpr DWORD INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x00004000;
inline constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;

// Opens an http or https URL with GET and sends it: returns the request once
// the reply's status and headers have arrived (any status, 404 and 500
// included; a 407 of a proxy, also one that refused a tunnel, is a reply).
// headers: a header block (length in characters, or -1 for null-terminated),
// kept with the request for re-sends. Fails with ERROR_INTERNET_UNRECOGNIZED_SCHEME
// for another scheme, ERROR_INTERNET_INVALID_URL, the transport's errors
// (ERROR_INTERNET_CANNOT_CONNECT, _NAME_NOT_RESOLVED, _TIMEOUT, _INVALID_CA,
// _SEC_CERT_CN_INVALID, _SEC_CERT_DATE_INVALID, _SECURITY_CHANNEL_ERROR, ...)
// and the redirect errors above. context is ignored.
ZYVO_API HINTERNET InternetOpenUrl(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                                   DWORD_PTR context);

// A connection names a server and port; nothing is sent yet. service must be
// INTERNET_SERVICE_HTTP; userName and password must be null or empty (servers
// are not asked for credentials). port 0 (INTERNET_INVALID_PORT_NUMBER) means
// the scheme's default port.
inline constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
inline constexpr DWORD INTERNET_SERVICE_HTTP = 3;
ZYVO_API HINTERNET InternetConnect(HINTERNET session, LPCWSTR serverName, INTERNET_PORT port, LPCWSTR userName,
                                   LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);

// A request for verb (null: "GET") and objectName (the path with its query;
// null: "/") on the connection's server; nothing is sent yet. version: null or
// "HTTP/1.1", or "HTTP/1.0". referrer (may be null) is sent as Referer.
// acceptTypes must be null.
ZYVO_API HINTERNET HttpOpenRequest(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                                   LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);

// Adds the lines of a header block (length as for InternetOpenUrl) to the
// request, for every later send; a name already there is sent twice.
// modifiers must be HTTP_ADDREQ_FLAG_ADD.
inline constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
ZYVO_API BOOL HttpAddRequestHeaders(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers);

// Sends the request (again, when it was sent before: the same method, address
// and header lines, with the options as they are now) with this send's extra
// headers and body (copied; length in bytes), and returns once the reply's
// status and headers have arrived, as InternetOpenUrl does. A body is sent with
// Content-Length, also an empty one for a method other than GET and HEAD; no
// Content-Type is added.
ZYVO_API BOOL HttpSendRequest(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                              DWORD optionalLength);

// Streamed send. buffersIn (required, dwStructSize set) gives the declared
// body length in dwBufferTotal (sent as Content-Length), optional extra
// headers, and optional first body bytes in lpvBuffer/dwBufferLength;
// buffersOut must be null and flags 0. Returns once the server is connected
// and takes the body. Then InternetWriteFile sends the body in pieces of any
// size (staged and passed on 256 KiB at a time), and HttpEndRequest sends what
// is staged and returns once the reply's status and headers have arrived.
// Writing past the declared length fails with ERROR_INVALID_PARAMETER and
// nothing of that write is sent; HttpEndRequest before the declared length
// was written fails with ERROR_INTERNET_INCORRECT_HANDLE_STATE and abandons
// the request (the server sees the connection close). Streamed requests are
// not redirected.
struct INTERNET_BUFFERS {
  DWORD dwStructSize;
  INTERNET_BUFFERS* Next;  // must be null
  LPCWSTR lpcszHeader;
  DWORD dwHeadersLength;
  DWORD dwHeadersTotal;
  LPVOID lpvBuffer;
  DWORD dwBufferLength;
  DWORD dwBufferTotal;
  DWORD dwOffsetLow;
  DWORD dwOffsetHigh;
};
ZYVO_API BOOL HttpSendRequestEx(HINTERNET request, INTERNET_BUFFERS* buffersIn, INTERNET_BUFFERS* buffersOut,
                                DWORD flags, DWORD_PTR context);
ZYVO_API BOOL InternetWriteFile(HINTERNET request, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten);
ZYVO_API BOOL HttpEndRequest(HINTERNET request, INTERNET_BUFFERS* buffersOut, DWORD flags, DWORD_PTR context);

// Reads the reply's body: waits until bytesToRead bytes have arrived or the
// body has ended, and returns TRUE with *bytesRead the count; 0 bytes means the
// body is complete. A body that breaks off (the connection closes or resets
// before the end that Content-Length or the chunked coding announced) is not
// an end: the read that meets it fails (ERROR_INTERNET_CONNECTION_ABORTED or
// _RESET, after any bytes that arrived before it were returned by an earlier
// read), and so does every later read.
ZYVO_API BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead);

// Waits at most a quarter of a second for the reply's body: TRUE with
// *bytesAvailable the bytes that InternetReadFile hands over at once, without
// waiting (0: the body is complete); FALSE with ERROR_IO_PENDING when none
// came in that time (ask again), or with the error that InternetReadFile
// would give (a body that broke off, a cancelled wait). flags and context
// must be 0. A loop that must stay responsive while the server is silent
// asks this, then reads at most what it says (in one read or several) before
// it asks again.
ZYVO_API BOOL InternetQueryDataAvailable(HINTERNET request, LPDWORD bytesAvailable, DWORD flags, DWORD_PTR context);

// Cancelling every network wait of the process (a command line's Ctrl-C):
// after InternetCancelWaits(TRUE), each wait of a request (connecting,
// sending, waiting for the reply or for body bytes) ends within a quarter of
// a second and its call fails with ERROR_INTERNET_OPERATION_CANCELLED (a
// read cut short returns the bytes that had arrived, and the call after it
// fails), and so does every later call that would wait, until
// InternetCancelWaits(FALSE).
// It only sets a flag, so a signal handler may call it.
ZYVO_API void InternetCancelWaits(BOOL cancel);

// Reply queries of a request whose reply has arrived. infoLevel: STATUS_CODE
// or CONTENT_LENGTH, with HTTP_QUERY_FLAG_NUMBER for a DWORD in buffer (a
// value that does not fit 32 bits gives ERROR_HTTP_INVALID_QUERY_REQUEST), or
// without it for the text (characters with a null). *bufferLength is in bytes;
// on success the bytes written without the null, with ERROR_INSUFFICIENT_BUFFER
// the bytes needed with the null. A header the reply does not have (no
// Content-Length in a chunked reply) gives ERROR_HTTP_HEADER_NOT_FOUND. index
// must be null or point at 0.
inline constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
inline constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
ZYVO_API BOOL HttpQueryInfo(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);

// Options. Timeouts (DWORD milliseconds, length 4) on any handle; a timeout
// of 0 means the default. Proxy user name and password (strings; length in
// characters, 0 for null-terminated) on requests only; they take effect at
// the request's next send. Query: *bufferLength in bytes, as for HttpQueryInfo.
// The send timeout is kept and read back; sending is bounded by the receive
// timeout, which bounds any stall of the transfer.
inline constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
inline constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
inline constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;
ZYVO_API BOOL InternetSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
ZYVO_API BOOL InternetQueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength);

// Closes a handle and every handle made from it; a request in flight is
// abandoned (its connection closed).
ZYVO_API BOOL InternetCloseHandle(HINTERNET handle);

// The canonical form of an absolute URL: scheme and host in lower case, an
// empty http(s) path made "/", backslashes of the path made "/", "." and ".."
// path segments resolved, and spaces, control characters, non-ASCII (as
// UTF-8) and the characters " < > \ ^ ` { | } written as %XX; existing %XX
// escapes stay, a "%" without two hex digits becomes "%25". flags must be 0.
// *length: the buffer's size in characters; on success the length written
// without the null; when it does not fit, FALSE, ERROR_INSUFFICIENT_BUFFER and
// *length the size needed with the null. No scheme: ERROR_INTERNET_UNRECOGNIZED_SCHEME;
// an http(s) URL without a host or with a bad port: ERROR_INTERNET_INVALID_URL.
ZYVO_API BOOL InternetCanonicalizeUrl(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags);

// The parts of a URL "scheme://user:password@host:port/path?query#fragment".
// For each part, its length field says what is wanted: 0, not wanted; with a
// null pointer, the pointer is set into the caller's URL and the length to
// the part's length; with a buffer, the length is the buffer's size in
// characters, the part is copied with a null and the length set to the part's
// length, or, when it does not fit, the call fails with
// ERROR_INSUFFICIENT_BUFFER (the length then holds the size needed with the
// null). ExtraInfo is the query and fragment; when it is not wanted they stay
// on the path. nPort is the given port or the scheme's default; nScheme is
// HTTP, HTTPS or UNKNOWN (other schemes crack too). urlLength 0 means
// null-terminated; flags must be 0; dwStructSize must be sizeof(URL_COMPONENTS).
// No "scheme:": ERROR_INTERNET_UNRECOGNIZED_SCHEME; an http or https URL
// without a host, or a port that is not 1 to 65535: ERROR_INTERNET_INVALID_URL.
enum INTERNET_SCHEME : int {
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_HTTP = 1,
  INTERNET_SCHEME_HTTPS = 2,
};
struct URL_COMPONENTS {
  DWORD dwStructSize;
  LPWSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPWSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;
  LPWSTR lpszUserName;
  DWORD dwUserNameLength;
  LPWSTR lpszPassword;
  DWORD dwPasswordLength;
  LPWSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPWSTR lpszExtraInfo;
  DWORD dwExtraInfoLength;
};
ZYVO_API BOOL InternetCrackUrl(LPCWSTR url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);

// TRUE when the machine has a network: some interface is up and running with
// an address, the loopback interface included (a server on this machine is
// reachable without any other network). *flags (may be null) gets
// INTERNET_CONNECTION_LAN when connected, plus INTERNET_CONNECTION_PROXY when
// the environment names a proxy. reserved must be 0.
inline constexpr DWORD INTERNET_CONNECTION_LAN = 0x02;
inline constexpr DWORD INTERNET_CONNECTION_PROXY = 0x04;
ZYVO_API BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved);

// TRUE when a TCP connection to the URL's host and port (the scheme's default
// when none is given) can be made now, directly (not through a proxy), within
// the default connect timeout; the connection is closed at once. flags must be
// FLAG_ICC_FORCE_CONNECTION: a fresh connection is always made. Fails with
// ERROR_INTERNET_CANNOT_CONNECT, _NAME_NOT_RESOLVED, _TIMEOUT, or the URL's
// cracking errors.
inline constexpr DWORD FLAG_ICC_FORCE_CONNECTION = 0x00000001;
ZYVO_API BOOL InternetCheckConnection(LPCWSTR url, DWORD flags, DWORD reserved);
