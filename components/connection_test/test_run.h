// The connection test program's run: ping, trace route, speed test and proxy
// test against the portal's addresses (those of the service address list),
// one after another on a thread of their own, so that the window keeps
// answering (and can be closed) while a test blocks, for up to a minute in a
// trace route. Results wait in a queue until the main thread shows them.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "MivoraFileHelper.h"
#include "result_view.h"
#include "zyvo/com_ptr.h"

namespace mivora::connection_test {

class TestRun {
 public:
  // Starts the tests; the run uses test on its thread alone until Join.
  explicit TestRun(zyvo::ComPtr<IConnectionTest> test);
  // Stops and joins.
  ~TestRun();
  TestRun(const TestRun&) = delete;
  TestRun& operator=(const TestRun&) = delete;

  // Waits up to milliseconds for news, then hands what arrived to the view.
  // True once every test has run and its result has been shown.
  bool ShowArrivals(ResultView& view, int milliseconds);

  // No further test starts; the one running ends on its own.
  void Stop();
  // Waits for the running test to end.
  void Join();

 private:
  struct Arrival {
    bool running;  // a test begins; else its result
    Step step;
    std::string text;
  };
  void Run();
  void Post(Arrival arrival);

  zyvo::ComPtr<IConnectionTest> test_;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<Arrival> arrivals_;
  bool stopped_ = false;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace mivora::connection_test
