// mivora package and mivora webmap as a user runs them: separate processes
// against mivora-portal, the library registered in the throw-away profile.
#include <algorithm>
#include <sstream>

#include "archive_tools.h"
#include "credentials/sign_in_key.h"
#include "portal_program.h"
#include "registry/reg_key.h"
#include "temp_profile.h"
#include "terminal_run.h"

namespace mivora::packages::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::ProgramResult;
using zyvo::testing::RunProgram;

// Runs the mivora program as separate processes against a running portal emulator and checks what
// a user gets: the exit code, the printed text, the files left behind and the requests the portal
// logged. SetUp registers the library, waits for the portal and passes its addresses on through
// the profile; the tests then write files below Site() and name them to the program through Url().
// What one run leaves for the next, such as a sign-in or an unpacked folder, lives in the profile.
// The exit codes expected are 0 for success, 1 for a failed call, 2 for wrong words and 3 for
// nothing to give or a cancel.
class PackageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    profile.Set("ZYVO_UI", "headless");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an
    // unregistered library.
    ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
    const fs::path ready = profile.Path("portal.ready");
    // An empty map stands for a portal that did not come up; the settings below need the values of
    // this file, so they can't be made earlier.
    ready_ = program.WaitForReadyFile(ready);
    ASSERT_FALSE(ready_.empty()) << "mivora-portal did not start";
    // OpenSSL takes its CA certificates from the file this variable names.
    profile.Set("SSL_CERT_FILE", ready_["ca"]);
    zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
        .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(ready_["urilist"]));
  }

  static ProgramResult Mivora(const std::vector<std::string>& words, const std::string& input = "") {
    return RunProgram(BuildProgram("mivora"), words, input);
  }
  // The site folder below the portal's --root: a file written to Site() / "a/b" is served at
  // Url("a/b").
  fs::path Site() const { return fs::path(profile.Path("portal/site")); }
  // Not const because operator[] of a map is not.
  std::string Url(const std::string& path) { return ready_["http"] + "/" + path; }
  fs::path Work(const std::string& name) const { return fs::path(profile.Path("work")) / name; }

  // Declared before the portal program, whose initializer asks it for paths; members are destroyed
  // in reverse order, so the profile also outlives the program.
  zyvo::testing::TempProfile profile;
  // The lines of the emulator's request log for the path (the target without its query).
  std::size_t RequestsFor(const std::string& path) const {
    // The log is read anew on each call, so the count covers the portal's whole run so far, not
    // the time since the last call.
    std::istringstream log(ReadFile(profile.Path("portal.requests")));
    std::size_t count = 0;
    // For "GET /a.lpk?x=1" the space is at 3 and the question mark at 10, so six characters from 4
    // on are compared: "/a.lpk". Without a query the length becomes huge and substr stops at the
    // end of the line.
    for (std::string line; std::getline(log, line);)
      if (line.substr(line.find(' ') + 1, line.find('?') - line.find(' ') - 1) == path) ++count;
    return count;
  }

  // Site(), SetUp and RequestsFor use these same three paths; a change here must be made there
  // too.
  zyvo::testing::PortalProgram program{{"--root", profile.Path("portal"), "--ready-file", profile.Path("portal.ready"),
                                        "--request-log", profile.Path("portal.requests")}};
  std::map<std::string, std::string> ready_;
};

// Reads single items out of a served archive, then checks the exit codes that tell a missing
// value, a failed call and wrong words apart.
TEST_F(PackageCommandsTest, PackageTypeAndInfoOfAServedPackage) {
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"),
            "<pkinfo><name>Roads</name><id>roads-7</id><created>5999</created><size>2048</size></pkinfo>");
  WriteFile(Work("tree/roads.lyr"), "layer");
  // Zipped straight into the site folder, so the package is served as soon as it is written.
  InfoZip(Work("tree"), Site() / "roads.lpk");

  const ProgramResult id = Mivora({"package", "info", Url("roads.lpk"), "id"});
  EXPECT_EQ(id.exitCode, 0) << id.output;
  EXPECT_EQ(id.output, "roads-7\n");
  // The package info has no version and no type, so those two print their defaults; created is
  // given in milliseconds and printed in whole seconds, 5999 as 5.
  const std::pair<const char*, const char*> items[] = {
      {"name", "Roads\n"}, {"created", "5\n"}, {"size", "2048\n"}, {"version", "9.3.1\n"}, {"type", "Layer Package\n"}};
  for (const auto& [item, printed] : items) EXPECT_EQ(Mivora({"package", "info", Url("roads.lpk"), item}).output, printed);

  // Nothing has been unpacked in this profile, so the call works but has no folder to print: 3,
  // not 1.
  const ProgramResult unpacked = Mivora({"package", "info", Url("roads.lpk"), "unpacked-location"});
  EXPECT_EQ(unpacked.exitCode, 3) << unpacked.output;
  const ProgramResult missing = Mivora({"package", "info", Url("missing.pkinfo"), "id"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("E_FAIL"), std::string::npos) << missing.output;
  EXPECT_EQ(Mivora({"package", "info", Url("roads.zip"), "id"}).exitCode, 1);

  // The type is told from the name: x.pkinfo and x.zip don't exist.
  EXPECT_EQ(Mivora({"package", "type", Url("roads.lpk")}).output, "layer package\n");
  EXPECT_EQ(Mivora({"package", "type", "x.pkinfo"}).output, "package info\n");
  EXPECT_EQ(Mivora({"package", "type", "x.zip"}).output, "unknown\n");
  // In turn: no subcommand, no item, an unknown item and an unknown subcommand.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"package"}, {"package", "info", "x.lpk"},
                                              {"package", "info", "x.lpk", "colour"}, {"package", "sort", "x"}})
    EXPECT_EQ(Mivora(bad).exitCode, 2) << bad.back();
}

