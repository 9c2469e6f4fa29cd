// Where a class's in-process server is registered.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace zyvo {

// The library path in the default value of
// HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, as UTF-8. REGDB_E_CLASSNOTREG
// when the key or the value is missing, empty, not REG_SZ, or unreadable.
HRESULT FindInprocServerPath(REFCLSID clsid, std::string* path);

}  // namespace zyvo
