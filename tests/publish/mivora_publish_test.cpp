// mivora upload, share, tags, groups and quota as a user runs them: separate
// processes against mivora-portal, the library registered in a throw-away
// profile.
#include <chrono>
#include <regex>

#include "portal_program.h"
#include "publish_fixture.h"
#include "terminal_run.h"

namespace mivora::publish::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::RunProgram;

// Runs the mivora program against a portal emulator started for each test and checks exit codes,
// output and, for uploads on a terminal, the screen. StartPortal must come first: it waits for the
// emulator, registers the library and stores the address list that later commands read. Each
// command is a process of its own, so registration, settings and a remembered sign-in pass between
// them only through the profile. The tests expect exit code 0 for success, 1 for a failed request,
// 2 for wrong usage and 3 for a cancelled upload.
class MivoraPublishTest : public ::testing::Test {
 protected:
  // Done before any program is run, so that it holds for every mivora process of the test.
  void SetUp() override { profile.Set("ZYVO_UI", "headless"); }

  // Starts mivora-portal with the given options and points the profile at it.
  void StartPortal(std::vector<std::string> options) {
    const std::string ready = profile.Path("tmp/ready");
    options.insert(options.end(), {"--root", profile.Path("portal"), "--ready-file", ready});
    portal = std::make_unique<zyvo::testing::PortalProgram>(options);
    ASSERT_TRUE(portal->started());
    lines = portal->WaitForReadyFile(ready);
    // Checked before use, because lines[...] would quietly add an empty entry for a missing name.
    ASSERT_EQ(lines.count("urilist"), 1u);
    profile.Set("SSL_CERT_FILE", lines["ca"]);
    ASSERT_EQ(Mivora({"register", "--user"}).exitCode, 0);
    ASSERT_EQ(Mivora({"reg", "set", "HKCU\\SOFTWARE\\ZYVO\\Mivora Online\\SignIn", "HomeServerURIFile", "REG_SZ",
                      lines["urilist"]})
                  .exitCode,
              0);
  }
  // Points the profile at a copy of the emulator's list with another base address.
  void UseListWithBase(const std::string& base) {
    std::ifstream in(lines["urilist"]);
    std::string list(std::istreambuf_iterator<char>(in), {});
    const std::size_t start = list.find("<Base>"), end = list.find("</Base>");
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos) << list;
    // The 6 is the length of "<Base>", so only the text between the tags is replaced. With the
    // tags at 10 and 40, the 24 characters from 16 on make way for the new address.
    list.replace(start + 6, end - start - 6, base);
    const std::string file = profile.Path("tmp/other-list.xml");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next command names it.
    std::ofstream(file) << list;
    ASSERT_EQ(Mivora({"reg", "set", "HKCU\\SOFTWARE\\ZYVO\\Mivora Online\\SignIn", "HomeServerURIFile", "REG_SZ",
                      file})
                  .exitCode,
              0);
  }
  // The input becomes the program's standard input, which is how the tests hand over passwords.
  static zyvo::testing::ProgramResult Mivora(const std::vector<std::string>& words, const std::string& input = "") {
    return RunProgram(BuildProgram("mivora"), words, input);
  }
  // A file of the given size with varied bytes.
  std::string Sample(const std::string& name, std::size_t size) const {
    std::string bytes(size, '\0');
    // The bytes depend only on the position, so equal sizes give equal files. Byte 0 is 0; for
    // byte 1 the shifted product is 324027, whose low eight bits are 187.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string path = profile.Path("tmp/" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Declared before portal and so destroyed after it: the emulator's root folder and ready file
  // lie inside this profile.
  zyvo::testing::TempProfile profile;
  std::unique_ptr<zyvo::testing::PortalProgram> portal;
  std::map<std::string, std::string> lines;
};

