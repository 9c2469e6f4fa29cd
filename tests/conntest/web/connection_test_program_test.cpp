// The connection test program: its text when there is no display, its window
// through the scripted user interface, a stop by closing the window, the
// class missing, and "Trouble Connecting?" of the sign-in dialog starting it.
#include <chrono>
#include <thread>

#include "program_fixture.h"

namespace mivora::conntest::testing {
namespace {

using ConnectionTestProgramTest = ProgramFixture;

// The window is closed once the tests have run: the program takes the user's
// input every 50 ms at most, so a hundred turns last five seconds at least,
// more than the tests against the emulator on loopback take.
constexpr char kCloseAfterTheTests[] = "dialog 100\n  after 100 reports\n  click 2\nend\n";

TEST_F(ConnectionTestProgramTest, WithoutADisplayItPrintsEachResult) {
  const zyvo::testing::ProgramResult run = zyvo::testing::RunProgram(ConnectionTestProgram(), {});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> inOrder = {"Mivora Connection Test\n", "\nPing: ", "\nTrace route: ",
                                            "\nSpeed test: 1048576 bytes in ", " kbps\n", "\nProxy test: ",
                                            "\nAll tests have run.\n"};
  std::size_t at = 0;
  for (const std::string& part : inOrder) {
    at = run.output.find(part, at);
    ASSERT_NE(at, std::string::npos) << part << " missing or out of order in\n" << run.output;
  }
}

TEST_F(ConnectionTestProgramTest, ItsWindowShowsTheResults) {
  Script(kCloseAfterTheTests);
  const zyvo::testing::ProgramResult run = zyvo::testing::RunProgram(ConnectionTestProgram(), {});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "") << "a window, no text";
  const std::string record = Record();
  for (const char* expected : {"{\"dialog\":100,", "\"caption\":\"Mivora Connection Test\"", "\"shown\":true",
                               "{\"id\":1001,\"kind\":\"static\",\"text\":\"All tests have run.\"",
                               "{\"id\":1004,\"kind\":\"static\",\"text\":\"1048576 bytes in ",
                               "{\"id\":1003,\"kind\":\"edit\",\"text\":\"", "\"action\":\"click 2\",\"outcome\":\"delivered\""})
    EXPECT_NE(record.find(expected), std::string::npos) << expected << "\n" << record;
  EXPECT_EQ(record.find("\"text\":\"running...\""), std::string::npos) << "every result arrived\n" << record;
}

TEST_F(ConnectionTestProgramTest, ClosingTheWindowStopsTheTests) {
  Script("dialog 100\n  click 2\nend\n");
  const zyvo::testing::ProgramResult run = zyvo::testing::RunProgram(ConnectionTestProgram(), {});
  EXPECT_EQ(run.exitCode, 3) << run.output;
  const std::string record = Record();
  EXPECT_NE(record.find("{\"id\":1001,\"kind\":\"static\",\"text\":\"Stopped.\""), std::string::npos) << record;
  EXPECT_NE(record.find("{\"id\":1004,\"kind\":\"static\",\"text\":\"\""), std::string::npos)
      << "no speed test result\n" << record;
  EXPECT_TRUE(portal.Requests().empty()) << "no speed test ran";
}

TEST_F(ConnectionTestProgramTest, WithoutTheLibraryItSaysSo) {
  ASSERT_EQ(Mivora({"unregister", "--user"}).exitCode, 0);
  zyvo::testing::ProgramResult run = zyvo::testing::RunProgram(ConnectionTestProgram(), {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("not available"), std::string::npos) << run.output;

  Script("");
  run = zyvo::testing::RunProgram(ConnectionTestProgram(), {});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(Record().find("{\"messageBox\":\"Mivora Connection Test\""), std::string::npos) << Record();
}

// mivora signin shows the sign-in dialog, whose "Trouble Connecting?" starts
// the program of the build's shared program files; the program's window
// ends up in the same record when it closes.
TEST_F(ConnectionTestProgramTest, TroubleConnectingStartsIt) {
  profile.Set("ZYVO_COMMON_FILES", std::string(ZYVO_BUILD_DIR) + "/common");
  Script(std::string("dialog 207\n  click 236\n  escape\nend\n") + kCloseAfterTheTests);
  const zyvo::testing::ProgramResult signin = Mivora({"signin"});
  EXPECT_EQ(signin.exitCode, 3) << signin.output;
  // The program runs on its own; it is given a minute.
  for (int i = 0; i < 600 && Record().find("{\"dialog\":100,") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string record = Record();
  EXPECT_NE(record.find("{\"dialog\":207,"), std::string::npos) << record;
  EXPECT_EQ(record.find("{\"beep\":"), std::string::npos) << "the program is there\n" << record;
  EXPECT_NE(record.find("{\"dialog\":100,"), std::string::npos) << "the program ran\n" << record;
  EXPECT_NE(record.find("\"text\":\"All tests have run.\""), std::string::npos) << record;
}

}  // namespace
}  // namespace mivora::conntest::testing
