// Registration of the build's libraries, shared by "register", "unregister" and "demo".
#pragma once

#include "zyvo/types.h"

namespace mivora {

// Calls DllInstall of each library of this build: install or remove, per user
// or per machine.
HRESULT InstallLibraries(bool install, bool perUser);

}  // namespace mivora
