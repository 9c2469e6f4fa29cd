// Text that would break out of its header line makes the call fail before
// anything is sent.
#include <gtest/gtest.h>

#include "internet_test_support.h"

namespace {

using namespace zyvo::testing;
using namespace std::literals;

// Feeds line breaks, a NUL and malformed lines into each place where a caller's text becomes part
// of a request: the agent, the header block of an open, the path and referrer of a request, and
// the three ways to add headers to it. The refusals must come from the call itself, so the
// portal's request record has to stay empty. One request is kept through all its refused additions
// and then sent, to show that none of them stuck.
class HeaderInjection : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // Written after the base SetUp, which starts the portal whose site folder receives the file.
    PutSiteFile("page.txt", "page");
  }
  InternetHandle session_ = OpenSession();
};

TEST_F(HeaderInjection, AgentWithALineBreakRefusesTheSession) {
  // The three forms are a full line break, a lone line feed and a lone carriage return with
  // nothing after it.
  for (const char16_t* agent : {u"agent\r\nX-Injected: 1", u"agent\nX-Injected: 1", u"agent\r"}) {
    EXPECT_EQ(InternetOpen(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(HeaderInjection, BrokenHeaderBlocksRefuseTheOpen) {
  struct Case {
    const char* name;
    std::u16string block;
  };
  // The NUL case is built from a string view literal, which knows its length. Built from a plain
  // pointer, the string would stop at the NUL and lose the part under test.
  const Case cases[] = {
      {"bare line feed", u"Referer: http://a/\nX-Injected: 1\r\n"},
      {"bare carriage return", u"Referer: http://a/\rX-Injected: 1"},
      {"NUL inside", std::u16string(u"Referer: http://a/\0X-Injected: 1"sv)},
      {"empty line between lines", u"Referer: http://a/\r\n\r\nX-Injected: 1"},
      {"line without a name", u": value"},
      {"line without a colon", u"Referer http://a/"},
      {"name with a space", u"Bad Name: value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The block goes in with its exact size and not -1, so the text behind the NUL reaches the
    // call too.
    InternetHandle request(InternetOpenUrl(session_.get(), HttpUrl("/page.txt").c_str(), c.block.data(),
                                           static_cast<DWORD>(c.block.size()), kDownloadFlags, 0));
    EXPECT_FALSE(request);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(portal_.Requests().empty());
}

TEST_F(HeaderInjection, RequestsRefuseBrokenRefererAndHeaders) {
  InternetHandle connection(InternetConnect(session_.get(), u"127.0.0.1", portal_.HttpPort(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0));
  ASSERT_TRUE(connection) << GetLastError();
  EXPECT_EQ(HttpOpenRequest(connection.get(), u"GET", u"/page.txt", nullptr, u"http://a/\r\nX-Injected: 1",
                            nullptr, 0, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(HttpOpenRequest(connection.get(), u"GET", u"/page.txt\r\nX-Injected: 1", nullptr, nullptr, nullptr, 0, 0),
            nullptr);

  InternetHandle request(
      HttpOpenRequest(connection.get(), u"GET", u"/page.txt", nullptr, u"http://a/", nullptr, 0, 0));
  ASSERT_TRUE(request) << GetLastError();
  EXPECT_FALSE(HttpAddRequestHeaders(request.get(), u"X-A: 1\nX-B: 2", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(HttpSendRequest(request.get(), u"X-A: 1\rX-B: 2", DWORD(-1), nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  INTERNET_BUFFERS buffers{};
  // The structure carries its own size, which the caller fills in before passing it.
  buffers.dwStructSize = sizeof buffers;
  buffers.lpcszHeader = u"X-A: 1\n";
  buffers.dwHeadersLength = DWORD(-1);
  EXPECT_FALSE(HttpSendRequestEx(request.get(), &buffers, nullptr, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(portal_.Requests().empty());

  // The refused lines left nothing behind: the request still sends cleanly.
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  // Exactly one request arrived, so none of the three refused calls above had sent anything.
  ASSERT_EQ(portal_.Requests().size(), 1u);
  EXPECT_EQ(portal_.Requests().front().Header("Referer"), "http://a/");
  EXPECT_FALSE(portal_.Requests().front().HasHeader("X-A"));
  EXPECT_FALSE(portal_.Requests().front().HasHeader("X-Injected"));
}

}  // namespace
