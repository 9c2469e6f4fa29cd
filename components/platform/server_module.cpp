/*
 * Keeps one process-wide atomic count, so locking, unlocking and asking need no mutex across
 * threads.
 */
#include "server_module.h"

#include <atomic>

namespace zyvo::components {
namespace {

std::atomic<long> lockCount{0};

}  // namespace

void LockServer() { lockCount.fetch_add(1, std::memory_order_relaxed); }
void UnlockServer() { lockCount.fetch_sub(1, std::memory_order_acq_rel); }
bool ServerInUse() { return lockCount.load(std::memory_order_acquire) != 0; }

}  // namespace zyvo::components
