// The service address list: where it comes from, what is read from it, and
// that a filled list is never fetched again. The list is filled once per
// process, so each case asks a process of its own: `mivora uri`, which
// answers through the token service's GetURI.
#include <filesystem>
#include <fstream>

#include "MivoraFileHelper.h"
#include "http_fixture.h"
#include "net/service_uri_list.h"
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
    zyvo::RegKey::Create(root, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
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
  EXPECT_NE(addresses.find("ping    127.0.0.1\n"), std::string::npos) << addresses;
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

TEST_F(ServiceUriListTest, MissingOrBrokenListsLeaveTheSlotsEmpty) {
  for (const std::string& location :
       {WriteList("broken.xml", "<Base>unclosed"), profile.Path("tmp/absent.xml"), portal.HttpUrl() + "/none.xml"}) {
    SetLocation(HKEY_CURRENT_USER, location);
    EXPECT_EQ(Addresses("base"), "\n") << location;
  }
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
