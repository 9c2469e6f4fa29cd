// Writing and removing the library's registration entries: the application
// identifier, each class of the class table in order, and the type library.
#pragma once

#include "zyvo/types.h"

namespace mivora::library {

// After SetPerUserRegistration(true), every entry that would go to
// HKEY_CLASSES_ROOT goes to HKEY_CURRENT_USER\Software\Classes instead and the
// type library is registered for the user. Process-wide, never switched back.
void SetPerUserRegistration(bool perUser);
bool PerUserRegistration();

// Both run under the system default thread locale and restore the caller's;
// the first failing step stops them and its code is returned.
HRESULT RegisterServer();
HRESULT UnregisterServer();

}  // namespace mivora::library
