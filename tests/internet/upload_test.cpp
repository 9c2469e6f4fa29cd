// Sending request bodies to the portal emulator: streamed bodies with a
// declared length, whole bodies, the empty probe post, header blocks and
// sending the same request again.
#include <gtest/gtest.h>
#include <httplib.h>

#include "internet_test_support.h"
#include "recording_server.h"

namespace {

using namespace zyvo::testing;

// Runs a POST through the client calls and compares what they report with what the server saw. The
// handler on portal_ answers with the number of body bytes it received, and portal_ also keeps
// each request for inspection. A test opens a request with OpenPost, sends it either whole with
// HttpSendRequest or in steps (HttpSendRequestEx, InternetWriteFile, HttpEndRequest), and only
// then looks at the reply and at the recorded request.
class Upload : public PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    portal_.AddService("POST", "/upload", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("received " + std::to_string(req.body.size()), "text/plain");
    });
  }

  // The connection is kept in the fixture so that it outlives the returned request. A second call
  // replaces it, so a test that loops lets its earlier request go first. A failed connect is only
  // noted here; callers assert the returned handle themselves.
  InternetHandle OpenPost(const char16_t* version = u"HTTP/1.0") {
    connection_.reset(InternetConnect(session_.get(), u"127.0.0.1", portal_.HttpPort(), u"", u"",
                                      INTERNET_SERVICE_HTTP, 0, 0));
    EXPECT_TRUE(connection_) << GetLastError();
    return InternetHandle(
        HttpOpenRequest(connection_.get(), u"POST", u"/upload", version, nullptr, nullptr, kPostFlags, 0));
  }

  // Zeroed fields mean no extra headers and no first bytes. The total covers the whole body,
  // including bytes handed over in lpvBuffer with the send itself.
  static INTERNET_BUFFERS Declared(DWORD total) {
    INTERNET_BUFFERS buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = total;
    return buffers;
  }

  InternetHandle session_ = OpenSession(u"Mivora Corvel Uploader");
  // Declared after session_, so it is destroyed before it: the handles close from the inside out,
  // a test's local request first, then the connection, then the session.
  InternetHandle connection_;
};

