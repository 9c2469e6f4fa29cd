// The upload's posts through a proxy that drops the connection after its
// challenge: each post fails at its empty probe, before anything of the file
// or the item goes out, the proxy credentials are not remembered, and the
// same process uploads and shares once the proxy is gone.
#include <gtest/gtest.h>

#include "dropping_proxy.h"
#include "portal/publishing_service.h"
#include "portal/token_service.h"
#include "proxy_fixture.h"

namespace mivora::net::testing {
namespace {

using zyvo::portal::kDemoAccount;
using zyvo::testing::DroppingProxy;

class UploadProxyDrop : public ProxyFixture {
 protected:
  void SetUp() override {
    ProxyFixture::SetUp();
    if (HasFatalFailure()) return;
    publishing = zyvo::portal::AddPublishingService(origin, zyvo::portal::AddTokenService(origin, {kDemoAccount}));
    ASSERT_EQ(zyvo::CreateInstance(CLSID_NubisUploader, &uploader), S_OK);
    item = profile.Path("Dropped.lpk");
    std::ofstream(item, std::ios::binary) << "package bytes";
  }

  // itemId: in, the out-string's value before the call.
  HRESULT Upload(std::string& itemId) {
    zyvo::Bstr message, id(itemId);
    const HRESULT hr = uploader->Upload(
        nullptr, zyvo::Bstr(kDemoAccount.userName).Get(), zyvo::Bstr(kDemoAccount.password).Get(),
        zyvoNubisUploadTypeLayerPackage, nullptr, nullptr, nullptr, nullptr, zyvo::Bstr(item).Get(), nullptr, 0, 0, 0,
        0, VARIANT_TRUE, message.InOut(), id.InOut());
    itemId = id.Utf8();
    return hr;
  }
  HRESULT Share(const std::string& itemId) {
    return uploader->Share(zyvo::Bstr(kDemoAccount.userName).Get(), zyvo::Bstr(kDemoAccount.password).Get(),
                           zyvo::Bstr(itemId).Get(), VARIANT_TRUE, nullptr);
  }
  std::size_t OriginRequestsBelow(const std::string& prefix) const {
    std::size_t count = 0;
    for (const auto& r : origin.Requests()) count += r.path.rfind(prefix, 0) == 0;
    return count;
  }

  std::shared_ptr<zyvo::portal::PublishingService> publishing;
  zyvo::ComPtr<INubisUploader> uploader;
  std::string item;
};

TEST_F(UploadProxyDrop, PostsFailAtTheProbeAndTheNextUploadWorksWithoutTheProxy) {
  const zyvo::ui::ScriptedSession user("");
  // Signed in beforehand, so that the token comes from the sign-in cache and
  // the posts are the only requests through the proxy.
  std::string itemId;
  ASSERT_EQ(Upload(itemId), S_OK);
  origin.ClearRequests();

  const DroppingProxy proxy;
  UseProxy(proxy.Url());
  struct Case {
    const char* name;
    std::function<HRESULT()> post;
  };
  const Case cases[] = {
      {"upload", [&] {
         std::string id = "old";
         const HRESULT hr = Upload(id);
         EXPECT_EQ(id, "old") << "no request was open";
         return hr;
       }},
      {"share", [&] { return Share(itemId); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Remember(kProxyUser, kProxyPassword);
    const int droppedBefore = proxy.dropped();
    EXPECT_EQ(c.post(), E_FAIL);
    EXPECT_GE(proxy.dropped() - droppedBefore, 1);
    EXPECT_EQ(Remembered(), std::nullopt);
    const std::optional<std::vector<BYTE>> value = ProxyCacheValue();
    ASSERT_TRUE(value) << "a failed attempt leaves the empty value";
    EXPECT_TRUE(value->empty());
  }
  EXPECT_TRUE(origin.Requests().empty()) << "nothing passed the proxy";

  UseProxy("");
  ASSERT_EQ(Upload(itemId), S_OK);
  EXPECT_EQ(Share(itemId), S_OK);
  ASSERT_EQ(publishing->Items("demo").size(), 1u) << "the same item replaced";
  EXPECT_EQ(publishing->Items("demo").back().id, itemId);
  EXPECT_TRUE(publishing->Items("demo").back().sharedWithEveryone);
}

}  // namespace
}  // namespace mivora::net::testing
