// The machine's imagery token setting as an administrator sets it: what
// "mivora imagery set-token" and the demo both write.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora {

// Whether this process may write the machine root (the machine hive and the
// machine key live there): the folder, or the nearest folder above it that
// exists when it is not made yet.
bool MachineRootWritable();

// Stores token protected under the machine key, with the credential key the
// library's web operations use (the administrator's "Credential Key" or the
// product's default). The store function's failures.
HRESULT StoreImageryTokenSetting(const std::string& token);

}  // namespace mivora
