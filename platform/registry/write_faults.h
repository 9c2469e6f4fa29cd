// A fault seam for tests of the code that writes the registry: the n-th write
// transaction from now fails once with the given error, as a hive that is
// briefly busy or unwritable would make it, so that roll-back paths really run.
// Process-wide; n < 0 switches it off.
#pragma once

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo::registry {

ZYVO_INTERNAL void FailNthWrite(int n, LONG error = ERROR_CANTWRITE);

// Called by every write transaction: the error it must fail with, or ERROR_SUCCESS.
LONG NextWriteFault();

}  // namespace zyvo::registry
