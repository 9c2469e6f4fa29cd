// Static files of the site folder, over real sockets on both listeners.
#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using StaticFiles = PortalTest;

TEST_F(StaticFiles, SeveralMegabytesArriveIdenticalOnBothListeners) {
  const std::string content = RandomBytes(5 * 1024 * 1024 + 17);
  const std::string path = PutFile("downloads/deep/big.bin", content);
  for (const Fetched& got : {Fetch(Http(path)), FetchSecure(path)}) {
    ASSERT_EQ(got.code, CURLE_OK) << curl_easy_strerror(got.code);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.Header("Content-Length"), std::to_string(content.size()));
    EXPECT_TRUE(got.body == content) << "the body differs from the file (" << got.body.size() << " bytes)";
  }
}

TEST_F(StaticFiles, HeadGivesTheLengthWithoutABody) {
  const std::string path = PutFile("sized.bin", RandomBytes(300000));
  const Fetched got = Fetch(Http(path), {.method = "HEAD"});
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.Header("Content-Length"), "300000");
  EXPECT_TRUE(got.body.empty());
}

TEST_F(StaticFiles, EmptyFileIsAnEmptyBody) {
  const std::string path = PutFile("empty.bin", "");
  const Fetched got = Fetch(Http(path));
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.Header("Content-Length"), "0");
}

TEST_F(StaticFiles, ByteRangeGivesThatPart) {
  const std::string content = RandomBytes(200000);
  const std::string path = PutFile("ranged.bin", content);
  const Fetched got = Fetch(Http(path), {.headers = {"Range: bytes=150000-150099"}});
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 206);
  EXPECT_TRUE(got.body == content.substr(150000, 100));
}

TEST_F(StaticFiles, NothingOutsideTheSiteOrThatIsNotAFile) {
  PutFile("folder/inside.txt", "inside");
  struct Case {
    const char* path;
    const char* why;
  } cases[] = {
      {"/missing.bin", "no such file"},
      {"/folder", "a folder"},
      {"/folder/", "a folder, with a slash"},
      {"/../ca.pem", "the root folder, one step up"},
      {"/folder/../../server-key.pem", "the key, two steps up"},
      {"/%2e%2e/ca.pem", "one step up, percent-encoded"},
  };
  for (const Case& c : cases) {
    const Fetched got = Fetch(Http(c.path), {.pathAsIs = true});
    ASSERT_EQ(got.code, CURLE_OK) << c.why;
    EXPECT_EQ(got.status, 404) << c.why;
    EXPECT_EQ(got.body.find("BEGIN"), std::string::npos) << c.why;
  }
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
  for (const Case& c : cases) {
    const Fetched got = Fetch(Http(PutFile(c.name, "x")));
    EXPECT_EQ(got.Header("Content-Type"), c.type) << c.name;
  }
}

TEST_F(StaticFiles, OnlyGetAndHeadReadFiles) {
  const std::string path = PutFile("posted.txt", "content");
  const Fetched got = Fetch(Http(path), {.method = "POST", .body = "x"});
  ASSERT_EQ(got.code, CURLE_OK);
  EXPECT_EQ(got.status, 404);
}

}  // namespace
}  // namespace zyvo::testing
