// Static files of the site folder, over real sockets on both listeners.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using StaticFiles = PortalTest;

TEST_F(StaticFiles, SeveralMegabytesArriveIdenticalOnBothListeners) {
  // The size comes to 5,242,897 bytes, an odd number, so whatever power-of-two block the server
  // reads or sends in, the last piece is a partial one.
  const std::string content = RandomBytes(5 * 1024 * 1024 + 17);
  const std::string path = PutFile("downloads/deep/big.bin", content);
  // The braced list makes both fetches before the loop body runs, so the secure listener is asked
  // even when the first result fails its ASSERT.
  for (const Fetched& got : {Fetch(Http(path)), FetchSecure(path)}) {
    ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.Header("Content-Length"), std::to_string(content.size()));
    // Compared inside EXPECT_TRUE so that a mismatch prints a size and not megabytes of binary.
    EXPECT_TRUE(got.body == content) << "the body differs from the file (" << got.body.size() << " bytes)";
  }
}

TEST_F(StaticFiles, HeadGivesTheLengthWithoutABody) {
  const std::string path = PutFile("sized.bin", RandomBytes(300000));
  const Fetched got = Fetch(Http(path), {.method = "HEAD"});
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 200);
  // The length is the one a GET would announce, although no byte of the file follows.
  EXPECT_EQ(got.Header("Content-Length"), "300000");
  EXPECT_TRUE(got.body.empty());
}

TEST_F(StaticFiles, EmptyFileIsAnEmptyBody) {
  const std::string path = PutFile("empty.bin", "");
  const Fetched got = Fetch(Http(path));
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 200);
  // An empty body alone would also fit a reply that gives no length, so the header has to say 0
  // outright.
  EXPECT_EQ(got.Header("Content-Length"), "0");
}

// A byte range gives that part; one that starts at or past the end is
// refused with 416 and the file's size.
TEST_F(StaticFiles, ByteRangeGivesThatPartOrIsRefusedPastTheEnd) {
  const std::string content = RandomBytes(200000);
  const std::string path = PutFile("ranged.bin", content);
  struct Case {
    const char* range;
    long status;
    std::string body;  // of a 206
  };
  // Offsets run from 0 to 199999 and both ends of a range are included: 150000-150099 is 100
  // bytes, 199999- is the last byte alone, and -10 counts back from the end to start at 199990.
  // 200000 is the first start that is refused.
  const Case cases[] = {
      {"bytes=150000-150099", 206, content.substr(150000, 100)},
      {"bytes=199999-", 206, content.substr(199999)},
      {"bytes=-10", 206, content.substr(199990)},
      {"bytes=200000-", 416, ""},
      {"bytes=250000-250010", 416, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    const Fetched got = Fetch(Http(path), {.headers = {std::string("Range: ") + c.range}});
    ASSERT_EQ(got.code, CURLE_OK);
    EXPECT_EQ(got.status, c.status);
    if (c.status == 206) {
      EXPECT_TRUE(got.body == c.body);
    } else {
      EXPECT_EQ(got.Header("Content-Range"), "bytes */200000");
      // The refusal may carry a short text, but not the file.
      EXPECT_LT(got.body.size(), 100u);
    }
  }
}

TEST_F(StaticFiles, NothingOutsideTheSiteOrThatIsNotAFile) {
  PutFile("folder/inside.txt", "inside");
  struct Case {
    const char* path;
    const char* why;
    // A row without a status of its own expects 404; the NUL row asks for 400 instead.
    long status = 404;
  } cases[] = {
      {"/missing.bin", "no such file"},
      {"/folder", "a folder"},
      {"/folder/", "a folder, with a slash"},
      {"/../ca.pem", "the root folder, one step up"},
      {"/folder/../../server-key.pem", "the key, two steps up"},
      {"/%2e%2e/ca.pem", "one step up, percent-encoded"},
      {"/folder/inside.txt%00.bin", "a NUL that would cut the file name", 400},
  };
  for (const Case& c : cases) {
    // libcurl normally folds dot segments before sending, which would turn /../ca.pem into
    // /ca.pem. The path has to go out as written for the server to meet the step up.
    const Fetched got = Fetch(Http(c.path), {.pathAsIs = true});
    ASSERT_EQ(got.code, CURLE_OK) << c.why;
    EXPECT_EQ(got.status, c.status) << c.why;
    EXPECT_NE(got.body, "inside") << c.why;
    // PEM files open with a BEGIN line, so this catches a leaked certificate or key whatever the
    // status says.
    EXPECT_EQ(got.body.find("BEGIN"), std::string::npos) << c.why;
  }
  // The same file by its plain path is served, so the refusals above are not due to a file that
  // was never there.
  EXPECT_EQ(Fetch(Http("/folder/inside.txt")).body, "inside");
}

TEST_F(StaticFiles, ContentTypeFollowsTheFileName) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"a.xml", "text/xml"},        {"a.json", "application/json"}, {"a.html", "text/html"},
      {"a.txt", "text/plain"},      {"a.bin", "application/octet-stream"},
      {"manifest", "application/octet-stream"},
  };
  // The content is the same single byte for each name, so the type can come from the name alone. A
  // name without an extension gets the same type as .bin.
  for (const Case& c : cases) {
    const Fetched got = Fetch(Http(PutFile(c.name, "x")));
    EXPECT_EQ(got.Header("Content-Type"), c.type) << c.name;
  }
}

// Clients that are slow to send their requests hold up nobody: with 40 of
// them connected, each having sent part of its headers, a file is served at
// once.
TEST_F(StaticFiles, ServedWhileManyClientsSendTheirHeadersSlowly) {
  const std::string path = PutFile("wanted.txt", "wanted");
  std::vector<int> slowClients;
  for (int i = 0; i < 40; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(portal_.HttpPort()));
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The blank line that ends the headers is left out, so the server has to keep waiting for the
    // rest. The length sent is one less than the array, to leave out the terminating NUL.
    constexpr char kPart[] = "GET /wanted.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    ASSERT_EQ(send(fd, kPart, sizeof kPart - 1, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof kPart - 1));
    slowClients.push_back(fd);
  }
  // A server held up by the waiting clients would run into this limit and give a curl error
  // instead of the file.
  const Fetched got = Fetch(Http(path), {.timeoutSeconds = 10});
  // Closed after the fetch, so that the 40 connections stay open throughout it, and before the
  // ASSERT, so that a failed fetch does not leak them.
  for (const int fd : slowClients) close(fd);
  ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
  EXPECT_EQ(got.body, "wanted");
}

TEST_F(StaticFiles, OnlyGetAndHeadReadFiles) {
  const std::string path = PutFile("posted.txt", "content");
  // The file exists, so the 404 comes from the method and not from the path.
  const Fetched got = Fetch(Http(path), {.method = "POST", .body = "x"});
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 404);
}

}  // namespace
}  // namespace zyvo::testing
