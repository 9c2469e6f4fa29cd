// The proxy test and the URL test, through the ConnectionTest class.
#include "MivoraFileHelper.h"
#include "conntest/connection_test.h"
#include "http_fixture.h"

namespace mivora::net::testing {
namespace {

// Each test calls the tester through its COM interface against the emulator and against port 1 on
// loopback, where no server answers. SetUp starts the emulator through the base class first, then
// creates the tester. An S_OK return means that the test ran, while its verdict comes back through
// the out parameter.
class ConnectionProbeTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    ASSERT_EQ(conntest::CConnectionTest::CreateInstance(nullptr, IID_IConnectionTest,
                                                        tester.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }
  zyvo::ComPtr<IConnectionTest> tester;
};

TEST_F(ConnectionProbeTest, ProxyTestReportsWhatTheProbeSaw) {
  const std::string url = Serve("probe.txt", 10);
  struct Case {
    std::string url;
    LONG result;
  };
  const Case cases[] = {
      {"  " + url + "\t", 1},                // trimmed, answered with 200
      {url + "?fault_status=500", 0},        // neither 200 nor 407
      {"http://127.0.0.1:1/", 0},            // no answer at all
      {url + "?fault_status=407", 3},        // a proxy that asks: no credentials can be had
  };
  for (const Case& c : cases) {
    // Starts at -1, which no case expects, so a call that left the result unwritten would fail the
    // comparison.
    LONG result = -1;
    EXPECT_EQ(tester->ProxyTest(zyvo::Bstr(c.url).Get(), &result), S_OK);
    EXPECT_EQ(result, c.result) << c.url;
  }
  // Request 0 belongs to the first case, the trimmed URL.
  EXPECT_EQ(portal.Requests()[0].Header("User-Agent"), "Mivora Proxy Test");
  EXPECT_EQ(tester->ProxyTest(nullptr, nullptr), E_POINTER);
}

TEST_F(ConnectionProbeTest, UrlTestAnswersTrueOnlyForAReachableServer) {
  VARIANT_BOOL connected = VARIANT_FALSE;
  EXPECT_EQ(tester->TestConnectionToURL(zyvo::Bstr(portal.HttpUrl() + "/").Get(), &connected), S_OK);
  EXPECT_EQ(connected, VARIANT_TRUE);
  // connected still holds VARIANT_TRUE here, so the call must write VARIANT_FALSE itself to pass.
  EXPECT_EQ(tester->TestConnectionToURL(zyvo::Bstr("http://127.0.0.1:1/").Get(), &connected), S_OK);
  EXPECT_EQ(connected, VARIANT_FALSE);
  EXPECT_EQ(tester->TestConnectionToURL(nullptr, nullptr), E_POINTER);
}

}  // namespace
}  // namespace mivora::net::testing
