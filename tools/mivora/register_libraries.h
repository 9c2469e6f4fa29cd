// Registration of the build's libraries, shared by "register", "unregister" and "demo".
#pragma once

#include <string>
#include <vector>

#include "zyvo/types.h"

namespace mivora {

// The libraries that register themselves, in registration order: the
// component library, then the platform components.
std::vector<std::string> BuildLibraries();

// Calls DllInstall of each library of this build: install or remove, per user
// or per machine. Installing stops at the first library that fails; removing
// goes on through all of them. The first failure is returned.
HRESULT InstallLibraries(bool install, bool perUser);

}  // namespace mivora
