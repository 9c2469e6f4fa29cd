// The portal emulator: the portal's web services on loopback, over HTTP and
// HTTPS, for the tests and the demo. Tests run it in-process; mivora-portal
// runs it as a program.
//
// What it serves, on both listeners unless a service says otherwise:
//   1. the services added with AddService (the portal's own web services);
//   2. for GET and HEAD, the static files below SiteFolder(): the file
//      SiteFolder()/a/b.bin is served at /a/b.bin, streamed from the file in
//      pieces, so a file of any size takes bounded memory; files are sent as
//      application/octet-stream, except .xml, .json, .html and .txt;
//   3. everything else: 404 with a short text body.
// Every answer can carry faults (response_faults.h): forced statuses, throttled,
// chunked or cut bodies, slow first bytes.
//
// The root folder holds what the emulator makes at start-up:
//   ca.pem                 a test certificate authority made for this start
//   server-cert.pem, server-key.pem
//                          the HTTPS listener's certificate, issued by that
//                          authority, valid for 127.0.0.1 and localhost
//   site/                  the static files
//   site/mivorauris.xml    the service address list, pointing at this emulator
//   site/speedtest/speedtest.bin
//                          the speed test resource (1 MiB)
//   site/ping.txt          what the ping address answers ("pong")
//
// The service address list names (P and Q are the HTTP and HTTPS ports):
//   Base          http://127.0.0.1:P/
//   Secure        https://127.0.0.1:Q/
//   Update        http://127.0.0.1:P/update/
//   PingTest      http://127.0.0.1:P/ping.txt
//   SpeedTest     http://127.0.0.1:P/speedtest/speedtest.bin
//   BingAdaptor   http://127.0.0.1:P/imagery
//   BasemapQuery  http://127.0.0.1:P/basemap/query
//
// Adding a portal service: a function of the service's own file, say
// `void AddTokenService(PortalEmulator&)`, calls AddService for each of its
// addresses; mivora-portal calls every such function at start-up, and a test
// calls the ones it needs. Handlers use cpp-httplib's Request and Response
// (include <httplib.h>; the portal_emulator target carries its build flags).
//
// Threads: every member function may be called from any thread. Handlers run
// on the listeners' connection threads (one per connection, so that slow
// clients hold up nobody else), several at once, so they must be
// thread-safe; an exception thrown by a handler becomes a 500 answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "portal/recorded_request.h"
#include "portal/response_faults.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace zyvo::portal {

struct PortalOptions {
  // Where the emulator keeps its state. Empty: a fresh folder in TMPDIR (else
  // /tmp), removed when the emulator stops. A given folder is made if needed
  // and left in place.
  std::filesystem::path root;
  int httpPort = 0;   // 0: a free port
  int httpsPort = 0;  // 0: a free port
  // When given, each request received is also appended to this file as a
  // line "METHOD TARGET" (the target as sent), before it is answered, for
  // tests of programs that run the emulator as a process of its own.
  std::filesystem::path requestLogFile;
};

// Which listeners a service answers on.
enum class Listeners { Both, HttpOnly, HttpsOnly };

// Answers one request: sets res.status, headers and body (res.set_content, or
// a content provider for long bodies). The request's body has been read whole
// into req.body as sent, multipart/form-data too (req.files stays empty);
// req.matches holds the groups of the service's path pattern.
using ServiceHandler = std::function<void(const httplib::Request& req, httplib::Response& res)>;

// The body of a request to a streaming service, read as it arrives.
class BodyStream {
 public:
  // Hands the body to receive piece by piece, the bytes as sent. True when the
  // whole body arrived and receive always answered true; false when the
  // connection broke off (the client gave up, or the emulator stops) or
  // receive answered false, after which it gets no more pieces. Only the first
  // call reads; later ones hand out nothing.
  virtual bool Read(const std::function<bool(std::string_view piece)>& receive) = 0;

 protected:
  ~BodyStream() = default;
};

