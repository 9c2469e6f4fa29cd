// mivora demo as a user runs it: the built program in a home and temporary
// folder of the test's own. Every step must be reported done with its
// figures (ping may be skipped, saying why, where the system allows no ICMP
// socket), the summary must agree with the step lines, and the demo must
// leave no process running and nothing in the home or temporary folder,
// also when Ctrl-C stops it.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_paths.h"
#include "run_program.h"
#include "sockets/icmp_socket.h"

extern char** environ;

namespace zyvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kPing[] = "Ping the emulator";

// The quota less the upload (a package of 6 MiB and a thumbnail of 74 bytes).
const std::string kAvailable = std::to_string((1ll << 30) - (6ll << 20) - 74);

struct ExpectedStep {
  std::string title;
  std::string detail;  // a pattern that the line's text must contain when the step is done
};

const std::vector<ExpectedStep> kSteps = {
    {"Register the libraries", "^2 libraries registered for the machine"},
    {"Create every class", "^15 classes created by class identifier"},
    {"Start the portal emulator on loopback", R"(^http://127\.0\.0\.1:\d+ and https://127\.0\.0\.1:\d+, HTTPS)"},
    {"Point \"HomeServerURIFile\" at it", R"(^6 service addresses read from http://127\.0\.0\.1:\d+/mivorauris\.xml$)"},
    {"Register two installed products", "the installed product enumerator lists 2 products$"},
    {"Sign in as the demo account", "^signed in as demo until .+; the token is cached"},
    {"Reuse the token in a second process", "listed 2 groups with the cached token: 0 new token requests$"},
    {"Imagery metadata of the Road style",
     R"(Road tiles at https://127\.0\.0\.1:\d+/imagery/tiles/Road/\.\.\., valid until .+)"},
    {"Upload a layer package with a thumbnail",
     R"(^item \w+ "Demo Roads": 6291456 bytes and a thumbnail of 74 bytes in \d+\.\d\d s \(\d+\.\d MiB/s\)$)"},
    {"Share the item", R"(^item \w+ shared with everyone and the group g1$)"},
    {"List the user's tags, groups and quota", R"(^2 tags \(roads, demo\), 2 groups \(Roads team, Rivers and lakes\), )"
                                               "quota 1073741824 bytes with " + kAvailable + " bytes available$"},
    {"Download a file with progress",
     R"(^8388608 bytes over HTTPS in \d+\.\d\d s \(\d+\.\d MiB/s\), [1-9]\d* progress reports; identical)"},
    {"Recognise a package and read its package info",
     R"(roads\.pkinfo is a package info, roads\.lpk a layer package; it names "Roads 2010" \([1-9]\d* bytes)"},
    {"Unpack it through its package info URL",
     R"(^2 resources for the target corvel 10\.0 in .*/Mivora/Packages/Roads 2010/v10/, the package downloaded once$)"},
    {"Reopen it from the cache", "^the package cache gave the same folder and 2 resources: 0 new downloads"},
    {"Fetch a web map",
     R"(^the web map "City" \([1-9]\d* bytes\) and its item description \([1-9]\d* bytes\).*identical)"},
    {"Check for updates", "^updates available for the installed products$"},
    {"List the updates", R"(^[1-9]\d* updates \(.+\), [1-9]\d* bytes in all$)"},
    {"Download an update",
     R"(^"Corvel 10\.0 Service Pack 1" downloaded by the updates dialog of a child "mivora updates show" \(a script )"
     R"(checked it and clicked "Download and Install Updates"\): 196608 bytes in \d+\.\d\d s into )"
     R"(.*/MivoraUpdates/\w+$)"},
    {kPing, R"(answered \d+ bytes in \d+ ms, time-to-live \d+$)"},
    {"Speed-test the emulator", R"(^the speed test resource: 1048576 bytes in \d+ ms, \d+ kbps)"},
    {"Test that the emulator can be reached", R"(^http://127\.0\.0\.1:\d+/ can be reached$)"},
    {"Print the locale",
     R"(^user locale .+ \(0x[0-9A-F]{4}\), UI language .+ \(0x[0-9A-F]{4}\), (left to right|right to left)$)"},
    {"Register and query the KML association",
     "^not registered -> registered by the file handler -> not registered again$"},
    {"Hand a cache folder to the cache manager",
     R"(^the folder of process \d+ stayed while it ran and was deleted \d+\.\d\d s after it ended; )"
     R"(the cache manager \(process \d+\) stopped$)"},
    {"Remove the registration", "^2 libraries unregistered$"},
};

struct StepLine {
  int number = 0;
  std::string outcome, title, text;
};

std::vector<StepLine> StepLines(const std::string& output) {
  static const std::regex line(R"(^ ?(\d+) (done|skipped|FAILED) +(.+?): (.*) \[\d+\.\d\d s\]$)");
  std::vector<StepLine> lines;
  std::istringstream in(output);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (std::regex_match(text, m, line)) lines.push_back({std::stoi(m[1]), m[2], m[3], m[4]});
  }
  return lines;
}

