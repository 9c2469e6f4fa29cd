// Proxy credentials through real proxies on loopback: squid asking for Basic
// credentials (for plain requests and for CONNECT tunnels to the emulator's
// HTTPS listener), squid refusing every credential, and a stand-in that drops
// the connection after its 407.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "dropping_proxy.h"
#include "net/post_form.h"
#include "proxy_fixture.h"
#include "squid_process.h"

namespace mivora::net::testing {
namespace {

using zyvo::testing::DroppingProxy;
using zyvo::testing::ProxyUsers;
using zyvo::testing::SquidProcess;

const std::string kRight = kProxyUser + "|" + kProxyPassword;

class SquidFixture : public ProxyFixture {
 protected:
  // users: whom squid lets through.
  void StartSquid(const ProxyUsers& users) {
    squid = std::make_unique<SquidProcess>(users);
    if (!squid->Installed()) GTEST_SKIP() << "squid with its basic authentication helper is not available";
    ASSERT_TRUE(squid->Started()) << "squid did not come up";
    UseProxy(squid->Url());
  }
  void CheckNoSecretInTheClear() {
    EXPECT_FALSE(ProfileFilesHold(zyvo::Utf8ToUtf16(kProxyPassword))) << "the password is in the clear";
  }
  void CheckNothingRemembered() {
    EXPECT_EQ(Remembered(), std::nullopt);
    const std::optional<std::vector<BYTE>> value = ProxyCacheValue();
    ASSERT_TRUE(value) << "a failed attempt leaves the empty value";
    EXPECT_TRUE(value->empty());
  }

  std::unique_ptr<SquidProcess> squid;
};

class SchemeTest : public SquidFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    SquidFixture::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) StartSquid({{kProxyUser, kProxyPassword}});
  }
};

TEST_P(SchemeTest, RememberedCredentialsPassWithoutAsking) {
  Remember(kProxyUser, kProxyPassword);
  const zyvo::ui::ScriptedSession user("");
  ASSERT_EQ(Download(FileUrl(GetParam())), S_OK);
  EXPECT_TRUE(Downloaded() == fileBody) << "the file differs";
  EXPECT_EQ(ProxyDialogsIn(user.record()), 0);
  EXPECT_EQ(Remembered(), kRight);
  CheckNoSecretInTheClear();
}

// A cancelled dialog is not shown again in the process: a later download
// fails at the 407 without it; the proxy test asks again, and what it
// remembers serves the download after it.
TEST_P(SchemeTest, CancelledDialogIsNotShownAgainButTheProxyTestAsksAgain) {
  const zyvo::ui::ScriptedSession user(CancelledDialog() + TypedCredentials(kProxyUser, kProxyPassword));
  EXPECT_EQ(Download(FileUrl(GetParam())), E_FAIL);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 1);
  EXPECT_EQ(Download(FileUrl(GetParam())), E_FAIL);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 1);

  EXPECT_EQ(Probe(FileUrl(GetParam())), 2);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 2);
  EXPECT_EQ(Remembered(), kRight);
  EXPECT_EQ(Download(FileUrl(GetParam())), S_OK);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 2);
  CheckNoSecretInTheClear();
}

// The posts answer the proxy's challenge with the remembered credentials.
TEST_P(SchemeTest, PostsUseTheRememberedCredentials) {
  origin.AddService("POST", "/form", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("accepted", "text/plain");
  });
  const std::u16string postUrl =
      zyvo::Utf8ToUtf16((GetParam() == "https" ? origin.HttpsUrl() : origin.HttpUrl()) + "/form");
  const std::string reply = (std::filesystem::path(profile.root()) / "reply.txt").string();
  Remember(kProxyUser, kProxyPassword);
  EXPECT_EQ(PostUrlEncodedForm(MakeWebContext(), u"Proxy Test", postUrl, u"", u"a=1", reply), PostFormSaved);
  const auto requests = origin.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().body, "a=1");  // after the empty proxy probe
  EXPECT_EQ(Remembered(), kRight);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeTest, ::testing::Values("http", "https"),
                         [](const auto& info) { return info.param; });

// The dialogs that a download shows, one after the other, after the
// remembered credentials (if any) were tried.
enum class Typed { Right, Wrong, Cancel };
struct PromptCase {
  const char* name;
  std::optional<std::string> rememberedPassword;
  std::vector<Typed> dialogs;
  HRESULT result;
  bool remembersRight;  // else nothing is remembered (the empty value)
};
void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }
const PromptCase kPromptCases[] = {
    {"StaleRememberedThenRightTyped", "stale", {Typed::Right}, S_OK, true},
    {"StaleRememberedThenCancelled", "stale", {Typed::Cancel}, E_FAIL, false},
    {"WrongThenRight", std::nullopt, {Typed::Wrong, Typed::Right}, S_OK, true},
    {"WrongTwice", std::nullopt, {Typed::Wrong, Typed::Wrong}, E_FAIL, false},
    {"WrongThenCancelled", std::nullopt, {Typed::Wrong, Typed::Cancel}, E_FAIL, false},
};

