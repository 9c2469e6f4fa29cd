/*
 * Runs the tests in order on a worker thread and passes their news to the main thread through a
 * queue. Run posts two arrivals for a step, one as it begins and one with its result; ShowArrivals
 * takes them out and calls the view. lock_ guards the queue and both flags, and is held neither
 * while a test runs nor while the view draws.
 */
#include "test_run.h"

#include <chrono>

#include "result_texts.h"

namespace mivora::connection_test {
namespace {

std::string RunStep(IConnectionTest& test, Step step) {
  switch (step) {
    case Step::Ping: {
      zyvo::Bstr address;
      LONG bytes = 0, milliseconds = -1, timeToLive = 0;
      const HRESULT hr = test.Ping(nullptr, address.InOut(), &bytes, &milliseconds, &timeToLive);
      return PingText(hr, address.Utf8(), bytes, milliseconds, timeToLive);
    }
    case Step::TraceRoute: {
      zyvo::Bstr address, route;
      LONG hops = 0;
      const HRESULT hr = test.TraceRoute(nullptr, address.InOut(), &hops, route.InOut());
      return TraceRouteText(hr, address.Utf8(), hops, route.Utf8());
    }
    case Step::SpeedTest: {
      LONG bytes = 0, milliseconds = 0, rate = 0;
      const HRESULT hr = test.SpeedTest(nullptr, &bytes, &milliseconds, &rate);
      return SpeedText(hr, bytes, milliseconds, rate);
    }
    case Step::ProxyTest: break;
  }
  LONG result = 0;
  const HRESULT hr = test.ProxyTest(nullptr, &result);
  return ProxyText(hr, result);
}

}  // namespace

const char* StepName(Step step) {
  switch (step) {
    case Step::Ping: return "Ping";
    case Step::TraceRoute: return "Trace route";
    case Step::SpeedTest: return "Speed test";
    case Step::ProxyTest: break;
  }
  return "Proxy test";
}

// thread_ is declared last, so the test, lock, queue and flags are built before Run can touch
// them. Keep it last.
TestRun::TestRun(zyvo::ComPtr<IConnectionTest> test) : test_(std::move(test)), thread_([this] { Run(); }) {}

TestRun::~TestRun() {
  Stop();
  Join();
}

void TestRun::Run() {
  for (Step step : {Step::Ping, Step::TraceRoute, Step::SpeedTest, Step::ProxyTest}) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Looked at only between steps, so after a stop the running test still finishes and posts
      // its result.
      if (stopped_) break;
    }
    Post({true, step, ""});
    Post({false, step, RunStep(*test_.Get(), step)});
  }
  std::lock_guard<std::mutex> hold(lock_);
  ended_ = true;
  arrived_.notify_all();
}

void TestRun::Post(Arrival arrival) {
  std::lock_guard<std::mutex> hold(lock_);
  arrivals_.push_back(std::move(arrival));
  arrived_.notify_all();
}

bool TestRun::ShowArrivals(ResultView& view, int milliseconds) {
  std::deque<Arrival> taken;
  bool ended = false;
  {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate catches news posted before the wait began and ignores spurious wakeups.
    arrived_.wait_for(hold, std::chrono::milliseconds(milliseconds), [this] { return !arrivals_.empty() || ended_; });
    // Swapping empties the queue under the lock, so the view can be called afterwards without
    // holding up the worker.
    taken.swap(arrivals_);
    // Read under the same lock as the swap: ended_ is set after the last post, so taken then holds
    // the final results.
    ended = ended_ && !stopped_;
  }
  for (const Arrival& arrival : taken) {
    if (arrival.running)
      view.Running(arrival.step);
    else
      view.Show(arrival.step, arrival.text);
  }
  return ended;
}

void TestRun::Stop() {
  std::lock_guard<std::mutex> hold(lock_);
  stopped_ = true;
}

void TestRun::Join() {
  // The test lets the destructor call Join again after an explicit Join.
  if (thread_.joinable()) thread_.join();
}

}  // namespace mivora::connection_test
