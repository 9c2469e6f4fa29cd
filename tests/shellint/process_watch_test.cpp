// The cache manager's watch of a registered process, in both of its ways.
#include "process_watch.h"

#include <gtest/gtest.h>

#include "processes.h"

namespace {

using zyvo::cachemgr::ProcessWatch;

class ProcessWatchTest : public ::testing::TestWithParam<ProcessWatch::Mode> {};

// The child runs through the first half, so each altered identity below is judged ended while its
// process identifier is in use.
TEST_P(ProcessWatchTest, EndedMeansThatProcessEndedNotItsIdentifier) {
  zyvo::testing::SleepingChild child;
  const auto identity = zyvo::cachemgr::RunningProcess(child.pid());
  ASSERT_TRUE(identity);
  EXPECT_GT(identity->startTime, 0u);
  EXPECT_EQ(identity->bootId, zyvo::cachemgr::CurrentBootId());

  ProcessWatch watch(*identity, GetParam());
  // Only the pidfd way offers a handle to wait on; the other gives a negative value and has to be
  // asked through Ended.
  EXPECT_EQ(watch.WaitHandle() >= 0, GetParam() == ProcessWatch::Mode::PreferPidfd);
  EXPECT_FALSE(watch.Ended());

  auto earlier = *identity;
  earlier.startTime -= 1;
  EXPECT_TRUE(ProcessWatch(earlier, GetParam()).Ended()) << "another process had that identifier";
  auto otherBoot = *identity;
  otherBoot.bootId = "not-this-boot";
  EXPECT_TRUE(ProcessWatch(otherBoot, GetParam()).Ended());
  auto endedAtRegistration = *identity;
  // A running process has a start time above 0, as checked above, so 0 can match none and counts
  // as ended.
  endedAtRegistration.startTime = 0;
  EXPECT_TRUE(ProcessWatch(endedAtRegistration, GetParam()).Ended());

  child.EndWithoutReaping();
  // Until it is reaped, the ended child still holds its identifier, so the identifier's existence
  // alone would be the wrong test.
  EXPECT_FALSE(zyvo::cachemgr::RunningProcess(child.pid())) << "ended, though not reaped";
  EXPECT_TRUE(zyvo::testing::WaitUntil([&] { return watch.Ended(); }, std::chrono::seconds(5)));
  child.Stop();
  EXPECT_FALSE(zyvo::cachemgr::RunningProcess(child.pid()));
  EXPECT_FALSE(zyvo::cachemgr::RunningProcess(0));
}

INSTANTIATE_TEST_SUITE_P(BothWays, ProcessWatchTest,
                         ::testing::Values(ProcessWatch::Mode::PreferPidfd, ProcessWatch::Mode::ProcOnly),
                         [](const ::testing::TestParamInfo<ProcessWatch::Mode>& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and they must differ.
                           return info.param == ProcessWatch::Mode::PreferPidfd ? "Pidfd" : "Proc";
                         });

}  // namespace