TEST_F(Upload, StreamedBodyArrivesIdenticalWithItsDeclaredLength) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> pieces;  // written in these sizes, round and round
  };
  // The empty case never enters the write loop. The mixed sizes add up to 166567 a round, so
  // 3145731 bytes take 18 full rounds, then 1, 7, 1023 and 65536, and a last piece cut from 100000
  // to 80958. The 256-byte case makes 800 small writes, the last case a single one.
  const Case cases[] = {
      {0, {1}},
      {1, {1}},
      {3 * 1024 * 1024 + 3, {1, 7, 1023, 65536, 100000}},
      {200 * 1024, {256}},
      {64 * 1024, {64 * 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Without this the check for exactly one recorded request would also count the earlier cases.
    portal_.ClearRequests();
    const std::string content = RandomBytes(c.size, static_cast<unsigned>(c.size));
    InternetHandle request = OpenPost();
    ASSERT_TRUE(request) << GetLastError();
    // DWORD(-1) as the length means the header text ends at its null. The Referer is given without
    // a space after the colon and must still be read back as the plain address.
    ASSERT_TRUE(HttpAddRequestHeaders(request.get(),
                                      u"Content-Type: application/octet-stream\r\n"
                                      u"Referer:http://example.test/\r\n",
                                      DWORD(-1), HTTP_ADDREQ_FLAG_ADD))
        << GetLastError();
    // Content-Length goes out ahead of the body, so the total has to be settled before the first
    // write, and the loop then writes exactly that many bytes.
    INTERNET_BUFFERS buffers = Declared(static_cast<DWORD>(content.size()));
    ASSERT_TRUE(HttpSendRequestEx(request.get(), &buffers, nullptr, 0, 0)) << GetLastError();
    std::size_t sent = 0;
    for (std::size_t i = 0; sent < content.size(); ++i) {
      const std::size_t piece = std::min(c.pieces[i % c.pieces.size()], content.size() - sent);
      DWORD written = 0;
      ASSERT_TRUE(InternetWriteFile(request.get(), content.data() + sent, static_cast<DWORD>(piece), &written))
          << GetLastError();
      ASSERT_EQ(written, piece);
      sent += piece;
    }
    ASSERT_TRUE(HttpEndRequest(request.get(), nullptr, 0, 0)) << GetLastError();
    EXPECT_EQ(StatusOf(request.get()), 200);
    EXPECT_EQ(ReadBody(request.get()).body, "received " + std::to_string(c.size));

    ASSERT_EQ(portal_.Requests().size(), 1u);
    // Copied, not bound by reference, so the record stays valid whatever Requests() returns.
    const auto recorded = portal_.Requests().front();
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.Header("Content-Length"), std::to_string(c.size));
    EXPECT_EQ(recorded.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(recorded.Header("Referer"), "http://example.test/");
    // The declared length frames the body, so chunked coding must not appear beside it.
    EXPECT_FALSE(recorded.HasHeader("Transfer-Encoding"));
    EXPECT_EQ(recorded.body.size(), content.size());
    // Compared as a bool so that a mismatch does not print megabytes of random bytes; the size
    // check before it gives the first hint.
    EXPECT_TRUE(recorded.body == content);
  }
}

TEST_F(Upload, FirstBytesMayComeWithTheSend) {
  InternetHandle request = OpenPost(nullptr);
  ASSERT_TRUE(request) << GetLastError();
  std::string first = "first part,";
  // 11 bytes go with the send and 6 follow (" rest" is 5, "." is 1), so 17 are declared. The bytes
  // sent here count towards the total; leaving them out would make the later writes run past it.
  INTERNET_BUFFERS buffers = Declared(static_cast<DWORD>(first.size() + 6));
  buffers.lpvBuffer = first.data();
  buffers.dwBufferLength = static_cast<DWORD>(first.size());
  buffers.lpcszHeader = u"X-Piece: one\r\n";
  buffers.dwHeadersLength = DWORD(-1);
  ASSERT_TRUE(HttpSendRequestEx(request.get(), &buffers, nullptr, 0, 0)) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(InternetWriteFile(request.get(), " rest", 5, &written));
  ASSERT_TRUE(InternetWriteFile(request.get(), ".", 1, &written));
  ASSERT_TRUE(HttpEndRequest(request.get(), nullptr, 0, 0)) << GetLastError();
  ASSERT_EQ(portal_.Requests().size(), 1u);
  EXPECT_EQ(portal_.Requests().front().body, "first part, rest.");
  EXPECT_EQ(portal_.Requests().front().Header("X-Piece"), "one");
}

TEST_F(Upload, WritingPastTheDeclaredLengthIsRefusedAndSendsNothingOfIt) {
  InternetHandle request = OpenPost();
  ASSERT_TRUE(request) << GetLastError();
  INTERNET_BUFFERS buffers = Declared(10);
  ASSERT_TRUE(HttpSendRequestEx(request.get(), &buffers, nullptr, 0, 0)) << GetLastError();
  DWORD written = 99;
  ASSERT_TRUE(InternetWriteFile(request.get(), "12345678", 8, &written));
  // 8 + 3 is 11, one more than declared. The piece is refused whole, not cut to the 2 bytes that
  // would fit, and the count drops from the 8 of the write before to 0.
  EXPECT_FALSE(InternetWriteFile(request.get(), "abc", 3, &written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(written, 0u);
  // 8 + 2 reaches the declared 10 exactly, which shows that the refused piece was not counted.
  ASSERT_TRUE(InternetWriteFile(request.get(), "90", 2, &written)) << "the request goes on";
  ASSERT_TRUE(HttpEndRequest(request.get(), nullptr, 0, 0)) << GetLastError();
  ASSERT_EQ(portal_.Requests().size(), 1u);
  EXPECT_EQ(portal_.Requests().front().body, "1234567890");
}

TEST_F(Upload, EndingBeforeTheDeclaredLengthFailsAndAbandonsTheRequest) {
  InternetHandle request = OpenPost();
  ASSERT_TRUE(request) << GetLastError();
  INTERNET_BUFFERS buffers = Declared(100);
  ASSERT_TRUE(HttpSendRequestEx(request.get(), &buffers, nullptr, 0, 0)) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(InternetWriteFile(request.get(), "short", 5, &written));
  EXPECT_FALSE(HttpEndRequest(request.get(), nullptr, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  DWORD error = 0;
  // This failure and the later read share one error code, so the texts are what tells them apart.
  EXPECT_EQ(LastResponseText(error), u"the body ended before all its declared bytes were written");
  DWORD got = 0;
  char buffer[8];
  EXPECT_FALSE(InternetReadFile(request.get(), buffer, sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  EXPECT_EQ(LastResponseText(error), u"reading the body while the request is unsent") << "abandoned, it is unsent";
}

TEST_F(Upload, WholeFormBodyWithAnEmptyReferer) {
  InternetHandle request = OpenPost();
  ASSERT_TRUE(request) << GetLastError();
  // Already percent-encoded; the body must arrive byte for byte, with nothing encoded again.
  std::string form = "user=a%20b&code=%E2%82%AC";
  ASSERT_TRUE(HttpSendRequest(request.get(), u"Content-Type: application/x-www-form-urlencoded\r\nReferer: \r\n",
                              DWORD(-1), form.data(), static_cast<DWORD>(form.size())))
      << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 200);
  ASSERT_EQ(portal_.Requests().size(), 1u);
  const auto recorded = portal_.Requests().front();
  EXPECT_EQ(recorded.body, form);
  EXPECT_EQ(recorded.Header("Content-Type"), "application/x-www-form-urlencoded");
  // The agent name given to OpenSession travels with each request of the session.
  EXPECT_EQ(recorded.Header("User-Agent"), "Mivora Corvel Uploader");
}

TEST_F(Upload, HeaderWithAnEmptyValueIsSentEmpty) {
  // The emulator's server drops empty header lines, so the request's bytes are read here.
  RecordingServer server([](const std::string&) { return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
  InternetHandle request(InternetOpenUrl(session_.get(), U16(server.Url() + "/form").c_str(),
                                         u"Referer: \r\nX-Empty:\r\n", DWORD(-1), kDownloadFlags, 0));
  ASSERT_TRUE(request) << GetLastError();
  ASSERT_EQ(server.Heads().size(), 1u);
  const std::string head = server.Heads().front();
  // Searching with the line ends on both sides proves that nothing, not even the space given after
  // "Referer:", follows the colon.
  EXPECT_NE(head.find("\r\nReferer:\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
}

TEST_F(Upload, EmptyProbePostDeclaresNoBodyAndNoContentType) {
  InternetHandle request = OpenPost();
  ASSERT_TRUE(request) << GetLastError();
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(StatusOf(request.get()), 200);
  ASSERT_EQ(portal_.Requests().size(), 1u);
  const auto recorded = portal_.Requests().front();
  EXPECT_EQ(recorded.method, "POST");
  // A POST without a body still states a length of 0, so the server need not guess whether one
  // follows.
  EXPECT_EQ(recorded.Header("Content-Length"), "0");
  EXPECT_FALSE(recorded.HasHeader("Content-Type"));
  EXPECT_FALSE(recorded.HasHeader("Expect"));
}

TEST_F(Upload, SendingAgainRepeatsTheRequestWithItsHeaders) {
  InternetHandle request = OpenPost(u"HTTP/1.1");
  ASSERT_TRUE(request) << GetLastError();
  // Headers added to the handle stay for later sends, while those passed to HttpSendRequest belong
  // to that send alone. The second record below must have X-Kept but not X-This-Send.
  ASSERT_TRUE(HttpAddRequestHeaders(request.get(), u"X-Kept: yes", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
  std::string body = "once";
  ASSERT_TRUE(HttpSendRequest(request.get(), u"X-This-Send: 1", DWORD(-1), body.data(), 4)) << GetLastError();
  EXPECT_EQ(ReadBody(request.get()).body, "received 4");
  // Neither the body nor its length is remembered from the first send, so this one reports 0
  // bytes.
  ASSERT_TRUE(HttpSendRequest(request.get(), nullptr, 0, nullptr, 0)) << GetLastError();
  EXPECT_EQ(ReadBody(request.get()).body, "received 0");
  const auto recorded = portal_.Requests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].Header("X-Kept"), "yes");
  EXPECT_EQ(recorded[0].Header("X-This-Send"), "1");
  EXPECT_EQ(recorded[1].Header("X-Kept"), "yes");
  EXPECT_FALSE(recorded[1].HasHeader("X-This-Send"));
  EXPECT_EQ(recorded[1].body, "");
}

}  // namespace
