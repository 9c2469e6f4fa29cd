// Starting another program of the product family: the file is run as it is,
// with no arguments beyond its own name, the caller's environment and working
// folder, and the caller does not wait for it.
#pragma once

#include <string>

#include "runtime/internal_api.h"

namespace zyvo::process {

// Starts the executable file at path and returns at once: true when the
// program was started (its file exists, may be executed and could be loaded),
// false otherwise, with nothing started. A thread of the runtime collects the
// program's exit status when it ends, so no finished child is left behind.
ZYVO_INTERNAL bool StartProgram(const std::string& path);

}  // namespace zyvo::process