class PromptTest : public SquidFixture, public ::testing::WithParamInterface<std::tuple<std::string, PromptCase>> {
 protected:
  void SetUp() override {
    SquidFixture::SetUp();
    if (!IsSkipped() && !HasFatalFailure()) StartSquid({{kProxyUser, kProxyPassword}});
  }
};

TEST_P(PromptTest, AsksOnceRememberedCredentialsFailAndRemembersWhatPasses) {
  const auto& [scheme, c] = GetParam();
  if (c.rememberedPassword) Remember(kProxyUser, *c.rememberedPassword);
  std::string script;
  for (Typed t : c.dialogs)
    script += t == Typed::Cancel ? CancelledDialog()
                                 : TypedCredentials(kProxyUser, t == Typed::Right ? kProxyPassword : "wrong");
  const zyvo::ui::ScriptedSession user(script);
  EXPECT_EQ(Download(FileUrl(scheme)), c.result);
  const zyvo::ui::UiRecord record = user.record();
  EXPECT_EQ(ProxyDialogsIn(record), static_cast<int>(c.dialogs.size()));
  for (const auto& d : record.dialogs) {
    EXPECT_TRUE(d.centred);
    EXPECT_EQ(d.caption, u"Proxy Server Credentials");
  }
  EXPECT_EQ(std::count(record.beeps.begin(), record.beeps.end(), zyvo::ui::MB_ICONQUESTION),
            static_cast<long>(c.dialogs.size()));
  if (c.remembersRight) {
    EXPECT_EQ(Remembered(), kRight);
    EXPECT_TRUE(Downloaded() == fileBody) << "the file differs";
  } else {
    CheckNothingRemembered();
  }
  CheckNoSecretInTheClear();
}

INSTANTIATE_TEST_SUITE_P(Cases, PromptTest,
                         ::testing::Combine(::testing::Values("http", "https"), ::testing::ValuesIn(kPromptCases)),
                         [](const auto& info) {
                           return std::get<0>(info.param) + std::string("_") + std::get<1>(info.param).name;
                         });

// A proxy that refuses every credential: the remembered ones are forgotten,
// the user is asked twice, and the download fails; the proxy test says so.
TEST_F(SquidFixture, ProxyRefusingEveryCredentialFails) {
  StartSquid({{"someone-else", "other"}});
  if (IsSkipped() || HasFatalFailure()) return;
  Remember(kProxyUser, kProxyPassword);
  const std::string typed = TypedCredentials(kProxyUser, kProxyPassword);
  const zyvo::ui::ScriptedSession user(typed + typed + typed + CancelledDialog());
  EXPECT_EQ(Download(FileUrl("https")), E_FAIL);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 2);
  CheckNothingRemembered();
  EXPECT_EQ(Download(FileUrl("http")), E_FAIL);
  EXPECT_EQ(ProxyDialogsIn(user.record()), 2);
  EXPECT_EQ(Probe(FileUrl("http")), 3);  // typed once more: refused again, then cancelled
  EXPECT_EQ(ProxyDialogsIn(user.record()), 4);
  CheckNothingRemembered();
}

// A proxy that drops the connection once credentials come: each attempt ends
// without a status, which is a failure of the proxy step: nothing is
// remembered, the download fails, and the proxy test says that proxy
// authentication failed.
TEST_F(SquidFixture, ProxyDroppingTheConnectionAfterItsChallengeFails) {
  const DroppingProxy proxy;
  UseProxy(proxy.Url());
  for (const std::string scheme : {"http", "https"}) {
    SCOPED_TRACE(scheme);
    Remember(kProxyUser, kProxyPassword);
    const std::string typed = TypedCredentials(kProxyUser, kProxyPassword);
    const zyvo::ui::ScriptedSession user(typed + typed);
    const int droppedBefore = proxy.dropped();
    EXPECT_EQ(Download(FileUrl(scheme)), E_FAIL);
    EXPECT_GE(proxy.dropped() - droppedBefore, 1);
    CheckNothingRemembered();
    EXPECT_EQ(Probe(FileUrl(scheme)), 3);
    EXPECT_EQ(ProxyDialogsIn(user.record()), scheme == "http" ? 2 : 1) << "the probe asks again";
    CheckNothingRemembered();
  }
  EXPECT_TRUE(origin.Requests().empty());
}

}  // namespace
}  // namespace mivora::net::testing
