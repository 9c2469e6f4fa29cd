// Redirects: followed for GET and HEAD between http and https only, at most
// ten in a row, with the rules of the redirect flags.
#include <gtest/gtest.h>
#include <httplib.h>

#include "internet_test_support.h"

namespace {

using namespace zyvo::testing;

// Serves redirect chains from the portal and checks where a request ends, with which error, and
// how many requests it took. SetUp adds the services: /hop counts down to a page saying "arrived",
// and /to answers with the status and target that ToUrl packs into the address. The table test
// sends GETs through InternetOpenUrl, and the last test sends a POST through a connection. The
// request count is what tells a redirect that was refused from one that was followed and then
// failed.
class Redirect : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // /hop/N redirects to /hop/N-1; /hop/0 answers.
    portal_.AddService("GET", "/hop/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      const int n = std::stoi(req.matches[1]);
      if (n == 0) return res.set_content("arrived", "text/plain");
      res.status = 302;
      // A path without scheme or host, so the client has to resolve it against the URL it has just
      // asked for.
      res.set_header("Location", "/hop/" + std::to_string(n - 1));
    });
    // /to/STATUS?target=URL answers STATUS with that Location.
    portal_.AddService("GET", "/to/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // Without a target parameter this value is empty, which is how /to/302 alone gives a
      // redirect that names no place to go.
      res.set_header("Location", req.get_param_value("target"));
    });
    // Points at a page that would answer a GET, so a client that wrongly followed it would show up
    // as a second request.
    portal_.AddService("POST", "/hop/(\\d+)", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/hop/0");
    });
  }

  std::string ToUrl(int status, const std::string& target) {
    // The target is encoded so that a whole URL stays one query value; get_param_value hands it
    // back decoded.
    return "/to/" + std::to_string(status) + "?target=" + httplib::detail::encode_query_param(target);
  }

  InternetHandle session_ = OpenSession();
};

TEST_F(Redirect, FollowedWithinTheRules) {
  struct Case {
    const char* name;
    std::u16string url;
    DWORD flags;
    DWORD error;  // 0: the open succeeds and ends at "arrived"
    // Requests the portal received over http and https together, the first one included.
    std::size_t requests;
  };
  const std::string https = portal_.HttpsUrl();
  const std::string http = portal_.HttpUrl();
  // /hop/10 takes 1 request plus 10 followed redirects, 11 in all. /hop/11 also stops at 11,
  // because the reply of /hop/1 is the eleventh redirect and is not followed. Refused targets
  // leave the count at 1. The refused https to http row carries the flag for the other direction,
  // which must not help.
  const Case cases[] = {
      {"ten in a row", HttpUrl("/hop/10"), kDownloadFlags, 0, 11},
      {"eleven in a row", HttpUrl("/hop/11"), kDownloadFlags, ERROR_HTTP_REDIRECT_FAILED, 11},
      {"301", HttpUrl(ToUrl(301, "/hop/0")), kDownloadFlags, 0, 2},
      {"303", HttpUrl(ToUrl(303, "/hop/0")), kDownloadFlags, 0, 2},
      {"307", HttpUrl(ToUrl(307, "/hop/0")), kDownloadFlags, 0, 2},
      {"308", HttpUrl(ToUrl(308, "/hop/0")), kDownloadFlags, 0, 2},
      {"relative", HttpUrl(ToUrl(302, "../hop/0")), kDownloadFlags, 0, 2},
      {"http to https refused", HttpUrl(ToUrl(302, https + "/hop/0")), kDownloadFlags,
       ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, 1},
      {"http to https allowed", HttpUrl(ToUrl(302, https + "/hop/0")),
       kDownloadFlags | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, 0, 2},
      {"https to http refused", HttpsUrl(ToUrl(302, http + "/hop/0")),
       kDownloadFlags | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, 1},
      {"https to http allowed", HttpsUrl(ToUrl(302, http + "/hop/0")),
       kDownloadFlags | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP, 0, 2},
      {"another scheme", HttpUrl(ToUrl(302, "ftp://127.0.0.1/hop/0")), kDownloadFlags, ERROR_HTTP_REDIRECT_FAILED,
       1},
      {"file scheme", HttpUrl(ToUrl(302, "file:///etc/passwd")), kDownloadFlags, ERROR_HTTP_REDIRECT_FAILED, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one portal, so earlier requests would spoil this row's count.
    portal_.ClearRequests();
    InternetHandle request(InternetOpenUrl(session_.get(), c.url.c_str(), nullptr, 0, c.flags, 0));
    if (c.error == 0) {
      ASSERT_TRUE(request) << GetLastError();
      EXPECT_EQ(StatusOf(request.get()), 200);
      EXPECT_EQ(ReadBody(request.get()).body, "arrived");
    } else {
      EXPECT_FALSE(request);
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(portal_.Requests().size(), c.requests);
  }
}

// With no target to follow, the open succeeds and hands over the 302 itself, unlike a target with
// a forbidden scheme, which makes the open fail.
TEST_F(Redirect, RedirectWithoutLocationIsTheReply) {
  InternetHandle request(InternetOpenUrl(session_.get(), HttpUrl("/to/302").c_str(), nullptr, 0, kDownloadFlags, 0));
  ASSERT_TRUE(request) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 302);
}

TEST_F(Redirect, PostGetsTheRedirectReplyItself) {
  InternetHandle connection(InternetConnect(session_.get(), u"127.0.0.1", portal_.HttpPort(), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0));
  InternetHandle request(
      HttpOpenRequest(connection.get(), u"POST", u"/hop/3", u"HTTP/1.0", nullptr, nullptr, kPostFlags, 0));
  ASSERT_TRUE(request) << GetLastError();
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 302);
  // Exactly the POST: following its Location to /hop/0 would have made two.
  EXPECT_EQ(portal_.Requests().size(), 1u);
}

}  // namespace
