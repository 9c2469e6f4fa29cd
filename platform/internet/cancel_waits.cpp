#include "internet/cancel_waits.h"

#include <atomic>

#include "zyvo/internet.h"

namespace zyvo::internet {
namespace {

// Set from a signal handler too: it must be a plain lock-free store.
std::atomic<bool> cancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

bool WaitsCancelled() { return cancelled.load(std::memory_order_relaxed); }

}  // namespace zyvo::internet

ZYVO_API void InternetCancelWaits(BOOL cancel) {
  zyvo::internet::cancelled.store(cancel != FALSE, std::memory_order_relaxed);
}
