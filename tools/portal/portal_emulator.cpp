#include "portal/portal_emulator.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "portal/answer.h"
#include "portal/connection_threads.h"
#include "portal/file_output.h"
#include "portal/raw_bodies.h"
#include "portal/service_list.h"
#include "portal/test_certificates.h"

namespace zyvo::portal {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLoopback = "127.0.0.1";
// A client that reads its body in bounded pulls may leave the socket full for
// a while; the server's writes wait this long before giving up.
constexpr time_t kSocketTimeoutSeconds = 30;
constexpr auto kListenWait = std::chrono::seconds(10);
constexpr std::size_t kSpeedTestBytes = 1 << 20;
// Every path, new lines included: the emulator routes requests itself.
constexpr const char* kAnyPath = R"([\s\S]*)";

// cpp-httplib's default socket options set SO_REUSEPORT, which lets a second
// server share a port that is in use; the emulator wants such a port refused.
void ExclusivePortOptions(socket_t sock) {
  // This still lets a restarted emulator take a port whose old connections linger in TIME_WAIT,
  // while on Linux a port with a listening socket stays refused.
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Bytes that do not repeat in any short period, so that a transfer that
// drops, repeats or reorders a piece does not go unnoticed.
std::string SpeedTestContent() {
  std::string bytes(kSpeedTestBytes, '\0');
  std::uint32_t state = 0x9e3779b9u;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat quickly: the lowest
    // one just alternates.
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

struct Listening {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = -1;
};

}  // namespace

// The handlers hold a pointer to this, so it must outlive both accept loops; Stop, which the
// destructor calls, joins them first.
struct PortalEmulator::State {
  PortalOptions options;
  fs::path root;
  // True only for a folder that mkdtemp made here. Stop deletes the root on this flag, so a
  // caller's folder stays.
  bool ownRoot = false;
  CertificateFiles certificates;
  AnswerParts parts;
  Listening http;
  Listening https;
  std::mutex lifecycle;
  bool started = false;
  bool stopped = false;

  bool MakeRoot(std::string& error);
  bool MakeListeners(std::string& error);
  void Route(httplib::Server& server, Listener listener);
  bool Bind(Listening& listening, int port, const char* name, std::string& error);
  bool Serve(Listening& listening, std::string& error);
  void StopListeners();
};

bool PortalEmulator::State::MakeRoot(std::string& error) {
  std::error_code ec;
  if (options.root.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mivora-portal-XXXXXX";
    // mkdtemp replaces the six X in place, so the pattern must be writable and is the folder's
    // name afterwards.
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a folder like " + pattern;
      return false;
    }
    root = pattern;
    ownRoot = true;
  } else {
    root = fs::absolute(options.root, ec);
    if (!ec) fs::create_directories(root, ec);
    if (ec) {
      error = "cannot make the root folder " + options.root.string() + ": " + ec.message();
      return false;
    }
  }
  parts.site = root / "site";
  fs::create_directories(parts.site / fs::path(kSpeedTestPath).parent_path(), ec);
  if (ec) {
    error = "cannot make the site folder in " + root.string() + ": " + ec.message();
    return false;
  }
  // MakeListeners loads the certificates made here, so this has to succeed before it runs.
  return WriteWholeFile(parts.site / kSpeedTestPath, SpeedTestContent(), error) &&
         WriteWholeFile(parts.site / kPingPath, "pong", error) && MakeTestCertificates(root, certificates, error);
}

void PortalEmulator::State::Route(httplib::Server& server, Listener listener) {
  const auto answer = [this, listener](const httplib::Request& req, httplib::Response& res) {
    RestoreMultipartType(req);
    Answer(parts, listener, req, nullptr, res);
  };
  // POST bodies are left to the answer to read: a streaming service reads its
  // own as it arrives.
  const auto answerPost = [this, listener](const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& reader) {
    RestoreMultipartType(req);
    Answer(parts, listener, req, &reader, res);
  };
  // cpp-httplib calls this before it picks a handler and reads a body; the lambdas above call
  // RestoreMultipartType before Answer sees the request.
  server.set_pre_routing_handler(HideMultipartType);
  // Get receives HEAD requests too. Post is registered twice because cpp-httplib keeps handlers
  // that take a ContentReader apart from plain ones; the plain one finds the body already read and
  // passes no reader on.
  server.Get(kAnyPath, answer)
      .Post(kAnyPath, answerPost)
      .Post(kAnyPath, answer)
      .Put(kAnyPath, answer)
      .Patch(kAnyPath, answer)
      .Delete(kAnyPath, answer)
      .Options(kAnyPath, answer);
  server.set_address_family(AF_INET);
  server.set_socket_options(ExclusivePortOptions);
  server.set_tcp_nodelay(true);
  server.set_read_timeout(kSocketTimeoutSeconds);
  server.set_write_timeout(kSocketTimeoutSeconds);
  server.new_task_queue = [] { return new ConnectionThreads(); };
}

bool PortalEmulator::State::MakeListeners(std::string& error) {
  http.server = std::make_unique<httplib::Server>();
  auto secure = std::make_unique<httplib::SSLServer>(certificates.serverCertificate.c_str(),
                                                      certificates.serverKey.c_str());
  // SSLServer reports an unusable certificate or key only through is_valid. On failure
  // https.server stays null, which StopListeners allows for.
  if (!secure->is_valid()) {
    error = "cannot load the server certificate " + certificates.serverCertificate.string();
    return false;
  }
  https.server = std::move(secure);
  Route(*http.server, Listener::Http);
  Route(*https.server, Listener::Https);
  return true;
}

// Port 0 takes any free port; another number is taken as it is or not at all. Asked for 8080,
// listening.port becomes 8080, or -1 if that is in use. A number such as 70000 returns early and
// leaves the initial -1, which Start reads as not bound.
bool PortalEmulator::State::Bind(Listening& listening, int port, const char* name, std::string& error) {
  if (port < 0 || port > 65535) {
    error = std::string("bad ") + name + " port " + std::to_string(port);
    return false;
  }
  listening.port = port == 0 ? listening.server->bind_to_any_port(kLoopback)
                             : (listening.server->bind_to_port(kLoopback, port) ? port : -1);
  if (listening.port < 0) {
    error = std::string("cannot listen for ") + name + " on " + kLoopback + ":" + std::to_string(port);
    return false;
  }
  return true;
}

// Runs the accept loop of a bound listener and waits until it runs: before
// that, cpp-httplib's stop() would not end it.
bool PortalEmulator::State::Serve(Listening& listening, std::string& error) {
  httplib::Server* server = listening.server.get();
  // The thread holds a plain pointer, so the server must not be destroyed before StopListeners has
  // joined the thread.
  listening.thread = std::thread([server] { server->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + kListenWait;
  while (!server->is_running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      error = "a listener did not start";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PortalEmulator::State::StopListeners() {
  // Raised first so that answers waiting on a fault can end; the joins below would otherwise wait
  // for them.
  parts.stop.Raise();
  // Both are told to stop before either is joined, so they wind down together. A Start that failed
  // early leaves null servers and threads that never ran.
  for (Listening* listening : {&http, &https}) {
    if (listening->server) listening->server->stop();
  }
  for (Listening* listening : {&http, &https}) {
    if (listening->thread.joinable()) listening->thread.join();
  }
}

PortalEmulator::PortalEmulator(PortalOptions options) : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}

PortalEmulator::~PortalEmulator() { Stop(); }

bool PortalEmulator::Start(std::string& error) {
  State& s = *state_;
  {
    std::lock_guard lock(s.lifecycle);
    if (s.started || s.stopped) {
      error = "the emulator can be started only once";
      return false;
    }
    s.started = true;
    if (!s.options.requestLogFile.empty()) s.parts.log.AlsoWriteTo(s.options.requestLogFile);
    bool ok = s.MakeRoot(error) && s.MakeListeners(error);
    const bool bound = ok && s.Bind(s.http, s.options.httpPort, "HTTP", error) &&
                       s.Bind(s.https, s.options.httpsPort, "HTTPS", error);
    // A bound listener is served even when the other failed, since only a
    // running one can be stopped (and its socket closed).
    for (Listening* listening : {&s.http, &s.https}) {
      // Serve stands first in the expression so that it runs even when ok is already false.
      if (listening->port >= 0) ok = s.Serve(*listening, error) && ok;
    }
    // With HTTP bound and the HTTPS port taken, HTTP is served and ok stays true, but bound is
    // false: the list is not written and Stop closes the HTTP socket.
    ok = ok && bound &&
         WriteWholeFile(ServiceListFile(), ServiceListXml(AddressesFor(s.http.port, s.https.port)), error);
    if (ok) return true;
  }
  // Called after the block has released the lock, as Stop takes the same non-recursive mutex.
  Stop();
  return false;
}

void PortalEmulator::Stop() {
  State& s = *state_;
  std::lock_guard lock(s.lifecycle);
  if (s.stopped) return;
  s.stopped = true;
  s.StopListeners();
  // Deleted after the listeners have ended, so that no answer still reads the files.
  if (s.ownRoot) {
    std::error_code ec;
    fs::remove_all(s.root, ec);
  }
}

std::string PortalEmulator::HttpUrl() const { return "http://127.0.0.1:" + std::to_string(state_->http.port); }
std::string PortalEmulator::HttpsUrl() const { return "https://127.0.0.1:" + std::to_string(state_->https.port); }
int PortalEmulator::HttpPort() const { return state_->http.port; }
int PortalEmulator::HttpsPort() const { return state_->https.port; }

const fs::path& PortalEmulator::Root() const { return state_->root; }
fs::path PortalEmulator::CaFile() const { return state_->certificates.authority; }
fs::path PortalEmulator::SiteFolder() const { return state_->parts.site; }
fs::path PortalEmulator::ServiceListFile() const { return state_->parts.site / kServiceListName; }
std::string PortalEmulator::ServiceListUrl() const { return HttpUrl() + "/" + kServiceListName; }

void PortalEmulator::AddService(const std::string& method, const std::string& pathPattern, ServiceHandler handler,
                                Listeners where) {
  // The second handler stays empty here and the first one in AddStreamingService, which tells the
  // two kinds of service apart.
  state_->parts.services.Add(method, pathPattern, ServiceHandlers{std::move(handler), nullptr}, where);
}

void PortalEmulator::AddStreamingService(const std::string& method, const std::string& pathPattern,
                                         StreamingHandler handler, Listeners where) {
  state_->parts.services.Add(method, pathPattern, ServiceHandlers{nullptr, std::move(handler)}, where);
}

void PortalEmulator::SetUploadRate(std::uint64_t bytesPerSecond) { state_->parts.uploadRate = bytesPerSecond; }

void PortalEmulator::SetFaults(const std::string& pathPrefix, const ResponseFaults& faults, std::size_t times,
                               std::size_t skipFirst) {
  state_->parts.faultRules.Set(pathPrefix, faults, times, skipFirst);
}

void PortalEmulator::ClearFaults() { state_->parts.faultRules.Clear(); }

std::vector<RecordedRequest> PortalEmulator::Requests() const { return state_->parts.log.All(); }
void PortalEmulator::ClearRequests() { state_->parts.log.Clear(); }

}  // namespace zyvo::portal
