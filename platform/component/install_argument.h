// The command-line rule of DllInstall shared by the project's server libraries.
#pragma once

#include "runtime/internal_api.h"
#include "zyvo/types.h"

namespace zyvo {

// True when the argument is exactly "user", in any case: the library then
// registers per user for the rest of the process.
ZYVO_INTERNAL bool IsPerUserInstallArgument(LPCWSTR commandLine);

}  // namespace zyvo
