// Services added to the emulator, as the portal's web services will be.
#include <httplib.h>

#include <stdexcept>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using portal::Listeners;
using Services = PortalTest;

// Registers handlers on a running emulator with AddService and checks which requests reach them
// and what happens to their answers. A service is chosen by method, by a pattern over the whole
// path and by listener, ahead of the files on the site. Its reply then passes through the same
// faults as a file's. This helper and Replying keep the plain text handlers short.
void Reply(httplib::Response& res, const std::string& text) { res.set_content(text, "text/plain"); }

portal::ServiceHandler Replying(const std::string& text) {
  // The text is captured by copy, because the handler runs long after this call has returned.
  return [text](const httplib::Request&, httplib::Response& res) { Reply(res, text); };
}

TEST_F(Services, ServiceAnswersItsMethodAndWholePath) {
  portal_.AddService("POST", "/sharing/generateToken", [](const httplib::Request& req, httplib::Response& res) {
    Reply(res, "token for " + req.body);
  });
  // The pattern is a regular expression and matches[1] is its first group: "/items/abc123/data"
  // gives "abc123".
  portal_.AddService("GET", R"(/items/(\w+)/data)", [](const httplib::Request& req, httplib::Response& res) {
    Reply(res, "item " + req.matches[1].str());
  });

  EXPECT_EQ(FetchSecure("/sharing/generateToken", {.method = "POST", .body = "user=a"}).body, "token for user=a");
  EXPECT_EQ(Fetch(Http("/items/abc123/data")).body, "item abc123");
  // Each case misses by one thing: the method, one letter too many at the end, a "-" that \w does
  // not match, and a step in front of the pattern.
  struct Case {
    const char* method;
    const char* path;
  } misses[] = {
      {"GET", "/sharing/generateToken"},
      {"POST", "/sharing/generateTokens"},
      {"GET", "/items/a-b/data"},
      {"GET", "/x/items/abc/data"},
  };
  for (const Case& c : misses) {
    // The method is compared as a std::string, since == on two char pointers would compare
    // addresses.
    const Fetched got = Fetch(Http(c.path), {.method = c.method, .body = c.method == std::string("POST") ? "x" : ""});
    EXPECT_EQ(got.status, 404) << c.method << " " << c.path;
  }
}

TEST_F(Services, GetServiceAnswersHeadWithoutABody) {
  portal_.AddService("GET", "/info", Replying("twelve bytes"));
  const Fetched got = Fetch(Http("/info"), {.method = "HEAD"});
  EXPECT_EQ(got.status, 200);
  // "twelve bytes" has 12 characters; HEAD announces the length a GET would have without sending
  // the text.
  EXPECT_EQ(got.Header("Content-Length"), "12");
  EXPECT_TRUE(got.body.empty());
}

TEST_F(Services, ListenersOfAService) {
  portal_.AddService("GET", "/secure-only", Replying("here"), Listeners::HttpsOnly);
  portal_.AddService("GET", "/plain-only", Replying("here"), Listeners::HttpOnly);
  portal_.AddService("GET", "/both", Replying("here"), Listeners::Both);
  struct Case {
    const char* path;
    long httpStatus;
    long httpsStatus;
  } cases[] = {{"/secure-only", 404, 200}, {"/plain-only", 200, 404}, {"/both", 200, 200}};
  for (const Case& c : cases) {
    EXPECT_EQ(Fetch(Http(c.path)).status, c.httpStatus) << c.path;
    EXPECT_EQ(FetchSecure(c.path).status, c.httpsStatus) << c.path;
  }
}

TEST_F(Services, LaterServiceWinsAndEveryServiceBeatsTheFiles) {
  PutFile("update/manifest", "from the file");
  portal_.AddService("GET", "/update/.*", Replying("first"));
  EXPECT_EQ(Fetch(Http("/update/manifest")).body, "first");
  // Both patterns now match "/update/manifest" and the newer one answers. "/update/other" matches
  // just the first, which stays in place.
  portal_.AddService("GET", "/update/manifest", Replying("second"));
  EXPECT_EQ(Fetch(Http("/update/manifest")).body, "second");
  EXPECT_EQ(Fetch(Http("/update/other")).body, "first");
}

TEST_F(Services, FailingServiceAnswers500) {
  portal_.AddService("GET", "/broken", [](const httplib::Request&, httplib::Response&) {
    // The exception's text has to appear in the 500 answer, as the last check shows.
    throw std::runtime_error("no database");
  });
  const Fetched got = Fetch(Http("/broken"));
  EXPECT_EQ(got.status, 500);
  EXPECT_NE(got.body.find("no database"), std::string::npos);
}

TEST_F(Services, FaultsShapeAServiceBody) {
  const std::string reply = RandomBytes(50000, 3);
  portal_.AddService("GET", "/reply", [reply](const httplib::Request&, httplib::Response& res) {
    res.set_content(reply, "application/json");
  });
  const Fetched chunked = Fetch(Http("/reply?fault_chunked=1"));
  EXPECT_EQ(chunked.Header("Transfer-Encoding"), "chunked");
  EXPECT_EQ(chunked.Header("Content-Type"), "application/json");
  EXPECT_TRUE(chunked.body == reply);
  const Fetched cut = Fetch(Http("/reply?fault_cut=20000"));
  EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
  EXPECT_TRUE(cut.body == reply.substr(0, 20000));
}

TEST_F(Services, FaultsShapeAStreamedServiceBody) {
  // A body of unknown length from the service's own provider: shaped, it still goes out whole.
  portal_.AddService("GET", "/stream", [](const httplib::Request&, httplib::Response& res) {
    // The provider is called again and again with the count of bytes produced so far: at 0, 10 and
    // 20 it writes ten digits, at 30 it reports the end. Returning false would abort the answer.
    res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= 30) {
        sink.done();
        return true;
      }
      return sink.write("0123456789", 10);
    });
  });
  // A tenth of a second's worth is 10000 bytes, far above 30, so the rate shapes the body without
  // slowing the test.
  const Fetched got = Fetch(Http("/stream?fault_rate=100000"));
  EXPECT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.body, "012345678901234567890123456789");
  // The cut falls inside the second piece: ten digits of the first and five of the next.
  const Fetched cut = Fetch(Http("/stream?fault_cut=15"));
  EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(cut.body, "012345678901234");
}

}  // namespace
}  // namespace zyvo::testing