// Answers one request whose body it reads itself (req.body stays empty), so
// that a body of any size takes bounded memory. What the handler leaves
// unread is read and dropped after it returns.
using StreamingHandler =
    std::function<void(const httplib::Request& req, BodyStream& body, httplib::Response& res)>;

class PortalEmulator {
 public:
  explicit PortalEmulator(PortalOptions options = {});
  ~PortalEmulator();  // Stop()
  PortalEmulator(const PortalEmulator&) = delete;
  PortalEmulator& operator=(const PortalEmulator&) = delete;

  // Makes the root folder's contents, binds both listeners on 127.0.0.1 and
  // starts serving; connections are accepted as soon as it returns true. On
  // failure (a folder that cannot be written, a port in use, a certificate
  // that cannot be made) it returns false with the reason in `error`, and
  // nothing listens. Call it once.
  bool Start(std::string& error);

  // Stops both listeners: fault waits end at once, requests in flight are cut
  // off, and the function returns when no handler runs any more. Removes a
  // root folder of the emulator's own making. Calling it again does nothing.
  void Stop();

  // Addresses, valid after a successful Start.
  std::string HttpUrl() const;   // "http://127.0.0.1:P", without a trailing "/"
  std::string HttpsUrl() const;  // "https://127.0.0.1:Q", without a trailing "/"
  int HttpPort() const;
  int HttpsPort() const;

  // Files, valid after a successful Start.
  const std::filesystem::path& Root() const;
  // The PEM file of the test certificate authority: a client that trusts it
  // (CURLOPT_CAINFO, SSL_CERT_FILE) verifies the HTTPS listener.
  std::filesystem::path CaFile() const;
  // Files put here (at any time) are served at once.
  std::filesystem::path SiteFolder() const;
  std::filesystem::path ServiceListFile() const;
  std::string ServiceListUrl() const;  // HttpUrl() + "/mivorauris.xml"

  // Answers `method` requests whose percent-decoded path matches `pathPattern`
  // whole (an ECMAScript regular expression) with `handler`; a "GET" service
  // answers HEAD too. A service added later wins over an earlier one for the
  // same request, and every service wins over the static files. May be called
  // while serving.
  void AddService(const std::string& method, const std::string& pathPattern, ServiceHandler handler,
                  Listeners where = Listeners::Both);
  // The same for a service that reads its body as it streams in. Its request
  // is recorded once the body has been read (Requests()).
  void AddStreamingService(const std::string& method, const std::string& pathPattern, StreamingHandler handler,
                           Listeners where = Listeners::Both);

  // Streaming services read their bodies at most this fast (bytes per second;
  // 0, the default: as fast as they arrive), so that a client's upload runs
  // long enough to be watched or cancelled. Applies to bodies read from then on.
  void SetUploadRate(std::uint64_t bytesPerSecond);

  // Server-side faults for every request whose percent-decoded path starts
  // with `pathPrefix` ("/" for all), for the next `times` such requests or,
  // with kEveryRequest, until cleared; the first `skipFirst` of them (the
  // empty probe before a client's real post, say) are answered normally. The
  // longest matching prefix applies; setting a prefix again replaces its
  // rule. Requests with fault_ query parameters ignore these rules
  // (response_faults.h).
  static constexpr std::size_t kEveryRequest = 0;
  void SetFaults(const std::string& pathPrefix, const ResponseFaults& faults, std::size_t times = kEveryRequest,
                 std::size_t skipFirst = 0);
  void ClearFaults();

  // Every request received so far, in the order their headers (and bodies)
  // arrived; a request is recorded before any byte of its answer is sent. The
  // record of a streaming service's request keeps its first kKeptBodyBytes.
  // Requests that never reach the emulator's routing are not among them: a
  // method other than GET, HEAD, POST, PUT, PATCH, DELETE and OPTIONS, or a
  // request line or header that cpp-httplib refuses (it answers those itself).
  std::vector<RecordedRequest> Requests() const;
  void ClearRequests();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zyvo::portal
