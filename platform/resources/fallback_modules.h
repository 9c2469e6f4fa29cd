// Which built-in module stands behind a localized resource library: recorded
// by ResourceModule while it lives, so that lookups by the localized
// library's handle alone find the built-in resources it does not carry.
// Inside the platform runtime only.
#pragma once

#include "resources/resource_tables.h"
#include "zyvo/types.h"

namespace zyvo::resources {

// Counted: each Put needs its Drop.
void PutInFrontOf(HMODULE localized, HMODULE builtin);
void DropFromFrontOf(HMODULE localized, HMODULE builtin);
// The built-in module behind module, or null.
HMODULE BuiltinBehind(HMODULE module);

// What lookup finds in front, else what it finds behind (either may be null).
template <class Lookup>
auto FirstFound(const ResourceDirectory* front, const ResourceDirectory* behind, Lookup lookup) {
  using Result = decltype(lookup(*front));
  if (front)
    if (Result found = lookup(*front)) return found;
  return behind ? lookup(*behind) : Result{};
}

}  // namespace zyvo::resources
