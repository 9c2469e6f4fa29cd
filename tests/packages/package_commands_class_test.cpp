// mivora package and mivora webmap as a user runs them: separate processes
// against mivora-portal, the library registered in the throw-away profile.
#include "archive_tools.h"
#include "credentials/sign_in_key.h"
#include "portal_program.h"
#include "registry/reg_key.h"
#include "temp_profile.h"

namespace mivora::packages::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

class PackageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
    const fs::path ready = profile.Path("portal.ready");
    ready_ = program.WaitForReadyFile(ready);
    ASSERT_FALSE(ready_.empty()) << "mivora-portal did not start";
    profile.Set("SSL_CERT_FILE", ready_["ca"]);
    zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(ready_["urilist"]));
  }

  static ProgramResult Mivora(const std::vector<std::string>& words, const std::string& input = "") {
    return RunProgram(BuildProgram("mivora"), words, input);
  }
  fs::path Site() const { return fs::path(profile.Path("portal/site")); }
  std::string Url(const std::string& path) { return ready_["http"] + "/" + path; }
  fs::path Work(const std::string& name) const { return fs::path(profile.Path("work")) / name; }

  zyvo::testing::TempProfile profile;
  zyvo::testing::PortalProgram program{{"--root", profile.Path("portal"), "--ready-file", profile.Path("portal.ready")}};
  std::map<std::string, std::string> ready_;
};

TEST_F(PackageCommandsTest, PackageTypeAndInfoOfAServedPackage) {
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"),
            "<pkinfo><name>Roads</name><id>roads-7</id><created>5999</created><size>2048</size></pkinfo>");
  WriteFile(Work("tree/roads.lyr"), "layer");
  InfoZip(Work("tree"), Site() / "roads.lpk");

  const ProgramResult id = Mivora({"package", "info", Url("roads.lpk"), "id"});
  EXPECT_EQ(id.exitCode, 0) << id.output;
  EXPECT_EQ(id.output, "roads-7\n");
  const std::pair<const char*, const char*> items[] = {
      {"name", "Roads\n"}, {"created", "5\n"}, {"size", "2048\n"}, {"version", "9.3.1\n"}, {"type", "Layer Package\n"}};
  for (const auto& [item, printed] : items) EXPECT_EQ(Mivora({"package", "info", Url("roads.lpk"), item}).output, printed);

  const ProgramResult unpacked = Mivora({"package", "info", Url("roads.lpk"), "unpacked-location"});
  EXPECT_EQ(unpacked.exitCode, 3) << unpacked.output;
  const ProgramResult missing = Mivora({"package", "info", Url("missing.pkinfo"), "id"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("E_FAIL"), std::string::npos) << missing.output;
  EXPECT_EQ(Mivora({"package", "info", Url("roads.zip"), "id"}).exitCode, 1);

  EXPECT_EQ(Mivora({"package", "type", Url("roads.lpk")}).output, "layer package\n");
  EXPECT_EQ(Mivora({"package", "type", "x.pkinfo"}).output, "package info\n");
  EXPECT_EQ(Mivora({"package", "type", "x.zip"}).output, "unknown\n");
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"package"}, {"package", "info", "x.lpk"},
                                              {"package", "info", "x.lpk", "colour"}, {"package", "sort", "x"}})
    EXPECT_EQ(Mivora(bad).exitCode, 2) << bad.back();
}

TEST_F(PackageCommandsTest, WebMapLeavesItsTwoFiles) {
  WriteFile(Site() / "protected/items/city/data", "{\"baseMap\":{}}");
  WriteFile(Site() / "protected/items/city/info/iteminfo.xml", "<esriItemInfo><title>City</title></esriItemInfo>");
  WriteFile(Site() / "protected/city.pkinfo",
            "<pkinfo><name>City</name><id>city</id><type>Web Map</type><packagelocation>" +
                Url("protected/items/city/data") + "</packagelocation></pkinfo>");
  WriteFile(Site() / "plain.pkinfo", "<pkinfo><name>Plain</name><id>plain</id></pkinfo>");
  ASSERT_EQ(Mivora({"signin", "--user", "demo", "--password-stdin"}, "demo-password\n").exitCode, 0);

  EXPECT_EQ(Mivora({"webmap", Url("protected/city.pkinfo"), "--check"}).output, "a web map\n");
  EXPECT_EQ(Mivora({"webmap", Url("plain.pkinfo"), "--check"}).output, "not a web map\n");

  const ProgramResult run = Mivora({"webmap", Url("protected/city.pkinfo")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t map = run.output.find("web map      "), description = run.output.find("\ndescription  ");
  ASSERT_NE(map, std::string::npos);
  ASSERT_NE(description, std::string::npos);
  const std::string mapFile = run.output.substr(map + 13, description - map - 13);
  const std::string descriptionFile = run.output.substr(description + 14, run.output.size() - description - 15);
  EXPECT_EQ(ReadFile(mapFile), "{\"baseMap\":{}}");
  EXPECT_EQ(ReadFile(descriptionFile), "<esriItemInfo><title>City</title></esriItemInfo>");

  EXPECT_EQ(Mivora({"webmap", Url("plain.pkinfo")}).exitCode, 3);
  EXPECT_EQ(Mivora({"webmap"}).exitCode, 2);
}

}  // namespace
}  // namespace mivora::packages::testing
