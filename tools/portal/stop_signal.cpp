/*
 * Keeps a one-way flag under a mutex: raising it wakes every waiter, no method lowers it, and
 * later waits return at once.
 */
#include "portal/stop_signal.h"

namespace zyvo::portal {

void StopSignal::Raise() {
  {
    std::lock_guard lock(mutex_);
    raised_ = true;
  }
  changed_.notify_all();
}

bool StopSignal::Raised() const {
  std::lock_guard lock(mutex_);
  return raised_;
}

bool StopSignal::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  return !changed_.wait_until(lock, deadline, [this] { return raised_; });
}

}  // namespace zyvo::portal
