// mivora-portal as a program: its ready file, its addresses and its stop.
#include <signal.h>
#include <unistd.h>

#include "portal_fixture.h"
#include "portal_program.h"
#include "run_program.h"

namespace zyvo::testing {
namespace {

namespace fs = std::filesystem;

// Runs mivora-portal as a child process and judges it from outside: by its ready file, its output,
// its exit code and the addresses it serves. Most runs go through PortalProgram, where
// WaitForReadyFile has to come before the addresses are used and StopWith sends the signal and
// returns the exit code. Runs that end by themselves go through RunProgram, which gathers output
// and exit code. This helper makes a new folder for each run's files, or returns an empty path
// when mkdtemp fails.
fs::path MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/portal-program-XXXXXX";
  return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

TEST(PortalProgramRun, ReadyFileNamesWorkingAddressesAndStopsCleanly) {
  const fs::path folder = MakeTempFolder();
  const fs::path ready = folder / "ready";
  PortalProgram program({"--root", (folder / "state").string(), "--ready-file", ready.string()});
  ASSERT_TRUE(program.started());
  std::map<std::string, std::string> lines = program.WaitForReadyFile(ready);
  // The four are http, https, ca and urilist. The size is checked first because operator[] below
  // would quietly add an empty entry for a missing key.
  ASSERT_EQ(lines.size(), 4u);

  EXPECT_EQ(lines["ca"], (folder / "state" / "ca.pem").string());
  EXPECT_EQ(lines["urilist"], (folder / "state" / "site" / "mivorauris.xml").string());
  const Fetched plain = Fetch(lines["http"] + "/mivorauris.xml");
  EXPECT_EQ(plain.status, 200);
  // The list is expected to hold the port really in use, which is known once the program has
  // started, with a slash after it.
  EXPECT_NE(plain.body.find("<Base>" + lines["http"] + "/</Base>"), std::string::npos) << plain.body;
  EXPECT_NE(plain.body.find("<Secure>" + lines["https"] + "/</Secure>"), std::string::npos) << plain.body;
  const Fetched secure = Fetch(lines["https"] + "/speedtest/speedtest.bin", {.caFile = lines["ca"]});
  EXPECT_EQ(secure.code, CURLE_OK) << curl_easy_strerror(secure.code);
  EXPECT_EQ(secure.body.size(), 1u << 20);

  EXPECT_EQ(program.StopWith(SIGTERM), 0);
  EXPECT_NE(Fetch(lines["http"] + "/").code, CURLE_OK) << "nothing listens after the stop";
  EXPECT_TRUE(fs::exists(folder / "state" / "ca.pem")) << "a given root stays";
  fs::remove_all(folder);
}

TEST(PortalProgramRun, OwnRootGoesAtEitherStopSignal) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const fs::path folder = MakeTempFolder();
    const fs::path ready = folder / "ready";
    PortalProgram program({"--ready-file", ready.string(), "--http-port", "0"});
    std::map<std::string, std::string> lines = program.WaitForReadyFile(ready);
    // Has to stop the test here: with an empty path the later check that the folder is gone would
    // pass without proving anything.
    ASSERT_FALSE(lines["ca"].empty()) << signal;
    EXPECT_TRUE(fs::exists(lines["ca"]));
    EXPECT_EQ(program.StopWith(signal), 0) << signal;
    // The authority file lies directly in the root, so its parent is the folder that should have
    // gone.
    EXPECT_FALSE(fs::exists(fs::path(lines["ca"]).parent_path())) << signal;
    fs::remove_all(folder);
  }
}

TEST(PortalProgramRun, TheGivenPortsAreUsed) {
  // Ports that were free a moment ago: those of an emulator that has stopped.
  int httpPort = 0, httpsPort = 0;
  {
    // Leaving the block destroys this emulator and frees both ports for the program.
    portal::PortalEmulator probe;
    std::string error;
    ASSERT_TRUE(probe.Start(error)) << error;
    httpPort = probe.HttpPort();
    httpsPort = probe.HttpsPort();
  }
  const fs::path folder = MakeTempFolder();
  PortalProgram program({"--http-port", std::to_string(httpPort), "--https-port", std::to_string(httpsPort),
                         "--ready-file", (folder / "ready").string()});
  std::map<std::string, std::string> lines = program.WaitForReadyFile(folder / "ready");
  EXPECT_EQ(lines["http"], "http://127.0.0.1:" + std::to_string(httpPort));
  EXPECT_EQ(lines["https"], "https://127.0.0.1:" + std::to_string(httpsPort));
  EXPECT_EQ(program.StopWith(SIGTERM), 0);
  fs::remove_all(folder);
}

TEST(PortalProgramRun, PrintsTheReadyLines) {
  // The shell starts the program in the background, gives it a second to print its lines, then
  // sends TERM. The final wait makes the program's exit code that of the shell, which is what
  // exitCode holds.
  const ProgramResult result = RunProgram("/bin/sh", {"-c", ShellQuote(BuildProgram("mivora-portal")) +
                                                                " & pid=$!; sleep 1; kill -TERM $pid; wait $pid"});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // Just the beginnings are compared, since ports and folders differ from run to run.
  for (const char* key : {"http=http://127.0.0.1:", "https=https://127.0.0.1:", "ca=/", "urilist=/"}) {
    EXPECT_NE(result.output.find(key), std::string::npos) << key << " in " << result.output;
  }
}

TEST(PortalProgramRun, BadUsageAndBusyPorts) {
  // Stays alive through the loop, so that its HTTP port is taken when the last case asks for it.
  portal::PortalEmulator busy;
  std::string error;
  ASSERT_TRUE(busy.Start(error)) << error;
  // Wrong words on the command line exit with 2, a failed start with 1. 65536 is one above the
  // highest port number.
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"--http-port", "http"}, 2, "--http-port"},
      {{"--https-port", "65536"}, 2, "--https-port"},
      {{"--http-port"}, 2, "needs a value"},
      {{"--colour"}, 2, "unknown option"},
      {{"extra"}, 2, "too many"},
      {{"--imagery-token", "a", "--imagery-token-file", "/etc/hostname"}, 2, "exclude each other"},
      {{"--imagery-token-file", "/nonexistent/token"}, 2, "--imagery-token-file cannot be read"},
      {{"--imagery-token="}, 2, "the imagery token is empty"},
      {{"--http-port", std::to_string(busy.HttpPort())}, 1, "cannot listen"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = RunProgram(BuildProgram("mivora-portal"), c.words);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace zyvo::testing