TEST_F(PackageCommandsTest, WebMapLeavesItsTwoFiles) {
  WriteFile(Site() / "protected/items/city/data", "{\"baseMap\":{}}");
  // The package info names the data file's address but not this one; the command has to find the
  // description in the info folder beside data.
  WriteFile(Site() / "protected/items/city/info/iteminfo.xml", "<esriItemInfo><title>City</title></esriItemInfo>");
  WriteFile(Site() / "protected/city.pkinfo",
            "<pkinfo><name>City</name><id>city</id><type>Web Map</type><packagelocation>" +
                Url("protected/items/city/data") + "</packagelocation></pkinfo>");
  WriteFile(Site() / "plain.pkinfo", "<pkinfo><name>Plain</name><id>plain</id></pkinfo>");
  // Signing in is a run of its own; the later runs have to find it in the profile to read the
  // files below protected/.
  ASSERT_EQ(Mivora({"signin", "--user", "demo", "--password-stdin"}, "demo-password\n").exitCode, 0);

  EXPECT_EQ(Mivora({"webmap", Url("protected/city.pkinfo"), "--check"}).output, "a web map\n");
  EXPECT_EQ(Mivora({"webmap", Url("plain.pkinfo"), "--check"}).output, "not a web map\n");

  const ProgramResult run = Mivora({"webmap", Url("protected/city.pkinfo")});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The label "web map" is padded to 13 characters; the line break before "description" makes the
  // second mark 14. The offsets below depend on both widths.
  const std::size_t map = run.output.find("web map      "), description = run.output.find("\ndescription  ");
  ASSERT_NE(map, std::string::npos);
  ASSERT_NE(description, std::string::npos);
  const std::string mapFile = run.output.substr(map + 13, description - map - 13);
  // The length leaves off the final line break, so the description has to be the last line
  // printed.
  const std::string descriptionFile = run.output.substr(description + 14, run.output.size() - description - 15);
  // The process that wrote the two files has ended by now, so they must outlast it.
  EXPECT_EQ(ReadFile(mapFile), "{\"baseMap\":{}}");
  EXPECT_EQ(ReadFile(descriptionFile), "<esriItemInfo><title>City</title></esriItemInfo>");

  // An address that holds no web map gives 3, a missing address 2.
  EXPECT_EQ(Mivora({"webmap", Url("plain.pkinfo")}).exitCode, 3);
  EXPECT_EQ(Mivora({"webmap"}).exitCode, 2);
}

TEST_F(PackageCommandsTest, UnpackAPackageInfoAddressThenReuseTheCachedFolder) {
  ASSERT_EQ(Mivora({"products", "add", "1", "10.0", profile.Path("corvel")}).exitCode, 0);
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"), "<pkinfo><name>Roads</name><id>roads-7</id></pkinfo>");
  WriteFile(Work("tree/old.lyr"), "9.3");
  // With a 10.0 target the v10 folder counts: its two files are the resources, and old.lyr above
  // it is not listed.
  WriteFile(Work("tree/v10/roads.lyr"), "10.0");
  WriteFile(Work("tree/v10/labels.lyr"), "10.0");
  InfoZip(Work("tree"), Site() / "packages/roads.lpk");
  WriteFile(Site() / "infos/roads.pkinfo",
            "<pkinfo><name>Roads</name><id>roads-7</id><version>10.0</version><created>1262304000000</created>"
            "<pkinfolocation>" + Url("infos/roads.pkinfo") + "</pkinfolocation><packagelocation>" +
                Url("packages/roads.lpk") + "</packagelocation></pkinfo>");

  // The folder is called Roads after the name in the package info, not roads after the served
  // file.
  const std::string folder = profile.Path("home/Documents/Mivora/Packages/Roads/v10/");
  const std::string expected = "folder: " + folder + "\ntarget: corvel\ntarget version: 10.0\nid: roads-7\n"
                               "version: 10.0\ncreated: 1262304000\nlocation: " + Url("infos/roads.pkinfo") +
                               "\nresources: 2\n";
  // Both runs must print the same; the portal's log is what shows that the second one fetched no
  // package.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "downloaded and unpacked" : "from the cache");
    const ProgramResult unpacked = Mivora({"package", "unpack", Url("infos/roads.pkinfo"), "--target", "corvel"});
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;
    // Fatal because the substr below would throw if the output were shorter than the expected
    // text.
    ASSERT_EQ(unpacked.output.substr(0, expected.size()), expected);
    std::vector<std::string> resources;
    std::istringstream rest(unpacked.output.substr(expected.size()));
    for (std::string line; std::getline(rest, line);) resources.push_back(line);
    // A folder lists its files in no fixed order.
    std::sort(resources.begin(), resources.end());
    EXPECT_EQ(resources, (std::vector<std::string>{"  " + folder + "labels.lyr", "  " + folder + "roads.lyr"}));
    EXPECT_EQ(RequestsFor("/packages/roads.lpk"), 1u) << "the package is downloaded once";
    // A run asks for the package info twice, so the log holds 2 requests after the first run and 4
    // after the second.
    EXPECT_EQ(RequestsFor("/infos/roads.pkinfo"), 2u * (run + 1)) << "its package info is read on every run";
  }

  // The command's words.
  const std::vector<std::string> bad[] = {{"package", "unpack"},
                                          {"package", "unpack", "x.lpk", "--target", "desktop"},
                                          {"package", "unpack", "x.lpk", "extra"},
                                          {"package", "fetch", Url("x.lpk"), Work("f").string()},
                                          {"package", "fetch", Url("x.lpk"), "--user", "demo", "--password-stdin"}};
  for (const std::vector<std::string>& words : bad) EXPECT_EQ(Mivora(words).exitCode, 2) << words.back();
  // The words are right and the file exists, but .lyr is no package extension: the call fails with
  // 1 instead of the 2 for wrong words.
  const ProgramResult text = Mivora({"package", "unpack", Work("tree/old.lyr").string()});
  EXPECT_EQ(text.exitCode, 1);
  EXPECT_NE(text.output.find("E_INVALIDARG"), std::string::npos) << text.output;
}

