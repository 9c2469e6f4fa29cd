// Creating the library's classes as hosts do, by class identifier.
#pragma once

#include <iostream>

#include "zyvo/com_ptr.h"
#include "zyvo/component.h"

namespace mivora {

// zyvo::CreateInstance with all class contexts; an unregistered class is also
// explained on standard error.
template <class I>
HRESULT CreateLibraryObject(REFCLSID clsid, zyvo::ComPtr<I>* object) {
  const HRESULT hr = zyvo::CreateInstance(clsid, object);
  if (hr == REGDB_E_CLASSNOTREG) std::cerr << "mivora: the library is not registered (mivora register)\n";
  return hr;
}

}  // namespace mivora
