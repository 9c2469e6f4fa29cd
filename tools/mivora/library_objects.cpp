/*
 * Creates an object for a given interface identifier; an unregistered class is explained, and the
 * failure is still returned.
 */
#include "library_objects.h"

#include <iostream>

namespace mivora {

HRESULT CreateLibraryObject(REFCLSID clsid, REFIID iid, void** object) {
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, object);
  if (hr == REGDB_E_CLASSNOTREG) std::cerr << "mivora: the library is not registered (mivora register)\n";
  return hr;
}

}  // namespace mivora
