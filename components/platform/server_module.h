// The lock count of the platform components library: every live object, every
// factory reference a host holds and every server lock counts once, and the
// library may be unloaded only at zero.
#pragma once

#include "zyvo/types.h"

namespace zyvo::components {

void LockServer();
void UnlockServer();
bool ServerInUse();

}  // namespace zyvo::components
