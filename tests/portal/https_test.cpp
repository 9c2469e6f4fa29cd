// The HTTPS listener and the authority made for each start.
#include "portal_fixture.h"

namespace zyvo::testing {
namespace {

using HttpsListener = PortalTest;

// Checks the emulator's TLS side from a verifying client: which addresses its certificate covers,
// which authorities it is accepted under, and what key material stays on disk. Each test uses the
// emulator the fixture has started. Requests differ in the authority file handed to libcurl: the
// emulator's own, none, or that of a second emulator.
TEST_F(HttpsListener, VerifiedAgainstItsAuthorityByAddressAndByName) {
  const std::string path = PutFile("hello.txt", "hello");
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    const std::string url = "https://" + host + ":" + std::to_string(portal_.HttpsPort()) + path;
    const Fetched got = Fetch(url, {.caFile = portal_.CaFile().string()});
    ASSERT_EQ(got.code, CURLE_OK) << host << ": " << curl_easy_strerror(got.code);
    EXPECT_EQ(got.body, "hello") << host;
  }
}

TEST_F(HttpsListener, RefusedWithoutItsAuthority) {
  const Fetched got = Fetch(Https("/speedtest/speedtest.bin"));
  EXPECT_EQ(got.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(got.code);
}

TEST_F(HttpsListener, EachStartMakesAnAuthorityOfItsOwn) {
  portal::PortalEmulator other;
  std::string error;
  ASSERT_TRUE(other.Start(error)) << error;
  // The request goes to the fixture's emulator but trusts the other one's authority, so it fails
  // if the two differ.
  const Fetched got = Fetch(Https("/speedtest/speedtest.bin"), {.caFile = other.CaFile().string()});
  EXPECT_EQ(got.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(got.code);
}

TEST_F(HttpsListener, OnlyTheServerKeyIsKeptAndOnlyItsOwnerReadsIt) {
  namespace fs = std::filesystem;
  std::vector<fs::path> keys;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(portal_.Root())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Found by content rather than by file name, so a key stored under an unexpected name is
    // listed too.
    if (content.find("PRIVATE KEY") != std::string::npos) keys.push_back(entry.path().filename());
  }
  EXPECT_EQ(keys, std::vector<fs::path>{"server-key.pem"});
  const fs::perms mode = fs::status(portal_.Root() / "server-key.pem").permissions();
  // The mask leaves out the owner's bits; any bit for group or others fails the test.
  EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

}  // namespace
}  // namespace zyvo::testing
