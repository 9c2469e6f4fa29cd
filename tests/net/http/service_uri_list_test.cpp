// The service address list: where it comes from, what is read from it, and
// that a filled list is never fetched again. The slots are process-wide, so
// each case runs in a child process of its own.
#include <filesystem>
#include <fstream>

#include "MivoraFileHelper.h"
#include "child_process.h"
#include "frame/class_table.h"
#include "http_fixture.h"
#include "net/service_uri_list.h"
#include "registry/reg_key.h"

namespace mivora::net::testing {
namespace {

using zyvo::testing::RunInChild;

class ServiceUriListTest : public HttpFixture {
 protected:
  void SetLocation(HKEY root, const std::string& location) {
    zyvo::RegKey::Create(root, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(location));
  }
  std::string WriteList(const std::string& name, const std::string& elements) {
    const std::string path = profile.Path("tmp/" + name);
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<MivoraOnlineURIList>" << elements << "</MivoraOnlineURIList>\n";
    return path;
  }
  static std::string Slot(int slot) {
    std::u16string uri;
    return GetServiceUri(slot, uri) ? zyvo::Utf16ToUtf8(uri) : "(no slot)";
  }
};

TEST_F(ServiceUriListTest, MachineSettingWinsAndALocalFileIsReadWithoutDownload) {
  SetLocation(HKEY_CURRENT_USER, WriteList("user.xml", "<Base>http://user/</Base>"));
  SetLocation(HKEY_LOCAL_MACHINE,
              WriteList("machine.xml", "<Base>http://machine/</Base><Secure>https://machine/</Secure>"
                                       "<Extra>ignored</Extra><BasemapQuery>http://machine/q</BasemapQuery>"));
  EXPECT_EQ(RunInChild([] {
              LoadServiceUriList();
              return Slot(kUriBase) == "http://machine/" && Slot(kUriSecure) == "https://machine/" &&
                             Slot(kUriBasemapQuery) == "http://machine/q" && Slot(kUriUpdate).empty() &&
                             Slot(7) == "(no slot)" && Slot(-1) == "(no slot)"
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ServiceUriListTest, WebLocationIsDownloadedOnceWithTheBuildAgent) {
  SetLocation(HKEY_CURRENT_USER, portal.ServiceListUrl());
  EXPECT_EQ(RunInChild([&] {
              LoadServiceUriList();
              LoadServiceUriList();
              return Slot(kUriBase) == portal.HttpUrl() + "/" && Slot(kUriBingAdaptor) == portal.HttpUrl() + "/imagery" &&
                             Slot(kUriPingTest) == "127.0.0.1"
                         ? 0
                         : 1;
            }),
            0);
  const auto requests = portal.Requests();
  ASSERT_EQ(requests.size(), 1u) << "a filled list is not fetched again";
  EXPECT_EQ(requests[0].Header("User-Agent"), "Mivora URI Download Build " MIVORA_BUILD_VERSION);
  for (const auto& entry : std::filesystem::directory_iterator(profile.Path("tmp")))
    EXPECT_NE(entry.path().filename().string().rfind("url", 0), 0u) << "the downloaded copy is deleted";
}

TEST_F(ServiceUriListTest, ListWithoutBaseIsFetchedAgainAndEmptyElementsStayEmpty) {
  std::ofstream(portal.SiteFolder() / "nobase.xml")
      << "<MivoraOnlineURIList><Secure>https://s/</Secure><Update></Update></MivoraOnlineURIList>";
  SetLocation(HKEY_CURRENT_USER, portal.HttpUrl() + "/nobase.xml");
  EXPECT_EQ(RunInChild([] {
              LoadServiceUriList();
              LoadServiceUriList();
              return Slot(kUriSecure) == "https://s/" && Slot(kUriUpdate).empty() && Slot(kUriBase).empty() ? 0 : 1;
            }),
            0);
  EXPECT_EQ(portal.Requests().size(), 2u);
}

TEST_F(ServiceUriListTest, MissingOrBrokenListsLeaveTheSlotsEmpty) {
  for (const std::string& location :
       {WriteList("broken.xml", "<Base>unclosed"), profile.Path("tmp/absent.xml"), portal.HttpUrl() + "/none.xml"}) {
    SetLocation(HKEY_CURRENT_USER, location);
    EXPECT_EQ(RunInChild([] {
                LoadServiceUriList();
                return Slot(kUriBase).empty() ? 0 : 1;
              }),
              0)
        << location;
  }
}

TEST_F(ServiceUriListTest, GetUriAnswersByKindWithTheBasemapQueryAsKindFive) {
  SetLocation(HKEY_CURRENT_USER, WriteList("kinds.xml", "<Base>http://b/</Base><BingAdaptor>http://bing</BingAdaptor>"
                                                        "<BasemapQuery>http://q</BasemapQuery>"));
  EXPECT_EQ(RunInChild([] {
              zyvo::ComPtr<INuboSignOn> signOn;
              if (FAILED(frame::CreateNuboSignOn(nullptr, IID_INuboSignOn,
                                                 reinterpret_cast<void**>(signOn.GetAddressOf()))))
                return 2;
              zyvo::Bstr base(u"old value"), query, unknown(u"x");
              const bool ok = signOn->GetURI(zyvoMivoraOnlineUriBase, base.InOut()) == S_OK && base.View() == u"http://b/" &&
                              signOn->GetURI(zyvoMivoraOnlineBasemapQuery, query.InOut()) == S_OK &&
                              query.View() == u"http://q" &&
                              signOn->GetURI(static_cast<zyvoMivoraOnlineUri>(99), unknown.InOut()) == S_OK &&
                              unknown.View().empty() && signOn->GetURI(zyvoMivoraOnlineUriBase, nullptr) == E_POINTER;
              return ok ? 0 : 1;
            }),
            0);
}

}  // namespace
}  // namespace mivora::net::testing
