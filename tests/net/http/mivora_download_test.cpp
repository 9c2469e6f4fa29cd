// mivora download and mivora uri as a user runs them: separate processes
// against the emulator, the library registered in the throw-away profile.
#include <chrono>
#include <filesystem>
#include <optional>

#include "credentials/sign_in_key.h"
#include "http_fixture.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "terminal_run.h"

namespace mivora::net::testing {
namespace {

using zyvo::testing::BuildProgram;
using zyvo::testing::RunOnTerminal;
using zyvo::testing::RunProgram;
using zyvo::testing::TerminalRun;

// Starts the command-line program in its own process for each step and judges it by its exit code,
// its output and the file it leaves. SetUp chooses the headless interface and registers the
// library for the user before any test runs a command. The exit codes seen here are 0 for success,
// 1 for a failed transfer, 2 for unusable arguments and 3 for an interrupt. Tests of progress and
// Ctrl-C run on a terminal, the others with plain captured output.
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
  // A missing target and a size that is not a number are both argument errors, told apart from the
  // failed transfer above by exit code 2.
  EXPECT_EQ(RunProgram(BuildProgram("mivora"), {"download", url}).exitCode, 2);
  EXPECT_EQ(RunProgram(BuildProgram("mivora"), {"download", url, Target(), "--size", "lots"}).exitCode, 2);
}

// Progress reports begin after 1.5 seconds; the cut and the interrupt come
// after them. Either way the part received stays.
TEST_F(MivoraDownloadTest, ProgressLineEndsAsTheTransferEndedAndThePartStays) {
  struct Case {
    const char* what;
    const char* faults;
    // Empty means that no interrupt is sent and the transfer ends by itself.
    std::optional<std::chrono::milliseconds> interruptAfter;
    int exitCode;
    const char* lineEnd;
    const char* notShown;
  };
  // At 1,000,000 bytes a second the cut at 2,500,000 bytes comes after about 2.5 s, the same
  // moment as the interrupt in the second case. Both are past the 1.5 s at which progress begins,
  // and far from the roughly 21 s the whole 20 MiB would need.
  const Case cases[] = {
      {"connection cut", "?fault_rate=1000000&fault_cut=2500000", std::nullopt, 1, "  failed\r\n", "cancelled"},
      {"Ctrl-C", "?fault_rate=1000000", std::chrono::milliseconds(2500), 3, "  cancelled\r\n", "failed"},
  };
  const std::string url = Serve("slow.bin", 20 << 20);
  for (const Case& c : cases) {
    const TerminalRun run = RunOnTerminal(BuildProgram("mivora"), {"download", url + c.faults, Target()}, c.interruptAfter);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.screen;
    EXPECT_NE(run.screen.find("% "), std::string::npos) << c.what << ": no progress line\n" << run.screen;
    EXPECT_NE(run.screen.find(c.lineEnd), std::string::npos) << c.what << "\n" << run.screen;
    // The two endings exclude each other: a cut must not be shown as a cancel, nor a cancel as a
    // failure.
    EXPECT_EQ(run.screen.find(c.notShown), std::string::npos) << c.what << "\n" << run.screen;
    const auto written = std::filesystem::file_size(Target());
    EXPECT_GT(written, 0u) << c.what;
    EXPECT_LT(written, 20u << 20) << c.what;
    // Both cases write to the same target, so the prefix check is made before the next case
    // replaces the file.
    EXPECT_EQ(Contents(Target()), served["slow.bin"].substr(0, written)) << c.what;
  }
}

// Ctrl-C ends a download within a second, with exit 3, also while the
// network is silent: before the server answers, and while the body stalls
// after the progress reports began.
TEST_F(MivoraDownloadTest, InterruptEndsASilentDownloadWithinASecond) {
  const std::string url = Serve("silent.bin", 1 << 20);
  struct Case {
    const char* what;
    const char* faults;
    std::chrono::milliseconds interruptAfter;
  };
  // The first interrupt comes while the answer is still held back for 60 s, so no body byte has
  // arrived. The second comes at 2.5 s, about a second after progress began, with one byte
  // arriving each second.
  const Case cases[] = {
      {"server never answers", "?fault_delay_ms=60000", std::chrono::milliseconds(1000)},
      {"body stalls", "?fault_rate=1", std::chrono::milliseconds(2500)},
  };
  for (const Case& c : cases) {
    const TerminalRun run = RunOnTerminal(BuildProgram("mivora"), {"download", url + c.faults, Target()}, c.interruptAfter);
    EXPECT_EQ(run.exitCode, 3) << c.what << "\n" << run.screen;
    // Measured from the interrupt and not from the start, so the waiting time before it does not
    // count.
    EXPECT_LT(run.sinceInterrupt, std::chrono::seconds(1)) << c.what;
  }
}

TEST_F(MivoraDownloadTest, UriShowsTheListsAddresses) {
  // Here the service list is given as a URL, so the program has to fetch it from the emulator.
  zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
      .WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal.ServiceListUrl()));
  const auto all = RunProgram(BuildProgram("mivora"), {"uri"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_NE(all.output.find("base    " + portal.HttpUrl() + "/\n"), std::string::npos) << all.output;
  // With a name the output is the bare address and a newline, without the label column of the full
  // list, so the whole output is compared.
  const auto secure = RunProgram(BuildProgram("mivora"), {"uri", "secure"});
  EXPECT_EQ(secure.output, portal.HttpsUrl() + "/\n");
  EXPECT_EQ(RunProgram(BuildProgram("mivora"), {"uri", "nonsense"}).exitCode, 2);
}

}  // namespace
}  // namespace mivora::net::testing
