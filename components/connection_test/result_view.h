// Where the connection test program shows its results: a window of its own
// when the user interface has a display (or a test script), standard output
// otherwise. Every call comes from the main thread, which asks the view,
// while the tests run on their own thread, whether the user wants to stop.
#pragma once

#include <string>

namespace mivora::connection_test {

enum class Step { Ping, TraceRoute, SpeedTest, ProxyTest };

// The name of a step as it heads its result ("Ping", "Trace route", ...).
const char* StepName(Step step);

class ResultView {
 public:
  virtual ~ResultView() = default;
  // The step begins.
  virtual void Running(Step step) = 0;
  // Its result: a line, or for the trace route a summary line and one line
  // per hop.
  virtual void Show(Step step, const std::string& text) = 0;
  // No further step runs; everyTestRan is false after a stop.
  virtual void Finished(bool everyTestRan) = 0;
  // Takes what the user did meanwhile, without waiting; true once the user
  // wants to stop.
  virtual bool StopWanted() = 0;
  // Returns once the user has closed the view (at once for text).
  virtual void WaitUntilClosed() = 0;
};

}  // namespace mivora::connection_test
