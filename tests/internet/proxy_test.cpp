// Proxies of the environment, and proxy credentials: set on a request and
// sent again, offered to that request's proxy only, remembered by the session.
#include <gtest/gtest.h>

#include "internet_test_support.h"
#include "recording_server.h"
#include "tinyproxy_process.h"

namespace {

using namespace zyvo::testing;

// Points http_proxy or https_proxy at a local server and checks which requests carry credentials.
// The usual path is an open that ends in 407, SetCredentials on that same request, then
// HttpSendRequest to send it again. RecordingServer keeps the request heads in order of arrival,
// so an index into Heads() tells which step sent what. The RealProxy test repeats the path through
// tinyproxy, both for plain http and for an https tunnel.
const std::string kAuthorization = "Proxy-Authorization: Basic YWxpY2U6c2VjcmV0";  // alice:secret

bool Authorized(const std::string& head) { return head.find(kAuthorization) != std::string::npos; }
// Looks for the header with whatever value, so a false result also rules out wrong credentials,
// which Authorized would miss.
bool OffersCredentials(const std::string& head) { return head.find("Proxy-Authorization") != std::string::npos; }

// A failed ASSERT leaves only this helper, and the calling test runs on. The length 0 lets the
// terminator end each text, and the casts are there because the option call takes a pointer to
// non-const data.
void SetCredentials(HINTERNET request, const char16_t* user = u"alice", const char16_t* password = u"secret") {
  ASSERT_TRUE(InternetSetOption(request, INTERNET_OPTION_PROXY_USERNAME, const_cast<char16_t*>(user), 0));
  ASSERT_TRUE(InternetSetOption(request, INTERNET_OPTION_PROXY_PASSWORD, const_cast<char16_t*>(password), 0));
}

class Proxy : public PortalTest {
 protected:
  InternetHandle Open(HINTERNET session, const std::u16string& url, DWORD flags = kDownloadFlags) {
    return InternetHandle(InternetOpenUrl(session, url.c_str(), nullptr, 0, flags, 0));
  }
  // Made anew for each test, so credentials that one test's session remembers cannot reach another
  // test. It is opened before the test body sets the proxy variables, so the proxy has to be
  // looked up later than InternetOpen.
  InternetHandle session_ = OpenSession();
};

TEST_F(Proxy, CredentialsSetOnTheRequestAreSentWithTheResendAndRemembered) {
  // Runs on the proxy's own thread, once per connection, and decides from the head alone: 407
  // until the right header comes, then a body of 7 bytes.
  RecordingServer proxy([](const std::string& head) {
    return Authorized(head) ? "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nthrough"
                            : RecordingServer::Answer407();
  });
  env_.Set("http_proxy", proxy.Url());

  // The name ends in .invalid, which is reserved and never resolves, so a reply can only have come
  // through the proxy.
  InternetHandle request = Open(session_.get(), u"http://portal.invalid/file.bin");
  ASSERT_TRUE(request) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 407);
  SetCredentials(request.get());
  // Sends the same handle again after its 407; the request is not opened anew.
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 200);
  EXPECT_EQ(ReadBody(request.get()).body, "through");

  InternetHandle later = Open(session_.get(), u"http://portal.invalid/other.bin");
  ASSERT_TRUE(later) << GetLastError();
  EXPECT_EQ(StatusOf(later.get()), 200) << "the session remembers what the proxy accepted";
  InternetHandle otherSession = OpenSession();
  InternetHandle fresh = Open(otherSession.get(), u"http://portal.invalid/file.bin");
  ASSERT_TRUE(fresh) << GetLastError();
  EXPECT_EQ(StatusOf(fresh.get()), 407) << "another session knows nothing";

  // Heads in order: the first open, the resend with credentials, the later open in the same
  // session, and the open in the other session. Only the middle two may carry the header.
  const auto heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 4u);
  // The full URL in the request line is the form used towards a proxy; a server asked directly
  // would get only the path.
  EXPECT_TRUE(heads[0].starts_with("GET http://portal.invalid/file.bin HTTP/1.1\r\n")) << heads[0];
  EXPECT_FALSE(OffersCredentials(heads[0]));
  EXPECT_TRUE(Authorized(heads[1])) << heads[1];
  EXPECT_TRUE(Authorized(heads[2])) << heads[2];
  EXPECT_FALSE(OffersCredentials(heads[3]));
  EXPECT_TRUE(portal_.Requests().empty());
}

// This proxy refuses everything, so the session has no accepted credentials to remember. The heads
// are the open, the resend with the wrong password, and a later open that must come without the
// header.
TEST_F(Proxy, RefusedCredentialsAreNotRemembered) {
  RecordingServer proxy([](const std::string&) { return RecordingServer::Answer407(); });
  env_.Set("http_proxy", proxy.Url());
  InternetHandle request = Open(session_.get(), u"http://portal.invalid/file.bin");
  ASSERT_TRUE(request) << GetLastError();
  SetCredentials(request.get(), u"alice", u"wrong");
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 407);
  InternetHandle later = Open(session_.get(), u"http://portal.invalid/file.bin");
  ASSERT_TRUE(later);
  const auto heads = proxy.Heads();
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_TRUE(OffersCredentials(heads[1]));
  EXPECT_FALSE(OffersCredentials(heads[2]));
}