TEST_F(MivoraPublishTest, AnUploadShowsItsProgressAndAnotherProcessListsItsTags) {
  StartPortal({"--upload-rate", "20000000"});
  // Remembering the sign-in lets the upload, tags and quota commands below run without
  // credentials, though each is a new process.
  ASSERT_EQ(Mivora({"signin", "--user", "demo", "--password-stdin", "--remember"}, "demo-password\n").exitCode, 0);
  const std::string file = Sample("Fifty megabytes.lpk", 50'000'000);
  // The progress line is drawn only on a terminal: the upload runs on one.
  const zyvo::testing::TerminalRun uploaded = zyvo::testing::RunOnTerminal(
      BuildProgram("mivora"), {"upload", file, "--type", "layer-package", "--tags", "cli-roads,cli-rivers"});
  EXPECT_EQ(uploaded.exitCode, 0) << uploaded.screen;
  // 50,000,000 / 1,048,576 is 47.68, shown as 47.7 MiB. The bar may be at any stage with at least
  // one '#', since the screen keeps what was drawn along the way.
  EXPECT_TRUE(std::regex_search(uploaded.screen, std::regex(R"(\[#+\.*\] \d+%  [\d.]+ MiB of 47\.7 MiB)")))
      << uploaded.screen;
  EXPECT_TRUE(std::regex_search(uploaded.screen, std::regex("item [0-9a-f]{32}"))) << uploaded.screen;

  const auto tags = Mivora({"tags"});
  EXPECT_EQ(tags.exitCode, 0) << tags.output;
  EXPECT_EQ(tags.output, "cli-roads\ncli-rivers\n");
  const auto quota = Mivora({"quota"});
  // The available space falls by exactly the size of the file: 1073741824 - 50000000 = 1023741824.
  EXPECT_EQ(quota.output, "quota 1073741824 bytes, available " + std::to_string(1073741824 - 50'000'000) +
                              " bytes\n");
}

TEST_F(MivoraPublishTest, CtrlCCancelsAnUpload) {
  StartPortal({"--upload-rate", "2000000"});
  ASSERT_EQ(Mivora({"signin", "--user", "demo", "--password-stdin", "--remember"}, "demo-password\n").exitCode, 0);
  // Progress reports begin after 1.5 seconds; the interrupt comes after them.
  const zyvo::testing::TerminalRun interrupted = zyvo::testing::RunOnTerminal(
      BuildProgram("mivora"), {"upload", Sample("Interrupted.lpk", 20 << 20), "--type", "layer", "--tags", "never"},
      std::chrono::milliseconds(2500));
  // A cancelled upload has its own exit code, apart from 1 for a failure and 2 for wrong usage.
  EXPECT_EQ(interrupted.exitCode, 3) << interrupted.screen;
  EXPECT_NE(interrupted.screen.find("  cancelled\r\n"), std::string::npos) << interrupted.screen;
  // The interrupted upload was the only one to carry a tag, so an empty list means that nothing
  // was stored.
  EXPECT_EQ(Mivora({"tags"}).output, "") << "no item was made";
}

