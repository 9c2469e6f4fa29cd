// The process list from /proc: real processes of every kind the list meets,
// started by the test.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <algorithm>
#include <map>

#include "process/process_list.h"
#include "running_copy.h"
#include "temp_profile.h"

namespace {

using zyvo::process::ListProcesses;

std::map<int, std::string> NamesById() {
  std::map<int, std::string> names;
  for (const zyvo::process::RunningProcess& process : ListProcesses()) names[process.id] = process.moduleName;
  return names;
}

// Children that wait on a pipe and end when the test closes it.
class WaitingChildren {
 public:
  explicit WaitingChildren(int count) {
    if (pipe(pipe_) != 0) return;
    for (int i = 0; i < count; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        close(pipe_[1]);
        char byte;
        (void)!read(pipe_[0], &byte, 1);
        _exit(0);
      }
      if (pid < 0) break;
      ids.push_back(pid);
    }
    close(pipe_[0]);
  }
  ~WaitingChildren() {
    close(pipe_[1]);
    for (const pid_t pid : ids) waitpid(pid, nullptr, 0);
  }
  std::vector<pid_t> ids;

 private:
  int pipe_[2] = {-1, -1};
};

TEST(ProcessList, ProgramsAreListedByTheirFileName) {
  zyvo::testing::TempProfile profile;
  const zyvo::testing::RunningCopy sleeper(profile.Path("programs"), "Sleeper");
  const zyvo::testing::RunningCopy longName(profile.Path("programs/a folder"), "A sleeper named longer than comm allows");
  zyvo::testing::RunningCopy removed(profile.Path("programs"), "Removed");
  ASSERT_TRUE(sleeper.started() && longName.started() && removed.started());
  // The program's file goes while it runs: its name stays that of the file.
  std::filesystem::remove(removed.file());

  std::map<int, std::string> names = NamesById();
  EXPECT_EQ(names[sleeper.pid()], "Sleeper");
  EXPECT_EQ(names[longName.pid()], "A sleeper named longer than comm allows");
  EXPECT_EQ(names[removed.pid()], "Removed");
  EXPECT_EQ(names[getpid()], "platform_tests");

  removed.Stop();
  EXPECT_FALSE(NamesById().contains(removed.pid()));
}

// A process whose program cannot be read any more (a finished child not
// yet reaped) is known by its command name.
TEST(ProcessList, WithoutItsProgramAProcessGoesByItsCommandName) {
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_NAME, "unreaped-child");
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // It has ended once its state reads as a zombie's.
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_EQ(NamesById()[child], "unreaped-child");
  waitpid(child, nullptr, 0);
}

TEST(ProcessList, EveryProcessIsListedHoweverManyThereAre) {
  const WaitingChildren children(1100);
  ASSERT_EQ(children.ids.size(), 1100u);
  const std::map<int, std::string> names = NamesById();
  EXPECT_GT(names.size(), 1100u);
  const auto listed = std::count_if(children.ids.begin(), children.ids.end(),
                                    [&](pid_t id) { return names.contains(id); });
  EXPECT_EQ(listed, 1100);
}

}  // namespace