TEST_F(PackageCommandsTest, UnpackShowsItsProgressAndCtrlCCancelsTheDownload) {
  ASSERT_EQ(Mivora({"products", "add", "1", "10.0", profile.Path("corvel")}).exitCode, 0);
  std::string varied(3 << 20, '\0');
  std::uint32_t x = 7;
  // A fixed seed and wrapping 32-bit arithmetic give the same bytes on each run; from 7 the first
  // is 204. Zeros would shrink to a few kilobytes and arrive before the cancel.
  for (char& c : varied) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"), "<pkinfo><name>Big</name><id>big</id></pkinfo>");
  WriteFile(Work("tree/big.lyr"), varied);
  InfoZip(Work("tree"), Site() / "big.lpk");
  WriteFile(Site() / "big.pkinfo", "<pkinfo><name>Big</name><id>big</id><packagelocation>" +
                                       Url("big.lpk?fault_rate=1000000") + "</packagelocation></pkinfo>");
  // 3145728 bytes at 1000000 a second take about 3.1 seconds, so 2000 milliseconds fall in the
  // middle of the download.
  const zyvo::testing::TerminalRun run =
      zyvo::testing::RunOnTerminal(BuildProgram("mivora"), {"package", "unpack", Url("big.pkinfo"), "--target", "corvel"},
                                   std::chrono::milliseconds(2000));
  EXPECT_EQ(run.exitCode, 3) << run.screen;
  EXPECT_NE(run.screen.find("% "), std::string::npos) << "no progress line\n" << run.screen;
  // A terminal turns a line feed into carriage return and line feed, hence "\r\n".
  EXPECT_NE(run.screen.find("  cancelled\r\n"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("unpacking cancelled"), std::string::npos) << run.screen;
  EXPECT_FALSE(fs::exists(profile.Path("home/Documents/Mivora/Packages/Big")));
}

// One command signs in, downloads from behind the token check and unpacks into the folder it is
// given; no product is added, since the folder is named.
TEST_F(PackageCommandsTest, FetchSignsInDownloadsAndUnpacks) {
  WriteFile(Work("tree/zyvoinfo/item.pkinfo"),
            "<pkinfo><name>Guarded</name><id>g-7</id><type>Toolbox Package</type></pkinfo>");
  WriteFile(Work("tree/tools.tbx"), "tbx");
  InfoZip(Work("tree"), Site() / "protected/tools.tpk");
  const ProgramResult fetched = Mivora({"package", "fetch", Url("protected/tools.tpk"), Work("fetched").string(),
                                        "--user", "demo", "--password-stdin"},
                                       "demo-password\n");
  ASSERT_EQ(fetched.exitCode, 0) << fetched.output;
  EXPECT_EQ(fetched.output, "name: Guarded\nid: g-7\ntype: Toolbox Package\n");
  EXPECT_EQ(ReadFile(Work("fetched/tools.tbx")), "tbx");
  // The request log shows targets with their queries, so a password sent in an address would be
  // found here.
  EXPECT_EQ(ReadFile(profile.Path("portal.requests")).find("demo-password"), std::string::npos);

  const ProgramResult refused = Mivora({"package", "fetch", Url("protected/tools.tpk"), Work("fetched").string(),
                                        "--user", "demo", "--password-stdin"},
                                       "wrong\n");
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  EXPECT_EQ(refused.output.find("wrong"), std::string::npos) << "the password is never shown";
}

}  // namespace
}  // namespace mivora::packages::testing