TEST_F(MivoraPublishTest, TheCommandsWithCredentialsOnStandardInput) {
  StartPortal({});
  const std::string file = Sample("Roads map.mpk", 4096);
  // The extent mixes a negative number, fractions and a space after a comma, all of which must be
  // accepted.
  const auto uploaded = Mivora({"upload", file, "--type", "map-package", "--extent", "-10.5, 35,30,71.25",
                                "--summary", "Roads", "--user", "demo", "--password-stdin"},
                               "demo-password\n");
  ASSERT_EQ(uploaded.exitCode, 0) << uploaded.output;
  // The match points into uploaded.output, so that string must live unchanged for as long as id is
  // used.
  std::smatch id;
  ASSERT_TRUE(std::regex_search(uploaded.output, id, std::regex("item ([0-9a-f]{32})"))) << uploaded.output;

  const auto shared = Mivora({"share", id[1], "--everyone", "--groups", "g1", "--user", "demo", "--password-stdin"},
                             "demo-password\n");
  EXPECT_EQ(shared.exitCode, 0) << shared.output;
  EXPECT_EQ(shared.output, "shared " + id[1].str() + "\n");
  const auto groups = Mivora({"groups", "--user", "demo", "--password-stdin"}, "demo-password\n");
  EXPECT_EQ(groups.output, "g1\tRoads team\ng2\tRivers and lakes\n");
  const auto quota = Mivora({"quota", "--user", "demo", "--password-stdin"}, "demo-password\n");
  EXPECT_EQ(quota.output, "quota 1073741824 bytes, available " + std::to_string(1073741824 - 4096) + " bytes\n");

  const auto refused = Mivora({"tags", "--user", "demo", "--password-stdin"}, "wrong\n");
  EXPECT_EQ(refused.exitCode, 1) << refused.output;
  // The same file again without asking to overwrite. The item name comes from the file name, with
  // the extension dropped and the space turned into '_': "Roads map.mpk" becomes "Roads_map".
  const auto again = Mivora({"upload", file, "--type", "map-package", "--user", "demo", "--password-stdin"},
                            "demo-password\n");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.output.find("mivora: Item 'Roads_map' already exists."), std::string::npos) << again.output;

  struct Usage {
    std::vector<std::string> words;
  };
  // Each row breaks one rule: no type, an unknown type, three or five numbers in the extent, a
  // semicolon between them, a user without a password source, share without an item, and a word
  // too many.
  const Usage usages[] = {
      {{"upload", file}},
      {{"upload", file, "--type", "spreadsheet"}},
      {{"upload", file, "--type", "map", "--extent", "1,2,3"}},
      {{"upload", file, "--type", "map", "--extent", "1,2,3,4,5"}},
      {{"upload", file, "--type", "map", "--extent", "1;5,2,3,4"}},
      {{"upload", file, "--type", "map", "--user", "demo"}},
      {{"share"}},
      {{"tags", "extra"}},
  };
  for (const Usage& u : usages) {
    // Names the row in a failure message, since all rows share the one check below.
    SCOPED_TRACE(::testing::PrintToString(u.words));
    EXPECT_EQ(Mivora(u.words).exitCode, 2);
  }
}

TEST_F(MivoraPublishTest, AnAddressOfAnotherSchemeFails) {
  StartPortal({});
  // The list names the emulator for sign-in, but its base address is not a web one.
  UseListWithBase("ftp://127.0.0.1/");
  const auto uploaded = Mivora({"upload", Sample("Elsewhere.lpk", 100), "--type", "layer", "--user", "demo",
                                "--password-stdin"},
                               "demo-password\n");
  // The command line itself is well formed, so this is a failed request (1) and not wrong usage
  // (2).
  EXPECT_EQ(uploaded.exitCode, 1) << uploaded.output;
  EXPECT_NE(uploaded.output.find("E_FAIL"), std::string::npos) << uploaded.output;
}

TEST_F(MivoraPublishTest, APlainBaseAddressOfAnotherHostCarriesTheTokenOverHttps) {
  StartPortal({});
  // "127.1" is not written as a loopback host, so the address counts as one of
  // another machine. Its port is the HTTPS listener's: only https:// reaches it.
  const std::string httpsPort = lines["https"].substr(lines["https"].rfind(':') + 1);
  UseListWithBase("http://127.1:" + httpsPort + "/");
  const auto uploaded = Mivora({"upload", Sample("Secure roads.lpk", 1000), "--type", "layer", "--tags",
                                "over-https", "--user", "demo", "--password-stdin"},
                               "demo-password\n");
  EXPECT_EQ(uploaded.exitCode, 0) << uploaded.output;
  EXPECT_EQ(Mivora({"tags", "--user", "demo", "--password-stdin"}, "demo-password\n").output, "over-https\n");
}

}  // namespace
}  // namespace mivora::publish::testing
