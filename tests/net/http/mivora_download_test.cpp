// mivora download and mivora uri as a user runs them: separate processes
// against the emulator, the library registered in the throw-away profile.
#include <chrono>
#include <filesystem>

#include "child_process.h"
#include "http_fixture.h"
#include "registry/reg_key.h"
#include "run_program.h"

namespace mivora::net::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::RunProgram;

class MivoraDownloadTest : public HttpFixture {
 protected:
  void SetUp() override {
    HttpFixture::SetUp();
    profile.Set("ZYVO_UI", "headless");
    ASSERT_EQ(RunProgram(BuildProgram("mivora"), {"register", "--user"}).exitCode, 0);
  }
};

TEST_F(MivoraDownloadTest, DownloadsAFileIdenticallyAndReportsFailures) {
  const std::string url = Serve("tool.bin", 3 << 20);
  const auto done = RunProgram(BuildProgram("mivora"), {"download", url, Target(), "--agent=tool test"});
  EXPECT_EQ(done.exitCode, 0) << done.output;
  EXPECT_EQ(Contents(Target()), served["tool.bin"]);
  EXPECT_EQ(portal.Requests().back().Header("User-Agent"), "tool test");

  const auto missing = RunProgram(BuildProgram("mivora"), {"download", portal.HttpUrl() + "/none", Target("x")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("E_FAIL"), std::string::npos) << missing.output;
  EXPECT_EQ(RunProgram(BuildProgram("mivora"), {"download", url}).exitCode, 2);
  EXPECT_EQ(RunProgram(BuildProgram("mivora"), {"download", url, Target(), "--size", "lots"}).exitCode, 2);
}

TEST_F(MivoraDownloadTest, InterruptCancelsAndLeavesThePartialFile) {
  const std::string url = Serve("slow.bin", 20 << 20) + "?fault_rate=1000000";
  // Progress reports begin after 1.5 seconds; the interrupt comes after them.
  EXPECT_EQ(zyvo::testing::InterruptAfter(BuildProgram("mivora"), {"download", url, Target()},
                                          std::chrono::milliseconds(2500)),
            3);
  const auto written = std::filesystem::file_size(Target());
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, 20u << 20);
  EXPECT_EQ(Contents(Target()), served["slow.bin"].substr(0, written));
}

TEST_F(MivoraDownloadTest, UriShowsTheListsAddresses) {
  zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn")
      .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal.ServiceListUrl()));
  const auto all = RunProgram(BuildProgram("mivora"), {"uri"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_NE(all.output.find("base    " + portal.HttpUrl() + "/\n"), std::string::npos) << all.output;
  const auto secure = RunProgram(BuildProgram("mivora"), {"uri", "secure"});
  EXPECT_EQ(secure.output, portal.HttpsUrl() + "/\n");
  EXPECT_EQ(RunProgram(BuildProgram("mivora"), {"uri", "nonsense"}).exitCode, 2);
}

}  // namespace
}  // namespace mivora::net::testing
