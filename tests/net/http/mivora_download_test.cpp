// mivora download and mivora uri as a user runs them: separate processes
// against the emulator, the library registered in the throw-away profile.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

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

// Ctrl-C ends a download within a second, with exit 3, at any moment: while
// the server has not answered yet, while the body stalls after the progress
// reports began, and while it flows (the partial file stays).
TEST_F(MivoraDownloadTest, InterruptCancelsWithinASecondAtAnyMoment) {
  const std::string url = Serve("slow.bin", 20 << 20);
  struct Case {
    const char* name;
    std::string query;
    std::chrono::milliseconds signalAfter;
    bool bodyFlows;
  };
  using std::chrono::milliseconds;
  const Case cases[] = {
      {"server never answers", "?fault_delay_ms=60000", milliseconds(1000), false},
      {"body stalls", "?fault_rate=1", milliseconds(2500), false},
      {"body flows", "?fault_rate=1000000", milliseconds(2500), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(Target());
    // Everything the child needs is made before the fork: the emulator's
    // threads may hold the allocator's lock at that moment.
    const std::string program = BuildProgram("mivora"), address = url + c.query, target = Target();
    const pid_t child = fork();
    if (child == 0) {
      execl(program.c_str(), program.c_str(), "download", address.c_str(), target.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(c.signalAfter);
    kill(child, SIGINT);
    const auto signalled = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(child, &status, 0);
    const auto took = std::chrono::steady_clock::now() - signalled;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_LT(took, std::chrono::seconds(1));
    if (c.bodyFlows) {
      const auto written = std::filesystem::file_size(Target());
      EXPECT_GT(written, 0u);
      EXPECT_LT(written, 20u << 20);
      EXPECT_EQ(Contents(Target()), served["slow.bin"].substr(0, written));
    }
  }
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
