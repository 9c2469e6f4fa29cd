// HTTPS: the emulator's certificate verifies against its authority named by
// SSL_CERT_FILE, and fails against anything else.
#include <gtest/gtest.h>

#include "internet_test_support.h"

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

}  // namespace
