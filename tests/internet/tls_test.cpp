// HTTPS: the emulator's certificate verifies against its authority named by
// SSL_CERT_FILE, and fails against anything else; a certificate of a trusted
// authority that names another host fails on its name.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "internet_test_support.h"
#include "openssl_authority.h"

namespace {

using namespace zyvo::testing;

class Tls : public PortalTest {
 protected:
  InternetHandle session_ = OpenSession();
};

TEST_F(Tls, TrustedAuthorityGivesTheFile) {
  const std::string content = RandomBytes(2 * 1024 * 1024 + 1);
  PutSiteFile("secure.bin", content);
  InternetHandle request(
      InternetOpenUrl(session_.get(), HttpsUrl("/secure.bin").c_str(), nullptr, 0, kDownloadFlags, 0));
  ASSERT_TRUE(request) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 200);
  const BodyRead read = ReadBody(request.get(), 4000);
  EXPECT_TRUE(read.ended) << read.error;
  EXPECT_TRUE(read.body == content);
  ASSERT_EQ(portal_.Requests().size(), 1u);
  EXPECT_EQ(portal_.Requests().front().listener, zyvo::portal::Listener::Https);
}

TEST_F(Tls, SecureFlagOpensAnHttpsRequestOnAConnection) {
  PutSiteFile("form.txt", "secure reply");
  InternetHandle connection(InternetConnect(session_.get(), u"localhost", portal_.HttpsPort(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0));
  ASSERT_TRUE(connection) << GetLastError();
  InternetHandle request(HttpOpenRequest(connection.get(), u"GET", u"/form.txt", nullptr, nullptr, nullptr,
                                         kPostFlags | INTERNET_FLAG_SECURE, 0));
  ASSERT_TRUE(request) << GetLastError();
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(ReadBody(request.get()).body, "secure reply");
}

TEST_F(Tls, UntrustedCertificateFailsBeforeAnyRequest) {
  PutSiteFile("secure.bin", "secret");
  struct Case {
    const char* name;
    std::optional<std::string> authorities;  // SSL_CERT_FILE; none: the system's store
  };
  const Case cases[] = {
      {"system store", std::nullopt},
      {"another authority file", "/etc/ssl/certs/ca-certificates.crt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.authorities ? env_.Set("SSL_CERT_FILE", *c.authorities) : env_.Unset("SSL_CERT_FILE");
    InternetHandle request(
        InternetOpenUrl(session_.get(), HttpsUrl("/secure.bin").c_str(), nullptr, 0, kDownloadFlags, 0));
    EXPECT_FALSE(request);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_CA);
    EXPECT_TRUE(portal_.Requests().empty());
  }
}

// An HTTPS server on 127.0.0.1 with the given certificate, answering every
// GET with "hello" and counting what it answered.
class CertificateServer {
 public:
  explicit CertificateServer(const OpensslAuthority::Issued& issued)
      : server_(issued.certificate.c_str(), issued.key.c_str()) {
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      ++answered_;
      res.set_content("hello", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int waited = 0; !server_.is_running() && waited < 10000; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~CertificateServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return port_ > 0 && server_.is_valid(); }
  std::u16string Url() const { return U16("https://127.0.0.1:" + std::to_string(port_) + "/file"); }
  int answered() const { return answered_; }

 private:
  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
  std::atomic<int> answered_{0};
};

// The handshake completes (the connection is made, the chain verifies), and
// then the name decides: a certificate for another host is the certificate's
// failure, no request is sent, and the same session goes on to a server whose
// certificate names the address.
TEST_F(Tls, CertificateOfATrustedAuthorityForAnotherHostFailsOnItsName) {
  OpensslAuthority authority(std::filesystem::path(profile_.Path("authority")));
  ASSERT_TRUE(authority.ok()) << authority.error();
  env_.Set("SSL_CERT_FILE", authority.CertificateFile().string());
  struct Case {
    const char* name;  // also the certificate's subject
    std::string subjectAltName;
    DWORD error;  // 0: the file is read
  };
  const Case cases[] = {
      {"wrong.example", "DNS:wrong.example", ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"another-address", "IP:127.0.0.2", ERROR_INTERNET_SEC_CERT_CN_INVALID},
      {"the-address-asked-for", "IP:127.0.0.1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OpensslAuthority::Issued issued = authority.Issue(c.name, c.subjectAltName);
    ASSERT_FALSE(issued.certificate.empty()) << authority.error();
    const CertificateServer server(issued);
    ASSERT_TRUE(server.ok());
    SetLastError(0);
    InternetHandle request(InternetOpenUrl(session_.get(), server.Url().c_str(), nullptr, 0, kDownloadFlags, 0));
    if (c.error != 0) {
      EXPECT_FALSE(request);
      EXPECT_EQ(GetLastError(), c.error) << "not a connection failure (" << ERROR_INTERNET_CANNOT_CONNECT << ")";
      EXPECT_EQ(server.answered(), 0);
    } else {
      ASSERT_TRUE(request) << GetLastError();
      EXPECT_EQ(ReadBody(request.get()).body, "hello");
      EXPECT_EQ(server.answered(), 1);
    }
  }
}

}  // namespace
