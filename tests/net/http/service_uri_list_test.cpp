// The service address list: where it comes from, what is read from it, and
// that a filled list is never fetched again. The list is filled once per
// process, so each case asks a process of its own: `mivora uri`, which
// answers through the token service's GetURI.
#include <filesystem>
#include <fstream>

#include "MivoraFileHelper.h"
#include "credentials/sign_in_key.h"
#include "http_fixture.h"
#include "net/service_uri_list.h"
#include "net/web_address.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "signin/nubo_sign_on.h"

namespace mivora::net::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::RunProgram;

class ServiceUriListTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    profile.Set("ZYVO_UI", "headless");
    ASSERT_EQ(RunProgram(BuildProgram("mivora"), {"register", "--user"}).exitCode, 0);
  }
  void SetLocation(HKEY root, const std::string& location) {
    zyvo::RegKey::Create(root, mivora::credentials::kSignInKey)
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(location));
  }
  std::string WriteList(const std::string& name, const std::string& elements) {
    const std::string path = profile.Path("tmp/" + name);
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<MivoraOnlineURIList>" << elements << "</MivoraOnlineURIList>\n";
    return path;
  }
  // The addresses one new process answers, as `mivora uri` prints them.
  static std::string Addresses(const std::string& kind = "") {
    const auto result = RunProgram(BuildProgram("mivora"), kind.empty() ? std::vector<std::string>{"uri"}
                                                                         : std::vector<std::string>{"uri", kind});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
  }
};

TEST_F(ServiceUriListTest, MachineSettingWinsAndALocalFileIsReadWithoutDownload) {
  SetLocation(HKEY_CURRENT_USER, WriteList("user.xml", "<Base>http://user/</Base>"));
  SetLocation(HKEY_LOCAL_MACHINE,
              WriteList("machine.xml", "<Base>http://machine/</Base><Secure>https://machine/</Secure>"
                                       "<Extra>ignored</Extra><BasemapQuery>http://machine/q</BasemapQuery>"));
  EXPECT_EQ(Addresses(), "base    http://machine/\nsecure  https://machine/\nupdate  \nping    \nspeed   \n"
                         "basemap http://machine/q\n");
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ServiceUriListTest, WebLocationIsDownloadedOnceWithTheBuildAgent) {
  SetLocation(HKEY_CURRENT_USER, portal.ServiceListUrl());
  const std::string addresses = Addresses();
  EXPECT_NE(addresses.find("base    " + portal.HttpUrl() + "/\n"), std::string::npos) << addresses;
  EXPECT_NE(addresses.find("ping    " + portal.HttpUrl() + "/ping.txt\n"), std::string::npos) << addresses;
  const auto requests = portal.Requests();
  ASSERT_EQ(requests.size(), 1u) << "six questions, one download: a filled list is not fetched again";
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mivora URI Download Build " MIVORA_BUILD_VERSION);
  for (const auto& entry : std::filesystem::directory_iterator(profile.Path("tmp")))
    EXPECT_NE(entry.path().filename().string().rfind("url", 0), 0u) << "the downloaded copy is deleted";
}

TEST_F(ServiceUriListTest, ListWithoutBaseIsFetchedAtEveryQuestionAndEmptyElementsStayEmpty) {
  std::ofstream(portal.SiteFolder() / "nobase.xml")
      << "<MivoraOnlineURIList><Secure>https://s/</Secure><Update></Update></MivoraOnlineURIList>";
  SetLocation(HKEY_CURRENT_USER, portal.HttpUrl() + "/nobase.xml");
  EXPECT_EQ(Addresses(), "base    \nsecure  https://s/\nupdate  \nping    \nspeed   \nbasemap \n");
  EXPECT_EQ(portal.Requests().size(), 6u);
}

// A list that cannot be had leaves the slots empty, and `mivora uri base`
// says so with exit 1. A location that answers 403 gets no token step, not
// even with automatic sign-in on and no cached token (the token request would
// need the list it is loading).
TEST_F(ServiceUriListTest, UnreadableListsLeaveTheSlotsEmpty) {
  zyvo::RegKey signIn = zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey);
  signIn.WriteString(u"Username", u"demo");
  signIn.WriteBinary(u"Password", {});  // a remembered empty password
  signIn.WriteDword(u"AutoSign", 1);
  struct Case {
    std::string name, location;
  };
  const Case cases[] = {
      {"broken", WriteList("broken.xml", "<Base>unclosed")},
      {"absent", profile.Path("tmp/absent.xml")},
      {"not found", portal.HttpUrl() + "/none.xml"},
      {"refused", portal.ServiceListUrl() + "?fault_status=403"},
      {"over 1 MiB", WriteList("big.xml", "<Base>http://big/</Base><!--" + std::string(1 << 20, '-') + " -->")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLocation(HKEY_CURRENT_USER, c.location);
    portal.ClearRequests();
    const auto run = RunProgram(BuildProgram("mivora"), {"uri", "base"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("mivora: no base address in the service address list"), std::string::npos)
        << run.output;
    for (const auto& request : portal.Requests()) {
      EXPECT_FALSE(request.HasParam("token")) << request.target;
      EXPECT_NE(request.path, "/sharing/generateToken");
    }
    if (IsWebAddress(zyvo::Utf8ToUtf16(c.location))) {
      EXPECT_EQ(portal.Requests().size(), 1u) << "one download, no retry";
    }
  }
}

// A location too long to read counts as not set: the user's setting is read
// instead of a cut machine setting, whose first 1024 characters name a list.
TEST_F(ServiceUriListTest, LocationOver1024CharactersIsNotCut) {
  const std::string folder = profile.Path("tmp");
  const std::string cutList = WriteList("cut.xml", "<Base>http://cut/</Base>");
  std::string dots;
  while (folder.size() + dots.size() + std::string("/cut.xml").size() < 1024) dots += "/.";
  const std::string cut = folder + dots.substr(0, 1024 - folder.size() - 8) + "/cut.xml";
  ASSERT_EQ(cut.size(), 1024u);
  ASSERT_TRUE(std::filesystem::equivalent(cut, cutList));
  SetLocation(HKEY_LOCAL_MACHINE, cut + "x");
  SetLocation(HKEY_CURRENT_USER, WriteList("user.xml", "<Base>http://user/</Base>"));
  EXPECT_EQ(Addresses("base"), "http://user/\n");
}

TEST_F(ServiceUriListTest, SlotsAndKindsOutsideTheTableGiveNothing) {
  std::u16string uri = u"untouched";
  EXPECT_FALSE(GetServiceUri(7, uri));
  EXPECT_FALSE(GetServiceUri(-1, uri));
  EXPECT_EQ(uri, u"untouched");

  zyvo::ComPtr<INuboSignOn> signOn;
  ASSERT_EQ(signin::CNuboSignOn::CreateInstance(nullptr, IID_INuboSignOn, signOn.ReleaseAndGetVoidAddressOf()), S_OK);
  zyvo::Bstr unknown(u"old");
  EXPECT_EQ(signOn->GetURI(static_cast<zyvoMivoraOnlineUri>(99), unknown.InOut()), S_OK);
  EXPECT_TRUE(unknown.View().empty());
  EXPECT_EQ(signOn->GetURI(zyvoMivoraOnlineUriBase, nullptr), E_POINTER);
}

}  // namespace
}  // namespace mivora::net::testing
