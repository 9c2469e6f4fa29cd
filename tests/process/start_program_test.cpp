#include "process/start_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "build_paths.h"
#include "process/message_endpoint.h"
#include "processes.h"
#include "temp_profile.h"

namespace {

using zyvo::process::StartResult;
using zyvo::testing::WaitUntil;

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class StartProgramTest : public ::testing::Test {
 protected:
  zyvo::testing::TempProfile profile;
};

// Each argument arrives as one word, also with blanks or empty.
TEST_F(StartProgramTest, ArgumentsArriveWordByWord) {
  const std::string marker = profile.Path("tmp/arguments");
  ASSERT_TRUE(zyvo::process::StartProgram(
      "/bin/sh", {"-c", "printf '%s|' \"$#\" \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0\"", marker, "a b", "", "/x"}));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
  EXPECT_EQ(Contents(marker), "3|a b||/x|");
}

TEST_F(StartProgramTest, AFileThatCannotRunIsNotStarted) {
  const std::string notExecutable = profile.Path("tmp/plain");
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  for (const std::string& path : {std::string(), profile.Path("tmp/missing"), notExecutable}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(zyvo::process::StartProgram(path, {"x"}));
    EXPECT_EQ(zyvo::process::StartProgramAndWaitUntilReady(path, {}, std::chrono::seconds(1)), StartResult::NotStarted);
  }
}

// Ready only once the program has made an endpoint; a program that ends
// without one, or keeps running without one, is told apart.
TEST_F(StartProgramTest, WaitingUntilReady) {
  const std::string record = profile.Path("tmp/record");
  EXPECT_EQ(zyvo::process::StartProgramAndWaitUntilReady(zyvo::testing::BuildProgram("endpoint_peer"),
                                                          {"serve", "Ready", "Title", record},
                                                          std::chrono::seconds(10)),
            StartResult::Ready);
  const auto found = zyvo::process::FindEndpoint("Ready", "Title");
  ASSERT_TRUE(found);
  kill(found->ownerProcess, SIGTERM);

  EXPECT_EQ(zyvo::process::StartProgramAndWaitUntilReady("/bin/true", {}, std::chrono::seconds(10)),
            StartResult::Ended);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(zyvo::process::StartProgramAndWaitUntilReady("/bin/sleep", {"3"}, std::chrono::milliseconds(300)),
            StartResult::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

// The program waited for keeps none of the caller's handles (its standard
// ones are /dev/null, so a reader of the caller's output is not held open by
// it) and runs in a session of its own.
TEST_F(StartProgramTest, AProgramWaitedForHoldsNoHandleOfTheCaller) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Above the standard handles and the readiness channel of the child.
  const int inherited[2] = {fcntl(ends[0], F_DUPFD, 20), fcntl(ends[1], F_DUPFD, 20)};
  close(ends[0]);
  close(ends[1]);
  const std::string marker = profile.Path("tmp/handles");
  // "FD=TARGET" for each open descriptor (one closed meanwhile, such as the
  // listing's own, has an empty target), then "session=SID".
  const std::string script =
      "out=''; for f in /proc/$$/fd/*; do out=\"$out ${f##*/}=$(readlink $f)\"; done; "
      "echo \"$out session=$(cut -d' ' -f6 /proc/$$/stat)\" > \"$0.part\"; mv \"$0.part\" \"$0\"";
  EXPECT_EQ(zyvo::process::StartProgramAndWaitUntilReady("/bin/sh", {"-c", script, marker}, std::chrono::seconds(10)),
            StartResult::Ended);
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
  close(inherited[0]);
  close(inherited[1]);
  std::istringstream in(Contents(marker));
  std::map<int, std::string> descriptors;
  std::string session;
  for (std::string word; in >> word;) {
    const std::size_t equals = word.find('=');
    ASSERT_NE(equals, std::string::npos) << Contents(marker);
    if (word.substr(0, equals) == "session") session = word.substr(equals + 1);
    else descriptors[std::stoi(word.substr(0, equals))] = word.substr(equals + 1);
  }
  for (int fd : {0, 1, 2}) EXPECT_EQ(descriptors[fd], "/dev/null") << fd;
  EXPECT_FALSE(descriptors.count(inherited[0]) || descriptors.count(inherited[1])) << Contents(marker);
  ASSERT_FALSE(session.empty());
  EXPECT_NE(std::stoi(session), getsid(0));
}

TEST_F(StartProgramTest, RunProgramGivesTheExitCode) {
  EXPECT_EQ(zyvo::process::RunProgram("sh", {"-c", "exit 7"}), 7);
  EXPECT_EQ(zyvo::process::RunProgram("/bin/true", {}), 0);
  EXPECT_EQ(zyvo::process::RunProgram("no-such-program-of-zyvo", {}), std::nullopt);
  EXPECT_EQ(zyvo::process::RunProgram("sh", {"-c", "kill -9 $$"}), std::nullopt);
}

}  // namespace
