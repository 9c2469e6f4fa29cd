// The registration entries of the platform components' classes, in the same
// layout as the component library's: per class the ProgID, its
// version-independent ProgID, and CLSID\{...} with InprocServer32 (this
// library's full path, ThreadingModel Apartment). They go to
// HKEY_CLASSES_ROOT, or to HKEY_CURRENT_USER\Software\Classes in per-user mode.
#pragma once

#include "zyvo/types.h"

namespace zyvo::components {

struct ComponentClass {
  const CLSID& clsid;
  const char16_t* progId;  // versioned, ending in ".1"
  const char16_t* description;
  HRESULT (*getFactory)(REFIID riid, void** ppv);
};

// The classes this library serves, in registration order.
const ComponentClass* FindComponentClass(REFCLSID clsid);

// Process-wide, never switched back.
void SetPerUserRegistration(bool perUser);
// The first failing step stops them and its code is returned.
HRESULT RegisterComponentClasses();
HRESULT UnregisterComponentClasses();

}  // namespace zyvo::components
