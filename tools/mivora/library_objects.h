// Creating the library's classes as hosts do, by class identifier.
#pragma once

#include "zyvo/component.h"

namespace mivora {

// CoCreateInstance with all class contexts; an unregistered class is also
// explained on standard error.
HRESULT CreateLibraryObject(REFCLSID clsid, REFIID iid, void** object);

}  // namespace mivora
