// The emulator's stop, seen by every wait a fault makes, so that stopping
// never waits out a throttled body or a slow first byte.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zyvo::portal {

class StopSignal {
 public:
  void Raise();
  bool Raised() const;
  // Sleeps until `deadline`; false when the signal is raised first (or was already).
  bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace zyvo::portal
