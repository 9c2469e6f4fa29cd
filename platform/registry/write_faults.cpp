/*
 * Makes one chosen write transaction fail: FailNthWrite arms a shared countdown, and
 * NextWriteFault steps it.
 */
#include "registry/write_faults.h"

#include <atomic>

namespace zyvo::registry {
namespace {
std::atomic<int> writesBeforeFault{-1};
std::atomic<LONG> faultError{ERROR_SUCCESS};
}  // namespace

void FailNthWrite(int n, LONG error) {
  faultError = error;
  writesBeforeFault = n;
}

LONG NextWriteFault() {
  if (writesBeforeFault.load() < 0) return ERROR_SUCCESS;
  // With n = 2, two calls pass and the third fails; the count is then negative, which disarms it.
  return writesBeforeFault.fetch_sub(1) == 0 ? faultError.load() : ERROR_SUCCESS;
}

}  // namespace zyvo::registry