// The processes whose parent this process is and that still run (not the
// ended ones waiting to be reaped), by identifier and name.
std::vector<std::string> RunningChildren() {
  std::vector<std::string> children;
  DIR* proc = opendir("/proc");
  if (!proc) return children;
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && state != 'Z')
      children.push_back(std::string(entry->d_name) + " " + text.substr(0, close + 1));
  }
  closedir(proc);
  return children;
}

// Kills and reaps every child left, so that one test's strays do not outlive it.
void ReapChildren() {
  for (const std::string& child : RunningChildren()) kill(std::stoi(child), SIGKILL);
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// The demo in a child whose output comes through a pipe, read a line at a
// time as the demo prints it.
class DemoChild {
 public:
  DemoChild() {
    int ends[2];
    if (pipe(ends) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    std::string program = BuildProgram("mivora"), demo = "demo";
    char* argv[] = {program.data(), demo.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    output_ = fdopen(ends[0], "r");
  }
  ~DemoChild() {
    if (output_) fclose(output_);
  }
  pid_t pid() const { return pid_; }
  // The next line without its line feed; nothing at the end of the output.
  std::optional<std::string> NextLine() {
    char buffer[4096];
    if (!output_ || !fgets(buffer, sizeof buffer, output_)) return std::nullopt;
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  int ExitCode() {
    int status = 0;
    return waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
};

// The demo with a home and temporary folder of the test's own. Processes the
// demo leaves behind become this process's children.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    char pattern[] = "/tmp/zyvo-demo-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    fs::create_directories(root / "home");
    fs::create_directories(root / "tmp");
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("ZYVO_UI", "headless", 1);
  }
  void TearDown() override {
    ReapChildren();
    fs::remove_all(root);
  }
  // Once the demo has ended: no process of its own runs, and the home and
  // temporary folders are as empty as before.
  void ExpectNothingLeftBehind() {
    EXPECT_EQ(RunningChildren(), std::vector<std::string>{});
    EXPECT_EQ(Entries(root / "home"), std::vector<std::string>{});
    EXPECT_EQ(Entries(root / "tmp"), std::vector<std::string>{});
  }

  fs::path root;
};

TEST_F(DemoTest, EveryStepIsDoneWithItsFiguresAndNothingIsLeftBehind) {
  const ProgramResult run = RunProgram(BuildProgram("mivora"), {"demo"});
  ExpectNothingLeftBehind();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<StepLine> lines = StepLines(run.output);
  ASSERT_EQ(lines.size(), kSteps.size()) << run.output;
  const bool icmpAllowed = sockets::IcmpSocket::Open() != nullptr;
  int done = 0, skipped = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const StepLine& line = lines[i];
    EXPECT_EQ(line.number, static_cast<int>(i + 1));
    EXPECT_EQ(line.title, kSteps[i].title);
    if (line.title == kPing && !icmpAllowed) {
      EXPECT_EQ(line.outcome, "skipped");
      EXPECT_NE(line.text.find("no ICMP socket"), std::string::npos) << line.text;
    } else {
      EXPECT_EQ(line.outcome, "done") << line.title << ": " << line.text;
      EXPECT_TRUE(std::regex_search(line.text, std::regex(kSteps[i].detail))) << line.title << ": " << line.text;
    }
    done += line.outcome == "done";
    skipped += line.outcome == "skipped";
  }
  const std::regex summary("\nSummary: " + std::to_string(lines.size()) + " steps, " + std::to_string(done) +
                           " done, " + std::to_string(skipped) + " skipped" +
                           (skipped ? " \\(" + std::string(kPing) + "\\)" : "") +
                           ", 0 failed, in \\d+\\.\\d\\d s; the profile is removed\n$");
  EXPECT_TRUE(std::regex_search(run.output, summary)) << run.output;
  EXPECT_EQ(run.output.find("demo-password"), std::string::npos) << "the password was shown";
}

// Ctrl-C during the upload, whose emulator reads slowly: the step is cut
// short, no later step runs, and the demo still stops what it started and
// removes its profile.
TEST_F(DemoTest, CtrlCStopsTheTourAndItStillCleansUp) {
  DemoChild demo;
  ASSERT_GT(demo.pid(), 0);
  std::string output;
  while (const std::optional<std::string> line = demo.NextLine()) {
    output += *line + "\n";
    if (line->find(" done    Imagery metadata of the Road style: ") != std::string::npos) kill(demo.pid(), SIGINT);
  }
  EXPECT_EQ(demo.ExitCode(), 3) << output;
  ExpectNothingLeftBehind();
  const std::vector<StepLine> lines = StepLines(output);
  ASSERT_FALSE(lines.empty()) << output;
  EXPECT_LT(lines.size(), kSteps.size()) << output;
  for (const StepLine& line : lines) EXPECT_NE(line.outcome, "FAILED") << line.title << ": " << line.text;
  EXPECT_TRUE(std::regex_search(output, std::regex(", 0 failed, stopped by Ctrl-C( in \"[^\"]+\")?, in \\d+\\.\\d\\d s; "
                                                   "the profile is removed\n$")))
      << output;
}

}  // namespace
}  // namespace zyvo::testing
