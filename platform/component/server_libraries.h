// The process-wide table of loaded in-process server libraries, keyed by the
// registered path. Each entry holds one dlopen reference to its library.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace zyvo {

// Loads the library at path unless it is in the table already, then passes the
// request to its DllGetClassObject and returns that answer.
// CLASS_E_CLASSNOTAVAILABLE when the library cannot be loaded or does not
// export DllGetClassObject (it is then not kept loaded).
HRESULT GetClassObjectFromServer(const std::string& path, REFCLSID clsid, REFIID iid, LPVOID* out);

// Unloads every library whose DllCanUnloadNow answers S_OK and that is not
// answering a request at the moment.
void FreeUnusedServers();

}  // namespace zyvo
