// PostMultipartForm against the emulator, with a body writer of the test's
// own: the headers and fresh boundary, the reply's verdict, the message and
// item identifier it hands back, and the results that stop before sending.
#include <httplib.h>

#include <filesystem>
#include <regex>

#include "net/post_multipart.h"
#include "post_fixture.h"

namespace mivora::signin::testing {
namespace {

using zyvo::Utf8ToUtf16;

// The bytes include a line break and a line that starts with two dashes like a delimiter but is
// not the request's boundary, so the content has to arrive whole for the search in the received
// body to find it.
constexpr char kFileBytes[] = "file bytes\r\n--not-a-boundary\r\n";

// One file part between boundary lines, streamed in small writes.
net::PostMultipartResult WriteOnePart(HINTERNET request, const std::u16string& boundary) {
  const std::string b = zyvo::Utf16ToUtf8(boundary);
  const std::string body = "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.bin\"\r\n\r\n" +
                           kFileBytes + "\r\n--" + b + "--\r\n";
  INTERNET_BUFFERS buffers{};
  buffers.dwStructSize = sizeof buffers;
  // The total has to equal the sum of the pieces written below, because it announces the body's
  // length before any of the body goes out.
  buffers.dwBufferTotal = static_cast<DWORD>(body.size());
  if (!HttpSendRequestEx(request, &buffers, nullptr, 0, 0)) return net::PostMultipartFailed;
  // Steps of seven bytes split the boundary lines and the file content at arbitrary places. The
  // last piece is whatever is left: a body of 150 bytes goes out as 21 pieces of 7 and one of 3.
  for (std::size_t at = 0; at < body.size(); at += 7) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(7, body.size() - at));
    if (!InternetWriteFile(request, body.data() + at, piece, &written)) return net::PostMultipartFailed;
  }
  // The request opened by HttpSendRequestEx is complete only after this call, so it follows the
  // last piece, and its failure counts as a failed post.
  return HttpEndRequest(request, nullptr, 0, 0) ? net::PostMultipartDone : net::PostMultipartFailed;
}

class PostMultipartTest : public PostFixture {
 protected:
  void SetUp() override {
    PostFixture::SetUp();
    upload = TempPath("upload.bin");
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // a test posts the file.
    std::ofstream(upload, std::ios::binary) << kFileBytes;
  }
  // A request with an empty body is taken for the probe and gets an error reply. A test that
  // expects PostMultipartDone therefore also shows that the verdict does not come from the probe's
  // reply. The handler keeps its own copy of the reply, since it runs after this method has
  // returned.
  void Answer(const std::string& reply) {
    portal.AddService("POST", "/upload", [reply](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body.empty() ? "{\"error\":\"probe\"}" : reply, "application/json");
    });
  }
  // The message and item identifier land in the fixture's members, which is where the tests read
  // them after the call.
  net::PostMultipartResult Post(const std::string& url, const std::string& file, const net::MultipartBodyWriter& writer,
           const std::u16string& referer = u"http://ref.example/") {
    return net::PostMultipartForm(net::MakeWebContext(), nullptr, u"upload agent", Utf8ToUtf16(url), referer,
                                  Utf8ToUtf16(file), writer, message, itemId);
  }
  static net::PostMultipartResult WriteBody(HINTERNET request, progress::CWinInetCallback*,
                                            const std::u16string& boundary) {
    return WriteOnePart(request, boundary);
  }

  std::string upload;
  // The starting values are not empty, so that an output left alone can be told from one that was
  // set to nothing.
  std::u16string message = u"old message", itemId = u"old id";
};

TEST_F(PostMultipartTest, HeadersCarryAFreshBoundaryAndTheBodyFollowsTheProbe) {
  Answer("{\"success\":true,\"id\":\"item1\"}");
  std::string boundaries[2];
  // Two rounds with the same input leave the boundary as the one thing that may differ, and it is
  // compared after the loop.
  for (std::string& boundary : boundaries) {
    portal.ClearRequests();
    ASSERT_EQ(Post(portal.HttpsUrl() + "/upload?f=json", upload, WriteBody), net::PostMultipartDone);
    const auto requests = portal.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type")) << "the probe carries no headers of the upload";
    const std::string type = requests[1].Header("Content-Type");
    std::smatch match;
    // The whole header value must match, and the captured group includes the braces, since they
    // are part of the boundary that the body's delimiter lines repeat. The match points into the
    // named string above, which therefore has to outlive it.
    ASSERT_TRUE(std::regex_match(type, match,
                                 std::regex("multipart/form-data; Charset=UTF-8; boundary=(\\{[0-9A-F]{8}-[0-9A-F]{4}-"
                                            "[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\})")))
        << type;
    boundary = match[1];
    EXPECT_EQ(requests[1].Header("Referer"), "http://ref.example/");
    EXPECT_EQ(requests[1].Header("User-Agent"), "upload agent");
    EXPECT_EQ(requests[1].target, "/upload?f=json");
    EXPECT_NE(requests[1].body.find("--" + boundary + "\r\n"), std::string::npos);
    EXPECT_NE(requests[1].body.find(kFileBytes), std::string::npos);
  }
  EXPECT_NE(boundaries[0], boundaries[1]) << "each request makes its own boundary";
}

