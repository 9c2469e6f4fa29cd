// The 403 path of DownloadToFile with the real token service: a guarded
// resource of the emulator is fetched with the token of an automatic
// sign-in; a refused token is forgotten with automatic sign-in switched off,
// so the retry needs the user, and a sign-in that needs the user ends as
// cancelled while no sign-in dialog can be shown.
#include <filesystem>

#include "foreign_server.h"
#include "net/download_to_file.h"
#include "signin/token_cache.h"
#include "token_service_fixture.h"
#include "ui/scripted_session.h"

namespace mivora::signin::testing {
namespace {

class DownloadWithTokenTest : public TokenServiceFixture {
 protected:
  void SetUp() override {
    TokenServiceFixture::SetUp();
    std::filesystem::create_directories(portal().SiteFolder() / "protected");
    std::ofstream(portal().SiteFolder() / "protected" / "item.bin", std::ios::binary) << "guarded bytes";
  }
  net::TransferResult Download(const std::string& address = portal().HttpUrl() + "/protected/item.bin") {
    std::u16string url = zyvo::Utf8ToUtf16(address);
    return net::DownloadToFile(net::MakeWebContext(), nullptr, u"test agent", url, u"", 0,
                               zyvo::Utf8ToUtf16(target), nullptr, false);
  }
  std::string target = profile.Path("tmp/item.bin");
  zyvo::ui::ScriptedSession user{""};
};

TEST_F(DownloadWithTokenTest, RefusedRequestsAreRetriedWithTheServicesToken) {
  struct Case {
    std::string name;
    bool automatic;
    bool staleCache;
    std::optional<DWORD> tokenMinutes;
    net::TransferResult result;
    std::size_t tokenRequests;
  };
  const Case cases[] = {
      {"automatic sign-in", true, false, std::nullopt, net::TransferDone, 1},
      {"refused cached token", true, true, std::nullopt, net::TransferCancelled, 0},
      {"token refused at once", true, false, 0, net::TransferCancelled, 1},
      {"the user is needed", false, false, std::nullopt, net::TransferCancelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewSignOn()->SignOut(zyvoNuboTokenOptionNubo);
    std::filesystem::remove(target);
    if (c.automatic) StoreAutomaticSignIn(NewSignOn().Get(), "demo", "demo-password");
    if (c.staleCache)
      SaveTokenCache(u"{E43EB517-FEDE-4595-A285-03831988F02E}",
                     TokenSession{u"demo", u"demo-password", u"http://www.mivora.example/Nubo/x", u"unknown-token",
                                  static_cast<LONG>(std::time(nullptr) + 3600)});
    if (c.tokenMinutes) Key().WriteDword(u"Token Time", *c.tokenMinutes);
    else Key().DeleteValue(u"Token Time");
    portal().ClearRequests();
    const std::size_t boxes = user.record().messageBoxes.size();

    EXPECT_EQ(Download(), c.result);
    EXPECT_EQ(TokenRequests().size(), c.tokenRequests);
    EXPECT_EQ(user.record().messageBoxes.size(), boxes) << "a cancelled sign-in shows no box";
    if (c.result == net::TransferDone) {
      std::ifstream in(target, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "guarded bytes");
      const auto last = portal().Requests().back();
      EXPECT_TRUE(last.HasParam("token"));
      EXPECT_TRUE(last.Header("Referer").starts_with("http://www.mivora.example/Nubo/"));
      EXPECT_TRUE(Key().ReadBinary(u"Cache")) << "the new session is cached";
    } else if (c.automatic) {
      EXPECT_FALSE(Key().ReadBinary(u"Cache")) << "the refused token is forgotten";
      EXPECT_EQ(Key().ReadDword(u"AutoSign"), 0u);
    }
  }
}

// A server that the service list does not name (127.0.0.2; the list names
// 127.0.0.1) and that refuses a request gets no token, and the user stays
// signed in.
TEST_F(DownloadWithTokenTest, ForeignHostThatRefusesGetsNoTokenAndTheUserStaysSignedIn) {
  StoreAutomaticSignIn(NewSignOn().Get(), "demo", "demo-password");
  ASSERT_EQ(SignIn(NewSignOn().Get(), "demo", "demo-password").hr, S_OK);
  const zyvo::testing::ForeignServer foreign;
  ASSERT_TRUE(foreign.ok());
  portal().ClearRequests();
  const std::size_t boxes = user.record().messageBoxes.size();

  EXPECT_EQ(Download(foreign.Url("/protected/item.bin")), net::TransferAccessDenied);
  EXPECT_EQ(foreign.Targets(), std::vector<std::string>{"/protected/item.bin"});
  EXPECT_TRUE(portal().Requests().empty()) << "no token request";
  EXPECT_EQ(user.record().messageBoxes.size(), boxes + 1) << "the access-denied box";
  EXPECT_TRUE(Key().ReadBinary(u"Cache"));
  EXPECT_EQ(Key().ReadDword(u"AutoSign"), 1u);
  const Answer still = GetToken(NewSignOn().Get());
  EXPECT_EQ(still.hr, S_OK);
  EXPECT_TRUE(portal().Requests().empty()) << "the cached session serves";
}

}  // namespace
}  // namespace mivora::signin::testing
