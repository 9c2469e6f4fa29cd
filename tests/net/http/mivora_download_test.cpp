// mivora download and mivora uri as a user runs them: separate processes
// against the emulator, the library registered in the throw-away profile.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "credentials/sign_in_key.h"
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

struct TerminalRun {
  int exitCode = -1;
  std::string screen;  // what it wrote, with the terminal's line ends ("\r\n")
  std::chrono::steady_clock::duration sinceInterrupt{};  // from Ctrl-C to the program's end
};

// Runs mivora on a terminal of its own (a pseudo-terminal for its standard
// output and error), so that it draws its progress line; with interruptAfter,
// Ctrl-C reaches it after that time.
TerminalRun RunOnTerminal(std::vector<std::string> words, std::optional<std::chrono::milliseconds> interruptAfter) {
  // Everything the child needs is made before the fork: the emulator's threads
  // may hold the allocator's lock at that moment.
  words.insert(words.begin(), BuildProgram("mivora"));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    execv(argv[0], argv.data());
    _exit(127);
  }
  TerminalRun run;
  if (child < 0) return run;
  const auto started = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point interrupted{};
  for (;;) {
    if (interruptAfter && interrupted == std::chrono::steady_clock::time_point{} &&
        std::chrono::steady_clock::now() - started >= *interruptAfter) {
      kill(child, SIGINT);
      interrupted = std::chrono::steady_clock::now();
    }
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) == 0) continue;
    char buffer[4096];
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // the program has ended and closed the terminal
    run.screen.append(buffer, static_cast<std::size_t>(n));
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  if (interruptAfter) run.sinceInterrupt = std::chrono::steady_clock::now() - interrupted;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Progress reports begin after 1.5 seconds; the cut and the interrupt come
// after them. Either way the part received stays.
TEST_F(MivoraDownloadTest, ProgressLineEndsAsTheTransferEndedAndThePartStays) {
  struct Case {
    const char* what;
    const char* faults;
    std::optional<std::chrono::milliseconds> interruptAfter;
    int exitCode;
    const char* lineEnd;
    const char* notShown;
  };
  const Case cases[] = {
      {"connection cut", "?fault_rate=1000000&fault_cut=2500000", std::nullopt, 1, "  failed\r\n", "cancelled"},
      {"Ctrl-C", "?fault_rate=1000000", std::chrono::milliseconds(2500), 3, "  cancelled\r\n", "failed"},
  };
  const std::string url = Serve("slow.bin", 20 << 20);
  for (const Case& c : cases) {
    const TerminalRun run = RunOnTerminal({"download", url + c.faults, Target()}, c.interruptAfter);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.screen;
    EXPECT_NE(run.screen.find("% "), std::string::npos) << c.what << ": no progress line\n" << run.screen;
    EXPECT_NE(run.screen.find(c.lineEnd), std::string::npos) << c.what << "\n" << run.screen;
    EXPECT_EQ(run.screen.find(c.notShown), std::string::npos) << c.what << "\n" << run.screen;
    const auto written = std::filesystem::file_size(Target());
    EXPECT_GT(written, 0u) << c.what;
    EXPECT_LT(written, 20u << 20) << c.what;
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
  const Case cases[] = {
      {"server never answers", "?fault_delay_ms=60000", std::chrono::milliseconds(1000)},
      {"body stalls", "?fault_rate=1", std::chrono::milliseconds(2500)},
  };
  for (const Case& c : cases) {
    const TerminalRun run = RunOnTerminal({"download", url + c.faults, Target()}, c.interruptAfter);
    EXPECT_EQ(run.exitCode, 3) << c.what << "\n" << run.screen;
    EXPECT_LT(run.sinceInterrupt, std::chrono::seconds(1)) << c.what;
  }
}

TEST_F(MivoraDownloadTest, UriShowsTheListsAddresses) {
  zyvo::RegKey::Create(HKEY_CURRENT_USER, mivora::credentials::kSignInKey)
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