TEST_F(PostMultipartTest, TheReplyDecidesAndGivesMessageAndItem) {
  struct Case {
    std::string reply;
    net::PostMultipartResult result;
    std::u16string message, itemId;
  };
  // The verdict and the outputs are independent: a reply with success FALSE is refused yet still
  // yields its id, x7. An empty id or a reply that is not JSON still counts as done, with both
  // outputs emptied.
  const Case cases[] = {
      {"{\"success\":true,\"id\":\"abc123\",\"message\":\"stored\"}", net::PostMultipartDone, u"stored", u"abc123"},
      {"{\"error\":{\"code\":409,\"message\":\"Item exists\",\"details\":[]}}", net::PostMultipartRefused,
       u"Item exists", u""},
      {"{\"success\":FALSE,\"id\":\"x7\"}", net::PostMultipartRefused, u"", u"x7"},
      {"{\"success\":true,\"id\":\"\"}", net::PostMultipartDone, u"", u""},
      {"not json at all", net::PostMultipartDone, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Answer(c.reply);
    // The members keep the previous case's outputs, such as "stored" after the first one, so they
    // are set back before each post.
    message = u"old message";
    itemId = u"old id";
    EXPECT_EQ(Post(portal.HttpUrl() + "/upload", upload, WriteBody), c.result);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(itemId, c.itemId);
  }
}

TEST_F(PostMultipartTest, StopsBeforeSendingOrWithTheWritersResult) {
  Answer("{\"success\":true,\"id\":\"never read\",\"message\":\"never read\"}");
  const net::MultipartBodyWriter cancels = [](HINTERNET, progress::CWinInetCallback*, const std::u16string&) {
    return net::PostMultipartCancelled;
  };
  const std::string folder = TempPath("");
  struct Case {
    std::string name, url, file;
    net::MultipartBodyWriter writer;
    std::u16string referer;
    net::PostMultipartResult result;
    std::size_t requests;
    // False means both outputs must still hold their old values, true that both must have been
    // emptied.
    bool outputsReplaced;
  };
  // The first five cases end without the portal seeing even the probe. The cancelling writer runs
  // after it, hence one request and emptied outputs, while the texts of the portal's reply are not
  // picked up.
  const Case cases[] = {
      {"missing file", portal.HttpUrl() + "/upload", TempPath("absent.bin"), WriteBody, u"", net::PostMultipartMissingFile, 0,
       false},
      {"folder", portal.HttpUrl() + "/upload", folder, WriteBody, u"", net::PostMultipartMissingFile, 0, false},
      {"another scheme", "gopher://127.0.0.1/upload", upload, WriteBody, u"", net::PostMultipartUnsupportedScheme, 0,
       false},
      {"nobody listens", "http://127.0.0.1:1/upload", upload, WriteBody, u"", net::PostMultipartFailed, 0, false},
      {"referer breaks the line", portal.HttpUrl() + "/upload", upload, WriteBody, u"a\nb", net::PostMultipartFailed,
       0, false},
      {"writer cancels", portal.HttpUrl() + "/upload", upload, cancels, u"", net::PostMultipartCancelled, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.ClearRequests();
    message = u"old message";
    itemId = u"old id";
    EXPECT_EQ(Post(c.url, c.file, c.writer, c.referer), c.result);
    EXPECT_EQ(portal.Requests().size(), c.requests);
    EXPECT_EQ(message, c.outputsReplaced ? u"" : u"old message");
    EXPECT_EQ(itemId, c.outputsReplaced ? u"" : u"old id");
  }
}

}  // namespace
}  // namespace mivora::signin::testing
