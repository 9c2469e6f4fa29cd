// mivora speedtest and urltest as a user runs them, and the demo's connection
// tests.
#include "program_fixture.h"

namespace mivora::conntest::testing {
namespace {

using CommandsTest = ProgramFixture;

// Runs the two commands against the portal emulator and checks text and exit code together: 0 for
// success, 1 for a test that failed, 2 for a wrong number of words.
TEST_F(CommandsTest, SpeedTest) {
  zyvo::testing::ProgramResult run = Mivora({"speedtest"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("bytes    1048576\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" kbps\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("status   0x00000000 (S_OK)\n"), std::string::npos) << run.output;

  // One byte under the minimum of 10000, so only the status line is printed, without figures.
  run = Mivora({"speedtest", Serve("small.bin", 9999)});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "status   0x80004005 (E_FAIL)\n");
  EXPECT_EQ(Mivora({"speedtest", "a", "b"}).exitCode, 2);
}

TEST_F(CommandsTest, UrlTest) {
  zyvo::testing::ProgramResult run = Mivora({"urltest", portal.HttpUrl() + "/"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "connected yes\nstatus   0x00000000 (S_OK)\n");
  // An unreachable address is still an answer: the call gives S_OK, and the exit code follows
  // "connected no" instead.
  run = Mivora({"urltest", "http://127.0.0.1:1/"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "connected no\nstatus   0x00000000 (S_OK)\n");
  EXPECT_EQ(Mivora({"urltest"}).exitCode, 2);
}

}  // namespace
}  // namespace mivora::conntest::testing