TEST_F(Proxy, CredentialsAreNeverOfferedToAnotherProxy) {
  // Declared before httpProxy because its script holds a reference to it: the server's destructor
  // joins its thread before this string goes away.
  const std::string target = portal_.HttpsUrl() + "/secure.bin";
  RecordingServer httpProxy([&target](const std::string& head) {
    return Authorized(head) ? "HTTP/1.1 302 Found\r\nLocation: " + target +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                            : RecordingServer::Answer407();
  });
  RecordingServer httpsProxy([](const std::string&) { return RecordingServer::Answer407(); });
  env_.Set("http_proxy", httpProxy.Url());
  env_.Set("https_proxy", httpsProxy.Url());

  // The flag lets the redirect from http to https be followed; without it the open would stop
  // there and never reach the second proxy.
  InternetHandle request =
      Open(session_.get(), u"http://portal.invalid/start", kDownloadFlags | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
  ASSERT_TRUE(request) << GetLastError();
  SetCredentials(request.get());
  // One send meets both proxies: httpProxy accepts the credentials and answers 302 to the https
  // target, then httpsProxy gets a CONNECT without them, and its 407 becomes the reply.
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 407) << "the https proxy refused the tunnel";

  ASSERT_EQ(httpProxy.Heads().size(), 2u);
  EXPECT_TRUE(Authorized(httpProxy.Heads()[1]));
  ASSERT_EQ(httpsProxy.Heads().size(), 1u);
  const std::string tunnel = httpsProxy.Heads()[0];
  EXPECT_TRUE(tunnel.starts_with("CONNECT 127.0.0.1:" + std::to_string(portal_.HttpsPort()))) << tunnel;
  EXPECT_FALSE(OffersCredentials(tunnel)) << tunnel;

  // The same credentials on a request whose own proxy it is do reach it.
  InternetHandle direct = Open(session_.get(), U16(target));
  ASSERT_TRUE(direct) << GetLastError();
  EXPECT_EQ(StatusOf(direct.get()), 407);
  SetCredentials(direct.get());
  ASSERT_TRUE(HttpSendRequest(direct.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  // One tunnel attempt from the redirect plus the open and the resend of the direct request make
  // three. The script still answers 407, so only the header in the last head matters.
  ASSERT_EQ(httpsProxy.Heads().size(), 3u);
  EXPECT_TRUE(Authorized(httpsProxy.Heads()[2])) << httpsProxy.Heads()[2];
}

TEST_F(Proxy, NoProxyListAndDirectSessionsBypassTheProxy) {
  PutSiteFile("here.txt", "direct");
  RecordingServer proxy([](const std::string&) { return RecordingServer::Answer407(); });
  env_.Set("http_proxy", proxy.Url());
  struct Case {
    const char* noProxy;
    bool direct;
  };
  const Case cases[] = {
      {"", false},
      {"127.0.0.1", true},
      {"example.test, 127.0.0.1 ", true},
      {"*", true},
      {"127.0.0.10,.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noProxy);
    // The list changes between opens in one session, so each open has to look at the environment
    // afresh.
    env_.Set("no_proxy", c.noProxy);
    InternetHandle request = Open(session_.get(), HttpUrl("/here.txt"));
    ASSERT_TRUE(request) << GetLastError();
    EXPECT_EQ(StatusOf(request.get()), c.direct ? 200 : 407);
  }
  // With the list gone and http_proxy still set, only the session's direct type can explain a
  // reply from the portal.
  env_.Unset("no_proxy");
  InternetHandle direct(InternetOpen(u"direct", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  InternetHandle request = Open(direct.get(), HttpUrl("/here.txt"));
  ASSERT_TRUE(request) << GetLastError();
  EXPECT_EQ(ReadBody(request.get()).body, "direct");
}

// A real proxy: tinyproxy asking for Basic credentials, in front of the emulator.
class RealProxy : public Proxy {
 protected:
  void SetUp() override {
    Proxy::SetUp();
    // Skipping in SetUp keeps the test body from running, so the variables are set only for a
    // proxy that takes connections.
    if (!tinyproxy_.Started()) GTEST_SKIP() << "tinyproxy is not installed or did not start: not checked";
    env_.Set("http_proxy", tinyproxy_.Url());
    env_.Set("https_proxy", tinyproxy_.Url());
  }
  // Starts with the fixture, before SetUp runs, and writes its configuration into the profile
  // folder, which the base class has already made.
  TinyproxyProcess tinyproxy_{profile_.root(), "alice", "secret"};
};

TEST_F(RealProxy, ResendWithCredentialsOverHttpAndThroughATunnel) {
  const std::string content = RandomBytes(512 * 1024);
  PutSiteFile("proxied.bin", content);
  for (const std::u16string& url : {HttpUrl("/proxied.bin"), HttpsUrl("/proxied.bin")}) {
    SCOPED_TRACE(zyvo::Utf16ToUtf8(url));
    portal_.ClearRequests();
    // A new session for each URL: both go through the same proxy, and credentials remembered from
    // the http round could spare the https round its expected 407.
    InternetHandle session = OpenSession();
    InternetHandle request = Open(session.get(), url);
    ASSERT_TRUE(request) << GetLastError();
    EXPECT_EQ(StatusOf(request.get()), 407);
    // The proxy itself turned the open away, so the portal has seen nothing; after the resend it
    // must have seen exactly one request.
    EXPECT_TRUE(portal_.Requests().empty());
    SetCredentials(request.get());
    ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
    EXPECT_EQ(StatusOf(request.get()), 200);
    const BodyRead read = ReadBody(request.get(), 1023);
    EXPECT_TRUE(read.ended) << read.error;
    EXPECT_TRUE(read.body == content);
    EXPECT_EQ(portal_.Requests().size(), 1u);
  }
}

}  // namespace
