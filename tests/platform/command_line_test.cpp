// mivora's command list and help, run as separate processes: what asks for
// help gets it on standard output; a word mivora does not know gets the list
// on standard error and exit code 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "temp_profile.h"

namespace {

constexpr char kCommandList[] = "usage: mivora COMMAND [ARGS...]\n\ncommands:\n";

TEST(CommandLine, HelpAndUnknownCommands) {
  zyvo::testing::TempProfile profile;
  profile.Set("ZYVO_UI", "headless");
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    std::string outputStart;  // "": nothing on standard output
    std::string errorsStart;  // "": nothing on standard error
  };
  const Case cases[] = {
      {{"help"}, 0, kCommandList, ""},
      {{"--help"}, 0, kCommandList, ""},
      {{"help", "reg"}, 0, "usage: mivora reg query KEY", ""},
      {{"help", "bogus"}, 2, "", std::string("mivora: unknown command \"bogus\"\n\n") + kCommandList},
      {{"bogus"}, 2, "", std::string("mivora: unknown command \"bogus\"\n\n") + kCommandList},
      {{}, 2, "", kCommandList},
  };
  for (const Case& c : cases) {
    std::string shown = "mivora";
    for (const std::string& word : c.words) shown += " " + word;
    const auto run = zyvo::testing::RunProgramSeparately(zyvo::testing::BuildProgram("mivora"), c.words);
    EXPECT_EQ(run.exitCode, c.exitCode) << shown;
    EXPECT_EQ(run.output.substr(0, c.outputStart.size()), c.outputStart) << shown << "\n" << run.output;
    EXPECT_EQ(run.output.empty(), c.outputStart.empty()) << shown << "\n" << run.output;
    EXPECT_EQ(run.errors.substr(0, c.errorsStart.size()), c.errorsStart) << shown << "\n" << run.errors;
    EXPECT_EQ(run.errors.empty(), c.errorsStart.empty()) << shown << "\n" << run.errors;
  }
}

}  // namespace
